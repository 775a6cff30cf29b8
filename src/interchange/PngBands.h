#pragma once
// A PNG file painted and written band by band. The caller paints rows of the picture into a
// band image while worker threads filter and deflate the bands painted before, each band a piece
// of the one compressed stream: a busy sheet at 100 % is a hundred million pixels, and painting
// and compressing them then share the processor's cores, with no more than a few bands in
// memory at a time.
#include <QString>
#include <functional>

class QImage;

// Paints the picture's rows [top, top + band.height()) into band (Format_RGB32, as wide as the
// picture, filled with nothing in particular).
using TBandPainter = std::function<void(QImage& band, int top)>;

// Writes a width x height RGB PNG to fileName, painted in bands of bandRows rows (the last band
// may be shorter). An existing file is replaced only once the new one is complete. Throws
// EInterchange with the message to show when the file cannot be written; exceptions from paint
// pass through, and nothing is written then.
void WritePngInBands(const QString& fileName, int width, int height, int bandRows, const TBandPainter& paint);
