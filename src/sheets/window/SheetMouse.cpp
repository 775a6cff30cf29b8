// The sheet window's mouse, keyboard and popup-menu handling.
#include "DrawSheet.h"
#include "ScreenPaint.h"

#include "Container.h"
#include "DrawBots.h"
#include "LinkForms.h"
#include "Prompter.h"
#include "SheetSize.h"
#include "SheetView.h"
#include "SheetWindowServices.h"
#include "VCanvas.h"

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QRegion>
#include <cstdlib>

// --- feedback drawn on the picture of the paint area

bool TDrawSheet::Overlaid() const { return BufferCanvas && BufferCanvas->Style == TDrawStyle::Smooth; }

// Toggles the rubber band: a second call with the same BandStart and BandEnd removes it. Both
// points are in scaled sheet pixels that include the scrolled-off part; the painter's translation
// takes the scroll position off.
void TDrawSheet::DrawBand() {
  if (BandStart.x() == BandEnd.x() || BandStart.y() == BandEnd.y())
    return; // an empty rectangle leaves no pixel
  if (Overlaid()) {
    // Drawing the band again takes it away, as with the XOR pen.
    FBandShown = !FBandShown;
    UpdateOverlay();
    return;
  }
  TScreenPaint paint(*this);
  QPainter& p = FScreenPainter;
  QPen pen(Qt::white, 0, Qt::DotLine);
  pen.setCosmetic(true);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // XOR with white inverts the pixels under the line, so drawing the same line twice restores
  // them. This is why the old band must be drawn again before either corner changes.
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  // With a one-pixel pen drawRect reaches one pixel beyond the rectangle's width and height, hence
  // the -1.
  p.drawRect(DeviceRect(BandStart.x(), BandStart.y(), BandEnd.x(), BandEnd.y()).adjusted(0, 0, -1, -1));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  p.setBrush(Qt::SolidPattern);
}

void TDrawSheet::MoveBand(int x, int y) {
  if (Overlaid()) {
    BandEnd = QPoint(x, y);
    // Here the flag is set outright instead of toggled, since UpdateOverlay first restores the
    // picture and then draws whatever the flags ask for.
    FBandShown = BandEnd.x() != BandStart.x() && BandEnd.y() != BandStart.y();
    UpdateOverlay();
    return;
  }
  if (BandEnd.x() != BandStart.x() && BandEnd.y() != BandStart.y())
    DrawBand();
  // The old band was erased with the old end point just above; moving BandEnd any earlier would
  // leave its line behind.
  BandEnd = QPoint(x, y);
  DrawBand();
}

// Stores the dragged handle's offsets for the point, clamped into the sheet.
void TDrawSheet::SetHandleOffsets(int x, int y) {
  TLinkItem* link = View->FocusedLink();
  if (!link)
    return;
  const TVCanvas& c = *BufferCanvas;
  // Each coordinate is pulled back to at least one pixel and at most the last unit inside the
  // sheet. On a sheet 800 units wide, a pointer beyond the right edge counts as unit 799.
  if (c.Unscale(x) <= 0)
    x = 1;
  if (c.Unscale(x) >= FSheet->Width())
    x = c.Scale(FSheet->Width() - 1);
  if (c.Unscale(y) <= 0)
    y = 1;
  if (c.Unscale(y) >= FSheet->Height())
    y = c.Scale(FSheet->Height() - 1);
  // Offsets are the ones the handle had at the press plus the pointer's travel in sheet units.
  // With an origin of 40, a press at 200 and the pointer at 260, at a scale of one, the new offset
  // is 100. They go straight into the link, so releasing the button has nothing left to store.
  const int dx = c.Unscale(x - PressPoint.x());
  const int dy = c.Unscale(y - PressPoint.y());
  if (HandleUnderMouse == 0) {
    link->SetCtrl1X(HandleOrigin.x() + dx);
    link->SetCtrl1Y(HandleOrigin.y() + dy);
  } else {
    link->SetCtrl2X(HandleOrigin.x() + dx);
    link->SetCtrl2Y(HandleOrigin.y() + dy);
  }
}

