#pragma once
// A small project built through the container's own operations, and an image to paint on.
#include "Container.h"
#include "VCanvas.h"

#include <QImage>
#include <QPainter>
#include <memory>

struct TSheetFixture {
  explicit TSheetFixture(int width = 400, int height = 400) {
    TSheet s;
    s.Caption = "Ideas";
    s.Width = width;
    s.Height = height;
    Sheet = Project.AddSheet(s);
    TRelation r;
    r.Caption = "leads to";
    Relation = Project.AddRelation(r);
  }

  TSheetItem* AddSheet(const char* caption, int width = 400, int height = 400) {
    TSheet s;
    s.Caption = caption;
    s.Width = width;
    s.Height = height;
    return Project.AddSheet(s);
  }

  // A note placed at (x, y) on the sheet (the fixture's own unless given).
  TNoteItem* Note(const char* caption, int x, int y, int w = 80, int h = 50,
                  TColor color = 0x0000FFFF, TSheetItem* on = nullptr) {
    TNote n;
    n.Caption = caption;
    n.Width = w;
    n.Height = h;
    n.Color = color;
    TNoteItem* note = Project.AddNote(n);
    Place(note, x, y, on);
    return note;
  }

  TPosItem* Place(TNoteItem* note, int x, int y, TSheetItem* on = nullptr) {
    TPosition p;
    p.Note = note;
    p.Sheet = on ? on : Sheet;
    p.X = x;
    p.Y = y;
    return Project.AddPosition(p);
  }

  TLinkItem* Link(TNoteItem* from, TNoteItem* to, int lineStyle = 1, TColor color = 0,
                  TSheetItem* madeOn = nullptr, int width = 1) {
    TLink l;
    l.Sheet = madeOn ? madeOn : Sheet;
    l.FromNote = from;
    l.ToNote = to;
    l.Relation = Relation;
    l.LineStyle = lineStyle;
    l.LineColor = color;
    l.LineWidth = width;
    return Project.AddLinkRecord(l);
  }

  TContainer Project;
  TSheetItem* Sheet = nullptr;
  TRelationItem* Relation = nullptr;
};

// A white image with a painter and a canvas on it.
struct TPaintSurface {
  explicit TPaintSurface(int w, int h, int zoom = 100) : Image(w, h, QImage::Format_RGB32) {
    Image.fill(Qt::white);
    Painter = std::make_unique<QPainter>(&Image);
    Canvas = std::make_unique<TVCanvas>(Painter.get());
    Canvas->SetZoom(zoom);
  }
  // Ends painting and hands the picture over.
  QImage& Done() {
    Canvas.reset();
    Painter.reset();
    return Image;
  }
  QImage Image;
  std::unique_ptr<QPainter> Painter;
  std::unique_ptr<TVCanvas> Canvas;
};

// Bounding box of the pixels of one colour.
inline QRect PixelBox(const QImage& img, QRgb colour) {
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) == colour)
        box |= QRect(x, y, 1, 1);
  return box;
}

// Bounding box of every pixel that is not the given background.
inline QRect InkBox(const QImage& img, QRect within = {}, QRgb background = qRgb(255, 255, 255)) {
  if (within.isNull())
    within = img.rect();
  QRect box;
  for (int y = within.top(); y <= within.bottom(); ++y)
    for (int x = within.left(); x <= within.right(); ++x)
      if (img.pixel(x, y) != background)
        box |= QRect(x, y, 1, 1);
  return box;
}
