/*
 * Lets the user edit one note in a tabbed window: its text, caption, colour, links and
 * attachments. ShowItem and JumpFrom set FNote; UpdateItem(false) then fills the controls from it,
 * and UpdateItem(true) stores them back. FNote is the note to show, while FTextNote is the one
 * whose text the editor holds, so a pending edit has to be flushed before FTextNote changes. Text
 * the editor writes back goes through WriteTextBack into FTextNote and on to the other windows in
 * NoteWindows that hold the same note. ItemGone and NoteAlive keep these paths off a note that has
 * left its container.
 */
#include "NoteProp.h"

#include "Container.h"
#include "DragObjects.h"
#include "FileIcon.h"
#include "HelpPages.h"
#include "Items.h"
#include "ModelText.h"
#include "NotePages.h"
#include "Pools.h"
#include "PropertyWindows.h"
#include "RichEditPane.h"
#include "Settings.h"
#include "SheetWindowServices.h"

#include <QAction>
#include <QCloseEvent>
#include <QDrag>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

using namespace jexui;

namespace {

// Shared by all note windows and kept for the life of the process, so a window opened later takes
// the place of the last floating one closed.
struct TRemembered {
  QRect Geometry;  // height 0: nothing remembered
  std::function<void(const QString&, int)> ResetFont;
};
TRemembered& Remembered() {
  static TRemembered r;
  return r;
}

// Every note window alive: what one writes into a note shows in the others on that note.
std::vector<TNotePrp*>& NoteWindows() {
  // Holds plain pointers: the constructor adds a window and the destructor must take it out, or
  // WriteTextBack would call into a destroyed one.
  static std::vector<TNotePrp*> windows;
  return windows;
}

// Link rows drag the note they lead to.
class TLinkList : public QTreeWidget {
public:
  std::function<TNoteItem*(QTreeWidgetItem*)> NoteOf;
  using QTreeWidget::QTreeWidget;

protected:
  void startDrag(Qt::DropActions) override {
    const QList<QTreeWidgetItem*> rows = selectedItems();
    // A selected row may still lead to no note, for example when its caption matches none in the
    // container; then no drag starts.
    TNoteItem* note = rows.isEmpty() || !NoteOf ? nullptr : NoteOf(rows.last());
    if (!note)
      return;
    // Shared ownership lets the mime data keep the object after this function's own pointer is
    // gone. The QDrag in turn owns the mime data.
    auto object = std::make_shared<TDragNotes>(this);
    object->AddItem(note);
    auto* drag = new QDrag(this);
    drag->setMimeData(new TDragMimeData(object));
    drag->exec(Qt::CopyAction | Qt::MoveAction);
  }
};

// The attachments drag every selected attachment.
class TAttachList : public QListWidget {
public:
  using QListWidget::QListWidget;

protected:
  void startDrag(Qt::DropActions) override {
    auto object = std::make_shared<TDragAttach>(this);
    for (QListWidgetItem* row : selectedItems())
      object->AddItem(static_cast<TPoolItem*>(row->data(Qt::UserRole).value<void*>()));
    // With nothing selected there is nothing to carry, so the drag is dropped before a QDrag
    // exists.
    if (object->Count() == 0)
      return;
    auto* drag = new QDrag(this);
    drag->setMimeData(new TDragMimeData(object));
    drag->exec(Qt::CopyAction | Qt::MoveAction);
  }
  // Refuses whatever is dragged over the list, its own rows included; attachments leave by
  // dragging but do not enter that way.
  void dragEnterEvent(QDragEnterEvent* e) override { e->ignore(); }
};

// Rounds to the nearest integer, with ties going to the even one: 82.5 gives 82 and 73.5 gives 74.
// Splitter2Moved halves integers, so ties are common there.
int RoundHalfEven(double v) {
  return static_cast<int>(std::nearbyint(v));  // the default rounding mode rounds halves to even
}

} // namespace

