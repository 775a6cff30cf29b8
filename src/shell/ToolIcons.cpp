/*
 * Paints the tool bar pictures and settles whether a desktop theme icon goes before the painted
 * one. ToolIcon asks ToolIconThemeName for a name: with one, the painted icon goes along as the
 * fallback, and with null it is the result itself. The painting goes through Draw, which puts each
 * picture together from shared shapes and the local helpers, in coordinates on a grid 16 units
 * wide. Later shapes cover earlier ones, so the order of calls within a picture matters.
 */
#include "ToolIcons.h"

#include "IconPainter.h"

#include <QPainter>
#include <QPainterPath>

using namespace IconShapes;

namespace {
// The title strip is painted over the white area with the pen off; with the ink pen still set it
// would get an outline of its own. It stays 2.2 units high whatever the size of r.
void Window(QPainter& p, const QRectF& r) {
  p.setPen(QPen(Ink, 0.9));
  p.setBrush(Qt::white);
  p.drawRect(r);
  p.setPen(Qt::NoPen);
  p.setBrush(SheetBlue);
  p.drawRect(QRectF(r.left(), r.top(), r.width(), 2.2));
}

// Back to front: the farthest note is the darkest, and each next one lies lower and further left.
// The plain painter signature lets both Draw and PaintPixmap use it.
void NoteStack(QPainter& p) {
  Note(p, QRectF(4.5, 1, 10.5, 8.5), NoteYellow.darker(115));
  Note(p, QRectF(2.8, 3.3, 10.5, 8.5), NoteYellow.darker(106));
  Note(p, QRectF(1, 5.8, 10.5, 9));
}

// A hooked arrow turning back to the left (undo); mirrored, it goes forward again (redo).
void TurnArrow(QPainter& p, bool back) {
  p.save();
  if (!back) {
    // Together the two calls turn x into 16 - x, so the tip at x = 1 lands at 15. In the other
    // order the picture would end up left of the grid.
    p.translate(16, 0);
    p.scale(-1, 1);
  }
  QPainterPath path;
  path.moveTo(13.5, 13);
  path.cubicTo(15.5, 6.5, 10, 3.5, 4.5, 6);
  p.setPen(QPen(SheetBlue, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  QPolygonF head;
  head << QPointF(1, 7.5) << QPointF(6.5, 2.5) << QPointF(7, 10);
  p.setPen(Qt::NoPen);
  p.setBrush(SheetBlue);
  p.drawPolygon(head);
  // Without this the mirroring would stay on the painter for whatever is drawn next.
  p.restore();
}

// There is no default case: an image added to the enum without one here gets an empty picture.
void Draw(QPainter& p, TToolImage image) {
  switch (image) {
  case TToolImage::NewProject:
    Folder(p, QRectF(0.5, 4, 12, 10));
    Plus(p, QPointF(12, 4), 3, Green);
    break;
  case TToolImage::OpenProject:
    Folder(p, QRectF(0.5, 4, 13, 10));
    Arrow(p, QPointF(9, 10), QPointF(13.5, 1.5), Green, 1.6);
    break;
  case TToolImage::SaveProject:
    Disk(p, QRectF(1.5, 1.5, 13, 13));
    break;
  case TToolImage::Print:
    Printer(p, QRectF(1, 1.5, 14, 13));
    break;
  case TToolImage::Exit:
    // A door with an arrow going out.
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(170, 120, 70));
    p.drawRect(QRectF(1.5, 1.5, 7, 13));
    p.setBrush(QColor(250, 220, 120));
    p.drawEllipse(QPointF(7, 8.5), 0.8, 0.8);
    Arrow(p, QPointF(7.5, 8), QPointF(15, 8), Red, 1.7);
    break;
  case TToolImage::Import:
    Folder(p, QRectF(4, 5, 11.5, 9.5));
    Arrow(p, QPointF(0.5, 2), QPointF(8, 9), Green, 1.6);
    break;
  case TToolImage::AutoSave:
    Disk(p, QRectF(0.5, 0.5, 11, 11));
    Clock(p, QPointF(11.2, 11.2), 4.2);
    break;
  case TToolImage::Search:
    Magnifier(p, QPointF(6.5, 6.5), 4.8);
    break;
  case TToolImage::Tile:
    Window(p, QRectF(0.5, 2.5, 7, 11));
    Window(p, QRectF(8.5, 2.5, 7, 11));
    break;
  case TToolImage::Cascade:
    Window(p, QRectF(0.5, 0.5, 10, 8));
    Window(p, QRectF(3, 3.5, 10, 8));
    Window(p, QRectF(5.5, 6.5, 10, 8.5));
    break;
  case TToolImage::FitToScreen:
    Window(p, QRectF(0.5, 1.5, 15, 13));
    p.setPen(QPen(SheetBlue, 0.9));
    // The divider starts right under the title strip (1.5 + 2.2 = 3.7) and ends on the frame's
    // lower edge (1.5 + 13 = 14.5); moving the window means moving it too.
    p.drawLine(QPointF(5.5, 3.7), QPointF(5.5, 14.5));
    Arrow(p, QPointF(8, 9), QPointF(14, 9), Green, 1.1);
    break;
  case TToolImage::Relations:
    Note(p, QRectF(0.5, 0.5, 6, 5));
    Note(p, QRectF(9.5, 10.5, 6, 5));
    Arrow(p, QPointF(5, 5), QPointF(10.5, 10.5), SheetBlue, 1.3);
    p.setPen(QPen(Ink, 0.7));
    p.setBrush(QColor(220, 232, 250));
    p.drawRoundedRect(QRectF(8.5, 1.5, 7, 4.5), 1, 1);
    p.drawLine(QPointF(9.8, 3.75), QPointF(14.2, 3.75));
    break;
  case TToolImage::NewNote:
    Note(p, QRectF(0.5, 3, 11.5, 11.5));
    Plus(p, QPointF(12.2, 3.8), 3, Green);
    break;
  case TToolImage::NewSheet:
    Sheet(p, QRectF(0.5, 4, 11.5, 10.5));
    Plus(p, QPointF(12.2, 3.8), 3, Green);
    break;
  case TToolImage::ZoomIn:
    Magnifier(p, QPointF(6.5, 6.5), 4.8);
    // Shares its centre with the magnifier, so the two points have to change together.
    Plus(p, QPointF(6.5, 6.5), 2.5, Ink);
    break;
  case TToolImage::ZoomOut:
    Magnifier(p, QPointF(6.5, 6.5), 4.8);
    Minus(p, QPointF(6.5, 6.5), 2.5, Ink);
    break;
  case TToolImage::Help:
    Question(p, QRectF(1, 1, 14, 14));
    break;
  case TToolImage::NoteStack:
    NoteStack(p);
    break;
  case TToolImage::Undo:
    TurnArrow(p, true);
    break;
  case TToolImage::Redo:
    TurnArrow(p, false);
    break;
  }
}
} // namespace

QIcon PaintedToolIcon(TToolImage image) {
  return PaintIcon([image](QPainter& p) { Draw(p, image); });
}

const char* ToolIconThemeName(TToolImage image) {
  switch (image) {
  case TToolImage::NewProject:
    return "document-new";
  case TToolImage::OpenProject:
    return "document-open";
  case TToolImage::SaveProject:
    return "document-save";
  case TToolImage::Print:
    return "document-print";
  case TToolImage::Exit:
    return "application-exit";
  case TToolImage::Search:
    return "edit-find";
  case TToolImage::ZoomIn:
    return "zoom-in";
  case TToolImage::ZoomOut:
    return "zoom-out";
  case TToolImage::Help:
    return "help-contents";
  case TToolImage::Undo:
    return "edit-undo";
  case TToolImage::Redo:
    return "edit-redo";
  default:
    // Ours alone: notes, sheets, relations, window layouts, the auto-save clock.
    return nullptr;
  }
}

QIcon ToolIcon(TToolImage image) {
  const char* name = ToolIconThemeName(image);
  // The painted icon is an argument here, so it is made even when the theme has its own.
  return name ? ThemedIcon(name, PaintedToolIcon(image)) : PaintedToolIcon(image);
}

QPixmap NoteStackPixmap(int size, qreal dpr) { return PaintPixmap(NoteStack, size, dpr); }