// Stores the dragged handle's offsets for the point and draws the curve they give; drawing it
// again at the same point erases it.
void TDrawSheet::DrawHandleGhost(int x, int y) {
  TLinkItem* link = View->FocusedLink();
  if (!link)
    return;
  // The offsets must be stored before drawing, because the bot takes the curve from the link. To
  // erase a ghost the caller therefore passes the point at which it was drawn.
  SetHandleOffsets(x, y);
  if (Overlaid()) {
    FGhostShown = !FGhostShown;
    UpdateOverlay();
    return;
  }
  TScreenPaint paint(*this);
  TLinkDrawBot bot(ScreenCanvas.get());
  bot.SetLink(link, FSheet);
  bot.Xor = true;
  bot.DrawLabel = false;
  bot.Draw();
}

// Toggles the drag frame at its last place, so callers must know whether it is showing at the
// moment.
void TDrawSheet::SelBotShowLast() {
  if (Overlaid()) {
    FFrameShown = !FFrameShown;
    UpdateOverlay();
    return;
  }
  TScreenPaint paint(*this);
  SelBot->ShowLast();
}

void TDrawSheet::MoveDragFrame(int x, int y) {
  SelBot->MouseX = BufferCanvas->Unscale(x);
  SelBot->MouseY = BufferCanvas->Unscale(y);
  if (Overlaid()) {
    // In this style the bot does not draw the frame itself; UpdateOverlay works out its place from
    // LastX and LastY, so they have to be advanced here.
    SelBot->LastX = SelBot->MouseX;
    SelBot->LastY = SelBot->MouseY;
    FFrameShown = true;
    UpdateOverlay();
    return;
  }
  TScreenPaint paint(*this);
  SelBot->Draw();
}

// Puts the running gesture's feedback back on a picture that shows none. Calling it on one that
// still holds XOR feedback would erase that instead, since each shape is drawn once.
void TDrawSheet::RestoreFeedback() {
  if (Overlaid()) {
    FBandShown = (RubberBanding || Resizing) && BandStart.x() != BandEnd.x() && BandStart.y() != BandEnd.y();
    // Before the first move of a handle no ghost has been drawn, so there is none to bring back.
    FGhostShown = HandleDragging && !FirstHandleMove;
    FFrameShown = FDragging && FDragObjectOver && !HintShown && SelBot && !SelBot->Notes.empty();
    if (FBandShown || FGhostShown || FFrameShown)
      UpdateOverlay();
    return;
  }
  FBandShown = FGhostShown = FFrameShown = false;
  if (RubberBanding || Resizing)
    DrawBand();
  if (HandleDragging && !FirstHandleMove)
    DrawHandleGhost(LastPoint.x(), LastPoint.y());
  if (FDragging && FDragObjectOver && !HintShown && SelBot && !SelBot->Notes.empty())
    SelBotShowLast();
}

void TDrawSheet::RestoreKept(const QRect& r) {
  const double ratio = FScreen.devicePixelRatio();
  // Logical pixels become device pixels, rounded outwards so that partly covered ones are restored
  // too. At a ratio of 1.5, x 3 and width 3 span 4.5 to 9, which becomes device pixels 4 to 8.
  const QRect device = QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio)
                           .toAlignedRect() & FScreen.rect();
  // The kept picture matches pixel for pixel only while both images have the same size; otherwise
  // nothing is copied.
  if (!device.isEmpty() && FBuffer.size() == FScreen.size())
    CopyPixels(FScreen, device.topLeft(), FBuffer, device);
}

