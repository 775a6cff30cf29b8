#include "SheetProp.h"

#include "Container.h"
#include "DragObjects.h"
#include "HelpPages.h"
#include "Items.h"
#include "ModelText.h"
#include "Prompter.h"
#include "PropertyWindows.h"
#include "RichEditPane.h"
#include "Rtf.h"
#include "SettingKeys.h"
#include "SheetWindowServices.h"
#include "Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCloseEvent>
#include <QDrag>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QHBoxLayout>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <string_view>

// Qt exports this function but declares it in no public header, hence the declaration by hand.
// PrintDocument falls back on it when a layout has no paint device.
Q_GUI_EXPORT int qt_defaultDpiX();

namespace {
// Each row of the notes list carries its note as a void pointer under NoteRole and its image
// number under ImageRole; RowNote and RowImage read them back.
constexpr int NoteRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;
constexpr double PrintMarginMm = 20.0;

// Red sits in the lowest byte: 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF. Bits above the
// lower 24 are ignored.
QColor FromBgr(TColor c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
// The inverse of FromBgr for the lower 24 bits; the alpha of the colour is dropped and the top
// byte is zero.
TColor ToBgr(const QColor& c) {
  return static_cast<TColor>(c.red()) | static_cast<TColor>(c.green()) << 8 |
         static_cast<TColor>(c.blue()) << 16;
}

// Folds a value into the key so that the order of the values counts too: the same notes in another
// order are meant to give another key. Overflow just wraps, as the type is unsigned.
void Mix(std::uint64_t& key, std::uint64_t value) {
  key ^= value + 0x9E3779B97F4A7C15ull + (key << 6) + (key >> 2);
}

// The notes list hands its drag start to the window and takes no drops.
class TNotesListView : public QListView {
public:
  TNotesListView(QWidget* parent, std::function<void()> startDrag)
      : QListView(parent), FStartDrag(std::move(startDrag)) {}

protected:
  // Replaces the drag Qt would start with the model's own item data. The actions Qt offers are
  // ignored, because the callback names its own.
  void startDrag(Qt::DropActions) override { FStartDrag(); }

private:
  std::function<void()> FStartDrag;
};
} // namespace

// What was built for one sheet: the collected-notes document, the notes list's rows, and the key
// of everything they were made of.
struct TSheetPrp::TBuilt {
  // Identifies the entry by address: BuildContents looks entries up by sheet, so a sheet has at
  // most one.
  TSheetItem* Sheet = nullptr;
  // The ContentsKey of the moment of building; a different key now means the entry is outdated.
  std::uint64_t Key = 0;
  std::unique_ptr<QTextDocument> Document;
  std::unique_ptr<QStandardItemModel> Rows;
};

TSheetPrp::TSheetPrp(QWidget* parent) : TPropertyFrm(parent) {
  setObjectName(QStringLiteral("SheetPrp"));
  setWindowTitle(QStringLiteral("Sheet"));
  setProperty("helpContext", 2130);

  // The first tool row: colour and size. In a narrow window the size goes below the colour.
  TBSheetOpen = new QWidget(this);
  TBSheetOpen->setObjectName(QStringLiteral("TBSheetOpen"));
  FSizeRow = new QBoxLayout(QBoxLayout::LeftToRight, TBSheetOpen);
  FSizeRow->setContentsMargins(6, 3, 6, 3);
  FSizeRow->setSpacing(2);
  auto* colourGroup = new QHBoxLayout;
  auto* sizeGroup = new QHBoxLayout;
  colourGroup->setSpacing(4);
  sizeGroup->setSpacing(4);
  colourGroup->addWidget(new QLabel(QStringLiteral("Color: "), TBSheetOpen));
  PN_SheetColor = new QFrame(TBSheetOpen);
  PN_SheetColor->setObjectName(QStringLiteral("PN_SheetColor"));
  PN_SheetColor->setToolTip(QStringLiteral("Color of Sheet"));
  PN_SheetColor->setFixedSize(40, 18);
  PN_SheetColor->setAccessibleName(PN_SheetColor->toolTip());
  PN_SheetColor->setFocusPolicy(Qt::StrongFocus); // Space or Enter opens the colour dialog
  PN_SheetColor->installEventFilter(this);
  colourGroup->addWidget(PN_SheetColor);
  colourGroup->addSpacing(8);
  colourGroup->addStretch(1);
  auto makeSize = [this, sizeGroup](const char* name, const QString& label, const QString& hint) {
    auto* caption = new QLabel(label, TBSheetOpen);
    sizeGroup->addWidget(caption);
    auto* field = new QLineEdit(TBSheetOpen);
    caption->setBuddy(field);
    field->setObjectName(QLatin1String(name));
    field->setToolTip(hint);
    // Whatever is typed stays as typed: a number the sheet cannot hold is refused when stored,
    // never trimmed into another one ("-5" into 5).
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 10);
    field->installEventFilter(this);
    sizeGroup->addWidget(field);
    return field;
  };
  ED_SheetWidth = makeSize("ED_SheetWidth", QStringLiteral("Width: "), QStringLiteral("Width of Sheet"));
  sizeGroup->addSpacing(6);
  ED_SheetHeight = makeSize("ED_SheetHeight", QStringLiteral("Height: "), QStringLiteral("Height of Sheet"));
  sizeGroup->addStretch(1);
  FSizeRow->addLayout(colourGroup);
  FSizeRow->addLayout(sizeGroup);
  FSizeRow->addStretch(1);
  FOneRowWidth = colourGroup->sizeHint().width() + sizeGroup->sizeHint().width() + 12 + 2;
  // The row never holds the window wider: it turns into two rows instead.
  TBSheetOpen->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  // The description editor brings its own "Formatting" and "Main" bars; the help button follows.
  RichViewEdit2 = new TRichEditPane(this);
  RichViewEdit2->SetZoomSetting(QString::fromLatin1(SettingNames::SheetTextZoom));
  RichViewEdit2->setObjectName(QStringLiteral("RichViewEdit2Pane"));
  RichViewEdit2->Editor()->setObjectName(QStringLiteral("RichViewEdit2"));
  RichViewEdit2->Editor()->setAccessibleName(QStringLiteral("Description"));
  RichViewEdit2->Editor()->setFrameShape(QFrame::NoFrame);
  RichViewEdit2->Editor()->installEventFilter(this);
  RichViewEdit2->setMinimumHeight(24);
  // Print and preview of this window take the collected notes along with the description.
  for (const char* name : {"rvActionPrintPreview1", "rvActionPrint1"}) {
    QAction* action = RichViewEdit2->Action(QLatin1String(name));
    QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
  }
  QAction* preview = RichViewEdit2->Action(QStringLiteral("rvActionPrintPreview1"));
  preview->setObjectName(QStringLiteral("PrintPreview"));
  connect(preview, &QAction::triggered, this, [this] { PrintPreviewClick(); });
  QAction* print = RichViewEdit2->Action(QStringLiteral("rvActionPrint1"));
  print->setObjectName(QStringLiteral("ToolButton22"));
  print->setText(QStringLiteral("&Print"));
  connect(print, &QAction::triggered, this, [this] { PrintSheet(); });
  FontBar = new QToolBar(QStringLiteral("Font"), RichViewEdit2->MainBar()->parentWidget());
  FontBar->setObjectName(QStringLiteral("Font"));
  ToolButton4 = new QToolButton(FontBar);
  ToolButton4->setObjectName(QStringLiteral("ToolButton4"));
  ToolButton4->setIcon(IL_Property.Image(12));
  ToolButton4->setToolTip(QStringLiteral("Help"));
  ToolButton4->setAccessibleName(ToolButton4->toolTip());
  FontBar->addWidget(ToolButton4);
  if (auto* row = qobject_cast<QBoxLayout*>(RichViewEdit2->MainBar()->parentWidget()->layout()))
    row->insertWidget(row->count() - 1, FontBar);
  connect(ToolButton4, &QToolButton::clicked, this, [this] { HelpClick(); });