TNotePrp::TNotePrp(QWidget* parent) : TPropertyFrm(parent) {
  NoteWindows().push_back(this);
  setWindowTitle(QStringLiteral("Note"));
  setObjectName(QStringLiteral("NotePrp"));
  resize(529, 398 + 25);
  PC_Note = new QTabWidget(this);
  PC_Note->setObjectName(QStringLiteral("PC_Note"));
  layout()->addWidget(PC_Note);
  // The cast is unchecked: the layout made by the base form has to be a QVBoxLayout. The stretch
  // gives spare height to the tabs, while the attachment strip below keeps its fixed height.
  static_cast<QVBoxLayout*>(layout())->setStretchFactor(PC_Note, 1);
  CreateMemoPage();
  CreatePropertiesPage();
  CreateSheetsPage();

  // Sits in the window's own layout below the tabs, not on a page, so the attachments stay in view
  // whichever page is open.
  LV_Contents = new TAttachList(this);
  LV_Contents->setObjectName(QStringLiteral("LV_Contents"));
  LV_Contents->setAccessibleName(QStringLiteral("Attachments"));
  LV_Contents->setViewMode(QListView::IconMode);
  LV_Contents->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LV_Contents->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LV_Contents->setDragEnabled(true);
  LV_Contents->setAcceptDrops(false);
  LV_Contents->setMovement(QListView::Static);
  LV_Contents->setResizeMode(QListView::Adjust);
  LV_Contents->setIconSize(QSize(24, 24));
  LV_Contents->setGridSize(QSize(96, 52));
  LV_Contents->setFixedHeight(64);
  LV_Contents->setContextMenuPolicy(Qt::CustomContextMenu);
  layout()->addWidget(LV_Contents);
  auto* attachMenu = new QMenu(this);
  attachMenu->setObjectName(QStringLiteral("cmn_addattachment"));
  attachMenu->addAction(tr("&Add Attachment"), this, &TNotePrp::AddAttachmentClick);
  attachMenu->addSeparator();
  attachMenu->addAction(tr("&Open Attachment"), this, &TNotePrp::OpenAttachmentClick);
  connect(LV_Contents, &QWidget::customContextMenuRequested, this,
          [this, attachMenu](const QPoint& p) { attachMenu->popup(LV_Contents->viewport()->mapToGlobal(p)); });
  connect(LV_Contents, &QListWidget::itemDoubleClicked, this, [this] { OpenAttachmentClick(); });

  // Connected only once the pages exist, because adding the first tab already emits
  // currentChanged.
  connect(PC_Note, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
  // Tab from the name goes on into the text (while "&Memo" shows), not to the page tabs.
  setTabOrder(ED_Caption, Memo->Editor());
  Memo->Editor()->setAccessibleName(QStringLiteral("Note text"));

  // A new window takes the remembered place, else the left edge at the main window's height.
  const QRect r = Remembered().Geometry;
  if (r.height() > 0) {
    move(r.topLeft());
    resize(r.size());
  } else {
    move(0, 0);
    // The service is an optional callback; without it the window keeps the height it has.
    const auto& main = PropertyServices().MainWindowHeight;
    resize(250, main ? main() : height());
  }
}

TNotePrp::~TNotePrp() {
  // Leaves the list before the flush, so no other window's write can reach this one while it is
  // being destroyed. The flush still runs WriteTextBack, which passes the last text on to the
  // windows that remain.
  std::erase(NoteWindows(), this);
  // Whatever was typed last reaches the note before the window goes.
  if (Memo && !ItemGone)
    Memo->FlushPendingEdit();
}

void TNotePrp::CreateMemoPage() {
  TS_Memo = new QWidget;
  TS_Memo->setObjectName(QStringLiteral("TS_Memo"));
  PC_Note->addTab(TS_Memo, tr("&Memo"));
  auto* l = new QVBoxLayout(TS_Memo);
  l->setContentsMargins(0, 0, 0, 0);
  Splitter2 = new QSplitter(Qt::Vertical, TS_Memo);
  Splitter2->setObjectName(QStringLiteral("Splitter2"));
  l->addWidget(Splitter2);
  Memo = new TRichEditPane(Splitter2);
  Memo->SetZoomSetting(QString::fromLatin1(SettingNames::NoteTextZoom));
  Memo->setObjectName(QStringLiteral("Memo"));
  connect(Memo, &TRichEditPane::Edited, this, &TNotePrp::TextEdited);
  connect(Memo, &TRichEditPane::WriteBack, this, &TNotePrp::WriteTextBack);
  // The pane reports each finished run of text, which is how an address typed into the note
  // becomes an attachment without a command.
  connect(Memo, &TRichEditPane::WordEnded, this, [this](int, const QString& run) { CaptureUrl(run); });
  // Lets eventFilter see the editor gain focus, the moment at which text changed elsewhere is
  // picked up.
  Memo->Editor()->installEventFilter(this);

  auto* help = new QAction(tr("Help"), Memo);
  help->setObjectName(QStringLiteral("ToolButton5"));
  connect(help, &QAction::triggered, this, [] { OpenHelpPage(QStringLiteral("html/captureideas.htm")); });
  Memo->MainBar()->addSeparator();
  Memo->MainBar()->addAction(help);
  auto* jump = new QAction(tr("&Jump to label"), Memo);
  jump->setObjectName(QStringLiteral("JumpToLabel1"));
  jump->setShortcut(QKeySequence(Qt::Key_F5));
  // F5 works only while the focus is in the memo pane or one of its children, so it stays free for
  // the rest of the window.
  jump->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  Memo->addAction(jump);
  Memo->EditMenu()->addAction(jump);
  connect(jump, &QAction::triggered, this, [this] {
    if (ED_Caption->isVisible())
      ED_Caption->setFocus();
  });

  // Builds either link list. Double click and drag both find their note through NoteOfRow, so they
  // agree on where a row leads.
  auto makeList = [this](const char* name, const QString& hint, const QStringList& columns) {
    auto* list = new TLinkList(Splitter2);
    list->setObjectName(QString::fromLatin1(name));
    list->setToolTip(hint);
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setDragEnabled(true);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->NoteOf = [this](QTreeWidgetItem* row) { return NoteOfRow(row); };
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this, list] { JumpFrom(list); });
    return list;
  };
  // Creation order is the order in the splitter: editor, links from, links to. The size lists
  // given to setSizes here and in Splitter2Moved depend on it.
  LV_LinksFrom = makeList("LV_LinksFrom", tr("Double click 'From' to jump"),
                          {tr("From"), tr("Relation"), tr("To"), tr("On Sheet")});
  LV_LinksTo = makeList("LV_LinksTo", tr("Double click 'To' to jump"),
                        {tr("To"), tr("Relation"), tr("From"), tr("On Sheet")});
  LV_LinksFrom->setAccessibleName(tr("Links from the note"));
  LV_LinksTo->setAccessibleName(tr("Links to the note"));
  Splitter2->setStretchFactor(0, 1);
  Splitter2->setSizes({300, 60, 60});
  connect(Splitter2, &QSplitter::splitterMoved, this, [this] { Splitter2Moved(); });
}

