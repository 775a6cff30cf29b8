#pragma once
// A sheet as a picture: a PNG image, an SVG drawing or a PDF document, drawn by the sheet's own
// drawing code (the window's, without selection marks and without a window).
#include <QRect>
#include <QString>

class QImage;
class QPainter;
class TContainer;
class TImageCache;
class TSheetItem;

struct TSheetPictureOptions {
  int Zoom = 100;           // percent, 10..1000
  bool Double = false;      // PNG: twice the pixels, for high-density screens
  bool WholeSheet = false;  // the whole sheet instead of what is placed on it
  bool TileA4 = false;      // PDF: A4 pages at the zoom instead of one page of the drawing's size
  bool Smooth = true;       // the smooth drawing style, else the classic one
};

// What a picture shows, in sheet units: the placed notes (with shadow and caption) and the
// links between them, with a small margin, or the whole sheet. An empty sheet gives a small
// area at the top left.
QRect SheetPictureArea(TContainer& project, TSheetItem* sheet, bool wholeSheet);

// Draws area (sheet units) of the sheet with its top-left corner at device (0, 0) of the
// painter. Vector targets get real text rather than cached glyph runs. The whole sheet is
// framed on every side; a picture of what is placed has no frame along the sheet's top and
// left edges. Note pictures come from images, or from the cache every sheet shares when null
// (a painter on another thread needs a cache of its own).
void PaintSheetArea(QPainter& painter, TContainer& project, TSheetItem* sheet, const QRect& area,
                    int zoom, bool smooth, bool vectorTarget, bool wholeSheet, TImageCache* images = nullptr);

QImage SheetImage(TContainer& project, TSheetItem* sheet, const TSheetPictureOptions& options);

// Writes the picture in the format the file name ends in (.png, .svg, .pdf). Throws
// EInterchange with the message to show when the format is unknown, the zoom is out of range,
// the picture would be too large or the file cannot be written.
// The PNG file, painted in bands of about bandRows image rows while the rows painted before are
// compressed; the same pixels as SheetImage. Throws as ExportSheetPicture.
inline constexpr int PngBandRows = 512;
void WriteSheetPng(TContainer& project, TSheetItem* sheet, const QString& fileName,
                   const TSheetPictureOptions& options, int bandRows);

void ExportSheetPicture(TContainer& project, TSheetItem* sheet, const QString& fileName,
                        const TSheetPictureOptions& options);
