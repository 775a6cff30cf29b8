/*
 * Keeps icons in a list addressed by position and paints the fixed ones of the navigator. IL_Nav
 * builds its list on the first call by running NavFixedImage over the indices 0 to FixedCount - 1,
 * which makes a NavImage value the position of its icon. DrawNavImage composes the pictures from
 * the shapes in IconShapes. Callers share that one list and can change it, so cutting it below
 * FixedCount would take fixed icons from the others.
 */
#include "ImageList.h"

#include "IconPainter.h"

#include <QPainter>

QIcon TImageList::Image(int index) const {
  return index >= 0 && index < Images.size() ? Images.at(index) : QIcon();
}

int TImageList::Add(const QIcon& icon) {
  Images.append(icon);
  return Images.size() - 1;
}

// Removes from the end, so the indices below count stay valid; a count above the size changes
// nothing.
void TImageList::CutBackTo(int count) {
  if (count < 0)
    count = 0;
  while (Images.size() > count)
    Images.removeLast();
}

namespace {
using namespace IconShapes;

// Later shapes cover earlier ones, so the order within a case matters. A new fixed image needs a
// case here and a FixedCount raised to match; an index without a case leaves the picture
// transparent.
void DrawNavImage(QPainter& p, int index) {
  switch (index) {
  case NavImage::Project:
    Folder(p, QRectF(1, 2.5, 14, 11));
    Note(p, QRectF(6, 6.5, 7, 5.5));
    break;
  case NavImage::Sheet:
    Sheet(p, QRectF(1.5, 2.5, 13, 11));
    break;
  case NavImage::Note:
    Note(p, QRectF(2, 2.5, 12, 11));
    break;
  case NavImage::Attachment:
    Clip(p, QRectF(3, 1, 10, 14));
    break;
  case NavImage::PlacedNote:
    // The note as it sits on its sheet: a note with a pin.
    Note(p, QRectF(2, 3.5, 12, 10.5));
    p.setPen(QPen(Red.darker(140), 0.8));
    p.setBrush(Red);
    p.drawEllipse(QPointF(8, 4), 2.2, 2.2);
    break;
  case NavImage::ShowProperties:
  case NavImage::HideProperties: {
    // A window with its side panel; the arrow says which way the panel will go.
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setBrush(QColor(210, 222, 240));
    p.drawRect(QRectF(9.5, 2.5, 5, 11));
    if (index == NavImage::ShowProperties)
      Arrow(p, QPointF(7.5, 8), QPointF(3, 8), SheetBlue);
    else
      Arrow(p, QPointF(3, 8), QPointF(7.5, 8), SheetBlue);
    break;
  }
  case NavImage::Link:
    Note(p, QRectF(0.5, 1.5, 6, 5));
    Note(p, QRectF(9.5, 9.5, 6, 5));
    // Both ends lie inside the notes, (5, 6) in the upper and (10, 10) in the lower, so that the
    // arrow visibly joins them.
    Arrow(p, QPointF(5, 6), QPointF(10, 10), Ink, 1.1);
    break;
  case NavImage::OpenSheet:
    Sheet(p, QRectF(0.5, 4.5, 11, 10));
    Arrow(p, QPointF(8, 8), QPointF(14.5, 1.5), Green, 1.5);
    break;
  case NavImage::Delete:
    Cross(p, QPointF(8, 8), 5, Red);
    break;
  case NavImage::Search:
    Magnifier(p, QPointF(6.5, 6.5), 4.5);
    break;
  case NavImage::Relation:
    Arrow(p, QPointF(1.5, 12), QPointF(14.5, 12), Ink, 1.2);
    p.setPen(QPen(SheetBlue.darker(130), 0.8));
    p.setBrush(QColor(210, 225, 250));
    p.drawRoundedRect(QRectF(3, 2.5, 10, 6), 1.5, 1.5);
    p.setPen(QPen(SheetBlue.darker(130), 0.9));
    p.drawLine(QPointF(4.8, 4.6), QPointF(11.2, 4.6));
    p.drawLine(QPointF(4.8, 6.5), QPointF(9.5, 6.5));
    break;
  case NavImage::Help:
    Question(p, QRectF(1.5, 1.5, 13, 13));
    break;
  default:
    break;
  }
}
} // namespace

QIcon NavFixedImage(int index) {
  return PaintIcon([index](QPainter& p) { DrawNavImage(p, index); });
}

TImageList& IL_Nav() {
  static TImageList list = [] {
    TImageList l;
    for (int i = 0; i < NavImage::FixedCount; ++i)
      l.Add(NavFixedImage(i));
    return l;
  }();
  return list;
}
