#pragma once
// TSheetPrp: the property window of one sheet. Its colour, size, name and rich-text description
// are edited here; below them, every note that has a position on the sheet is listed, and all
// their texts are shown one after the other in a read-only view that is printed with the
// description.
//
// The collected-notes view and the notes list of a sheet are kept for the last few sheets shown
// and reused while nothing they are made of has changed, so going back and forth between sheets
// in the navigator does not rebuild them.
#include "PropertyForm.h"

#include <cstdint>
#include <list>
#include <memory>

class QBoxLayout;
class QFrame;
class QListView;
class QPagedPaintDevice;
class QSplitter;
class QStandardItemModel;
class QTextDocument;
class QTextEdit;
class QToolBar;
class QToolButton;
class TDragObject;
class TRichEditPane;
class TSheetItem;

class TSheetPrp : public TPropertyFrm {
  Q_OBJECT
public:
  explicit TSheetPrp(QWidget* parent = nullptr);
  ~TSheetPrp() override;

  void* GetItem() const override;
  // The least size at which a floating window shows all of itself.
  QSize FloatingSize() const;
  void DropGoneItem() override { if (FItem && !ItemGone) MembershipLost(FItem); }
  // Storing checks the width and height first: unless both are whole numbers from 1 to 9999 it
  // says so and stores nothing; it returns false then.
  bool UpdateItem(bool Store) override;
  void ShowProjectItem(TContainer* project, TPoolItem* item) override;
  void ShowItem(TSheetItem* sheet);
  TSheetItem* Sheet() const { return FItem; }

  // The print document: the description followed by the collected notes.
  std::unique_ptr<QTextDocument> FillRichViewEdit5() const;
  // Shows the print dialog and prints there; says so when no printer is set up and when the
  // printing fails.
  void PrintSheet();
  void PrintPreviewClick();
  // Lays the print document out on a page device with 20 mm margins all round and paints it.
  static void PrintDocument(const QTextDocument& document, QPagedPaintDevice& device);

  // The colour panel's double click: the colour dialog, and a store on OK.
  void PN_SheetColorDblClick();
  // Opens the selected row's note (an aggregation note: its sheet) in a floating window owned by
  // this one; nullptr when nothing was opened.
  TPropertyFrm* LV_ContentsDblClick();
  // The notes of the selected rows, in list order; nullptr when none is selected.
  std::shared_ptr<TDragObject> LV_ContentsStartDrag();
  void HelpClick();

  QColor SheetColor() const { return FColor; }
  void SetSheetColor(const QColor& colour);

  QWidget* TBSheetOpen = nullptr;
  QFrame* PN_SheetColor = nullptr;
  QLineEdit* ED_SheetWidth = nullptr;
  QLineEdit* ED_SheetHeight = nullptr;
  QToolBar* FontBar = nullptr;
  QToolButton* ToolButton4 = nullptr;
  TRichEditPane* RichViewEdit2 = nullptr;
  QTextEdit* RichViewEdit3 = nullptr;
  QListView* LV_Contents = nullptr;
  QSplitter* Splitter = nullptr;

  // The note shown by a row of the notes list, and its image index.
  TNoteItem* RowNote(int row) const;
  int RowImage(int row) const;
  int RowCount() const;

  // How many times the collected-notes view and the notes list were built (not reused).
  int BuildCount() const { return FBuilds; }
  // How many sheets' views are kept for reuse.
  static constexpr int KeptViews = 3;

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  struct TBuilt;
  void BuildContents();
  std::uint64_t ContentsKey() const;
  void DescriptionWriteBack();
  bool ReadSize(QLineEdit* field, const QString& what, int& value);
  void FieldExit();

  TSheetItem* FItem = nullptr;
  QColor FColor;
  bool FDescriptionEdited = false;
  bool FStoring = false;
  bool FShowing = false;
  bool FLaidOut = false;
  QBoxLayout* FSizeRow = nullptr;
  int FOneRowWidth = 0;
  int FBuilds = 0;
  std::list<std::unique_ptr<TBuilt>> FBuilt; // most recently shown first
  std::vector<TPropertyFrm*> FOpened;
};
