#include "DrawSheet.h"

#include "Container.h"
#include "DragObjects.h"
#include "DrawBots.h"
#include "LinkForms.h"
#include "ScreenPaint.h"
#include "SheetDrawStyle.h"
#include "SheetGround.h"
#include "SheetScrollBox.h"
#include "SheetSize.h"
#include "SheetText.h"
#include "SheetView.h"
#include "SheetWindowServices.h"
#include "VCanvas.h"
#include "ZoomList.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QMenu>
#include <QPrinter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

QSize DeviceSize(QSize logical, double ratio) {
  return {static_cast<int>(std::ceil(logical.width() * ratio)),
          static_cast<int>(std::ceil(logical.height() * ratio))};
}

QImage NewImage(int w, int h, double ratio) {
  QImage img(DeviceSize(QSize(std::max(w, 1), std::max(h, 1)), ratio), QImage::Format_RGB32);
  img.setDevicePixelRatio(ratio);
  img.fill(Qt::white);
  return img;
}

QSize LogicalSize(const QImage& image) {
  const double r = image.devicePixelRatio();
  return {static_cast<int>(std::floor(image.width() / r)), static_cast<int>(std::floor(image.height() / r))};
}

QPoint DevicePoint(QPoint logical, double ratio) {
  return {static_cast<int>(std::floor(logical.x() * ratio)), static_cast<int>(std::floor(logical.y() * ratio))};
}

void CopyPixels(QImage& target, QPoint at, const QImage& source, QRect from) {
  from &= source.rect();
  QRect to(at, from.size());
  to &= target.rect();
  if (to.isEmpty())
    return;
  from = QRect(from.topLeft() + (to.topLeft() - at), to.size());
  const std::size_t bytes = static_cast<std::size_t>(to.width()) * 4;
  for (int y = 0; y < to.height(); ++y)
    std::memcpy(target.scanLine(to.top() + y) + static_cast<std::size_t>(to.left()) * 4,
                source.constScanLine(from.top() + y) + static_cast<std::size_t>(from.left()) * 4, bytes);
}

void ShiftPixels(QImage& image, int dx, int dy) {
  const int w = image.width();
  const int h = image.height();
  if (std::abs(dx) >= w || std::abs(dy) >= h)
    return;
  const std::size_t bytes = static_cast<std::size_t>(w - std::abs(dx)) * 4;
  const int srcX = dx > 0 ? 0 : -dx;
  const int dstX = dx > 0 ? dx : 0;
  // Rows are walked against the move so that no row is overwritten before it is read.
  const auto row = [&](int y) {
    const int from = y - dy;
    if (from < 0 || from >= h)
      return;
    std::memmove(image.scanLine(y) + static_cast<std::size_t>(dstX) * 4,
                 image.constScanLine(from) + static_cast<std::size_t>(srcX) * 4, bytes);
  };
  if (dy > 0)
    for (int y = h - 1; y >= 0; --y)
      row(y);
  else
    for (int y = 0; y < h; ++y)
      row(y);
}

namespace {
constexpr int StripMargin = 16;

std::vector<TDrawSheet*>& Windows() {
  static std::vector<TDrawSheet*> windows;
  return windows;
}

// The sheet background with its one-pixel black frame, in device pixels.
void PaintBackground(QPainter& p, const TSheetItem* sheet, QRect area) {
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(ColorFromBgr(sheet->Color()));
  p.drawRect(area.adjusted(0, 0, -1, -1));
}

QWidget* TopWindow(QWidget* w) {
  auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  return sub ? static_cast<QWidget*>(sub) : w;
}
} // namespace