  RichViewEdit3 = new QTextEdit(this);
  RichViewEdit3->setObjectName(QStringLiteral("RichViewEdit3"));
  RichViewEdit3->setReadOnly(true);
  RichViewEdit3->setAccessibleName(QStringLiteral("Notes of the sheet"));
  RichViewEdit3->setMinimumHeight(100);
  RichViewEdit3->setUndoRedoEnabled(false);

  LV_Contents = new TNotesListView(this, [this] {
    std::shared_ptr<TDragObject> object = LV_ContentsStartDrag();
    if (!object)
      return;
    auto* drag = new QDrag(this);
    drag->setMimeData(new TDragMimeData(std::move(object)));
    drag->exec(Qt::CopyAction | Qt::MoveAction);
  });
  LV_Contents->setObjectName(QStringLiteral("LV_Contents"));
  LV_Contents->setToolTip(QStringLiteral("Notes collected in this Sheet."));
  LV_Contents->setAccessibleName(QStringLiteral("Notes in the sheet"));
  LV_Contents->setViewMode(QListView::IconMode);
  LV_Contents->setMovement(QListView::Static);
  LV_Contents->setResizeMode(QListView::Adjust);
  LV_Contents->setUniformItemSizes(true);
  LV_Contents->setLayoutMode(QListView::Batched);
  LV_Contents->setWordWrap(true);
  LV_Contents->setGridSize(QSize(96, 52));
  LV_Contents->setIconSize(QSize(24, 24));
  LV_Contents->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LV_Contents->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LV_Contents->setDragEnabled(true);
  LV_Contents->setAcceptDrops(false);
  LV_Contents->setDragDropMode(QAbstractItemView::DragOnly);
  connect(LV_Contents, &QListView::doubleClicked, this, [this] { LV_ContentsDblClick(); });