void* TNotePrp::GetItem() const {
  return FNote;
}

void TNotePrp::ShowProjectItem(TContainer* project, TPoolItem* item) {
  // An item of another kind, or null, fails the cast and leaves the window on the note it shows.
  auto* note = dynamic_cast<TNoteItem*>(item);
  if (!note)
    return;
  SetContainer(project);
  ShowItem(note, project ? &project->RelationPool() : nullptr, project ? &project->LinkPool() : nullptr);
}

// A null pool keeps the one set earlier, so a caller may change the note alone. Showing the same
// note again skips the flush and leaves pending typing in place.
void TNotePrp::ShowItem(TNoteItem* note, TRelationPool* relations, TLinkPool* links) {
  if (note != FNote) {
    Memo->FlushPendingEdit();  // into the note shown so far
    FNote = note;
  }
  if (relations)
    FRelations = relations;
  if (links)
    FLinkPool = links;
  ED_Caption->show();
  TPropertyFrm::ShowItem();
}

void TNotePrp::ClearItem() {
  // The note is gone: nothing typed may reach it, nothing of it stays on show.
  Memo->DiscardPendingEdit();
  FNote = nullptr;
  // Cleared before the empty text is loaded: with no FTextNote, NoteAlive is false and a
  // write-back during the load would change nothing.
  FTextNote = nullptr;
  JumpTarget = nullptr;
  Memo->LoadRtf(std::string());
  FShownText.clear();
  LV_LinksFrom->clear();
  LV_LinksTo->clear();
  LV_Contents->clear();
  lst_presentinsheets->clear();
  lst_availablesheets->clear();
  IM_Picture->hide();
  IM_Logo->hide();
  TPropertyFrm::ClearItem();
}