TDrawSheet::TDrawSheet(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DrawSheet"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("WorkSheet - "));
  resize(607, 431);
  setFocusPolicy(Qt::StrongFocus);

  SB_Sheet = new TSheetScrollBox(this);
  PB_Sheet = SB_Sheet->viewport();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(SB_Sheet);
  setFocusProxy(SB_Sheet);

  TSheet_Size1 = new TSheet_Size(this);
  TSheet_Size1->move(80, 3);
  TSheet_Size1->hide();
  TSheet_Size1->Limit = [this] { return WindowSizeLimit(); };
  TSheet_Size1->SetWidth = [this](int w) { SetWindowWidth(w); };
  TSheet_Size1->SetHeight = [this](int h) { SetWindowHeight(h); };

  LinkHint = new QLabel(PB_Sheet);
  LinkHint->setObjectName(QStringLiteral("LinkHint"));
  LinkHint->setAutoFillBackground(true);
  // A tool tip's colours, from the theme's palette: readable in light and dark alike.
  LinkHint->setBackgroundRole(QPalette::ToolTipBase);
  LinkHint->setForegroundRole(QPalette::ToolTipText);
  LinkHint->setFrameStyle(QFrame::Box | QFrame::Plain);
  QFont hf = TVCanvas::BaseFont();
  LinkHint->setFont(hf);
  LinkHint->setMargin(0);
  LinkHint->setIndent(2);
  LinkHint->setAttribute(Qt::WA_TransparentForMouseEvents);
  LinkHint->hide();

  CreateMenu();

  FBuffer = NewImage(1, 1, 1);
  FScreen = NewImage(1, 1, 1);
  FBufferPainter.begin(&FBuffer);
  BufferCanvas = std::make_unique<TVCanvas>(&FBufferPainter);
  FBufferPainter.end();
  FScreenPainter.begin(&FScreen);
  ScreenCanvas = std::make_unique<TVCanvas>(&FScreenPainter);
  FScreenPainter.end();
  BufferCanvas->Style = ScreenCanvas->Style = SheetDrawStyle();
  Windows().push_back(this);

  LinkEditor = new TEditLinkForm(this);
  const TSheetWindowServices& s = SheetWindowServices();
  if (s.CreateNoteEditor)
    NoteEditor = s.CreateNoteEditor(this);
  if (s.CreateSheetEditor)
    SheetEditor = s.CreateSheetEditor(this);
  if (NoteEditor && NoteEditor->Window())
    NoteEditor->Window()->setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                         Qt::WindowCloseButtonHint);
  if (SheetEditor && SheetEditor->Window())
    SheetEditor->Window()->setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint |
                                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
}

TDrawSheet::~TDrawSheet() {
  std::erase(Windows(), this);
  // The bots and the view draw through the canvases, which draw through the painters.
  SelBot.reset();
  View.reset();
  ScreenCanvas.reset();
  BufferCanvas.reset();
}

void TDrawSheet::CreateMenu() {
  ME_FormPopup = new QMenu(this);
  ME_FormPopup->setObjectName(QStringLiteral("ME_FormPopup"));
  const auto item = [this](const char* name, const char* text, void (TDrawSheet::*handler)()) {
    QAction* a = ME_FormPopup->addAction(QString::fromLatin1(text));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
  };
  MI_AllLinks = item("MI_AllLinks", "Show &All Relations", &TDrawSheet::MI_AllLinksClick);
  MI_AllLinks->setCheckable(true);
  MI_AllLinks->setChecked(true);
  ME_FormPopup->addSeparator()->setObjectName(QStringLiteral("N2"));
  MI_Expand = item("MI_Expand", "&Expand", &TDrawSheet::MI_ExpandClick);
  MI_LineStyle = item("MI_LineStyle", "&Curved Line", &TDrawSheet::MI_LineStyleClick);
  MI_LineStyle->setCheckable(true);
  ME_FormPopup->addSeparator()->setObjectName(QStringLiteral("N1"));
  SheetBackgroundColor1 =
      item("SheetBackgroundColor1", "Sheet C&olor", &TDrawSheet::SheetBackgroundColor1Click);
  SizeSheet1 = item("SizeSheet1", "Sheet &Size ", &TDrawSheet::SizeSheet1Click);
}

bool TDrawSheet::Live() const {
  return View && Container && FSheet && Container->ContainsSheet(FSheet);
}

void TDrawSheet::Open(TContainer* container, TSheetItem* sheet) {
  Container = container;
  FSheet = sheet;
  View = std::make_unique<TSheetView>(container, sheet, BufferCanvas.get());
  View->ShowAllRelations = MI_AllLinks->isChecked();
  BufferCanvas->SetZoom(sheet->Zoom());
  ScreenCanvas->SetZoom(sheet->Zoom());
  BufferCanvas->OffsetX = BufferCanvas->OffsetY = 0;
  ScreenCanvas->OffsetX = ScreenCanvas->OffsetY = 0;
  SelBot = std::make_unique<TSelDrawBot>(ScreenCanvas.get());
  SelBot->Sheet = sheet;
  RefreshSheet(true);
  UpdateAccessibility();
}

// --- scrolling

