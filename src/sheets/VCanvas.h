#pragma once
// A thin layer over a painter that converts sheet units to device pixels with a zoom factor
// and a pixel offset. Everything drawn on a sheet goes through it.
#include "Nearest.h"

#include <QFont>
#include <QGlyphRun>
#include <QPointF>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QColor;
class QPainter;
class TSmoothLineBatch;
class QImage;
class QString;

enum class TPenMode { Copy, Xor };
// How a sheet looks: Classic gives the exact aliased pixels of the original drawing; Smooth is
// antialiased, with halos behind labels, arrowheads and an outlined selection. Geometry, hit
// tests, printing and stored data are the same in both.
enum class TDrawStyle { Classic, Smooth };
enum class TPenStyle { Solid, Dot };
enum class TBrushStyle { Solid, Clear, BDiagonal };

// A rectangle by its edges; right and bottom are exclusive, as the drawing primitives take it.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TRect&) const = default;
};

// Colours are stored as 0x00BBGGRR.
QColor ColorFromBgr(std::uint32_t bgr);

// Relative luminance (0 black .. 1 white) of a stored colour, by the sRGB curve.
double Luminance(std::uint32_t bgr);
// Contrast ratio of two stored colours (1 .. 21).
double ContrastRatio(std::uint32_t a, std::uint32_t b);
// The ink drawn on a ground: black on a light ground, white on a dark one, whichever contrasts
// more. Stored colours are never changed by it; only what is drawn over them.
std::uint32_t InkOn(std::uint32_t ground);
// A stored line colour as drawn on a ground: the colour itself, or the ground's ink where the
// ground is dark and the colour would all but vanish on it (a black line on a black sheet).
std::uint32_t LineInkOn(std::uint32_t line, std::uint32_t ground);

// Forwards to the painter's pen; widths are given in sheet units.
class TVPen {
public:
  explicit TVPen(QPainter* pen) : Pen(pen) {}

  double ScaleFactor = 1.0;
  QPainter* Pen; // not owned
  // The canvas the pen belongs to, for its drawing style; none for a pen on its own.
  const class TVCanvas* Owner = nullptr;

  void SetWidth(int w);
  void SetMode(TPenMode m);
  void SetColor(std::uint32_t c);
  void SetStyle(TPenStyle st);
};

// The brush of the surface, for callers to set colour and style.
class TVBrush {
public:
  explicit TVBrush(QPainter* p) : P(p) {}
  void SetColor(std::uint32_t c);
  void SetStyle(TBrushStyle st);
  TBrushStyle Style() const;

private:
  QPainter* P;
};

class TVCanvas {
public:
  // Gives the painter the sheet base font; the painter stays the caller's.
  explicit TVCanvas(QPainter* canvas);
  ~TVCanvas();
  // Draws with another painter from now on, which gets what the constructor gives; what the
  // canvas keeps (text layouts, measures) stays.
  void SetPainter(QPainter* painter);
  TVCanvas(const TVCanvas&) = delete;
  TVCanvas& operator=(const TVCanvas&) = delete;

  int OffsetX = 0;
  int OffsetY = 0;
  int Zoom = 100;
  int ZoomStep = 10;
  double ScaleFactor = 1.0;
  TDrawStyle Style = TDrawStyle::Classic;
  // The colour TextOut writes in (0x00BBGGRR); set for the ground the text stands on.
  std::uint32_t TextInk = 0;
  QPainter* Canvas; // not owned
  std::unique_ptr<TVPen> Pen;

  // The platform's default user-interface font at 8 points (11 pixels at 96 dpi); text
  // sizes are measured in it.
  static QFont BaseFont();

  int Scale(int v) const { return Nearest(v * ScaleFactor); }
  int Unscale(int v) const { return ScaleFactor != 0 ? Nearest(v / ScaleFactor) : v; }
  int MapX(int x) const { return Nearest(x * ScaleFactor) + OffsetX; }
  int MapY(int y) const { return Nearest(y * ScaleFactor) + OffsetY; }

  void SetZoom(int z);
  void ZoomIn();
  void ZoomOut();