void TNotePrp::SetTextStyle(const QString& fontName, int pointSize) {
  Memo->SetTextStyle(fontName, pointSize);
}

void TNotePrp::ShowFirstPage() {
  PC_Note->setCurrentIndex(0);
}

// Tests the note whose text is in the editor, not FNote. Without a container there is no
// membership to check, so any non-null pointer counts as alive.
bool TNotePrp::NoteAlive() const {
  return FTextNote && (!Container() || Container()->ContainsNote(FTextNote));
}

void TNotePrp::TextEdited() {
  // The note counts as changed from the first keystroke; its RTF follows when typing pauses.
  if (NoteAlive())
    FTextNote->SetModified(true);
}

void TNotePrp::WriteTextBack() {
  if (!NoteAlive() || ItemGone)
    return;
  // Recorded as shown before the note is written, so this window later finds its text equal to the
  // note's and does not reload it, which would lose caret and undo.
  FShownText = Memo->Rtf();
  FTextNote->SetText(FShownText);
  for (TNotePrp* other : NoteWindows())
    if (other != this && other->FTextNote == FTextNote)
      other->FollowText();
}

// Reloads the editor when the note's text differs from what was last shown, keeping the caret and
// scroll position as far as the new text allows.
void TNotePrp::FollowText() {
  // Typing not yet written back stays: its own write comes later and wins, as the last one does.
  if (ItemGone || !NoteAlive() || Memo->HasPendingEdit() || FTextNote->Text() == FShownText)
    return;
  QTextEdit* edit = Memo->Editor();
  const int caret = edit->textCursor().position();
  const int scroll = edit->verticalScrollBar()->value();
  FShownText = FTextNote->Text();
  Memo->LoadRtf(FShownText);
  QTextCursor c = edit->textCursor();
  // characterCount includes the closing paragraph mark, so the last valid position is one less.
  // With the caret at 120 and a new text of 80 characters, the count is 81 and the caret lands at
  // 80.
  c.setPosition(std::min(caret, std::max(0, edit->document()->characterCount() - 1)));
  edit->setTextCursor(c);
  edit->verticalScrollBar()->setValue(scroll);
}

// Moves data one way per call: false fills the controls from FNote, true writes them into it. With
// no note, or one that has left its container, it touches neither and still returns true.
bool TNotePrp::UpdateItem(bool Store) {
  if (!FNote || MembershipLost(FNote)) {
    if (ItemGone)
      Memo->DiscardPendingEdit();
    return true;
  }
  if (!Store) {
    // Keeps PageChanged from storing half-filled controls into the note while this fill runs.
    FFilling = true;
    ED_Caption->setText(ToQ(FNote->Caption()));
    // The editor keeps what it shows (caret, undo) when the text is still the one it holds.
    if (FNote != FTextNote || FNote->Text() != FShownText) {
      Memo->LoadRtf(FNote->Text());  // writes a pending edit of the note shown before back first
      // Must follow LoadRtf: the write-back it may trigger goes to FTextNote, so switching earlier
      // would put the old note's text into the new one. FShownText is set last because that same
      // write-back overwrites it.
      FTextNote = FNote;
      FShownText = FNote->Text();
    }
    NotePages::SetPanelColor(PN_NoteColor, FNote->Color());
    ShowPicture();
    ShowLogo();
    FillLinks();
    FillAttachments();
    RebuildSheetLists();
    FFilling = false;
    return TPropertyFrm::UpdateItem(false);
  }
  if (!CaptionRefused(FNote->Caption())) {
    const std::string caption = ToModel(ED_Caption->text());
    // Caption and colour are set only when they differ, so storing an untouched window does not
    // call the note's setters.
    if (caption != FNote->Caption())
      FNote->SetCaption(caption);
  }
  if (PC_Note->currentWidget() == TS_Memo) {
    Memo->FlushPendingEdit();
  } else if (PC_Note->currentWidget() == TS_NoteProp) {
    const TColor color = NotePages::PanelColor(PN_NoteColor);
    if (color != FNote->Color())
      FNote->SetColor(color);
  }
  RebuildSheetLists();
  return TPropertyFrm::UpdateItem(true);
}