int TDrawSheet::HorzPosition() const { return SB_Sheet->horizontalScrollBar()->value(); }
int TDrawSheet::VertPosition() const { return SB_Sheet->verticalScrollBar()->value(); }

void TDrawSheet::ScrollTo(int horz, int vert) {
  SB_Sheet->horizontalScrollBar()->setValue(horz);
  SB_Sheet->verticalScrollBar()->setValue(vert);
}

QSize TDrawSheet::PaintAreaSize() const {
  if (!FSheet || !BufferCanvas)
    return {};
  return {BufferCanvas->Scale(FSheet->Width()), BufferCanvas->Scale(FSheet->Height())};
}

void TDrawSheet::UpdateScrollRanges() {
  if (!Live())
    return;
  const QSize area = PaintAreaSize();
  const QSize view = PB_Sheet->size();
  QScrollBar* h = SB_Sheet->horizontalScrollBar();
  QScrollBar* v = SB_Sheet->verticalScrollBar();
  h->setRange(0, std::max(0, area.width() - view.width()));
  h->setPageStep(std::max(1, view.width()));
  h->setSingleStep(20);
  v->setRange(0, std::max(0, area.height() - view.height()));
  v->setPageStep(std::max(1, view.height()));
  v->setSingleStep(20);
}

// --- repaint

void TDrawSheet::RefreshSheet(bool notifyOthers) {
  if (!Live())
    return;
  if (notifyOthers) {
    // The program repaints every sheet window, this one included: a second repaint here would
    // only cost time, so this window paints itself only when it was left out.
    const int before = FPaints;
    Notify();
    if (FPaints != before || !Live())
      return;
  }
  ++FPaints;
  FRepainting = true;
  UpdateScrollRanges();
  const int W = std::max(PB_Sheet->width(), 1);
  const int H = std::max(PB_Sheet->height(), 1);
  const double ratio = PixelRatio();
  // The picture is painted in place: the screen image lets go of the pixels it shares.
  FScreen = QImage();
  if (FBuffer.size() != DeviceSize(QSize(W, H), ratio) || FBuffer.devicePixelRatio() != ratio)
    FBuffer = NewImage(W, H, ratio);
  PaintPicture(FBuffer, QPoint(0, 0));
  FScreen = FBuffer;
  FOverlayDamage.clear();
  FPicture = TPictureKey{HorzPosition(), VertPosition(), BufferCanvas->Zoom, ratio, QSize(W, H)};

  UpdateTitle();
  FStale = false;
  FRepainting = false;
  RestoreFeedback();
  PB_Sheet->update();

  UpdatePopupMenu();
}

double TDrawSheet::PixelRatio() const { return PB_Sheet->devicePixelRatioF(); }

// The picture shows paint-area pixel (h + 1, v + 1) at the viewport's top-left corner, h and v
// the scroll positions, as it always has.
void TDrawSheet::PaintPicture(QImage& target, QPoint origin) {
  const QSize size = LogicalSize(target);
  const int hpos = HorzPosition();
  const int vpos = VertPosition();
  const int ox = hpos + 1 + origin.x();
  const int oy = vpos + 1 + origin.y();
  BufferCanvas->OffsetX = -ox;
  BufferCanvas->OffsetY = -oy;
  const QSize area = PaintAreaSize();
  const QColor window = PB_Sheet->palette().color(QPalette::Base);
  FBufferPainter.begin(&target);
  PreparePainter(FBufferPainter);
  // Nothing shows beyond one pixel past a sheet smaller than the window.
  const QRect drawn(hpos - ox, vpos - oy, std::min(area.width(), PB_Sheet->width()) + 1,
                    std::min(area.height(), PB_Sheet->height()) + 1);
  // The frame follows the scrolled sheet, so that its far edges show when scrolled to.
  const QRect sheetRect(-ox, -oy, area.width(), area.height());
  PaintSheetGround(*BufferCanvas, FBufferPainter, QRect(QPoint(0, 0), size), drawn, sheetRect, window,
                   ColorFromBgr(FSheet->Color()),
                   [&] { PaintBackground(FBufferPainter, FSheet, sheetRect); });
  try {
    View->Paint();
  } catch (const std::exception&) {
    // A drawing object found its members broken: this repaint is abandoned.
  }
  // Grounds still waiting when nothing was drawn over them.
  BufferCanvas->EndLines();
  FBufferPainter.end();
}

