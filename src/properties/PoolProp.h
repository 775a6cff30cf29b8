#pragma once
// TPoolPrp: the list of everything a pool holds, read-only, from which items are opened in their
// own floating windows (double click) or dragged elsewhere. The sheet, note and attachment pool
// windows derive from it.
#include "PropertyForm.h"

#include <QPointer>

#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TDragObject;
class TSheetPool;
class TNotePool;
class TAttachPool;
class TPool;
class TPoolItem;

class TPoolPrp : public TPropertyFrm {
  Q_OBJECT
public:
  explicit TPoolPrp(QWidget* parent = nullptr);

  QTreeWidget* LV_Contents = nullptr;

  // Opens the selected row's item in a new floating window owned by this one; returns it, or
  // nullptr when nothing was opened (no selection, or no window of that kind exists).
  TPropertyFrm* LV_ContentsDblClick();
  // The drag object for the selected rows, chosen by the class of the first row's item;
  // nullptr for an empty list.
  std::shared_ptr<TDragObject> LV_ContentsStartDrag();
  // Nothing can be dropped onto a pool window.
  bool LV_ContentsDragOver() const { return false; }

  // The item of a row, and the image index it was given. The item may have been deleted since
  // the list was filled: RowAlive tells, comparing addresses only.
  static TPoolItem* RowItem(const QTreeWidgetItem* row);
  static int RowImage(const QTreeWidgetItem* row);
  bool RowAlive(const QTreeWidgetItem* row) const;

  // Closes the floating windows opened from this list (they show items of its project).
  void CloseOpened();

protected:
  void ShowPool();
  // Refills the list from the pool with the title and the rule for each item's image.
  void FillList(const QString& title, const TPool* pool);
  virtual int ItemImage(TPoolItem* item) = 0;
  virtual void BeforeFill() {}
  // The floating windows opened by double clicks are the pool window's children; they may be
  // closed and deleted by others (a project replacement), hence the guards.
  std::vector<QPointer<TPropertyFrm>> FOpened;

private:
  void StartDrag();
  const TPool* FPool = nullptr; // the pool the rows were filled from
};

class TSheetPoolPrp : public TPoolPrp {
  Q_OBJECT
public:
  explicit TSheetPoolPrp(QWidget* parent = nullptr);
  void* GetItem() const override;
  bool UpdateItem(bool Store) override;
  void ShowItem(TSheetPool* pool);

protected:
  int ItemImage(TPoolItem* item) override;

private:
  TSheetPool* FItem = nullptr;
};

class TNotePoolPrp : public TPoolPrp {
  Q_OBJECT
public:
  explicit TNotePoolPrp(QWidget* parent = nullptr);
  void* GetItem() const override;
  bool UpdateItem(bool Store) override;
  void ShowItem(TNotePool* pool);

protected:
  int ItemImage(TPoolItem* item) override;

private:
  TNotePool* FItem = nullptr;
};

class TAttachPoolPrp : public TPoolPrp {
  Q_OBJECT
public:
  explicit TAttachPoolPrp(QWidget* parent = nullptr);
  void* GetItem() const override;
  bool UpdateItem(bool Store) override;
  void ShowItem(TAttachPool* pool);

protected:
  int ItemImage(TPoolItem* item) override;
  void BeforeFill() override;

private:
  TAttachPool* FItem = nullptr;
};