namespace {
// A frame readable on any background: black with white dashes over it.
void DrawFrame(QPainter& p, const QRect& r) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawRect(r);
  QPen dashes(Qt::white, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
  // Dash lengths count in pen widths: three white pixels, then three where the black line below
  // shows through. Flat caps keep the white from running into those gaps.
  dashes.setDashPattern({3, 3});
  p.setPen(dashes);
  p.drawRect(r);
}

// The viewport rectangles a frame drawn by DrawFrame covers, a pixel to spare either way.
void FrameDamage(std::vector<QRect>& out, const QRect& r) {
  // Four strips three pixels thick stand for the frame, so its interior need not be restored or
  // repainted. QRect's right() is left + width - 1 while drawRect draws at left + width: for left
  // 10 and width 20 the line is at 30 and its strip covers 28 to 30.
  out.emplace_back(r.left() - 1, r.top() - 1, r.width() + 3, 3);
  out.emplace_back(r.left() - 1, r.bottom() - 1, r.width() + 3, 3);
  out.emplace_back(r.left() - 1, r.top() - 1, 3, r.height() + 3);
  out.emplace_back(r.right() - 1, r.top() - 1, 3, r.height() + 3);
}
} // namespace

// Redraws the Smooth style's feedback from the three flags. What was drawn last time is first
// covered from the kept picture, then the ghost, frame and band that are now wanted are painted
// and their areas noted for the next call. Callers change the flags or points and then call this.
void TDrawSheet::UpdateOverlay() {
  QRegion dirty;
  for (const QRect& r : FOverlayDamage) {
    RestoreKept(r);
    dirty += r;
  }
  FOverlayDamage.clear();
  TLinkItem* ghost = FGhostShown && View ? View->FocusedLink() : nullptr;
  const bool frame = FFrameShown && SelBot && !SelBot->Notes.empty();
  if (FBandShown || frame || ghost) {
    // Painting uses scaled sheet pixels with the painter shifted, while the damage list holds
    // visible-area coordinates. Each recorded rectangle must therefore be translated by the same
    // amount.
    const QPoint shift(-HorzPosition(), -VertPosition());
    QPainter& p = FScreenPainter;
    p.begin(&FScreen);
    PreparePainter(p);
    p.translate(shift);
    if (ghost) {
      TLinkDrawBot bot(ScreenCanvas.get());
      bot.SetLink(ghost, FSheet);
      bot.DrawLabel = false;
      bot.Draw();
      const TVCanvas& c = *ScreenCanvas;
      const QRect e = bot.CurveExtent();
      // The extent is in sheet units with inclusive right and bottom edges, hence the + 1 before
      // scaling. The margin of four pixels takes in what is drawn just outside it.
      FOverlayDamage.push_back(QRect(QPoint(c.Scale(e.left()), c.Scale(e.top())),
                                     QPoint(c.Scale(e.right() + 1), c.Scale(e.bottom() + 1)))
                                   .adjusted(-4, -4, 4, 4)
                                   .translated(shift));
    }
    if (frame) {
      const TVCanvas& c = *ScreenCanvas;
      const TSelDrawBot& b = *SelBot;
      // LastX and LastY are the pointer, GrabX and GrabY its distance from the frame's corner:
      // pointer 150 with grab 30 puts the left edge at 120.
      const int x1 = b.LastX - b.GrabX, y1 = b.LastY - b.GrabY;
      const QRect r = DeviceRect(c.MapX(x1), c.MapY(y1), c.MapX(x1 + b.BoundsWidth), c.MapY(y1 + b.BoundsHeight))
                          .adjusted(0, 0, -1, -1);
      DrawFrame(p, r);
      FrameDamage(FOverlayDamage, r.translated(shift));
    }
    if (FBandShown) {
      const QRect r = DeviceRect(BandStart.x(), BandStart.y(), BandEnd.x(), BandEnd.y()).adjusted(0, 0, -1, -1);
      DrawFrame(p, r);
      FrameDamage(FOverlayDamage, r.translated(shift));
    }
    p.end();
  }
  // Old and new areas are both repainted: the old ones to make the feedback vanish there, the new
  // ones to make it appear.
  for (const QRect& r : FOverlayDamage)
    dirty += r;
  PB_Sheet->update(dirty);
}

// --- mouse