bool TDrawSheet::ScrollPicture(int dx, int dy) {
  // The classic drawing is not quite the same where an element is cut by the edge of what is
  // painted (the aliased outline of a box loses its corner pixel): its pixels are those of a
  // whole repaint, as they always were.
  if (FStale || FRepainting || !Live() || FBuffer.isNull() || !Overlaid())
    return false;
  // The feedback of a gesture is drawn again over a fresh picture.
  if (RubberBanding || Resizing || HandleDragging || FDragging)
    return false;
  const int W = PB_Sheet->width();
  const int H = PB_Sheet->height();
  const double ratio = PixelRatio();
  const TPictureKey now{HorzPosition(), VertPosition(), BufferCanvas->Zoom, ratio, QSize(W, H)};
  const TPictureKey moved{FPicture.H - dx, FPicture.V - dy, FPicture.Zoom, FPicture.Ratio, FPicture.Size};
  if (!(now == moved) || std::abs(dx) >= W || std::abs(dy) >= H || W <= 0 || H <= 0)
    return false;
  // Only whole device pixels can be moved.
  const double ddx = dx * ratio, ddy = dy * ratio;
  if (ddx != std::floor(ddx) || ddy != std::floor(ddy))
    return false;
  FScreen = QImage();
  ShiftPixels(FBuffer, static_cast<int>(ddx), static_cast<int>(ddy));
  // The strips the move uncovered: a column for a sideways move, a row for an upright one.
  std::vector<QRect> strips;
  if (dx > 0)
    strips.emplace_back(0, 0, dx, H);
  else if (dx < 0)
    strips.emplace_back(W + dx, 0, -dx, H);
  const int left = dx > 0 ? dx : 0;
  const int width = W - std::abs(dx);
  if (dy > 0)
    strips.emplace_back(left, 0, width, dy);
  else if (dy < 0)
    strips.emplace_back(left, H + dy, width, -dy);
  const QRect view(0, 0, W, H);
  for (const QRect& r : strips) {
    if (r.isEmpty())
      continue;
    // Painted with a margin towards the kept part, so that what is cut at the strip's inner
    // edge is cut outside the pixels taken.
    const QRect painted = r.adjusted(r.left() > 0 ? -StripMargin : 0, r.top() > 0 ? -StripMargin : 0,
                                     r.right() < W - 1 ? StripMargin : 0, r.bottom() < H - 1 ? StripMargin : 0) &
                          view;
    // The strip image is kept from scroll to scroll: a fresh one costs its page faults.
    QImage& strip = FStrip;
    if (strip.size() != DeviceSize(painted.size(), ratio) || strip.devicePixelRatio() != ratio)
      strip = NewImage(painted.width(), painted.height(), ratio);
    else
      strip.fill(Qt::white);
    PaintPicture(strip, painted.topLeft());
    const QPoint at = DevicePoint(r.topLeft(), ratio);
    CopyPixels(FBuffer, at, strip,
               QRect(at - DevicePoint(painted.topLeft(), ratio), DeviceSize(r.size(), ratio)));
  }
  FScreen = FBuffer;
  FOverlayDamage.clear();
  FPicture = now;
  PB_Sheet->update();
  return true;
}

void TDrawSheet::Notify() {
  const TSheetWindowServices& s = SheetWindowServices();
  if (s.RefreshNavigators)
    s.RefreshNavigators();
  if (s.RefreshSheetWindows)
    s.RefreshSheetWindows();
  if (NoteEditor && NoteEditor->Window() && NoteEditor->Window()->isVisible())
    NoteEditor->UpdateItem(false);
}

void TDrawSheet::PB_SheetPaint() {
  if (FSheet && Live()) {
    TSheet_Size1->SetColor(ColorFromBgr(FSheet->Color()));
    // Every change of the selection repaints.
    UpdateAccessibility();
  }
  // Moved to a screen of another pixel ratio: the picture is painted again at the new one.
  if (FBuffer.devicePixelRatio() != PixelRatio())
    FStale = true;
  if (FStale)
    RefreshSheet(false);
}

void TDrawSheet::SB_SheetEnter() { PB_Sheet->update(); }

std::vector<TDrawSheet*> TDrawSheet::OpenWindows() { return Windows(); }

TDrawStyle TDrawSheet::DrawStyle() const { return BufferCanvas->Style; }

void TDrawSheet::SetDrawStyle(TDrawStyle style) {
  if (BufferCanvas->Style == style && ScreenCanvas->Style == style)
    return;
  BufferCanvas->Style = ScreenCanvas->Style = style;
  FStale = true;
  if (Live())
    RefreshSheet(false);
}

