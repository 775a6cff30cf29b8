/*
 * Shows the window's ready-made picture at the viewport's origin and turns Qt events into calls on
 * Owner. Mouse and drag positions get the scroll offsets added before they are passed on; the
 * wheel position stays in viewport coordinates. Size, screen and scroll changes share
 * Owner->FStale, which marks the picture for rebuilding at the next paint. FLeftPressed links a
 * press to its release so that a click can be told from a stray release.
 */
#include "SheetScrollBox.h"

#include "DragObjects.h"
#include "DrawSheet.h"
#include "Items.h"
#include "SheetText.h"
#include "SheetView.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

TSheetScrollBox::TSheetScrollBox(TDrawSheet* owner) : QAbstractScrollArea(owner), Owner(owner) {
  setObjectName(QStringLiteral("SB_Sheet"));
  setFrameShape(QFrame::NoFrame);
  viewport()->setObjectName(QStringLiteral("PB_Sheet"));
  // Without tracking, Qt would report moves only while a button is held down.
  viewport()->setMouseTracking(true);
  viewport()->setAcceptDrops(true);
  // Qt no longer clears the background before a paint, so paintEvent() has to cover the exposed
  // area itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setContextMenuPolicy(Qt::DefaultContextMenu);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QPalette p = viewport()->palette();
  p.setColor(QPalette::Window, p.color(QPalette::Base));
  viewport()->setPalette(p);
}

// Adds the scroll offsets: with the bars at 300 and 200, viewport point (10, 20) becomes (310,
// 220).
QPoint TSheetScrollBox::ToPaintArea(QPoint viewportPoint) const {
  return viewportPoint + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TSheetScrollBox::paintEvent(QPaintEvent*) {
  // Has to run before ScreenImage() is read, so that a picture marked stale is brought up to date
  // first.
  Owner->PB_SheetPaint();
  QPainter p(viewport());
  p.drawImage(QPoint(0, 0), Owner->ScreenImage());
}

void TSheetScrollBox::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The base class has handled the resize by now, so the ranges are worked out for the new
  // viewport size.
  Owner->UpdateScrollRanges();
  Owner->FStale = true;
  viewport()->update();
}

void TSheetScrollBox::scrollContentsBy(int dx, int dy) {
  // The picture moves and only the uncovered strips are painted; when it cannot, it is rebuilt
  // for the new place at the next paint.
  if (!Owner->ScrollPicture(dx, dy)) {
    Owner->FStale = true;
    viewport()->update();
  }
}

bool TSheetScrollBox::event(QEvent* event) {
  // On a screen of another pixel ratio the picture is painted again at that ratio.
  if (event->type() == QEvent::ScreenChangeInternal) {
    Owner->FStale = true;
    viewport()->update();
  }
  return QAbstractScrollArea::event(event);
}

bool TSheetScrollBox::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QPoint p = ToPaintArea(help->pos());
    // A window without a view, or a point with no note under it, ends up with an empty caption,
    // which hides the tip.
    TNoteItem* note = Owner->View ? Owner->View->NoteAt(p.x(), p.y()) : nullptr;
    const QString caption = note ? FromModelText(note->Caption()) : QString();
    if (caption.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), caption, viewport());
    // Ends the handling of the tool tip event here, so the base class does not see it.
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void TSheetScrollBox::mousePressEvent(QMouseEvent* event) {
  const QPoint p = ToPaintArea(event->position().toPoint());
  if (event->button() == Qt::LeftButton)
    FLeftPressed = true;
  Owner->PB_SheetMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TSheetScrollBox::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = ToPaintArea(event->position().toPoint());
  Owner->PB_SheetMouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

// The order for a left click is PB_SheetClick(), then PB_SheetMouseUp(). A release outside the
// viewport gives no click but still clears the flag and reports the button going up.
void TSheetScrollBox::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = ToPaintArea(event->position().toPoint());
  // A click is a press and release of the left button on the paint area; it comes first.
  if (event->button() == Qt::LeftButton && FLeftPressed && viewport()->rect().contains(event->position().toPoint())) {
    Owner->LastPoint = p;
    Owner->PB_SheetClick();
  }
  if (event->button() == Qt::LeftButton)
    FLeftPressed = false;
  Owner->PB_SheetMouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

// Qt sends this event in place of the second press. The window gets PB_SheetDblClick(), then
// PB_SheetMouseDown(); because the flag is set again, the release that follows also counts as a
// click.
void TSheetScrollBox::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint p = ToPaintArea(event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    Owner->LastPoint = p;
    Owner->PB_SheetDblClick();
    FLeftPressed = true;
  }
  // The second press of a double click is still a press.
  Owner->PB_SheetMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TSheetScrollBox::wheelEvent(QWheelEvent* event) {
  Owner->PB_SheetWheel(event->angleDelta(), event->modifiers(), event->position().toPoint());
  event->accept();
}

void TSheetScrollBox::contextMenuEvent(QContextMenuEvent* event) {
  // The menu is brought up to date before it opens; popup() returns at once without waiting for a
  // choice.
  Owner->UpdatePopupMenu();
  Owner->ME_FormPopup->popup(event->globalPos());
}

namespace {
TDragObject* ObjectOf(QDropEvent* event) { return TDragMimeData::ObjectOf(event->mimeData()); }
} // namespace

void TSheetScrollBox::dragEnterEvent(QDragEnterEvent* event) {
  TDragObject* object = ObjectOf(event);
  // Null means the drag carries no object of ours. An ignored enter also keeps Qt from sending the
  // moves that would follow.
  if (!object) {
    event->ignore();
    return;
  }
  const QPoint p = ToPaintArea(event->position().toPoint());
  // Entering is accepted for every drag object of ours so that the moves follow; each move
  // decides whether a drop would be taken.
  Owner->PB_SheetDragOver(object, p.x(), p.y(), TDragState::Enter);
  event->acceptProposedAction();
}

void TSheetScrollBox::dragMoveEvent(QDragMoveEvent* event) {
  TDragObject* object = ObjectOf(event);
  const QPoint p = ToPaintArea(event->position().toPoint());
  if (object && Owner->PB_SheetDragOver(object, p.x(), p.y(), TDragState::Move))
    event->acceptProposedAction();
  else
    event->ignore();
}

// A leave event has neither position nor data, so the object and the point come from what the
// window remembered. With no remembered object there is nothing to report.
void TSheetScrollBox::dragLeaveEvent(QDragLeaveEvent*) {
  if (TDragObject* object = Owner->FDragObjectOver)
    Owner->PB_SheetDragOver(object, Owner->LastPoint.x(), Owner->LastPoint.y(), TDragState::Leave);
}

void TSheetScrollBox::dropEvent(QDropEvent* event) {
  TDragObject* object = ObjectOf(event);
  if (!object) {
    event->ignore();
    return;
  }
  const QPoint p = ToPaintArea(event->position().toPoint());
  // The drop is accepted before the window acts on it, so the answer to the drag source does not
  // depend on the outcome.
  event->acceptProposedAction();
  Owner->PB_SheetDragDrop(object, p.x(), p.y());
}

void TSheetScrollBox::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  Owner->SB_SheetEnter();
}
