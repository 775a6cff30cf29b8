#pragma once
// TfrmSearch: the stay-on-top search window. The user picks a scope on one of four pages
// ("Global", "Notes", "Sheets", "Attachments"), fills in the criteria and presses "&Find now";
// the window hands them to its TContainerSearch, shows the hits in a result tree built by
// TTVEngine and switches the result subsets off again. Hits open in the property windows
// registered for their kind, sheets in a sheet window; notes and attachments can be dragged
// onto sheets. "E&xport results" opens the export dialog for this window.
#include "ContainerSearch.h"
#include "ExportProject.h"
#include "PropertyForm.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TColorPanel;
class TContainer;
class TQtTreeControl;
class TSheetItem;
class TNoteItem;
class TPoolItem;
class TTVEngine;
class TDragObject;

// What the search window needs from the main window, set by the main window's glue.
struct TSearchServices {
  // Writes the pending edits of the property panels to their items.
  std::function<void()> StorePropertyPages;
  // Shows the sheet in its sheet window, opening one when it has none.
  std::function<void(TSheetItem*)> OpenSheet;
};
TSearchServices& SearchServices();

class TfrmSearch : public QWidget {
  Q_OBJECT
public:
  explicit TfrmSearch(QWidget* owner = nullptr);
  ~TfrmSearch() override;

  // Stores the project and creates the engine and the result tree builder.
  void AttachProject(TContainer* project);
  TContainer* Project() const { return FProject; }
  TContainerSearch* Engine() const { return FEngine.get(); }
  // Makes page k active (0 Global, 1 Notes, 2 Sheets, 3 Attachments) without the page-change
  // handler: criteria and caption stay.
  void SelectScope(int k);
  void FocusFirstCriterion();
  // The name of the active page: the scope a search or an export runs.
  QString ActivePageName() const;

  // "&Find now", "&New search", page change.
  void btn_searchClick();
  void btn_clearClick();
  void SearchKindChange();
  // Runs the search of the active page again and writes the export. Shows a file error and
  // returns false.
  bool ExportProject(TExportMode mode, const std::string& base);
  void btnExportClick();

  // Result tree.
  void TreeSelectionChanged();
  void TreeClicked();
  void TreeDoubleClicked();
  void MI_OpenClick();
  // The drag a node starts: notes and attachments, one item each.
  std::shared_ptr<TDragObject> StartDrag(QTreeWidgetItem* node) const;
  TPropertyFrm* RememberedNoteWindow() const { return FNoteWindow; }
  TPropertyFrm* RememberedSheetWindow() const { return FSheetWindow; }

  QTabWidget* SearchKind;
  QWidget* pnl_top;
  QWidget* pnl_buttons;
  QPushButton* btn_clear;
  QProgressBar* ani_search;
  QPushButton* btn_search;
  QPushButton* BitBtn1;
  QLabel* img_searchkind;
  QTreeWidget* trvSearchResults;
  QMenu* ME_PopUp;
  QAction* MI_Open;
  // Global
  QComboBox* cbGlobalText1;
  QComboBox* cbGlobalText2;
  QComboBox* cbGlobalText3;
  QComboBox* cbGlobalText4;
  QCheckBox* chk_globaltextcasesensitive;
  QPushButton* btnExport;
  // Notes
  QLineEdit* edt_notecaption;
  QCheckBox* chk_notecaptioncasesensitive;
  QLineEdit* edt_notememo;
  QCheckBox* chk_notememocasesensitive;
  QCheckBox* chk_notecolor;
  TColorPanel* pnl_notecolor;
  QLineEdit* edt_noteonsheetcaption;
  QCheckBox* chk_noteonsheetcaptioncasesensitive;
  QCheckBox* chk_noteonsheetcolor;
  TColorPanel* pnl_noteonsheetcolor;
  // Sheets
  QLineEdit* edt_sheetcaption;
  QCheckBox* chk_sheetcaptioncasesensitive;
  QCheckBox* chk_Description;
  QCheckBox* chk_sheetcolor;
  TColorPanel* pnl_sheetcolor;
  // Attachments
  QLineEdit* edt_attachmentcaption;
  QCheckBox* chk_attachmentcaptioncasesensitive;
  QLineEdit* edt_attachmentfilename;
  QCheckBox* chk_attachmentfilenamecasesensitive;

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildGlobalPage();
  void BuildNotesPage();
  void BuildSheetsPage();
  void BuildAttachmentsPage();
  void ShowResults(bool sheets, bool notes, bool attachments);
  TPropertyFrm* OpenFloating(int kind, TPoolItem* item, bool placeLeft);
  void OpenNote(TNoteItem* note);
  void UpdatePageIcon();
  void FitPages();

  TContainer* FProject = nullptr;
  std::unique_ptr<TContainerSearch> FEngine;
  std::unique_ptr<TQtTreeControl> FTreeControl;
  std::unique_ptr<TTVEngine> FTree;
  QPointer<TPropertyFrm> FNoteWindow;
  QPointer<TPropertyFrm> FSheetWindow;
};