  Splitter = new QSplitter(Qt::Vertical, this);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  Splitter->setChildrenCollapsible(false);
  Splitter->addWidget(RichViewEdit2);
  Splitter->addWidget(RichViewEdit3);
  Splitter->addWidget(LV_Contents);
  Splitter->setStretchFactor(1, 1);
  auto* box = static_cast<QVBoxLayout*>(layout());
  box->addWidget(TBSheetOpen);
  box->addWidget(Splitter, 1);

  connect(RichViewEdit2, &TRichEditPane::Edited, this, [this] {
    FDescriptionEdited = true;
    if (FItem && !ItemGone)
      FItem->SetModified(true);
  });
  connect(RichViewEdit2, &TRichEditPane::WriteBack, this, [this] { DescriptionWriteBack(); });
  SetSheetColor(Qt::white);
}

TSheetPrp::~TSheetPrp() {
  // The views point into the kept documents and rows, which go before the views do.
  RichViewEdit3->setDocument(new QTextDocument(RichViewEdit3));
  // A view creates a new selection model in setModel but does not delete the old one, so it is
  // fetched first and deleted once the view has left it.
  QItemSelectionModel* selection = LV_Contents->selectionModel();
  LV_Contents->setModel(nullptr);
  delete selection;
  // A pending edit must not send WriteBack into a window that is being taken down.
  RichViewEdit2->DiscardPendingEdit();
}

// The pointer leaves as a TSheetItem*, so a caller has to cast it back to exactly that type.
void* TSheetPrp::GetItem() const {
  return FItem;
}

void TSheetPrp::SetSheetColor(const QColor& colour) {
  FColor = colour;
  // A style sheet, because the widget style may paint over a panel's palette.
  PN_SheetColor->setStyleSheet(QStringLiteral("QFrame { background-color: %1; border: 1px solid %2; }"
                                              " QFrame:focus { border-width: 2px; }")
                                   .arg(colour.name(), FrameInk(QApplication::palette()).name()));
}