void TDrawSheet::PB_SheetMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                   int x, int y) {
  if (!Live())
    return;
  if (RubberBanding || Resizing) {
    MoveBand(x, y);
  } else if (HandleDragging) {
    if (Overlaid()) {
      // The ghost is drawn anew over the kept picture: nothing to take away first.
      FirstHandleMove = false;
      SetHandleOffsets(x, y);
      FGhostShown = View->FocusedLink() != nullptr;
      UpdateOverlay();
    } else {
      // LastPoint still holds the previous position, as it is updated further down, so this erases
      // the previous ghost. On the first move there is none, and drawing would leave one behind.
      if (!FirstHandleMove)
        DrawHandleGhost(LastPoint.x(), LastPoint.y());
      FirstHandleMove = false;
      DrawHandleGhost(x, y);
    }
  }

  Qt::CursorShape cursor = Qt::ArrowCursor;
  const auto& selected = View->Selection();
  // With a single selected note under the pointer the corners are looked up: 0 to 3 name a corner,
  // 4 means none. For link handles the value for none is 2. PB_SheetMouseDown relies on these
  // values to choose what a press does.
  if (!RubberBanding && selected.size() == 1 && !Resizing && !HandleDragging &&
      View->NoteAt(x, y) == selected.front()->Note()) {
    CornerUnderMouse = View->CornerAt(x, y);
    if (CornerUnderMouse == 0 || CornerUnderMouse == 3)
      cursor = Qt::SizeFDiagCursor;
    else if (CornerUnderMouse == 1 || CornerUnderMouse == 2)
      cursor = Qt::SizeBDiagCursor;
  } else if (!RubberBanding && View->FocusedLink() && !HandleDragging) {
    HandleUnderMouse = View->LinkHandleAt(x, y);
    if (HandleUnderMouse != 2)
      cursor = Qt::CrossCursor;
  } else if (buttons != Qt::LeftButton || modifiers != Qt::NoModifier) {
    // A plain left-button drag does not come in here, so the corner found at the press is kept for
    // PB_SheetMouseUp to finish a resize with.
    CornerUnderMouse = 4;
  }
  if (PB_Sheet->cursor().shape() != cursor)
    PB_Sheet->setCursor(cursor);

  LastPoint = QPoint(x, y);
  // A pressed note turns into a drag once the pointer is more than five pixels away on either
  // axis: from (100, 100), (105, 105) is not enough but (106, 100) is.
  if ((std::abs(PressPoint.x() - x) > 5 || std::abs(PressPoint.y() - y) > 5) && !FDragging &&
      NotePressed && !DragSuppressed) {
    DragSuppressed = false;
    StartNoteDrag();
  }
}

void TDrawSheet::PB_SheetMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  if (button != Qt::LeftButton || !Live())
    return;
  if (CornerUnderMouse == 4 && HandleUnderMouse == 2) {
    if (TNoteItem* note = View->NoteAt(x, y)) {
      // Pressing an unselected note replaces the selection; pressing one already selected keeps
      // the whole group so that it can be dragged together.
      if (!View->IsSelected(note))
        View->ClearSelection();
      View->Select(note);
      View->ClearFocusedLink();
      PressPoint = QPoint(x, y);
      NotePressed = true;
      SelBot->BeginDrag(View->SelectedNotes(), BufferCanvas->Unscale(x), BufferCanvas->Unscale(y));
    } else if (TLinkItem* link = View->LinkAt(x, y)) {
      View->FocusLink(link);
      RefreshSheet(true);
    } else {
      View->ClearSelection();
      View->ClearFocusedLink();
      RubberBanding = true;
      // The band starts out empty, so DrawBand leaves no pixel until the pointer has moved on both
      // axes.
      BandStart = BandEnd = QPoint(x, y);
      DragSuppressed = false;
    }
  } else if (CornerUnderMouse != 4) {
    const auto selected = View->Selection();
    if (selected.empty()) {
      CornerUnderMouse = 4; // the note has gone since the pointer was over its corner
      return;
    }
    const TPosItem* p = selected.front();
    const TNoteItem* n = p->Note();
    const TVCanvas& c = *BufferCanvas;
    const int w = n->Width(), h = n->Height();
    Resizing = true;
    // BandEnd is the corner being dragged and BandStart the opposite one, which stays put. For a
    // note at (100, 50) sized 200 by 80, at a scale of one, corner 0 gives BandEnd (100, 50) and
    // BandStart (300, 130).
    switch (CornerUnderMouse) {
    case 0:
      BandEnd = QPoint(c.Scale(p->X()), c.Scale(p->Y()));
      BandStart = BandEnd + QPoint(c.Scale(w), c.Scale(h));
      break;
    case 1:
      BandEnd = QPoint(c.Scale(p->X() + w), c.Scale(p->Y()));
      BandStart = QPoint(BandEnd.x() - c.Scale(w), BandEnd.y() + c.Scale(h));
      break;
    case 2:
      BandEnd = QPoint(c.Scale(p->X()), c.Scale(p->Y() + h));
      BandStart = QPoint(BandEnd.x() + c.Scale(w), BandEnd.y() - c.Scale(h));
      break;
    default:
      BandEnd = QPoint(c.Scale(p->X() + w), c.Scale(p->Y() + h));
      BandStart = BandEnd - QPoint(c.Scale(w), c.Scale(h));
      break;
    }
    DrawBand();
  } else {
    TLinkItem* link = View->FocusedLink();
    // The link may have lost the focus since the pointer was over its handle; the stale handle is
    // forgotten and the press does nothing.
    if (!link) {
      HandleUnderMouse = 2;
      return;
    }
    HandleDragging = true;
    FirstHandleMove = true;
    PressPoint = QPoint(x, y);
    // The offsets at the press are remembered, and SetHandleOffsets adds the whole travel to them
    // on each move, so rounding does not build up.
    HandleOrigin = HandleUnderMouse == 0 ? QPoint(link->Ctrl1X(), link->Ctrl1Y())
                                         : QPoint(link->Ctrl2X(), link->Ctrl2Y());
  }
}

