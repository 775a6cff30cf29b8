// The note window's "&Properties" page (colour, picture, logo) and "&Sheets" page.
#include "NotePages.h"

#include "Container.h"
#include "HelpPages.h"
#include "Items.h"
#include "ModelText.h"
#include "NoteProp.h"
#include "Prompter.h"
#include "PropertyWindows.h"
#include "SheetWindowServices.h"
#include "Theme.h"

#include <QApplication>
#include <QCollator>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace jexui;

namespace {
// A format of this program's own, so text or files dragged in from elsewhere do not match it.
const char* const SheetRowsMime = "application/x-jex-note-sheet-rows";

// A row of the sheet lists: a sorted list orders its rows as the user reads names, ignoring case
// ("alpha" before "Safety"), in the locale's order.
class TSheetRow : public QListWidgetItem {
public:
  using QListWidgetItem::QListWidgetItem;
  // Called by the list whenever it sorts. The collator is made once, at the first comparison, and
  // shared by all rows.
  bool operator<(const QListWidgetItem& other) const override {
    static const QCollator collator = [] {
      QCollator c;
      c.setCaseSensitivity(Qt::CaseInsensitive);
      return c;
    }();
    return collator.compare(text(), other.text()) < 0;
  }
};
} // namespace

// ---- widgets

void TNoteLogo::mousePressEvent(QMouseEvent* e) {
  // A left press is not passed to QLabel, which would ignore it and let it go on to the parent.
  // Kept here, it makes the following moves and the release come to the logo.
  if (e->button() != Qt::LeftButton)
    return QLabel::mousePressEvent(e);
  FDragging = true;
  if (DragStart)
    DragStart();
}

void TNoteLogo::mouseMoveEvent(QMouseEvent* e) {
  // The global position is passed on because the logo itself moves during the drag, which would
  // shift coordinates relative to it.
  if (FDragging && DragMove)
    DragMove(e->globalPosition().toPoint());
  QLabel::mouseMoveEvent(e);
}

void TNoteLogo::mouseReleaseEvent(QMouseEvent* e) {
  // Releasing another button does not end the drag; only the left one does.
  if (!FDragging || e->button() != Qt::LeftButton)
    return QLabel::mouseReleaseEvent(e);
  FDragging = false;
  if (DragEnd)
    DragEnd();
}

TSheetItem* TNoteSheetList::SheetOf(const QListWidgetItem* row) {
  // The pointer was put there by RebuildSheetLists and is not owned by the row. It may outlive its
  // sheet, so the move methods ask ContainsSheet before using it.
  return row ? static_cast<TSheetItem*>(row->data(Qt::UserRole).value<void*>()) : nullptr;
}

// The rows travel as the list that sent them: the drop takes the partner's selected rows, and a
// list of another note window (or of this one onto itself) is refused.
QStringList TNoteSheetList::mimeTypes() const {
  return {QString::fromLatin1(SheetRowsMime)};
}

QMimeData* TNoteSheetList::mimeData(const QList<QListWidgetItem*>& items) const {
  // Without data the view starts no drag at all.
  if (items.isEmpty())
    return nullptr;
  auto* data = new QMimeData;
  // The list's address serves as a mark only: FromPartner compares it with its partner's and never
  // turns it back into a pointer.
  data->setData(QString::fromLatin1(SheetRowsMime), QByteArray::number(quintptr(this)));
  return data;
}

bool TNoteSheetList::FromPartner(const QMimeData* data) const {
  const QString type = QString::fromLatin1(SheetRowsMime);
  return Partner && data && data->hasFormat(type) && data->data(type) == QByteArray::number(quintptr(Partner));
}

void TNoteSheetList::startDrag(Qt::DropActions) {
  // Offering a copy only keeps the view from removing the dragged rows itself, as it does after a
  // move. The rows change when RebuildSheetLists refills both lists.
  QListWidget::startDrag(Qt::CopyAction);
}