void TSheetPrp::resizeEvent(QResizeEvent* event) {
  TPropertyFrm::resizeEvent(event);
  FSizeRow->setDirection(width() >= FOneRowWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Null for a row outside the list or when there is no model. The pointer was stored when the rows
// were built, so LV_ContentsDblClick asks the container about the note before following it.
TNoteItem* TSheetPrp::RowNote(int row) const {
  const QAbstractItemModel* m = LV_Contents->model();
  return m && row >= 0 && row < m->rowCount()
             ? static_cast<TNoteItem*>(m->index(row, 0).data(NoteRole).value<void*>())
             : nullptr;
}

// Gives -1 for a row outside the list.
int TSheetPrp::RowImage(int row) const {
  const QAbstractItemModel* m = LV_Contents->model();
  return m && row >= 0 && row < m->rowCount() ? m->index(row, 0).data(ImageRole).toInt() : -1;
}

int TSheetPrp::RowCount() const {
  return LV_Contents->model() ? LV_Contents->model()->rowCount() : 0;
}

// The old project's state has to go before ShowItem runs, since ShowItem starts by flushing
// pending edits and would write into an item of the old project. An item that is not a sheet
// becomes null through the cast and is shown as no sheet.
void TSheetPrp::ShowProjectItem(TContainer* project, TPoolItem* item) {
  if (project != Container()) {
    // Another project: what was kept or pending belongs to the old one.
    RichViewEdit2->DiscardPendingEdit();
    FDescriptionEdited = false;
    FItem = nullptr;
    // An empty document owned by the editor stands in, so that FBuilt can be cleared; the editor
    // deletes it when the next document is set.
    RichViewEdit3->setDocument(new QTextDocument(RichViewEdit3));
    QItemSelectionModel* selection = LV_Contents->selectionModel();
    LV_Contents->setModel(nullptr);
    delete selection;
    FBuilt.clear();
  }
  SetContainer(project);
  ShowItem(dynamic_cast<TSheetItem*>(item));
}

// The flush has to come before FItem changes: DescriptionWriteBack writes to whatever FItem is, so
// a later flush would put the old description into the new sheet.
void TSheetPrp::ShowItem(TSheetItem* sheet) {
  // The notes' texts are read below: pending edits in the note editors go into the notes first
  // (and an edit of the description shown until now goes to its own sheet).
  FlushPendingTextEdits();
  // Focus moving while the window is filled is not the user leaving a field: a store then would
  // write what the fields still show into the sheet being shown.
  const bool showing = FShowing;
  FShowing = true;
  if (sheet != FItem)
    FItem = sheet;
  ED_Caption->show();
  // Building reads the sheet and its notes, so it is done only for a sheet the container still
  // has.
  if (FItem && (!Container() || Container()->ContainsSheet(FItem)))
    BuildContents();
  TPropertyFrm::ShowItem();
  // The earlier value is put back rather than false, so a nested call does not end the protection
  // of the outer one.
  FShowing = showing;
}

// Covers what the two views are made from: the notes and their order, captions, texts and the
// choice of icon. Anything new that the views show must be mixed in here, or a kept entry would be
// taken as current after it changed. FItem must not be null.
std::uint64_t TSheetPrp::ContentsKey() const {
  std::uint64_t key = reinterpret_cast<std::uintptr_t>(FItem);
  const std::hash<std::string_view> hash;
  const TRelationShip& positions = FItem->Positions();
  Mix(key, static_cast<std::uint64_t>(positions.MemberCount()));
  for (TPoolItem* member : positions) {
    const TNoteItem* note = static_cast<TPosItem*>(member)->Note();
    Mix(key, reinterpret_cast<std::uintptr_t>(note));
    // Two yes/no answers in one number: an aggregation that is also placed gives 3, a plain placed
    // note 1.
    Mix(key, (note->IsAggregation() ? 2u : 0u) | (note->IsPlacedOn(FItem) ? 1u : 0u));
    Mix(key, hash(note->Caption()));
    Mix(key, hash(note->Text()));
  }
  return key;
}

// Reuses the entry kept for this sheet when its key still fits, which saves reading the RTF of
// every note again; otherwise builds a new document and rows. Then the views switch over, and last
// the surplus entries go.
void TSheetPrp::BuildContents() {
  const std::uint64_t key = ContentsKey();
  auto it = std::find_if(FBuilt.begin(), FBuilt.end(), [this](const auto& b) { return b->Sheet == FItem; });
  TBuilt* built = nullptr;
  std::unique_ptr<TBuilt> outdated; // let go of only once the views have left it
  if (it != FBuilt.end()) {
    // The splice moves the list node without moving the entry, so the document and rows a view may
    // be showing stay where they are.
    FBuilt.splice(FBuilt.begin(), FBuilt, it);
    built = FBuilt.front().get();
  }
  if (!built || built->Key != key) {
    ++FBuilds;
    auto made = std::make_unique<TBuilt>();
    made->Sheet = FItem;
    made->Key = key;
    const TRelationShip& positions = FItem->Positions();

    made->Rows = std::make_unique<QStandardItemModel>();
    QList<QStandardItem*> rows;
    rows.reserve(positions.MemberCount());

    made->Document = std::make_unique<QTextDocument>();
    QTextDocument& doc = *made->Document;
    doc.setUndoRedoEnabled(false);
    doc.setDefaultFont(RichViewEdit2->Editor()->document()->defaultFont());
    QTextCharFormat nameFormat;
    nameFormat.setFontWeight(QFont::Bold);
    nameFormat.setFontPointSize(12);
    QTextCursor cursor(&doc);
    // One edit block makes the document report its change once at the end instead of after every
    // insertion.
    cursor.beginEditBlock();
    for (TPoolItem* member : positions) {
      TNoteItem* note = static_cast<TPosItem*>(member)->Note();
      // Being an aggregation wins over being placed, so such a note gets the sheet image either
      // way.
      const int image = note->IsAggregation()      ? NavImage::Sheet
                        : note->IsPlacedOn(FItem) ? NavImage::PlacedNote
                                                  : NavImage::Note;
      auto* row = new QStandardItem(IL_Property.Image(image), jexui::ToQ(note->Caption()));
      row->setData(QVariant::fromValue(static_cast<void*>(note)), NoteRole);
      row->setData(image, ImageRole);
      row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
      rows.append(row);

      // Three empty paragraphs, the note's name, then its text. The name is plain text (a brace
      // or backslash in it is just a character), in bold at the size texts start with.
      for (int i = 0; i < 3; ++i)
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
      cursor.insertText(jexui::ToQ(note->Caption()), nameFormat);
      cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
      rtf::Insert(QByteArray::fromStdString(note->Text()), cursor);
    }
    cursor.endEditBlock();
    made->Rows->invisibleRootItem()->appendRows(rows);

    // The outdated entry was moved to the front above, so front is the one to replace. The views
    // may still show it, so it lives on in the local pointer until the function returns.
    if (built) {
      outdated = std::move(FBuilt.front());
      FBuilt.pop_front();
    }
    FBuilt.push_front(std::move(made));
    built = FBuilt.front().get();
  }

  if (RichViewEdit3->document() != built->Document.get())
    RichViewEdit3->setDocument(built->Document.get());
  RichViewEdit3->moveCursor(QTextCursor::Start);
  // Setting the same rows again is skipped; the selection is cleared below in both cases.
  if (LV_Contents->model() != built->Rows.get()) {
    QItemSelectionModel* selection = LV_Contents->selectionModel();
    LV_Contents->setModel(built->Rows.get());
    delete selection;
  }
  LV_Contents->clearSelection();
  // The views now show the front entry; only others may be let go.
  while (static_cast<int>(FBuilt.size()) > KeptViews)
    FBuilt.pop_back();
}

// Accepts 1 to 9999: "0012" gives 12, while an empty field and "0" fail. value is overwritten even
// on failure, so it counts only when the result is true.
bool TSheetPrp::ReadSize(QLineEdit* field, const QString& what, int& value) {
  bool ok = false;
  value = field->text().trimmed().toInt(&ok);
  if (ok && value >= 1 && value <= 9999)
    return true;
  Prompter().Message(QStringLiteral("The %1 of the sheet must be a whole number from 1 to 9999.\r"
                                    "Nothing of the sheet was stored.")
                         .arg(what),
                     TPrompter::Kind::Error, TPrompter::Ok);
  // A hidden field cannot take the focus, so only a visible one is selected for correction.
  if (field->isVisible()) {
    field->setFocus();
    field->selectAll();
  }
  return false;
}

bool TSheetPrp::UpdateItem(bool Store) {
  if (FStoring)
    return false; // a store already runs (a message box it shows moved the focus)
  if (!FItem || MembershipLost(FItem))
    return true;
  if (Store) {
    int width = 0;
    int height = 0;
    FStoring = true;
    // Both numbers are checked before anything is written: a store stops whole or not at all.
    const bool valid = ReadSize(ED_SheetWidth, QStringLiteral("width"), width) &&
                       ReadSize(ED_SheetHeight, QStringLiteral("height"), height);
    if (!valid) {
      FStoring = false;
      return false;
    }
    // Texts still pending in the note editors reach their notes before the sheet is stored.
    FlushPendingTextEdits();
    // Only what differs is written: a sheet merely looked at stays unmodified.
    if (ToBgr(FColor) != FItem->Color())
      FItem->SetColor(ToBgr(FColor));
    if (width != FItem->Width())
      FItem->SetWidth(width);
    if (height != FItem->Height())
      FItem->SetHeight(height);
    if (!CaptionRefused(FItem->Caption())) {
      const std::string caption = jexui::ToModel(ED_Caption->text());
      if (caption != FItem->Caption())
        FItem->SetCaption(caption);
    }
    if (FDescriptionEdited) {
      FItem->SetDescription(RichViewEdit2->Rtf());
      FDescriptionEdited = false;
    }
    FStoring = false;
    if (Container())
      Container()->SyncAggregationNotes();
  } else {
    ED_Caption->setText(jexui::ToQ(FItem->Caption()));
    SetSheetColor(FromBgr(FItem->Color()));
    ED_SheetWidth->setText(QString::number(FItem->Width()));
    ED_SheetHeight->setText(QString::number(FItem->Height()));
    RichViewEdit2->LoadRtf(FItem->Description());
    FDescriptionEdited = false;
  }
  return TPropertyFrm::UpdateItem(Store);
}

void TSheetPrp::DescriptionWriteBack() {
  // During a store the description is written at its own step.
  if (FStoring || ItemGone || !FItem || !FDescriptionEdited)
    return;
  // The sheet has left the container, so the edit is dropped and FItem is not written to.
  if (Container() && !Container()->ContainsSheet(FItem)) {
    FDescriptionEdited = false;
    return;
  }
  FItem->SetDescription(RichViewEdit2->Rtf());
  // With the flag down, the next store does not convert the same text to RTF again.
  FDescriptionEdited = false;
}

// The result can be ignored, as ReadSize has already told the user what is wrong.
void TSheetPrp::FieldExit() {
  if (!ItemGone && !FShowing)
    UpdateItem(true);
}

void TSheetPrp::PN_SheetColorDblClick() {
  if (ItemGone)
    return;
  QColor colour = FColor;
  if (!Prompter().Colour(colour))
    return;
  SetSheetColor(colour);
  // Stores the whole sheet and not just the colour, so a wrong width or height holds the colour
  // back too.
  UpdateItem(true);
}

bool TSheetPrp::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PN_SheetColor && event->type() == QEvent::ApplicationPaletteChange)
    SetSheetColor(FColor);
  const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
  if (watched == PN_SheetColor && (event->type() == QEvent::MouseButtonDblClick || key == Qt::Key_Space ||
                                   key == Qt::Key_Return || key == Qt::Key_Enter)) {
    PN_SheetColorDblClick();
    return true;
  }
  if (event->type() == QEvent::FocusOut &&
      (watched == ED_SheetWidth || watched == ED_SheetHeight || watched == RichViewEdit2->Editor())) {
    // A pop-up menu of the editor or a dialog of its commands is not leaving it.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::PopupFocusReason && !(watched == RichViewEdit2->Editor() && reason == Qt::ActiveWindowFocusReason))
      FieldExit();
  }
  return TPropertyFrm::eventFilter(watched, event);
}