void TNotePrp::StoreIfLive() {
  if (!ItemGone)
    UpdateItem(true);
}

void TNotePrp::PageChanged() {
  if (!FFilling && FNote)
    StoreIfLive();
}

// Fills both lists from the note's links. For outgoing links column 0 names the note at the far
// end, for incoming ones the note they start from; column 2 is the shown note in both. A missing
// end, relation or sheet leaves its cell empty.
void TNotePrp::FillLinks() {
  auto fill = [this](QTreeWidget* list, const TRelationShip& links, bool out) {
    list->clear();
    const QIcon icon = IL_Property.Image(2);
    for (TPoolItem* m : links) {
      auto* link = static_cast<TLinkItem*>(m);
      TNoteItem* other = out ? link->ToNote() : link->FromNote();
      auto* row = new QTreeWidgetItem(list);
      row->setIcon(0, icon);
      row->setText(0, other ? ToQ(other->Caption()) : QString());
      row->setText(1, link->Relation() ? ToQ(link->Relation()->Caption()) : QString());
      row->setText(2, ToQ(FNote->Caption()));
      row->setText(3, link->Sheet() ? ToQ(link->Sheet()->Caption()) : QString());
      // Stored through void*, so NoteOfRow has to cast it back to exactly TLinkItem*.
      row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(link)));
    }
  };
  fill(LV_LinksTo, FNote->LinksOut(), true);
  fill(LV_LinksFrom, FNote->LinksIn(), false);
}

void TNotePrp::FillAttachments() {
  LV_Contents->clear();
  // The loop below appends file icons to this list, so those of the previous fill are cut off
  // first; otherwise each refill would make it longer.
  IL_Property.CutBackTo(9);
  for (TPoolItem* m : FNote->Attachments()) {
    auto* a = static_cast<TAttachItem*>(m);
    auto* row = new QListWidgetItem(ToQ(a->Caption()), LV_Contents);
    row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(a)));
    // Only location kind 0 is looked up as a file. Other kinds, such as the web addresses
    // CaptureUrl adds with kind 1, and files without an icon get the stock image.
    const std::optional<QIcon> icon = a->LocationKind() == 0 ? AssociatedFileIcon(a->Location()) : std::nullopt;
    row->setIcon(icon ? IL_Property.Image(IL_Property.Add(*icon)) : IL_Property.Image(3));
  }
}

TNoteItem* TNotePrp::NoteOfRow(QTreeWidgetItem* row) const {
  if (!row)
    return nullptr;
  // With a container the row is resolved by its caption alone, not by its link. If notes at
  // indexes 2 and 7 share the name, the one at 7 is returned, even when the link leads to the
  // other.
  const std::string name = ToModel(row->text(0));
  if (TContainer* p = Container()) {
    // Names need not be unique: the last note of that name wins.
    const TNotePool& pool = p->NotePool();
    for (int i = pool.AllCount() - 1; i >= 0; --i) {
      auto* note = static_cast<TNoteItem*>(pool.AllItems(i));
      if (note && note->Caption() == name)
        return note;
    }
    return nullptr;
  }
  auto* link = static_cast<TLinkItem*>(row->data(0, Qt::UserRole).value<void*>());
  if (!link)
    return nullptr;
  TNoteItem* other = row->treeWidget() == LV_LinksTo ? link->ToNote() : link->FromNote();
  // Without a container the link itself gives the note, but only while its caption still equals
  // the row's text; a note renamed since the fill yields null.
  return other && other->Caption() == name ? other : nullptr;
}

// Moves this window to the note at the other end of the current row. False means the row leads
// nowhere and nothing has changed.
bool TNotePrp::JumpFrom(QTreeWidget* list) {
  TNoteItem* target = NoteOfRow(list->currentItem());
  if (!target)
    return false;
  Memo->FlushPendingEdit();
  JumpTarget = target;
  FNote = target;
  UpdateItem(false);
  return true;
}