void TNoteSheetList::dragEnterEvent(QDragEnterEvent* e) {
  if (FromPartner(e->mimeData()))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TNoteSheetList::dragMoveEvent(QDragMoveEvent* e) {
  // Qt asks again at each move, so the answer must be the same as on entering, or the drop would
  // be refused half-way.
  if (FromPartner(e->mimeData()))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TNoteSheetList::dropEvent(QDropEvent* e) {
  // QListWidget's own drop handling is left out: the data holds no rows to insert. The receiving
  // list's Dropped callback changes the project instead.
  if (!FromPartner(e->mimeData())) {
    e->ignore();
    return;
  }
  e->acceptProposedAction();
  if (Dropped)
    Dropped();
}

namespace NotePages {

// Red is in the lowest byte: 0x0000FFFF gives red 255, green 255 and blue 0, which is yellow. The
// top byte is ignored.
QColor ToQColor(std::uint32_t c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The reverse of ToQColor, with alpha dropped: red 255, green 128, blue 0 gives 0x000080FF.
std::uint32_t FromQColor(const QColor& c) {
  return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

void SetPanelColor(QLabel* panel, std::uint32_t color) {
  // The number itself is kept as a property, so PanelColor returns exactly what was set, including
  // a top byte that a QColor could not carry.
  panel->setProperty("jexColor", QVariant::fromValue(color));
  QPalette p = panel->palette();
  p.setColor(QPalette::Window, ToQColor(color));
  // The frame is drawn in the WindowText colour, which is worked out from the application's
  // palette and not from the note's colour.
  p.setColor(QPalette::WindowText, FrameInk(QApplication::palette()));
  panel->setPalette(p);
}

std::uint32_t PanelColor(const QLabel* panel) {
  // A panel that was never given a colour reads as 0, which is black.
  return panel->property("jexColor").value<std::uint32_t>();
}

bool Filter(TNotePrp& window, QObject* watched, QEvent* event) {
  if (watched != window.PN_NoteColor)
    return false;
  // Setting the same colour again works out the frame's ink afresh for the new palette. The event
  // is not swallowed.
  if (event->type() == QEvent::ApplicationPaletteChange)
    SetPanelColor(window.PN_NoteColor, PanelColor(window.PN_NoteColor));
  // Found by its object name, which must stay the one given in CreatePropertiesPage; the branches
  // below use the pointer unchecked.
  auto* timer = window.findChild<QTimer*>(QStringLiteral("ColorClickTimer"));
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // A click waits to see whether it becomes a double click (which opens the dialog itself).
    timer->start(QApplication::doubleClickInterval());
    return true;
  }
  // A frame of 2 instead of 1 shows that the panel has the keyboard focus.
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
    window.PN_NoteColor->setLineWidth(event->type() == QEvent::FocusIn ? 2 : 1);
  // The event is a QKeyEvent only for a key press; for other events 0 stands in, which matches
  // none of the keys below.
  const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
  if (event->type() == QEvent::MouseButtonDblClick || key == Qt::Key_Space || key == Qt::Key_Return ||
      key == Qt::Key_Enter) {
    // Stopped before the dialog opens. The timer would otherwise run out while the dialog is up
    // and open it a second time for the first click.
    timer->stop();
    window.PanelColorDblClick();
    return true;
  }
  return false;
}

} // namespace NotePages

// ---- "&Properties"

void TNotePrp::CreatePropertiesPage() {
  TS_NoteProp = new QWidget;
  TS_NoteProp->setObjectName(QStringLiteral("TS_NoteProp"));
  PC_Note->addTab(TS_NoteProp, tr("&Properties"));
  auto* l = new QVBoxLayout(TS_NoteProp);
  auto* group = new QGroupBox(TS_NoteProp);
  group->setObjectName(QStringLiteral("GB_Picture"));
  auto* gl = new QVBoxLayout(group);
  gl->setContentsMargins(2, 2, 2, 2);
  SB_Picture = new QScrollArea(group);
  SB_Picture->setObjectName(QStringLiteral("SB_Picture"));
  gl->addWidget(SB_Picture);
  auto* canvas = new QWidget;
  canvas->setObjectName(QStringLiteral("PictureCanvas"));
  // Just large enough for the nine squares: the last one starts at 280, 120 and is 40 by 40,
  // ending at 320, 160.
  canvas->resize(320, 160);
  SB_Picture->setWidget(canvas);
  IM_Picture = new QLabel(canvas);
  IM_Picture->setObjectName(QStringLiteral("IM_Picture"));
  IM_Picture->setToolTip(tr("Notes on open Sheets are visualized as 'yellows'. Here you can color them, or put "
                            "icons in them for instant recognition in any Sheet."));
  IM_Picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  IM_Picture->hide();
  for (int n = 0; n < 9; ++n) {
    Pos[n] = new QFrame(canvas);
    Pos[n]->setObjectName(QStringLiteral("pos%1").arg(n));
    // Numbered row by row from the top left. Square 5 has column 2 and row 1, so it lies at 280,
    // 60; square 8 is the bottom right one.
    Pos[n]->setGeometry((n % 3) * 140, (n / 3) * 60, 40, 40);
    Pos[n]->setFrameStyle(QFrame::NoFrame);
  }
  // Made after the squares and therefore stacked above them. Its pixmap is scaled to a square's 40
  // by 40.
  IM_Logo = new TNoteLogo(canvas);
  IM_Logo->setObjectName(QStringLiteral("IM_Logo"));
  IM_Logo->setScaledContents(true);
  IM_Logo->setCursor(Qt::OpenHandCursor);
  IM_Logo->setGeometry(Pos[8]->geometry());
  IM_Logo->hide();
  IM_Logo->DragStart = [this] { LogoDragStart(); };
  // The squares do not touch, so a pointer between them matches none and the logo stays where it
  // was. The point 150, 70 is in square 4; 100, 20 is in a gap.
  IM_Logo->DragMove = [this, canvas](const QPoint& global) {
    const QPoint p = canvas->mapFromGlobal(global);
    for (int n = 0; n < 9; ++n)
      if (Pos[n]->geometry().contains(p))
        LogoDragOver(n);
  };
  IM_Logo->DragEnd = [this] { LogoDragEnd(); };
  l->addWidget(group, 1);

  auto* panel = new QWidget(TS_NoteProp);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(tr("C&olor"), panel);
  PN_NoteColor = new QLabel(panel);
  PN_NoteColor->setObjectName(QStringLiteral("PN_NoteColor"));
  PN_NoteColor->setFrameStyle(QFrame::Box | QFrame::Plain);
  PN_NoteColor->setAutoFillBackground(true);
  PN_NoteColor->setMinimumSize(60, 22);
  PN_NoteColor->setFocusPolicy(Qt::StrongFocus); // Space or Enter opens the colour dialog
  PN_NoteColor->installEventFilter(this);
  label->setBuddy(PN_NoteColor);
  FColorClick = new QTimer(this);
  FColorClick->setObjectName(QStringLiteral("ColorClickTimer"));
  // One timeout for each click: a dialog opens once, not at every interval.
  FColorClick->setSingleShot(true);
  connect(FColorClick, &QTimer::timeout, this, &TNotePrp::PanelColorClick);
  NotePages::SetPanelColor(PN_NoteColor, 0x0000FFFF);
  auto button = [this, panel](const char* name, const QString& text, void (TNotePrp::*slot)()) {
    auto* b = new QPushButton(text, panel);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  btn_SwitchPictureMode = button("btn_SwitchPictureMode", tr("&Stretch Image"), &TNotePrp::SwitchPictureModeClick);
  // There is nothing to stretch until ShowPicture has loaded a picture.
  btn_SwitchPictureMode->setEnabled(false);
  btn_LoadImage = button("btn_LoadImage", tr("Load &Image"), &TNotePrp::LoadImageClick);
  btn_clearimage = button("btn_clearimage", tr("&Clear Image"), &TNotePrp::ClearImageClick);
  btn_LoadLogo = button("btn_LoadLogo", tr("L&oad Logo"), &TNotePrp::LoadLogoClick);
  btn_clearlogo = button("btn_clearlogo", tr("Cle&ar Logo"), &TNotePrp::ClearLogoClick);
  auto* help = new QPushButton(tr("Help"), panel);
  help->setObjectName(QStringLiteral("BitBtn3"));
  connect(help, &QPushButton::clicked, this, [] { OpenHelpPage(QStringLiteral("html/changeanote.htm")); });
  // Two buttons a row: the page fits the narrow window a note window is by default.
  auto* colour = new QHBoxLayout;
  colour->addWidget(label);
  colour->addWidget(PN_NoteColor, 1);
  grid->addLayout(colour, 0, 0);
  grid->addWidget(help, 0, 1);
  grid->addWidget(btn_LoadImage, 1, 0);
  grid->addWidget(btn_clearimage, 1, 1);
  grid->addWidget(btn_LoadLogo, 2, 0);
  grid->addWidget(btn_clearlogo, 2, 1);
  grid->addWidget(btn_SwitchPictureMode, 3, 0);
  l->addWidget(panel);
}

void TNotePrp::ShowPicture() {
  const QString file = PathToQ(FNote->PictureFile());
  QPixmap pixmap;
  if (!file.isEmpty() && QFileInfo(file).isFile())
    pixmap.load(file);
  // No file name, a missing file and one that cannot be decoded all end here: the canvas shrinks
  // back to the squares, and the buttons that need a picture are disabled.
  if (pixmap.isNull()) {
    IM_Picture->hide();
    IM_Picture->clear();
    btn_clearimage->setEnabled(false);
    btn_SwitchPictureMode->setEnabled(false);
    IM_Picture->parentWidget()->resize(320, 160);
    return;
  }
  // Picture and canvas both become 1000 by 1000 inside the scroll area. Stretched, the picture
  // fills that space; otherwise it keeps its size in the top left corner and is cut off beyond
  // 1000.
  IM_Picture->parentWidget()->resize(1000, 1000);
  IM_Picture->setGeometry(0, 0, 1000, 1000);
  IM_Picture->setScaledContents(FStretch);
  IM_Picture->setPixmap(pixmap);
  IM_Picture->show();
  // Squares and logo are siblings of the picture on the same canvas; if it were not lowered, it
  // would cover them.
  IM_Picture->lower();
  btn_clearimage->setEnabled(true);
  btn_SwitchPictureMode->setEnabled(true);
}

void TNotePrp::ShowLogo() {
  const QString file = PathToQ(FNote->LogoFile());
  QPixmap pixmap;
  if (!file.isEmpty() && QFileInfo(file).isFile())
    pixmap.load(file);
  // As with the picture, a file that is absent or unreadable simply shows no logo; the note keeps
  // its file name.
  if (pixmap.isNull()) {
    IM_Logo->hide();
    btn_clearlogo->setEnabled(false);
    return;
  }
  IM_Logo->setPixmap(pixmap);
  PlaceLogo(FNote->LogoPos());
  IM_Logo->show();
  IM_Logo->raise();
  btn_clearlogo->setEnabled(true);
}

void TNotePrp::PlaceLogo(int square) {
  // The position comes from the stored note, so it is clamped before it indexes Pos: 12 becomes 8
  // and -1 becomes 0.
  IM_Logo->move(Pos[std::clamp(square, 0, 8)]->pos());
}

// The squares are invisible except during a drag, when their outlines show where the logo can go.
void TNotePrp::SetLogoOutlines(bool on) {
  for (QFrame* f : Pos) {
    f->setFrameStyle(on ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    f->setStyleSheet(on ? QStringLiteral("QFrame { border: 1px dotted gray; }") : QString());
  }
}

void TNotePrp::PanelColorClick() {
  // The panel's present colour goes in as the starting point, and the choice comes back in the
  // same variable. Only the panel changes here, not the note.
  QColor c = NotePages::ToQColor(NotePages::PanelColor(PN_NoteColor));
  if (Prompter().Colour(c))
    NotePages::SetPanelColor(PN_NoteColor, NotePages::FromQColor(c));
}

// Unlike a single click, this goes on to UpdateItem(true), whether or not a new colour was chosen.
void TNotePrp::PanelColorDblClick() {
  PanelColorClick();
  UpdateItem(true);
}

QString TNotePrp::CopyIntoProject(const QString& file) const {
  // An empty result means that there is nothing to use: no file was chosen, it is not a file,
  // there is no project, or the copy failed. The callers then leave the note as it is.
  if (file.isEmpty() || !QFileInfo(file).isFile() || !Container())
    return {};
  const QString folder = PathToQ(Container()->Directory());
  // Joined without a separator, so Directory() has to end in one.
  const QString target = folder + QFileInfo(file).fileName();
  // Picking a file already in the project folder must not delete it by copying it onto itself.
  if (QFileInfo(target).exists() && QFileInfo(target).canonicalFilePath() == QFileInfo(file).canonicalFilePath())
    return target;
  // QFile::copy does not overwrite, so a file of the same name has to go first.
  if (QFile::exists(target))
    QFile::remove(target);
  if (!QFile::copy(file, target)) {
    Prompter().Message(tr("Cannot copy %1 to %2").arg(file, folder), TPrompter::Kind::Error, TPrompter::Ok);
    return {};
  }
  return target;
}

namespace {
// Shared by pictures and logos. Without a project the starting folder is left empty.
TPrompter::FileRequest PictureRequest(const TContainer* project, const QString& title) {
  TPrompter::FileRequest r;
  r.Title = title;
  r.InitialDir = project ? PathToQ(project->Directory()) : QString();
  r.Filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp|Pictures (*.png;*.jpg;*.jpeg;*.gif)|*.png;*.jpg;*.jpeg;*.gif");
  r.DefaultExt = QStringLiteral("bmp");
  r.FileMustExist = true;
  return r;
}
} // namespace

void TNotePrp::LoadImageClick() {
  if (!FNote || ItemGone)
    return;
  // A cancelled dialog gives an empty name, which CopyIntoProject passes on as an empty target.
  const QString target = CopyIntoProject(Prompter().OpenFile(PictureRequest(Container(), tr("Load Image"))));
  if (target.isEmpty())
    return;
  // The note refers to the copy in the project folder, not to the file picked. It is set first
  // because ShowPicture reads the name from the note.
  FNote->SetPictureFile(PathToModel(target));
  ShowPicture();
  RefreshSheetWindows();
}

void TNotePrp::ClearImageClick() {
  if (!FNote || ItemGone)
    return;
  if (Prompter().Message(QStringLiteral("Are you sure ?"), TPrompter::Kind::Confirmation, TPrompter::Yes | TPrompter::No,
                         QStringLiteral("Clear Image")) != TPrompter::Yes)
    return;
  // Only the reference is removed; the copied file stays in the project folder. With the name
  // empty, ShowPicture hides the picture and disables its buttons.
  FNote->SetPictureFile(std::string());
  UpdateItem(true);
  ShowPicture();
}

void TNotePrp::SwitchPictureModeClick() {
  FStretch = !FStretch;
  // The button names what the next click will do, not the mode now in use. The mode is kept in the
  // window and applied to the next picture as well.
  btn_SwitchPictureMode->setText(FStretch ? tr("&Original Image") : tr("&Stretch Image"));
  IM_Picture->setScaledContents(FStretch);
}

void TNotePrp::LoadLogoClick() {
  if (!FNote || ItemGone)
    return;
  const QString target = CopyIntoProject(Prompter().OpenFile(PictureRequest(Container(), tr("Load Logo"))));
  if (target.isEmpty())
    return;
  FNote->SetLogoFile(PathToModel(target));
  // A new logo starts in the bottom right square, wherever the previous one was.
  FNote->SetLogoPos(8);
  PlaceLogo(8);
  UpdateItem(true);
  ShowLogo();
}

void TNotePrp::ClearLogoClick() {
  if (!FNote || ItemGone)
    return;
  if (Prompter().Message(QStringLiteral("Are you sure ?"), TPrompter::Kind::Confirmation, TPrompter::Yes | TPrompter::No,
                         QStringLiteral("Clear Logo")) != TPrompter::Yes)
    return;
  // The square is left as it is, as is the copied file; only the reference goes.
  FNote->SetLogoFile(std::string());
  UpdateItem(true);
  ShowLogo();
}

void TNotePrp::LogoDragStart() {
  // LogoDragOver does nothing unless this is set, so a stray call cannot move the logo.
  LogoDragging = true;
  IM_Logo->setCursor(Qt::ClosedHandCursor);
  SetLogoOutlines(true);
}

void TNotePrp::LogoDragOver(int square) {
  if (!LogoDragging || !FNote || square < 0 || square > 8)
    return;
  // Mouse moves arrive many times within one square; the note is written only when the square
  // changes.
  if (FNote->LogoPos() != square)
    FNote->SetLogoPos(square);
  PlaceLogo(square);
}

void TNotePrp::LogoDragEnd() {
  SetLogoOutlines(false);
  IM_Logo->setCursor(Qt::OpenHandCursor);
  // Cleared before storing, so whatever the store sets off finds the drag already over.
  LogoDragging = false;
  StoreIfLive();
}

// ---- "&Sheets"

void TNotePrp::CreateSheetsPage() {
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  PC_Note->addTab(TabSheet1, tr("&Sheets"));
  auto* l = new QVBoxLayout(TabSheet1);
  auto header = [this, l](const QString& text, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(text, TabSheet1);
    label->setWordWrap(true); // a narrow window wraps it rather than growing
    row->addWidget(label, 1);
    for (QPushButton* b : buttons)
      row->addWidget(b);
    l->addLayout(row);
  };
  auto sortButton = [this](const char* name) {
    auto* b = new QPushButton(tr("Sort"), TabSheet1);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    return b;
  };
  BitBtn1Sort = sortButton("BitBtn1Sort");
  BitBtn2Sort = sortButton("BitBtn2Sort");
  auto* help = new QPushButton(tr("Help"), TabSheet1);
  help->setObjectName(QStringLiteral("BitBtn2"));
  connect(help, &QPushButton::clicked, this, [] { OpenHelpPage(QStringLiteral("html/sheets_in_notes.htm")); });
  BitBtn1 = new QPushButton(tr("New Sheet"), TabSheet1);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  connect(BitBtn1, &QPushButton::clicked, this, &TNotePrp::NewSheetClick);

  auto list = [this](const char* name) {
    auto* w = new TNoteSheetList(TabSheet1);
    w->setObjectName(QString::fromLatin1(name));
    w->setSelectionMode(QAbstractItemView::ExtendedSelection);
    w->setDragEnabled(true);
    w->setAcceptDrops(true);
    // The place of a drop has no meaning, since the lists are refilled in their own order; an
    // indicator would promise otherwise.
    w->setDropIndicatorShown(false);
    w->setDragDropMode(QAbstractItemView::DragDrop);
    return w;
  };
  lst_presentinsheets = list("lst_presentinsheets");
  lst_availablesheets = list("lst_availablesheets");
  // Each list accepts rows from its partner alone, so the link has to be set both ways.
  lst_presentinsheets->Partner = lst_availablesheets;
  lst_availablesheets->Partner = lst_presentinsheets;
  // The callback belongs to the list that receives the drop, while the method it runs takes the
  // selected rows of the other one.
  lst_presentinsheets->Dropped = [this] { MoveToPresent(); };
  lst_availablesheets->Dropped = [this] { MoveToAvailable(); };
  connect(lst_availablesheets, &QListWidget::itemDoubleClicked, this, [this] { MoveToPresent(); });
  connect(lst_presentinsheets, &QListWidget::itemDoubleClicked, this, [this] { MoveToAvailable(); });
  lst_presentinsheets->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* menu = new QMenu(lst_presentinsheets);
  menu->addAction(tr("&Add Sheet"), this, &TNotePrp::NewSheetClick);
  connect(lst_presentinsheets, &QWidget::customContextMenuRequested, this,
          [this, menu](const QPoint& p) { menu->popup(lst_presentinsheets->viewport()->mapToGlobal(p)); });
  // Switching sorting off leaves the rows as they were sorted; only a rebuild brings back the
  // project's order. Before a note is shown there is nothing to rebuild.
  connect(BitBtn1Sort, &QPushButton::toggled, lst_presentinsheets, [this](bool on) {
    lst_presentinsheets->setSortingEnabled(on);
    if (FNote)
      RebuildSheetLists();
  });
  connect(BitBtn2Sort, &QPushButton::toggled, lst_availablesheets, [this](bool on) {
    lst_availablesheets->setSortingEnabled(on);
    if (FNote)
      RebuildSheetLists();
  });

  header(tr("Note present in Sheets"), {BitBtn1Sort, help});
  l->addWidget(lst_presentinsheets, 1);
  header(tr("Available Sheets"), {BitBtn2Sort, BitBtn1});
  // The two lists share the page's height.
  l->addWidget(lst_availablesheets, 1);
}

void TNotePrp::RebuildSheetLists() {
  // Cleared before the test, so without a note or a project both lists end up empty instead of
  // keeping old rows.
  lst_presentinsheets->clear();
  lst_availablesheets->clear();
  if (!FNote || !Container())
    return;
  // Each sheet goes to exactly one list. With three sheets and a note placed on the second, one
  // row is present and two are available.
  for (int i = 0; i < Container()->SheetCount(); ++i) {
    TSheetItem* sheet = Container()->Sheet(i);
    // The list that gets the row owns it. A plain QListWidgetItem would work as well, but would
    // sort without the collator.
    auto* row = new TSheetRow(ToQ(sheet->Caption()));
    row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(sheet)));
    (FNote->HasPositionOn(sheet) ? lst_presentinsheets : lst_availablesheets)->addItem(row);
  }
}

namespace {
// The selected rows of a list, last first.
QList<TSheetItem*> SelectedSheetsFromLast(QListWidget* list) {
  // Returns sheets instead of rows, because the rows may be deleted by a rebuild while the caller
  // is still working.
  QList<TSheetItem*> sheets;
  for (int i = list->count() - 1; i >= 0; --i)
    if (list->item(i)->isSelected())
      sheets << TNoteSheetList::SheetOf(list->item(i));
  return sheets;
}

void RefreshNavigators() {
  // The hook is optional; calling an empty function would throw.
  if (SheetWindowServices().RefreshNavigators)
    SheetWindowServices().RefreshNavigators();
}
} // namespace

// The sheets are taken from the rows before anything changes: placing a note tells the navigator,
// which shows its selected note again and so rebuilds these very lists under the loop.
void TNotePrp::MoveToPresent() {
  if (!FNote || !Container() || ItemGone)
    return;
  // Kept in a local because a refresh during the loop may change FNote; all the sheets must get
  // the note the user started with.
  TNoteItem* note = FNote;
  // Sheet and note are looked up again at every step, since placing runs other code that may have
  // removed either.
  for (TSheetItem* sheet : SelectedSheetsFromLast(lst_availablesheets))
    if (Container()->ContainsSheet(sheet) && Container()->ContainsNote(note))
      Container()->PlaceNote(note, sheet);
  // Tested again because the window may have lost its note during the loop. The navigators are
  // refreshed in any case.
  if (!ItemGone && FNote)
    RebuildSheetLists();
  RefreshNavigators();
}

void TNotePrp::MoveToAvailable() {
  if (!FNote || !Container() || ItemGone)
    return;
  TNoteItem* note = FNote;
  // Only the note's position on the sheet is deleted; note and sheet both stay. A sheet where no
  // position is found any more is passed over.
  for (TSheetItem* sheet : SelectedSheetsFromLast(lst_presentinsheets))
    if (Container()->ContainsSheet(sheet) && Container()->ContainsNote(note))
      if (TPosItem* pos = Container()->FindPosition(note, sheet))
        pos->Delete();
  if (!ItemGone && FNote)
    RebuildSheetLists();
  RefreshNavigators();
  RefreshSheetWindows();
}

void TNotePrp::NewSheetClick() {
  if (!Container() || ItemGone)
    return;
  try {
    // The sheet is in the project before its name is asked, so it exists whatever the answer. The
    // note is not placed on it here.
    TSheetItem* sheet = Container()->AddSheet(TSheet());
    if (!sheet)
      return;
    const auto& ask = PropertyServices().AskSheetName;
    // Starting text for the prompter's box; where an AskSheetName hook is set, its answer replaces
    // this.
    QString name = QStringLiteral("Type Sheet Name");
    if (ask)
      name = ask();
    else
      Prompter().Input(QStringLiteral("New Sheet"), QStringLiteral("Sheet name"), name);
    // A blank name is no name: the sheet keeps the one it was made with.
    if (!name.trimmed().isEmpty())
      sheet->SetCaption(ToModel(name));
    // The button needs a project but not a note, so the note is stored only if there is one.
    if (FNote)
      UpdateItem(true);
  } catch (...) {
    // Whatever was done stays; the sheet list shows it at the next fill.
  }
}