void TSheetPrp::closeEvent(QCloseEvent* event) {
  // UpdateItem is also false while a store is running, so a close requested under its message box
  // is refused as well.
  if (!ItemGone && FItem && !UpdateItem(true)) {
    // The numbers are wrong: the window stays so they can be put right.
    event->ignore();
    return;
  }
  TPropertyFrm::closeEvent(event);
}

void TSheetPrp::showEvent(QShowEvent* event) {
  TPropertyFrm::showEvent(event);
  if (FLaidOut)
    return;
  FLaidOut = true;
  if (IsFloating()) {
    // A window of its own opens large enough to show all of itself: both tool rows whole and a
    // description with room to write in above the collected notes and the list.
    const QSize whole = FloatingSize();
    QSize room = size().expandedTo(whole);
    if (const QScreen* s = screen())
      room = room.boundedTo(s->availableGeometry().size());
    if (room != size()) {
      resize(room);
      if (QLayout* l = layout())
        l->activate();
    }
  }
  // The list 100 high, the description a third of what is left.
  const int rest = std::max(0, Splitter->height() - 100);
  Splitter->setSizes({rest / 3, rest - rest / 3, 100});
}

QSize TSheetPrp::FloatingSize() const {
  // Wide enough for the colour and size in one row and the description's bars side by side.
  QWidget* strip = RichViewEdit2->MainBar()->parentWidget();
  int bars = 0;
  for (QToolBar* bar : strip->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
    if (!bar->isHidden()) // with the rows a narrow strip hands buttons on to
      bars += bar->sizeHint().width() + 6;
  const int width = std::max({FOneRowWidth, bars, 475});
  // The title strip, the first tool row, the description (its bars and some lines), the notes
  // view and the list, as a third of the rest goes to the description.
  const int top = InfoBar->height() + TBSheetOpen->sizeHint().height();
  const int description = RichViewEdit2->FormattingBar()->sizeHint().height() + 6 * fontMetrics().height();
  const int rest = 3 * description + 3 * Splitter->handleWidth();
  return QSize(width, top + rest + 100);
}

// Joins copies of the description and the collected notes in a new document that no view shares.
// The description comes from the editor, so edits not yet written back are included.
std::unique_ptr<QTextDocument> TSheetPrp::FillRichViewEdit5() const {
  auto doc = std::make_unique<QTextDocument>();
  doc->setUndoRedoEnabled(false);
  doc->setDefaultFont(RichViewEdit2->Editor()->document()->defaultFont());
  QTextCursor cursor(doc.get());
  cursor.insertFragment(QTextDocumentFragment(RichViewEdit2->Editor()->document()));
  // Without this paragraph break the first paragraph of the notes would run on in the last one of
  // the description.
  cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
  cursor.insertFragment(QTextDocumentFragment(RichViewEdit3->document()));
  return doc;
}

void TSheetPrp::PrintDocument(const QTextDocument& document, QPagedPaintDevice& device) {
  // With no device margins and the full page in use, the page is the whole sheet of paper, and the
  // margin set on the root frame below is the only one.
  device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  if (auto* printer = dynamic_cast<QPrinter*>(&device))
    printer->setFullPage(true);
  // Laid out on a copy at the page's size in the document's own resolution, with the margins as
  // the root frame's; printing scales the pages to the device.
  std::unique_ptr<QTextDocument> copy(document.clone());
  const int dpi = copy->documentLayout()->paintDevice() ? copy->documentLayout()->paintDevice()->logicalDpiX()
                                                        : qt_defaultDpiX();
  const QRectF page = device.pageLayout().fullRectPixels(dpi);
  QTextFrameFormat frame = copy->rootFrame()->frameFormat();
  // Millimetres to pixels: 20 / 25.4 * 96 is about 75.6 at 96 dpi, where an A4 page is about 794
  // wide.
  frame.setMargin(PrintMarginMm / 25.4 * dpi);
  copy->rootFrame()->setFrameFormat(frame);
  // An explicit page size makes print use these pages; without one it would lay the text out
  // itself with margins of its own.
  copy->setPageSize(page.size());
  copy->print(&device);
}

void TSheetPrp::PrintSheet() {
  TPrompter& prompter = Prompter();
  if (!prompter.PrinterAvailable())
    prompter.Message(QStringLiteral("No printer is set up. The sheet can still be printed to a PDF file."),
                     TPrompter::Kind::Information, TPrompter::Ok);
  QPrinter printer(QPrinter::HighResolution);
  if (!prompter.Print(printer))
    return;
  const std::unique_ptr<QTextDocument> doc = FillRichViewEdit5();
  PrintDocument(*doc, printer);
  if (printer.printerState() == QPrinter::Error)
    prompter.Message(QStringLiteral("The sheet could not be printed."), TPrompter::Kind::Error, TPrompter::Ok);
}

void TSheetPrp::PrintPreviewClick() {
  const std::unique_ptr<QTextDocument> doc = FillRichViewEdit5();
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog preview(&printer, this);
  preview.setObjectName(QStringLiteral("rvActionPrintPreview1"));
  // The preview asks for painting again whenever its page setup changes, so the text is gathered
  // once and laid out each time. doc is captured by reference and declared before the dialog, so
  // it outlives it.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this,
          [&doc](QPrinter* p) { PrintDocument(*doc, *p); });
  ExecModal(preview);
}