void TDrawSheet::UpdatePopupMenu() {
  if (!View)
    return;
  const auto selected = View->SelectedNotes();
  MI_Expand->setEnabled(selected.size() == 1 && !selected.front()->IsAggregation());
  TLinkItem* focused = View->FocusedLink();
  MI_LineStyle->setVisible(focused != nullptr);
  MI_LineStyle->setChecked(focused && focused->LineStyle() == 0);
}

// --- zoom

// Changes both canvases' zoom, keeping the sheet point under the anchor (a viewport point)
// where it is, stores the zoom in the sheet and repaints.
void TDrawSheet::ApplyZoom(const std::function<void(TVCanvas&)>& change, QPoint anchor) {
  if (!Live())
    return;
  const double before = BufferCanvas->ScaleFactor;
  const QPointF sheetPoint = before > 0 ? QPointF((HorzPosition() + anchor.x()) / before,
                                                  (VertPosition() + anchor.y()) / before)
                                        : QPointF();
  change(*BufferCanvas);
  change(*ScreenCanvas);
  // The zoom box sets the shown zoom again when the window comes to the front; that is no change.
  if (FSheet->Zoom() != BufferCanvas->Zoom)
    FSheet->SetZoom(BufferCanvas->Zoom);
  UpdateScrollRanges();
  const double after = BufferCanvas->ScaleFactor;
  FStale = true;
  ScrollTo(Nearest(sheetPoint.x() * after) - anchor.x(), Nearest(sheetPoint.y() * after) - anchor.y());
  // Only this window's picture changes. It is painted at the next paint, so that steps that come
  // faster than the screen is painted (a held key, a wheel spun) cost one repaint, not one each.
  UpdateTitle();
  const TSheetWindowServices& s = SheetWindowServices();
  if (s.RefreshNavigators)
    s.RefreshNavigators(); // the sheet's stored zoom changed
  PB_Sheet->update();
  UpdatePopupMenu();
  SyncZoomCombo();
}

void TDrawSheet::UpdateAccessibility() {
  if (!Live())
    return;
  const QString name = QStringLiteral("Sheet %1").arg(FromModelText(FSheet->Caption()));
  QString description;
  const std::vector<TNoteItem*> notes = View->SelectedNotes();
  if (notes.size() == 1) {
    description = FromModelText(notes.front()->Caption());
  } else if (!notes.empty()) {
    QStringList captions;
    for (const TNoteItem* n : notes)
      captions << FromModelText(n->Caption());
    description = QStringLiteral("%1 notes selected: %2").arg(notes.size()).arg(captions.join(QStringLiteral(", ")));
  }
  for (QWidget* w : {static_cast<QWidget*>(SB_Sheet), PB_Sheet}) {
    if (w->accessibleName() != name)
      w->setAccessibleName(name);
    if (w->accessibleDescription() != description)
      w->setAccessibleDescription(description);
  }
}

void TDrawSheet::UpdateTitle() {
  setWindowTitle(QStringLiteral("Worksheet - %1 (%2%)")
                     .arg(FromModelText(FSheet->Caption()))
                     .arg(BufferCanvas->Zoom));
}

const QImage& TDrawSheet::ScreenImage() const {
  // A picture left stale (after a zoom step, a resize) is painted when it is asked for, as the
  // next paint would.
  if (FStale && Live())
    const_cast<TDrawSheet*>(this)->RefreshSheet(false);
  return FScreen;
}

static QPoint Centre(const QWidget* w) { return QPoint(w->width() / 2, w->height() / 2); }

void TDrawSheet::ZoomIn() {
  ApplyZoom([](TVCanvas& c) { c.ZoomIn(); }, Centre(PB_Sheet));
}

void TDrawSheet::ZoomOut() {
  ApplyZoom([](TVCanvas& c) { c.ZoomOut(); }, Centre(PB_Sheet));
}

void TDrawSheet::SetZoom(int z) {
  ApplyZoom([z](TVCanvas& c) { c.SetZoom(z); }, Centre(PB_Sheet));
}

void TDrawSheet::ZoomAround(int steps, QPoint viewportPoint) {
  ApplyZoom(
      [steps](TVCanvas& c) {
        for (int i = 0; i < steps; ++i)
          c.ZoomIn();
        for (int i = 0; i > steps; --i)
          c.ZoomOut();
      },
      viewportPoint);
}

