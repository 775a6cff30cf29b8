#pragma once
// Painting on the sheet window's two images, shared by the window's source files.
#include "DrawSheet.h"
#include "VCanvas.h"

#include <QPainter>
#include <QScrollBar>

// Images of a logical size at a device pixel ratio, and raw moves of their pixels (RGB32).
QSize DeviceSize(QSize logical, double ratio);
QImage NewImage(int w, int h, double ratio);
QSize LogicalSize(const QImage& image);
QPoint DevicePoint(QPoint logical, double ratio);
// Copies the source's device rectangle to the target's device point, clipped to both.
void CopyPixels(QImage& target, QPoint at, const QImage& source, QRect from);
// Moves the image's pixels by (dx, dy) device pixels; what is uncovered keeps its old pixels.
void ShiftPixels(QImage& image, int dx, int dy);

// What every surface of a sheet starts from; a painter loses it each time it begins anew.
inline void PreparePainter(QPainter& p) {
  p.setFont(TVCanvas::BaseFont());
  p.setBackgroundMode(Qt::TransparentMode);
  p.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(Qt::black);
  pen.setWidth(1);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
}

// Draws on the picture of the paint area, in paint-area coordinates.
class TDrawSheet::TScreenPaint {
public:
  explicit TScreenPaint(TDrawSheet& w) : W(w) {
    W.FScreenPainter.begin(&W.FScreen);
    PreparePainter(W.FScreenPainter);
    W.FScreenPainter.translate(-W.HorzPosition(), -W.VertPosition());
  }
  ~TScreenPaint() {
    W.FScreenPainter.end();
    W.PB_Sheet->update();
  }
  TScreenPaint(const TScreenPaint&) = delete;
  TScreenPaint& operator=(const TScreenPaint&) = delete;

private:
  TDrawSheet& W;
};