// Evens out the two link lists after the user drags a splitter handle and gives the editor what is
// left. With heights to 60 and from 90 and room 400, the total of 150 is below 350, so newTo is 75
// and newFrom is (75 + 90) / 2 = 82.5, rounded to 82.
void TNotePrp::Splitter2Moved() {
  const int toH = LV_LinksTo->height(), fromH = LV_LinksFrom->height();
  const int total = toH + fromH;
  const int room = TS_Memo->height() - Memo->FormattingBar()->parentWidget()->height();
  int newTo, newFrom;
  if (total < room - 50) {
    newTo = RoundHalfEven(total / 2.0);
    newFrom = RoundHalfEven((newTo + fromH) / 2.0);
  } else {
    // The lists want too much, so both get an equal share of a capped height. With room 200 each
    // gets 147 / 2 = 73.5, rounded to 74; their sum of 148 is below the limit of 150.
    newTo = newFrom = RoundHalfEven((room - 53) / 2.0);
  }
  const int editor = std::max(0, Splitter2->height() - newTo - newFrom - 2 * Splitter2->handleWidth());
  const QSignalBlocker block(Splitter2);
  Splitter2->setSizes({editor, newFrom, newTo});
}

// ---- attachments

// The web address in a run of text: the first word holding "www.", "http://" or "https://",
// from there to its end, without the punctuation that closes a sentence. Empty when none.
QString TNotePrp::AddressIn(const QString& run) {
  static const QRegularExpression word(QStringLiteral("\\S+"));
  for (auto it = word.globalMatch(run); it.hasNext();) {
    const QString w = it.next().captured();
    int at = -1;
    for (const char* start : {"http://", "https://", "www."}) {
      const int i = int(w.indexOf(QLatin1String(start), 0, Qt::CaseInsensitive));
      if (i >= 0 && (at < 0 || i < at))
        at = i;
    }
    if (at < 0)
      continue;
    QString address = w.mid(at);
    while (!address.isEmpty() && QStringLiteral(".,;:!?)]}'\"").contains(address.back()))
      address.chop(1);
    if (address.size() > 4)
      return address;
  }
  return {};
}

void TNotePrp::CaptureUrl(const QString& run) {
  if (!FNote || ItemGone || run.isEmpty())
    return;
  // The address alone becomes the attachment, and only once: the words typed after it in the
  // same run are no part of it.
  const QString address = AddressIn(run);
  if (address.isEmpty())
    return;
  const Qt::CaseSensitivity ci = Qt::CaseInsensitive;
  // Catches an address reported twice in a row, even if its attachment has been removed in
  // between. The trim takes off the space that is added when the text is remembered.
  if (LastUrlText.trimmed().compare(address, ci) == 0)
    return;
  for (TPoolItem* m : FNote->Attachments())
    if (ToQ(static_cast<TAttachItem*>(m)->Location()).compare(address, ci) == 0)
      return;
  QString name;
  for (const char* prefix : {"www.", "http://", "https://"}) {
    if (address.startsWith(QLatin1String(prefix), ci)) {
      name = address.mid(int(qstrlen(prefix)));
      break;
    }
  }
  LastUrlText = address + QLatin1Char(' ');
  if (!Container())
    return;
  TAttachment record;
  record.Note = FNote;
  record.Caption = ToModel(name);
  record.Location = ToModel(address);
  record.LocationKind = 1;
  if (Container()->AddAttachment(record))
    FillAttachments();  // the list only: a full fill would move the caret while typing
}

void TNotePrp::AddAttachmentClick() {
  if (!FNote || !Container() || ItemGone)
    return;
  TAttachment record;
  record.Note = FNote;
  // The attachment is added with just its note set, and the window then edits that existing item.
  TAttachItem* a = Container()->AddAttachment(record);
  if (!a)
    return;
  if (TPropertyFrm* w = CreatePropertyWindow(TPropertyKind::Attach, this)) {
    w->MakeFloating(this, false);
    const auto& h = PropertyServices().FloatingWindowHeight;
    w->setGeometry(0, 71, 250, h ? h() : w->height());
    w->ShowProjectItem(Container(), a);
    w->setWindowModality(Qt::ApplicationModal);
    RunModal(*w);
    w->deleteLater();
  }
  // The note may have gone while the modal window was open, so the flag is tested again before the
  // refill.
  if (!ItemGone)
    UpdateItem(false);
}