void TSheetPrp::HelpClick() {
  OpenHelpPage(QStringLiteral("html/edit_options.htm"));
}

// Opens a note in its own window, or for an aggregation the sheet behind it. Returns null when
// nothing is selected, the item has left the container or no window could be made.
TPropertyFrm* TSheetPrp::LV_ContentsDblClick() {
  try {
    const QModelIndexList selected = LV_Contents->selectionModel()
                                         ? LV_Contents->selectionModel()->selectedIndexes()
                                         : QModelIndexList();
    if (selected.isEmpty())
      return nullptr;
    // Several rows can be selected: the current one is taken if it belongs to the selection,
    // otherwise the first of the selected.
    const QModelIndex current = LV_Contents->currentIndex();
    const int row = current.isValid() && LV_Contents->selectionModel()->isSelected(current)
                        ? current.row()
                        : selected.first().row();
    TNoteItem* note = RowNote(row);
    if (!note || (Container() && !Container()->ContainsNote(note)))
      return nullptr;
    TPropertyFrm* window = nullptr;
    if (note->IsAggregation()) {
      TSheetItem* sheet = note->AggSheet();
      if (!sheet || (Container() && !Container()->ContainsSheet(sheet)))
        return nullptr;
      window = CreatePropertyWindow(TPropertyKind::Sheet, this);
      if (!window)
        return nullptr;
      window->MakeFloating(this, false);
      window->ShowProjectItem(Container(), sheet);
      // The host may leave this service unset; then the window keeps its own height. Either way it
      // gets at least 100, so 60 becomes 100.
      const int height = PropertyServices().FloatingWindowHeight ? PropertyServices().FloatingWindowHeight()
                                                                 : window->height();
      window->setGeometry(0, 71, 250, std::max(height, 100));
    } else {
      window = CreatePropertyWindow(TPropertyKind::Note, this);
      if (!window)
        return nullptr;
      window->MakeFloating(this, false);
      window->ShowProjectItem(Container(), note);
    }
    // The window is remembered and shown only after it has been filled, so a failure before this
    // point leaves nothing on screen.
    FOpened.push_back(window);
    window->show();
    return window;
  } catch (...) {
    // A note that cannot be opened just opens nothing.
    return nullptr;
  }
}

// Collects the selected notes in the order of the list, not in the order they were clicked. The
// object is created at the first selected row, so an empty selection gives null and the caller
// starts no drag.
std::shared_ptr<TDragObject> TSheetPrp::LV_ContentsStartDrag() {
  if (!LV_Contents->selectionModel())
    return nullptr;
  std::shared_ptr<TDragNotes> drag;
  for (int row = 0; row < RowCount(); ++row) {
    if (!LV_Contents->selectionModel()->isSelected(LV_Contents->model()->index(row, 0)))
      continue;
    if (!drag)
      drag = std::make_shared<TDragNotes>(this);
    drag->AddItem(RowNote(row));
  }
  return drag;
}