void TDrawSheet::PB_SheetMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x,
                                 int y) {
  if (button != Qt::LeftButton || !Live())
    return;
  const TVCanvas& c = *BufferCanvas;
  if (Resizing) {
    // The band is showing, so this call takes it away before the bounds change.
    DrawBand();
    const auto selected = View->SelectedNotes();
    if (!selected.empty()) {
      TNoteItem* n = selected.front();
      TStepScope step(Container->History(), "Resize " + ItemTitle(n));
      const int sx = BandStart.x(), sy = BandStart.y();
      // The size is the distance between the fixed corner and the release point, turned into sheet
      // units. For the default case, a BandStart of (100, 50) and a release at (260, 130) give a
      // note of 160 by 80 at a scale of one.
      switch (CornerUnderMouse) {
      case 0:
        Container->SetNoteBounds(c.Unscale(x), c.Unscale(BandEnd.y()), c.Unscale(sx - x),
                                 c.Unscale(sy - y), n, FSheet);
        break;
      case 1:
        Container->SetNoteBounds(c.Unscale(sx), c.Unscale(y), c.Unscale(x - sx), c.Unscale(sy - y),
                                 n, FSheet);
        break;
      case 2:
        Container->SetNoteBounds(c.Unscale(x), c.Unscale(sy), c.Unscale(sx - x), c.Unscale(y - sy),
                                 n, FSheet);
        break;
      default:
        Container->SetNoteBounds(c.Unscale(sx), c.Unscale(sy), c.Unscale(x - sx), c.Unscale(y - sy),
                                 n, FSheet);
        break;
      }
    }
    Resizing = false;
    CornerUnderMouse = 4;
    RefreshSheet(false);
    return;
  }
  if (HandleDragging) {
    // The moves have already stored the new offsets in the link; only the gesture's state is reset
    // and the picture redrawn.
    HandleUnderMouse = 2;
    HandleDragging = false;
    RefreshSheet(false);
    return;
  }
  if ((modifiers & Qt::ControlModifier) && View->NoteAt(x, y)) {
    if (!FDragging)
      RefreshSheet(true);
  } else if (!FDragging) {
    View->ClearFocusedLink();
  }
  TNoteItem* note = View->NoteAt(x, y);
  // A note takes precedence over a link at the same point.
  TLinkItem* link = note ? nullptr : View->LinkAt(x, y);
  if (note)
    View->Select(note);
  else if (link && (View->ShowAllRelations || link->Sheet() == FSheet))
    View->FocusLink(link);
  if ((note || link) && !FDragging)
    RefreshSheet(false);
  if (RubberBanding) {
    // The band has to be toggled off with its last points before RubberBanding is cleared.
    DrawBand();
    View->SelectInRect(BandStart.x(), BandStart.y(), x, y);
    RubberBanding = false;
    RefreshSheet(false);
  }
  NotePressed = false;
  DragSuppressed = false;
}