void TNotePrp::OpenAttachmentClick() {
  QListWidgetItem* row = LV_Contents->currentItem();
  if (!row || !Container())
    return;
  auto* a = static_cast<TAttachItem*>(row->data(Qt::UserRole).value<void*>());
  // The row holds a plain pointer from the last fill, and the attachment may have been deleted
  // since; membership is checked before the pointer is used.
  if (!Container()->ContainsAttachment(a))
    return;
  if (TPropertyFrm* w = CreatePropertyWindow(TPropertyKind::Attach, this)) {
    w->MakeFloating(this, false);
    const auto& h = PropertyServices().FloatingWindowHeight;
    w->setGeometry(0, 71, 250, h ? h() : w->height());
    // This window is not modal and nothing here waits for it, so it deletes itself on closing.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->ShowProjectItem(Container(), a);
    w->show();
  }
}

// ---- window life

QRect TNotePrp::RememberedGeometry() {
  return Remembered().Geometry;
}

void TNotePrp::SetRememberedGeometry(const QRect& r) {
  Remembered().Geometry = r;
}

void TNotePrp::SetDefaultFontResetter(std::function<void(const QString&, int)> reset) {
  Remembered().ResetFont = std::move(reset);
}

void TNotePrp::showEvent(QShowEvent* event) {
  TPropertyFrm::showEvent(event);
  // A floating window takes the main window's height less a margin each time it shows.
  if (isWindow() && PropertyServices().MainWindowHeight)
    resize(width(), PropertyServices().MainWindowHeight() - 80);
}

void TNotePrp::closeEvent(QCloseEvent* event) {
  // Stores before the geometry is saved and before the base class sees the close; once the item is
  // gone, pending typing is thrown away instead.
  if (!ItemGone && FNote)
    UpdateItem(true);
  else
    Memo->DiscardPendingEdit();
  if (isWindow()) {
    QRect r(x(), y(), width(), height());
    Remembered().Geometry = r;
    if (r.height() == 0) {
      Remembered().Geometry = QRect(0, 0, 250, 710);
      if (Remembered().ResetFont)
        Remembered().ResetFont(QStringLiteral("MS Sans Serif"), 8);
    }
    TSettings s;
    s.WriteInteger(SettingNames::NoteEditorTop, y());
    s.WriteInteger(SettingNames::NoteEditorLeft, x());
    s.WriteInteger(SettingNames::NoteEditorHeight, height());
    s.WriteInteger(SettingNames::NoteEditorWidth, width());
    s.Flush();
  }
  // Tells hideEvent, which follows the close, not to store a second time; hideEvent resets it so
  // that a later plain hide stores again.
  FClosing = true;
  TPropertyFrm::closeEvent(event);
}

void TNotePrp::hideEvent(QHideEvent* event) {
  // Only the window itself hiding stores (not a navigator page switching away); a close has
  // stored already.
  if (isHidden() && !FClosing && !ItemGone && FNote)
    UpdateItem(true);
  FClosing = false;
  TPropertyFrm::hideEvent(event);
}

bool TNotePrp::eventFilter(QObject* watched, QEvent* event) {
  // The text may have been changed by something other than a note window since it was shown.
  if (watched == Memo->Editor() && event->type() == QEvent::FocusIn)
    FollowText();
  // The colour panel's clicks end here when handled; everything else goes on to the base form.
  if (NotePages::Filter(*this, watched, event))
    return true;
  return TPropertyFrm::eventFilter(watched, event);
}

void RegisterNoteWindow() {
  // Each call of the factory makes a separate window, so several notes can be open at once.
  RegisterPropertyWindow(TPropertyKind::Note, [](QWidget* parent) -> TPropertyFrm* { return new TNotePrp(parent); });
}
