/*
 * Builds the search window and turns the criteria of the active tab into a search, a result tree
 * and, on request, an export. AttachProject() must come first: it makes the engine, and without
 * one a search does nothing and an export returns false. btn_searchClick() copies the criteria
 * into FEngine, runs it and has ShowResults() fill the tree. Clicks, menu and drags then work from
 * the data of the tree's nodes, and ask the project whether it still contains an item before using
 * it. The tab order is shared knowledge: several tables here are indexed by it.
 */
#include "SearchForm.h"

#include "BusyWork.h"
#include "ColorPanel.h"
#include "Container.h"
#include "DragObjects.h"
#include "ExportData.h"
#include "HelpPages.h"
#include "ImageList.h"
#include "Items.h"
#include "Prompter.h"
#include "PropertyForm.h"
#include "PropertyWindows.h"
#include "QtTreeControl.h"
#include "Rtf.h"
#include "Settings.h"
#include "TVEngine.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QGridLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Indexed by tab, so the order must match the Build...Page() calls in the constructor. The names
// also select the branch in btn_searchClick() and go to the export.
const char* const kPages[] = {"Global", "Notes", "Sheets", "Attachments"};

// The hint of the global text boxes.
const QString kOrHint = QStringLiteral("Space between words will be treated as logical 'OR'");

std::string ToModel(const QString& s) { return rtf::QStringToUtf8(s); }

// Leading and trailing blanks and control characters go.
QString Trimmed(const QString& s) {
  // Only the ends are cut: "  red car " becomes "red car", and the blank inside stays because it
  // separates words. In a text of blanks alone, b runs up to e and the result is empty, which the
  // search takes as no criterion.
  qsizetype b = 0, e = s.size();
  while (b < e && (s[b].isSpace() || s[b].category() == QChar::Other_Control)) ++b;
  while (e > b && (s[e - 1].isSpace() || s[e - 1].category() == QChar::Other_Control)) --e;
  return s.mid(b, e - b);
}

// The result tree: starts the hit drags and opens hits on clicks.
class TResultTree : public QTreeWidget {
public:
  explicit TResultTree(TfrmSearch* form) : QTreeWidget(form), FForm(form) {}

protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    QTreeWidget::mouseReleaseEvent(e);
    // A release over empty space opens nothing. The first release of a double click also comes
    // through here, so TreeClicked() runs before TreeDoubleClicked().
    if (e->button() == Qt::LeftButton && itemAt(e->position().toPoint())) FForm->TreeClicked();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QTreeWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && itemAt(e->position().toPoint())) FForm->TreeDoubleClicked();
  }
  void contextMenuEvent(QContextMenuEvent* e) override {
    // The menu acts on the current item, so the item under the pointer is made current first.
    if (QTreeWidgetItem* item = itemAt(e->pos())) setCurrentItem(item);
    // Called directly because no change signal comes when the item was already current, and Open
    // must still be enabled or disabled for it.
    FForm->TreeSelectionChanged();
    FForm->ME_PopUp->exec(e->globalPos());
  }
  void startDrag(Qt::DropActions) override {
    // Null means the node cannot be dragged. Otherwise the mime data takes over the object, and
    // the QDrag in turn owns the mime data.
    std::shared_ptr<TDragObject> object = FForm->StartDrag(currentItem());
    if (!object) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(new TDragMimeData(std::move(object)));
    drag->exec(Qt::CopyAction | Qt::MoveAction);
  }

private:
  TfrmSearch* FForm;
};