void TDrawSheet::PB_SheetClick() {
  if (!Live() || !NoteEditor || !NoteEditor->Window() || !NoteEditor->Window()->isVisible())
    return;
  // The click brings no position of its own, so the last one seen by PB_SheetMouseMove is used.
  TNoteItem* note = View->NoteAt(LastPoint.x(), LastPoint.y());
  if (note && !note->IsAggregation())
    NoteEditor->ShowItem(Container, note);
  // Until a release clears it, this flag keeps PB_SheetMouseMove from starting a note drag.
  if (note)
    DragSuppressed = true;
}

void TDrawSheet::PB_SheetDblClick() {
  if (!Live())
    return;
  const TSheetWindowServices& s = SheetWindowServices();
  TNoteItem* note = View->NoteAt(LastPoint.x(), LastPoint.y());
  if (!note) {
    TLinkItem* link = View->LinkAt(LastPoint.x(), LastPoint.y());
    // A link that belongs to another sheet can be edited here only while all relations are shown.
    if (!link || (!View->ShowAllRelations && link->Sheet() != FSheet))
      return;
    LinkEditor->Prepare(Container, link);
    if (ExecModal(*LinkEditor) != QDialog::Accepted)
      return;
    // Focus is read and the line settings are stored before the relation is changed, because the
    // old pointer may not be used afterwards.
    const bool focused = View->FocusedLink() == link;
    link->SetArrowKind(static_cast<TByte>(LinkEditor->ChosenArrowKind));
    link->SetLineColor(LinkEditor->ChosenColor);
    link->SetLineWidth(LinkEditor->ChosenWidth);
    // A changed relation type replaces the link: the old one is gone, the new one takes its focus.
    TLinkItem* now = Container->ChangeLinkRelation(link, LinkEditor->ChosenRelation);
    if (focused)
      View->FocusLink(now);
  } else if (!note->IsAggregation()) {
    if (s.StorePropertyPages)
      s.StorePropertyPages();
    if (NoteEditor && NoteEditor->Window()) {
      NoteEditor->ShowItem(Container, note);
      NoteEditor->Window()->show();
      NoteEditor->Window()->raise();
    }
  } else {
    if (s.StorePropertyPages)
      s.StorePropertyPages();
    // The sheet behind an aggregation note is opened only while the project still contains it.
    if (SheetEditor && SheetEditor->Window() && note->AggSheet() &&
        Container->ContainsSheet(note->AggSheet())) {
      SheetEditor->ShowItem(Container, note->AggSheet());
      // Either service may be unset; 600 and 0 then stand in. A client height of 700 with a tool
      // bar of 40 gives 660, and the height does not go below 100.
      const int height = (s.MainClientHeight ? s.MainClientHeight() : 600) -
                         (s.MainToolBarHeight ? s.MainToolBarHeight() : 0);
      SheetEditor->Window()->setGeometry(0, 71, 250, std::max(height, 100));
      RunModal(*SheetEditor->Window());
    }
  }
  DragSuppressed = true;
  RefreshSheet(true);
}

// --- keyboard