  void Rectangle(int x1, int y1, int x2, int y2);
  void FillRect(const TRect& r);
  void Ellipse(int x1, int y1, int x2, int y2);
  void StretchDraw(const TRect& r, const QImage& image);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  // The same pixels as MoveTo to the first point and LineTo through the rest, stroked as one
  // path so that an XOR pen does not cancel itself where segments meet. Points are device
  // pixels already mapped.
  void PolylineDevice(const QPoint* points, int count);
  // Smooth style: the polyline through points in logical device units, unrounded.
  void PolylineDeviceF(const QPointF* points, int count);
  // Smooth style: from BeginLines on, the lines PolylineDeviceF fills itself are gathered and
  // only filled at EndLines, together (faster, same pixels), so nothing else may be drawn
  // where they lie in between. EndLines also ends the gathering.
  void BeginLines();
  void EndLines();
  // The rectangle (in the painter's logical units) filled with an opaque colour, as the ground
  // of a picture. In the smooth style on an image the fill may wait for the next EndLines and be
  // made there with the lines, band by band (a large picture is then written once instead of
  // twice): until then nothing but gathered lines may be drawn where it lies.
  void FillGround(const QRect& rect, const QColor& color);
  // Off only to compare: grounds filled at once.
  bool DeferGround = true;
  void TextOut(int x, int y, const QString& text);
  int TextWidth(const QString& text) const;
  int TextHeight(const QString& text) const;
  // Device width and line height of the text as TextOut draws it now.
  int DrawnTextWidth(const QString& text) const;
  int DrawnTextHeight() const;
  // Changes whenever the font or the zoom changes what the text measures give: a caller may
  // keep measures while it stays the same.
  std::uint64_t TextGeneration() const { return FontState().Generation; }
  TVBrush& Brush() { return FBrush; }
  // Texts are laid out once per font and zoom and their glyphs drawn from then on; the pixels
  // are those of a fresh layout (off only to compare and measure).
  bool KeepTextLayout = true;

  // The device area of the surface in sheet units, one unit generous on every side: what
  // lies wholly outside it cannot show.
  QRect VisibleSheetRect() const;
  // The part of the surface that can take paint, in the painter's logical coordinates (the
  // device's pixels through the painter's transform, e.g. a 2x image painted in 1x units,
  // within its clip).
  QRect PaintArea() const;

  bool Smooth() const { return Style == TDrawStyle::Smooth; }
  // Device pixels per logical unit of the painter (2 on a 2x image painted in 1x units).
  double DeviceScale() const;
  // Smooth style: how far to move a line off whole units so that, at the current pen width,
  // it covers whole device pixels where it runs level or upright.
  double LineCentre() const;
  // Smooth style: whether text at the current font and zoom is high enough to be read; what
  // cannot be read is left out.
  bool TextReadable() const;
  // Smooth style: a mark of this size in sheet units covers enough pixels to be seen.
  bool MarkVisible(double sheetUnits) const { return !Smooth() || sheetUnits * ScaleFactor >= 2.0; }
  // Smooth style: antialiasing for what follows (off while the pen combines by XOR, which
  // cannot undo partly covered pixels); the classic surface is left as it is.
  void PrepareSmooth();
  // Smooth style: the label text on a rounded patch of the halo colour, so that no line
  // crosses the text.
  void HaloTextOut(int x, int y, const QString& text, std::uint32_t halo);

private:
  std::unique_ptr<TSmoothLineBatch> FLines;
  bool FGatherLines = false;
  // Grounds waiting for the lines, in device pixels of their image.
  struct TPendingGround {
    QImage* Image;
    QRect Rect;
    std::uint32_t Color;
  };
  std::vector<TPendingGround> FGrounds;
  bool DeferrableGround(const QRect& rect, const QColor& color);
  void PreparePainter();
  // Fills the grounds waiting and the lines gathered.
  void FillPending();
  // Widths and glyph runs of texts in one drawing font.
  struct TFontTexts {
    QFont Font;
    QHash<QString, int> Widths;
    QHash<QString, QList<QGlyphRun>> Runs;
  };
  static constexpr std::size_t KeptFonts = 8;
  // What text output and measuring need of the surface's current font at the current zoom;
  // working it out through the font database each time costs more than drawing the text.
  struct TFontState {
    bool Valid = false;
    QFont Base;
    double Scale = 0;
    QFont Drawing;
    QFont Measuring;       // the base font in the family text is drawn in
    bool Readable = false; // false where the scaled height comes to 0 pixels
    int PixelHeight = 0;   // of the drawing font, in device units
    int Ascent = 0;        // of the drawing font
    int DrawnHeight = 0;   // line height of the drawing font
    int BaseHeight = 0;    // line height of the base font
    TFontTexts* Texts = nullptr; // of the drawing font, in FTexts
    std::uint64_t Generation = 0;
  };
  const TFontState& FontState() const;
  // Glyph runs of a text in the drawing font, their positions relative to the start of the
  // baseline.
  const QList<QGlyphRun>& GlyphRuns(const QString& text) const;

  // Captions and labels are measured again on every repaint; shaping them each time would
  // dominate the paint. Device widths are kept per font.
  QFont DrawingFont(const QFont& current) const;
  static int DeviceWidth(QHash<QString, int>& widths, const QFont& font, const QString& text);

  TVBrush FBrush;
  QPoint FCurrent;
  mutable QHash<QString, int> FBaseWidths; // in the measuring font
  mutable TFontState FFont;
  // The last few drawing fonts' texts, the one used last at the back.
  mutable std::vector<std::unique_ptr<TFontTexts>> FTexts;
};

// Device pixel rectangle from two mapped corners in any order, right and bottom exclusive.
inline QRect DeviceRect(int x1, int y1, int x2, int y2) {
  if (x2 < x1)
    std::swap(x1, x2);
  if (y2 < y1)
    std::swap(y1, y2);
  return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
}