QCheckBox* CaseBox(const char* name, QWidget* parent) {
  auto* box = new QCheckBox(QStringLiteral(" Case sensitive"), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QLineEdit* Edit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

// A "Color" box: the check box and its panel.
QGroupBox* ColorBox(QCheckBox*& check, const char* checkName, TColorPanel*& panel, const char* panelName,
                    const char* shapeName, QWidget* parent) {
  auto* box = new QGroupBox(QStringLiteral("Color"), parent);
  auto* row = new QHBoxLayout(box);
  check = new QCheckBox(QStringLiteral("search color"), box);
  check->setObjectName(QString::fromLatin1(checkName));
  check->setToolTip(QStringLiteral("search color"));
  panel = new TColorPanel(QString::fromLatin1(panelName), QString::fromLatin1(shapeName), box);
  panel->setAccessibleName(QStringLiteral("Color"));
  row->addWidget(check);
  row->addWidget(panel, 1);
  return box;
}

// The wait cursor for as long as it lives.
// The wait cursor and the status bar's sign while the search runs.
struct TWaitCursor : TBusyWork {
  TWaitCursor() : TBusyWork(QStringLiteral("Searching...")) {}
};

}  // namespace

// One set of hooks shared by all search windows. A hook may be unset, so each call here tests it
// first.
TSearchServices& SearchServices() {
  static TSearchServices services;
  return services;
}

TfrmSearch::TfrmSearch(QWidget* owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmSearch"));
  // Closing deletes the window, so anything that keeps a pointer to it for longer needs a guarded
  // one, as the export dialog has.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Search"));
  resize(194, 688);

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(4, 4, 4, 4);
  main->setSpacing(4);

  pnl_top = new QWidget(this);
  pnl_top->setObjectName(QStringLiteral("pnl_top"));
  auto* top = new QVBoxLayout(pnl_top);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(2);

  img_searchkind = new QLabel(pnl_top);
  img_searchkind->setObjectName(QStringLiteral("img_searchkind"));
  img_searchkind->setFixedSize(15, 16);
  SearchKind = new QTabWidget(pnl_top);
  SearchKind->setObjectName(QStringLiteral("SearchKind"));
  SearchKind->setCornerWidget(img_searchkind, Qt::TopRightCorner);
  SearchKind->setUsesScrollButtons(true);
  // These four calls fix the tab indexes 0 to 3. SelectScope(), FocusFirstCriterion(),
  // ActivePageName() and UpdatePageIcon() all count on this order.
  BuildGlobalPage();
  BuildNotesPage();
  BuildSheetsPage();
  BuildAttachmentsPage();
  top->addWidget(SearchKind);

  pnl_buttons = new QWidget(pnl_top);
  pnl_buttons->setObjectName(QStringLiteral("pnl_buttons"));
  auto* buttons = new QGridLayout(pnl_buttons);
  buttons->setContentsMargins(0, 0, 0, 0);
  btn_clear = new QPushButton(QStringLiteral("&New search"), pnl_buttons);
  btn_clear->setObjectName(QStringLiteral("btn_clear"));
  btn_search = new QPushButton(QStringLiteral("&Find now"), pnl_buttons);
  btn_search->setObjectName(QStringLiteral("btn_search"));
  btn_search->setDefault(true);
  BitBtn1 = new QPushButton(IL_Nav().Image(NavImage::Help), QStringLiteral("&Help"), pnl_buttons);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  ani_search = new QProgressBar(pnl_buttons);
  ani_search->setObjectName(QStringLiteral("ani_search"));
  // An empty range makes the bar a busy sign without a percentage; the search reports no progress
  // to show.
  ani_search->setRange(0, 0);
  ani_search->setTextVisible(false);
  ani_search->setMaximumHeight(6);
  ani_search->setVisible(false);
  buttons->addWidget(btn_clear, 0, 0);
  buttons->addWidget(btn_search, 0, 1);
  buttons->addWidget(BitBtn1, 1, 0, 1, 2);
  buttons->addWidget(ani_search, 2, 0, 1, 2);
  top->addWidget(pnl_buttons);
  pnl_top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  main->addWidget(pnl_top);

  trvSearchResults = new TResultTree(this);
  trvSearchResults->setObjectName(QStringLiteral("trvSearchResults"));
  trvSearchResults->setHeaderHidden(true);
  trvSearchResults->setIndentation(19);
  trvSearchResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
  trvSearchResults->setDragEnabled(true);
  trvSearchResults->setAcceptDrops(false);
  trvSearchResults->setDragDropMode(QAbstractItemView::DragOnly);
  trvSearchResults->setContextMenuPolicy(Qt::DefaultContextMenu);
  trvSearchResults->setVisible(false);
  main->addWidget(trvSearchResults, 1);
  // While the tree is hidden, this stretch takes the spare height and keeps the criteria at the
  // top. Once the tree is visible, its factor of 1 wins the space.
  main->addStretch(0);

  ME_PopUp = new QMenu(this);
  ME_PopUp->setObjectName(QStringLiteral("ME_PopUp"));
  MI_Open = ME_PopUp->addAction(QStringLiteral("&Open..."));
  MI_Open->setObjectName(QStringLiteral("MI_Open"));
  MI_Open->setEnabled(false);

  connect(btn_search, &QPushButton::clicked, this, [this] { btn_searchClick(); });
  connect(btn_clear, &QPushButton::clicked, this, [this] { btn_clearClick(); });
  connect(BitBtn1, &QPushButton::clicked, this, [] { OpenHelpPage(QStringLiteral("html/search.htm")); });
  connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
  // Connected only now that every widget exists. Adding the first tab already changes the current
  // index, and SearchKindChange() would then clear fields not yet created.
  connect(SearchKind, &QTabWidget::currentChanged, this, [this] { SearchKindChange(); });
  // The pages are as tall as the active one, so the results get the rest of the window.
  connect(SearchKind, &QTabWidget::currentChanged, this, [this] { FitPages(); });
  FitPages();
  connect(trvSearchResults, &QTreeWidget::currentItemChanged, this, [this] { TreeSelectionChanged(); });
  connect(MI_Open, &QAction::triggered, this, [this] { MI_OpenClick(); });
  // Enter in any criterion runs the search, as the window's default button. An editable combo
  // box keeps the focus itself and hands its keys straight to its line edit, past any filter
  // there, so the key is taken at the combo box.
  for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
  for (QComboBox* c : {cbGlobalText1, cbGlobalText2, cbGlobalText3, cbGlobalText4}) c->installEventFilter(this);

  const std::pair<QCheckBox*, TColorPanel*> colors[] = {
      {chk_notecolor, pnl_notecolor}, {chk_noteonsheetcolor, pnl_noteonsheetcolor}, {chk_sheetcolor, pnl_sheetcolor}};
  for (const auto& [check, panel] : colors) {
    // The boxes start unchecked and toggled() fires only on a change, so the matching disabled
    // state has to be set by hand.
    panel->SetSearched(false);
    connect(check, &QCheckBox::toggled, panel, [panel = panel](bool on) { panel->SetSearched(on); });
  }
  // This panel opens its dialog on a double click, unlike the other two.
  pnl_sheetcolor->OpenOnClick = false;
  UpdatePageIcon();
}

TfrmSearch::~TfrmSearch() {
  // The result tree's nodes go with the widget; the builder must not outlive its control.
  FTree.reset();
  FTreeControl.reset();
}

void TfrmSearch::BuildGlobalPage() {
  auto* page = new QWidget(SearchKind);
  page->setObjectName(QStringLiteral("Global"));
  auto* v = new QVBoxLayout(page);
  // Addresses of the members, so that one loop can create the four boxes and still store each
  // under its own name.
  QComboBox** boxes[] = {&cbGlobalText1, &cbGlobalText2, &cbGlobalText3, &cbGlobalText4};
  for (int k = 0; k < 4; ++k) {
    v->addWidget(new QLabel(k == 0 ? QStringLiteral("Text:") : QStringLiteral("and"), page));
    auto* box = new QComboBox(page);
    box->setObjectName(QStringLiteral("cbGlobalText%1").arg(k + 1));
    box->setAccessibleName(k == 0 ? QStringLiteral("Text") : QStringLiteral("And text %1").arg(k + 1));
    box->setEditable(true);
    // The box adds nothing to its list on Enter; btn_searchClick() does that with the trimmed
    // text.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setToolTip(kOrHint);
    // The width follows the minimum length set below, not the longest entry, so a long search text
    // in the list does not widen the narrow window.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    v->addWidget(box);
    *boxes[k] = box;
  }
  chk_globaltextcasesensitive = CaseBox("chk_globaltextcasesensitive", page);
  v->addWidget(chk_globaltextcasesensitive);
  btnExport = new QPushButton(QStringLiteral("E&xport results"), page);
  btnExport->setObjectName(QStringLiteral("btnExport"));
  v->addWidget(btnExport);
  v->addStretch(1);
  SearchKind->addTab(page, QStringLiteral("Global"));
}

void TfrmSearch::BuildNotesPage() {
  auto* page = new QWidget(SearchKind);
  page->setObjectName(QStringLiteral("Notes"));
  auto* v = new QVBoxLayout(page);
  v->setSpacing(2);
  v->addWidget(new QLabel(QStringLiteral("Caption:"), page));
  edt_notecaption = Edit("edt_notecaption", page);
  v->addWidget(edt_notecaption);
  chk_notecaptioncasesensitive = CaseBox("chk_notecaptioncasesensitive", page);
  v->addWidget(chk_notecaptioncasesensitive);
  v->addWidget(new QLabel(QStringLiteral("Memo:"), page));
  edt_notememo = Edit("edt_notememo", page);
  v->addWidget(edt_notememo);
  chk_notememocasesensitive = CaseBox("chk_notememocasesensitive", page);
  v->addWidget(chk_notememocasesensitive);
  v->addWidget(ColorBox(chk_notecolor, "chk_notecolor", pnl_notecolor, "pnl_notecolor", "shp_notecolor", page));
  auto* line = new QFrame(page);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  v->addWidget(line);
  auto* onSheets = new QLabel(QStringLiteral("Notes on sheets with properties:"), page);
  // The label's width hint is ignored, as its long text would otherwise force the whole window
  // wider.
  onSheets->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  v->addWidget(onSheets);
  v->addWidget(new QLabel(QStringLiteral("Caption:"), page));
  edt_noteonsheetcaption = Edit("edt_noteonsheetcaption", page);
  v->addWidget(edt_noteonsheetcaption);
  chk_noteonsheetcaptioncasesensitive = CaseBox("chk_noteonsheetcaptioncasesensitive", page);
  v->addWidget(chk_noteonsheetcaptioncasesensitive);
  v->addWidget(ColorBox(chk_noteonsheetcolor, "chk_noteonsheetcolor", pnl_noteonsheetcolor, "pnl_noteonsheetcolor",
                        "shp_noteonsheetcolor", page));
  v->addStretch(1);
  SearchKind->addTab(page, QStringLiteral("Notes"));
}

void TfrmSearch::BuildSheetsPage() {
  auto* page = new QWidget(SearchKind);
  page->setObjectName(QStringLiteral("Sheets"));
  auto* v = new QVBoxLayout(page);
  v->setSpacing(2);
  v->addWidget(new QLabel(QStringLiteral("Caption:"), page));
  edt_sheetcaption = Edit("edt_sheetcaption", page);
  v->addWidget(edt_sheetcaption);
  chk_sheetcaptioncasesensitive = CaseBox("chk_sheetcaptioncasesensitive", page);
  v->addWidget(chk_sheetcaptioncasesensitive);
  chk_Description = new QCheckBox(QStringLiteral(" Include description"), page);
  chk_Description->setObjectName(QStringLiteral("chk_Description"));
  v->addWidget(chk_Description);
  v->addWidget(ColorBox(chk_sheetcolor, "chk_sheetcolor", pnl_sheetcolor, "pnl_sheetcolor", "shp_sheetcolor", page));
  v->addStretch(1);
  SearchKind->addTab(page, QStringLiteral("Sheets"));
}

void TfrmSearch::BuildAttachmentsPage() {
  auto* page = new QWidget(SearchKind);
  page->setObjectName(QStringLiteral("Attachments"));
  auto* v = new QVBoxLayout(page);
  v->setSpacing(2);
  v->addWidget(new QLabel(QStringLiteral("Caption:"), page));
  edt_attachmentcaption = Edit("edt_attachmentcaption", page);
  v->addWidget(edt_attachmentcaption);
  chk_attachmentcaptioncasesensitive = CaseBox("chk_attachmentcaptioncasesensitive", page);
  v->addWidget(chk_attachmentcaptioncasesensitive);
  v->addWidget(new QLabel(QStringLiteral("Filename:"), page));
  edt_attachmentfilename = Edit("edt_attachmentfilename", page);
  v->addWidget(edt_attachmentfilename);
  chk_attachmentfilenamecasesensitive = CaseBox("chk_attachmentfilenamecasesensitive", page);
  v->addWidget(chk_attachmentfilenamecasesensitive);
  v->addStretch(1);
  SearchKind->addTab(page, QStringLiteral("Attachments"));
}

void TfrmSearch::AttachProject(TContainer* project) {
  // The builder goes first, as it holds a plain pointer to the control.
  FTree.reset();
  FTreeControl.reset();
  // This may emit currentItemChanged. TreeSelectionChanged() copes with it because it tests
  // FTreeControl, which is null by now.
  trvSearchResults->clear();
  FProject = project;
  if (!project) {
    // The null engine is what later marks the window as having no project: btn_searchClick(),
    // btn_clearClick() and ExportProject() all test it.
    FEngine.reset();
    return;
  }
  // One plain-text cache per project, shared by every search window over it.
  auto texts = TPlainTextCache::ForProject(project, [](const std::string& rich) { return rtf::PlainTextUtf8(rich); });
  // The engine takes over the shared pointer. ForProject() itself keeps only a weak one, so the
  // texts last as long as some holder such as this engine does.
  FEngine = std::make_unique<TContainerSearch>(project, std::move(texts));
  FTreeControl = std::make_unique<TQtTreeControl>(trvSearchResults);
  FTree = std::make_unique<TTVEngine>(project, FTreeControl.get());
}

void TfrmSearch::SelectScope(int k) {
  if (k < 0 || k > 3) return;
  {
    // With the signal blocked, SearchKindChange() does not run and the criteria are not cleared.
    // FitPages() hangs on the same signal, hence the direct call below.
    const QSignalBlocker block(SearchKind);
    SearchKind->setCurrentIndex(k);
  }
  FitPages();
}

void TfrmSearch::FitPages() {
  QWidget* page = SearchKind->currentWidget();
  if (!page) return;
  // The tab frame's own margins: what the widget adds to its page.
  const int frame = 8;
  // Example: a page hint of 200 and a tab bar of 24 give 200 + 24 + 8 = 232 pixels. The height is
  // fixed, so this must run again at each change of page.
  SearchKind->setFixedHeight(page->sizeHint().height() + SearchKind->tabBar()->sizeHint().height() + frame);
}

void TfrmSearch::FocusFirstCriterion() {
  // One field per tab, in tab order.
  QWidget* first[] = {cbGlobalText1, edt_notecaption, edt_sheetcaption, edt_attachmentcaption};
  const int k = SearchKind->currentIndex();
  if (k >= 0 && k < 4) first[k]->setFocus();
}

QString TfrmSearch::ActivePageName() const {
  const int k = SearchKind->currentIndex();
  // With no current tab the index is -1 and the name is empty, which matches no branch of
  // btn_searchClick().
  return k >= 0 && k < 4 ? QString::fromLatin1(kPages[k]) : QString();
}

void TfrmSearch::btn_searchClick() {
  if (!FEngine) return;
  // The hook runs before the engine reads the project, so whatever it stores can be found by this
  // search.
  if (SearchServices().StorePropertyPages) SearchServices().StorePropertyPages();
  trvSearchResults->setVisible(true);
  for (QLineEdit* e : {edt_notecaption, edt_notememo, edt_noteonsheetcaption, edt_sheetcaption, edt_attachmentcaption,
                       edt_attachmentfilename})
    e->setText(Trimmed(e->text()));
  QComboBox* combos[] = {cbGlobalText1, cbGlobalText2, cbGlobalText3, cbGlobalText4};
  for (QComboBox* c : combos) {
    const QString text = Trimmed(c->currentText());
    c->setEditText(text);
    // Puts the text into the drop-down list, from which it can be picked again for a later search.
    c->addItem(text);
    c->setEditText(text);
  }
  // The search runs to its end before the next event, so the busy bar is painted here, at once,
  // and the pointer waits until the results are shown.
  const TWaitCursor wait;
  ani_search->setVisible(true);
  // The bar has only just become visible and would get its place in the layout at the next event.
  // Activating the layout now gives it its geometry before the repaint.
  pnl_buttons->layout()->activate();
  ani_search->repaint();

  using S = TSearchField;
  TContainerSearch& e = *FEngine;
  // Fills term group 1 of a field; an empty edit marks the term as absent. Groups 2 to 4 belong to
  // the Global page and are not touched here. Switching tabs by hand calls FEngine->Clear()
  // through SearchKindChange().
  auto setOne = [&e](S field, QLineEdit* edit, QCheckBox* caseBox) {
    e.SetPresent(field, 1, !edit->text().isEmpty());
    e.SetTerm(field, 1, ToModel(edit->text()));
    e.SetCaseSensitive(field, caseBox->isChecked());
  };
  const QString page = ActivePageName();
  if (page == QLatin1String("Notes")) {
    setOne(S::NoteCaption, edt_notecaption, chk_notecaptioncasesensitive);
    e.SetColorCheck(TSearchColor::Note, chk_notecolor->isChecked());
    // The colour is handed over whether or not its check is on. An untouched panel passes
    // WindowBackground.
    e.SetColor(TSearchColor::Note, pnl_notecolor->Color());
    setOne(S::NoteText, edt_notememo, chk_notememocasesensitive);
    setOne(S::PlacementCaption, edt_noteonsheetcaption, chk_noteonsheetcaptioncasesensitive);
    e.SetColorCheck(TSearchColor::Placement, chk_noteonsheetcolor->isChecked());
    e.SetColor(TSearchColor::Placement, pnl_noteonsheetcolor->Color());
    e.RunSearch("Notes");
    // The three flags say which kinds of item the tree shows: sheets, notes, attachments. They go
    // with the page just searched.
    ShowResults(false, true, false);
  } else if (page == QLatin1String("Sheets")) {
    setOne(S::SheetCaption, edt_sheetcaption, chk_sheetcaptioncasesensitive);
    e.SetColorCheck(TSearchColor::Sheet, chk_sheetcolor->isChecked());
    e.SetColor(TSearchColor::Sheet, pnl_sheetcolor->Color());
    e.SetIncludeDescription(chk_Description->isChecked());
    e.RunSearch("Sheets");
    ShowResults(true, false, false);
  } else if (page == QLatin1String("Attachments")) {
    setOne(S::AttachmentCaption, edt_attachmentcaption, chk_attachmentcaptioncasesensitive);
    setOne(S::AttachmentLocation, edt_attachmentfilename, chk_attachmentfilenamecasesensitive);
    e.RunSearch("Attachments");
    ShowResults(false, false, true);
  } else if (page == QLatin1String("Global")) {
    // Each of the six fields gets the same four terms. With "red" in the first box, "car" in the
    // second and the others empty, every field has group 1 "red", group 2 "car" and groups 3 and 4
    // absent.
    for (S f : {S::NoteCaption, S::NoteText, S::PlacementCaption, S::SheetCaption, S::AttachmentCaption,
                S::AttachmentLocation}) {
      for (int k = 1; k <= 4; ++k) {
        // Term groups count from 1, the array from 0.
        const QString text = combos[k - 1]->currentText();
        e.SetPresent(f, k, !text.isEmpty());
        e.SetTerm(f, k, ToModel(text));
      }
      e.SetCaseSensitive(f, chk_globaltextcasesensitive->isChecked());
    }
    // The Global page has no colour boxes, so checks left on by another page must not narrow this
    // search.
    for (TSearchColor c : {TSearchColor::Note, TSearchColor::Placement, TSearchColor::Sheet}) e.SetColorCheck(c, false);
    e.RunSearch("Global");
    ShowResults(true, true, true);
  }
  ani_search->setVisible(false);
}

void TfrmSearch::ShowResults(bool sheets, bool notes, bool attachments) {
  // Must be set before Refresh(), which builds the nodes. FProject needs no test here: the caller
  // has an engine, and AttachProject() makes one only for a project.
  FTree->ShowSheets = sheets;
  FTree->ShowNotes = notes;
  FTree->ShowAttachments = attachments;
  // The nodes are built apart from the view and join it in one insertion, while the view is
  // hidden: it then lays them out once, after every node is expanded. Filled node by node while
  // shown and expanded, it laid out again for each (seconds for 20,000 hits).
  const bool focused = trvSearchResults->hasFocus();
  trvSearchResults->setVisible(false);
  FTreeControl->Clear();
  FTreeControl->BeginUpdate();
  FTree->Refresh();
  FTreeControl->EndUpdate();
  FProject->ClearSubsetMode();
  trvSearchResults->setVisible(true);
  if (focused) trvSearchResults->setFocus();
  // The refill replaced the nodes, so the state of the Open action is worked out anew.
  TreeSelectionChanged();
}

// Resets the criteria of all four pages, not just the active one, and hides the results. It serves
// the New search button and each change of tab by the user.
void TfrmSearch::btn_clearClick() {
  trvSearchResults->setVisible(false);
  for (QLineEdit* e : {edt_notecaption, edt_notememo, edt_noteonsheetcaption, edt_sheetcaption, edt_attachmentcaption,
                       edt_attachmentfilename})
    e->clear();
  for (QComboBox* c : {cbGlobalText1, cbGlobalText2, cbGlobalText3, cbGlobalText4}) c->setEditText(QString());
  for (QCheckBox* c : {chk_globaltextcasesensitive, chk_notecaptioncasesensitive, chk_notememocasesensitive,
                       chk_noteonsheetcaptioncasesensitive, chk_sheetcaptioncasesensitive,
                       chk_attachmentcaptioncasesensitive, chk_attachmentfilenamecasesensitive, chk_notecolor,
                       chk_noteonsheetcolor, chk_sheetcolor})
    c->setChecked(false);
  // White is a real colour, unlike the WindowBackground a new panel starts with, so a colour check
  // made after clearing compares with white.
  for (TColorPanel* p : {pnl_notecolor, pnl_noteonsheetcolor, pnl_sheetcolor}) p->SetColor(0x00FFFFFF);
  // The one box that clearing turns on.
  chk_Description->setChecked(true);
  if (FEngine) FEngine->Clear();
  if (ActivePageName() == QLatin1String("Global")) cbGlobalText1->setFocus();
}

void TfrmSearch::SearchKindChange() {
  // A page starts empty: criteria and results of the page just left do not carry over.
  btn_clearClick();
  setWindowTitle(QStringLiteral("Search ") + ActivePageName());
  UpdatePageIcon();
}

void TfrmSearch::UpdatePageIcon() {
  // In tab order, as kPages is.
  const int images[] = {NavImage::Project, NavImage::Note, NavImage::Sheet, NavImage::Attachment};
  const int k = SearchKind->currentIndex();
  if (k >= 0 && k < 4) img_searchkind->setPixmap(IL_Nav().Image(images[k]).pixmap(15, 16));
}

// Exports what the engine holds for the active page. An exception is shown to the user and becomes
// false, so the dialog does not announce success. Inside, the leading :: is needed to reach the
// free function, which this method's name hides.
bool TfrmSearch::ExportProject(TExportMode mode, const std::string& base) {
  if (!FEngine) return false;
  if (SearchServices().StorePropertyPages) SearchServices().StorePropertyPages();
  try {
    ::ExportProject(*FEngine, ActivePageName().toStdString(), mode, base);
  } catch (const std::exception& e) {
    Prompter().Message(QStringLiteral("An error occurred while exporting the search results!\nDetailInfo: ") +
                           rtf::Utf8ToQString(e.what()),
                       TPrompter::Kind::Error, TPrompter::Ok);
    return false;
  }
  return true;
}

// The dialog's parent is this window's parent, not this window, so closing the search does not
// delete the session's one dialog.
void TfrmSearch::btnExportClick() { TExpDataFrm::Instance(parentWidget()).ShowFor(this); }

void TfrmSearch::TreeSelectionChanged() {
  QTreeWidgetItem* node = trvSearchResults->currentItem();
  // Open is enabled only for a node whose data is an item, and stays off when nothing is current
  // or no project is attached.
  MI_Open->setEnabled(node && FTreeControl && FTreeControl->Data(node).IsItem());
}

void TfrmSearch::TreeClicked() {
  QTreeWidgetItem* node = trvSearchResults->currentItem();
  if (!node || !FTreeControl) return;
  TNoteItem* note = FTreeControl->Data(node).Note();
  // A single click never opens a window; it only moves an already visible note window on to the
  // clicked note. ContainsNote() is asked first because the note may have been deleted since the
  // search.
  if (note && FNoteWindow && FNoteWindow->isVisible() && FProject->ContainsNote(note))
    FNoteWindow->ShowProjectItem(FProject, note);
}

// Creates a property window that belongs to this one and shows `item` in it. Returns null when no
// window could be created, so callers test the result before remembering it.
TPropertyFrm* TfrmSearch::OpenFloating(int kind, TPoolItem* item, bool placeLeft) {
  TPropertyFrm* window = CreatePropertyWindow(static_cast<TPropertyKind>(kind), this);
  if (!window) return nullptr;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->MakeFloating(this, false);
  window->ShowProjectItem(FProject, item);
  if (placeLeft) {
    // Without the hook the window keeps its own height. The geometry is set before show(), so the
    // window does not jump on screen.
    const int height = PropertyServices().FloatingWindowHeight ? PropertyServices().FloatingWindowHeight()
                                                               : window->height();
    window->setGeometry(0, 71, 250, height);
  }
  window->show();
  return window;
}

void TfrmSearch::OpenNote(TNoteItem* note) {
  // An aggregation note stands for a sheet, so the sheet's window opens in its place. If the sheet
  // is null or no longer in the project, nothing opens.
  if (note->IsAggregation()) {
    if (note->AggSheet() && FProject->ContainsSheet(note->AggSheet()))
      if (TPropertyFrm* w = OpenFloating(static_cast<int>(TPropertyKind::Sheet), note->AggSheet(), false))
        FSheetWindow = w;
    return;
  }
  // Remembered so that TreeClicked() can show further notes in the same window.
  if (TPropertyFrm* w = OpenFloating(static_cast<int>(TPropertyKind::Note), note, false)) FNoteWindow = w;
}

void TfrmSearch::TreeDoubleClicked() {
  QTreeWidgetItem* node = trvSearchResults->currentItem();
  if (!node || !FTreeControl) return;
  const TNodeData data = FTreeControl->Data(node);
  // A hit deleted since the search is left alone.
  if (TSheetItem* sheet = data.Sheet()) {
    // A double click hands the sheet to the application's hook, while the menu's Open shows its
    // properties in a floating window. Attachments have no branch here and open through the menu.
    if (FProject->ContainsSheet(sheet) && SearchServices().OpenSheet) SearchServices().OpenSheet(sheet);
  } else if (TNoteItem* note = data.Note()) {
    if (FProject->ContainsNote(note)) OpenNote(note);
  }
}

void TfrmSearch::MI_OpenClick() {
  QTreeWidgetItem* node = trvSearchResults->currentItem();
  if (!node || !FTreeControl) return;
  const TNodeData data = FTreeControl->Data(node);
  if (TNoteItem* note = data.Note()) {
    if (FProject->ContainsNote(note)) OpenNote(note);
  } else if (TSheetItem* sheet = data.Sheet()) {
    // Sheets and attachments open at the left edge of the screen; notes keep the position their
    // window comes with.
    if (FProject->ContainsSheet(sheet)) OpenFloating(static_cast<int>(TPropertyKind::Sheet), sheet, true);
  } else if (TAttachItem* a = data.Attachment()) {
    if (FProject->ContainsAttachment(a)) OpenFloating(static_cast<int>(TPropertyKind::Attach), a, true);
  }
}

// Makes a drag object for a note or an attachment that the project still contains. Sheets and
// other nodes give null, and the tree then starts no drag. The const_cast is there because the
// drag objects take a non-const source window.
std::shared_ptr<TDragObject> TfrmSearch::StartDrag(QTreeWidgetItem* node) const {
  if (!node || !FTreeControl || !FProject) return nullptr;
  const TNodeData data = FTreeControl->Data(node);
  if (TNoteItem* note = data.Note(); note && FProject->ContainsNote(note)) {
    auto drag = std::make_shared<TDragNotes>(const_cast<TfrmSearch*>(this));
    drag->AddItem(note);
    return drag;
  }
  if (TAttachItem* a = data.Attachment(); a && FProject->ContainsAttachment(a)) {
    auto drag = std::make_shared<TDragAttach>(const_cast<TfrmSearch*>(this));
    drag->AddItem(a);
    return drag;
  }
  return nullptr;
}

bool TfrmSearch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (qobject_cast<QLineEdit*>(watched) || qobject_cast<QComboBox*>(watched))) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // This window is a plain QWidget, and Qt presses a default button on Enter only in dialogs,
      // so the click is made here.
      btn_search->click();
      // The key counts as handled and does not reach the field as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmSearch::closeEvent(QCloseEvent* event) {
  TSettings s;
  // Position and size are saved at each close. x() and y() include the window frame while width()
  // and height() do not, so restoring them calls for move() and resize() rather than
  // setGeometry().
  s.WriteInteger(SettingNames::SearchTop, y());
  s.WriteInteger(SettingNames::SearchLeft, x());
  s.WriteInteger(SettingNames::SearchHeight, height());
  s.WriteInteger(SettingNames::SearchWidth, width());
  QWidget::closeEvent(event);
}
