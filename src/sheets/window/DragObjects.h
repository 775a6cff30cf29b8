#pragma once
// What a drag carries between windows. A drag object lives for one drag; Qt carries it inside a
// TDragMimeData under a private MIME type, and the drop logic of every window takes the object
// itself, so tests can call it without a platform drag loop.
#include <QMimeData>
#include <memory>
#include <vector>

class QObject;
class TPoolItem;
class TSheetItem;

// Base of every drag object of this program.
class TDragObject {
public:
  virtual ~TDragObject() = default;
};

// The new-note stack of the main window: carries nothing.
class TDragNewNote : public TDragObject {};

// Dragged project items (notes, sheets or attachments), with the window that started the drag.
class TMultiDragObject : public TDragObject {
public:
  explicit TMultiDragObject(QObject* source) : FSource(source) {}

  QObject* Source() const { return FSource; }
  int AddItem(TPoolItem* item);
  void SetItems(const std::vector<TPoolItem*>& items);
  int Count() const { return static_cast<int>(FItems.size()); }
  // nullptr when i is out of range.
  TPoolItem* Item(int i) const;
  // Inserts at i when i <= Count, otherwise does nothing.
  void InsertItem(int i, TPoolItem* item);

private:
  QObject* FSource;
  std::vector<TPoolItem*> FItems;
};

// Notes, with each one's offset from the press point on the sheet the drag started on.
class TDragNotes : public TMultiDragObject {
public:
  using TMultiDragObject::TMultiDragObject;
  // Offsets of each note's first position on the sheet from (x, y); 0, 0 without one.
  void ComputeOffsets(const TSheetItem* sheet, int x, int y);
  // -1 beyond the list (also when ComputeOffsets never ran).
  int OffsetX(int i) const;
  int OffsetY(int i) const;

private:
  std::vector<int> FOffsetsX;
  std::vector<int> FOffsetsY;
};

class TDragSheets : public TMultiDragObject {
public:
  using TMultiDragObject::TMultiDragObject;
};

class TDragAttach : public TMultiDragObject {
public:
  using TMultiDragObject::TMultiDragObject;
};

// Carries a drag object through a QDrag.
class TDragMimeData : public QMimeData {
  Q_OBJECT
public:
  static const char* const MimeType;
  explicit TDragMimeData(std::shared_ptr<TDragObject> object);
  TDragObject* Object() const { return FObject.get(); }

  // The drag object a drag carries, or nullptr when it is not one of ours.
  static TDragObject* ObjectOf(const QMimeData* data);

private:
  std::shared_ptr<TDragObject> FObject;
};