void TDrawSheet::FormKeyDown(int key, Qt::KeyboardModifiers) {
  if (key != Qt::Key_Delete || !Live())
    return;
  const auto selected = View->Selection();
  // Selected notes come before a focused link: the link is deleted only when no note is selected,
  // and without a question.
  if (selected.empty()) {
    if (TLinkItem* link = View->FocusedLink()) {
      link->Delete();
      View->ClearFocusedLink();
      RefreshSheet(true);
    }
    return;
  }
  if (Prompter().Message(QStringLiteral("Are you sure about deleting the selected notes ?"),
                         TPrompter::Kind::Confirmation,
                         TPrompter::Yes | TPrompter::No) != TPrompter::Yes)
    return;
  // Only this sheet's positions go; the notes stay in the project and on other sheets.
  const std::vector<TPosItem*> positions = selected;
  // The selection is emptied before the positions are deleted so that it does not go on pointing
  // at them; the loop below works from the copy.
  View->ClearSelection();
  {
    TStepScope step(Container->History(), positions.size() == 1
                                              ? "Delete " + ItemTitle(positions.front()->Note()) + " from Sheet"
                                              : "Delete " + std::to_string(positions.size()) + " Notes from Sheet");
    for (TPosItem* p : positions)
      p->Delete();
  }
  RefreshSheet(true);
}

void TDrawSheet::keyPressEvent(QKeyEvent* event) {
  FormKeyDown(event->key(), event->modifiers());
  // Delete is used up here, while other keys go on to QWidget, which ignores them so that a parent
  // can handle them.
  if (event->key() != Qt::Key_Delete)
    QWidget::keyPressEvent(event);
}

// --- popup menu

void TDrawSheet::MI_AllLinksClick() {
  if (!View)
    return;
  View->ShowAllRelations = MI_AllLinks->isChecked();
  RefreshSheet(false);
}

void TDrawSheet::MI_ExpandClick() {
  if (!Live())
    return;
  const auto selected = View->SelectedNotes();
  if (selected.size() != 1)
    return;
  TNoteItem* n = selected.front();
  const TPosItem* p = Container->FindPosition(n, FSheet);
  if (!p)
    return;
  const int px = p->X(), py = p->Y(), w = n->Width(), h = n->Height();
  const int S = Container->UnplacedLinkedWidth(n, FSheet);
  const int C = Container->UnplacedLinkedCount(n, FSheet);
  // Centres the row of missing notes under this one: half their total width S and half the C - 1
  // gaps of 20 are taken off its middle. For a note at 300, 100 wide, with two missing notes 160
  // wide together: 300 + 50 - 80 - 10 = 260.
  int g = px + Nearest(w / 2.0) - Nearest(S / 2.0) - Nearest((C * 20.0 - 20.0) / 2.0);
  if (g < 0)
    g = 0;
  // Placing changes positions, never links, so the lists stay as they are while walked.
  const auto place = [&](const TRelationShip& links, bool incoming) {
    for (int k = 0; k < links.MemberCount(); ++k) {
      auto* link = links.MemberAs<TLinkItem>(k);
      TNoteItem* m = incoming ? link->FromNote() : link->ToNote();
      // A note placed earlier in this walk fails the test later, so one linked several times gets
      // a single position.
      if (!m->IsPlacedOn(FSheet)) {
        // Within one list, k adds the gaps and steps each note down by 25. If the first note lands
        // at 260 and is 80 wide, the next goes to 260 + 80 + 20 = 360.
        Container->PlaceNoteAt(m, FSheet, g + k * 20, py + h + 50 + k * 25);
        g += m->Width();
      }
    }
  };
  place(n->LinksIn(), true);
  place(n->LinksOut(), false);
  RefreshSheet(true);
}

void TDrawSheet::MI_LineStyleClick() {
  if (!Live())
    return;
  // Switches between styles 0 and 1; a style other than 0 goes back to 0.
  if (TLinkItem* link = View->FocusedLink())
    link->SetLineStyle(link->LineStyle() == 0 ? 1 : 0);
  RefreshSheet(false);
}

void TDrawSheet::SheetBackgroundColor1Click() {
  if (!Live())
    return;
  QColor c = ColorFromBgr(FSheet->Color());
  if (Prompter().Colour(c))
    FSheet->SetColor(static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
                     (static_cast<TColor>(c.blue()) << 16));
  RefreshSheet(true);
}

void TDrawSheet::SizeSheet1Click() {
  if (FSheet && Live())
    TSheet_Size1->SetColor(ColorFromBgr(FSheet->Color()));
  TSheet_Size1->ShowFor(WindowSize());
}