void TDrawSheet::SyncZoomCombo() {
  if (!FSheet || !SheetWindowServices().ZoomCombo)
    return;
  if (QComboBox* combo = SheetWindowServices().ZoomCombo())
    ShowZoomInList(*combo, FSheet->Zoom());
}

void TDrawSheet::PB_SheetWheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers,
                               QPoint viewportPoint) {
  if (!Live())
    return;
  if (modifiers & Qt::ControlModifier) {
    // Whole notches zoom; the rest of a fine-grained wheel is kept for the next turn.
    FWheelRemainder += angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x();
    const int steps = FWheelRemainder / 120;
    FWheelRemainder -= steps * 120;
    if (steps != 0)
      ZoomAround(steps, viewportPoint);
    return;
  }
  const bool sideways = (modifiers & Qt::ShiftModifier) || angleDelta.y() == 0;
  const int delta = angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x();
  // Three lines of 20 pixels a notch, as text views scroll.
  const int pixels = -delta * 60 / 120;
  QScrollBar* bar = sideways ? SB_Sheet->horizontalScrollBar() : SB_Sheet->verticalScrollBar();
  bar->setValue(bar->value() + pixels);
}

// --- window size from the size frame

QSize TDrawSheet::WindowSize() const { return TopWindow(const_cast<TDrawSheet*>(this))->size(); }

QSize TDrawSheet::WindowSizeLimit() const {
  // The main window's client area; a window of its own is held to its screen.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea())
    return sub->mdiArea()->viewport()->size();
  if (const QScreen* screen = this->screen())
    return screen->availableSize();
  return {};
}

void TDrawSheet::SetWindowWidth(int width) {
  QWidget* w = TopWindow(this);
  const QSize limit = WindowSizeLimit();
  w->resize(std::clamp(width, TSheet_Size::MinSide, std::max(TSheet_Size::MinSide, limit.width())), w->height());
}

void TDrawSheet::SetWindowHeight(int height) {
  QWidget* w = TopWindow(this);
  const QSize limit = WindowSizeLimit();
  w->resize(w->width(), std::clamp(height, TSheet_Size::MinSide, std::max(TSheet_Size::MinSide, limit.height())));
}

// --- printing

void TDrawSheet::RenderVisible(QPainter& painter, const QRectF& target) {
  if (!Live())
    return;
  const int W = PB_Sheet->width();
  const int H = PB_Sheet->height();
  if (W <= 0 || H <= 0)
    return;
  const double f = std::min(target.width() / W, target.height() / H);
  painter.save();
  painter.translate(target.topLeft());
  painter.scale(f, f);
  painter.setClipRect(QRect(0, 0, W, H));
  PreparePainter(painter);
  const int hpos = HorzPosition();
  const int vpos = VertPosition();
  const QSize area = PaintAreaSize();
  painter.fillRect(QRect(0, 0, W, H), Qt::white);
  PaintBackground(painter, FSheet, QRect(-hpos, -vpos, area.width(), area.height()));
  {
    // The same drawing as on screen, at the window's zoom; the painter's scale takes it to the
    // target's resolution, so text and lines stay sharp. Selection marks are not printed.
    TVCanvas canvas(&painter);
    canvas.SetZoom(BufferCanvas->Zoom);
    canvas.OffsetX = -hpos;
    canvas.OffsetY = -vpos;
    TSheetView view(Container, FSheet, &canvas);
    view.ShowAllRelations = View->ShowAllRelations;
    try {
      view.Paint();
    } catch (const std::exception&) {
    }
  }
  painter.restore();
}

bool TDrawSheet::PrintSheet(QPrinter& printer) {
  QPainter p;
  if (!p.begin(&printer))
    return false;
  RenderVisible(p, QRectF(0, 0, printer.width(), printer.height()));
  return p.end() && printer.printerState() != QPrinter::Error;
}

// --- opening

TDrawSheet* OpenSheetWindow(TContainer& container, TSheetItem* sheet) {
  const TSheetWindowServices& s = SheetWindowServices();
  TDrawSheet* window = s.MakeWindow ? s.MakeWindow() : new TDrawSheet();
  if (s.HostWindow)
    s.HostWindow(window);
  window->show();
  window->Open(&container, sheet);
  return window;
}

QMimeData* NewNoteDragData() { return new TDragMimeData(std::make_shared<TDragNewNote>()); }
