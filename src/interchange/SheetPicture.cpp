#include "SheetPicture.h"

#include "AsideFile.h"
#include "Container.h"
#include "DrawBots.h"
#include "InterchangeError.h"
#include "Items.h"
#include "JexSpline.h"
#include "PngBands.h"
#include "SheetGround.h"
#include "SheetView.h"
#include "VCanvas.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

namespace {
constexpr int Margin = 20;            // sheet units around what is placed
constexpr qint64 MaxImagePixels = 400'000'000LL / 4; // what a 32-bit image may take: 400 MB
constexpr double PdfMaxPoints = 14400; // the largest page a PDF reader must accept (200 in)

QString FromModelText(const std::string& s) { return QString::fromStdString(s); }

// The widest word of the caption as the window draws it: lines wrap at spaces but a single
// word runs on past the box.
int WidestCaptionWord(const TNoteItem* note, const QFontMetrics& fm) {
  const QString caption = FromModelText(note->Caption()) + QStringLiteral(" <99>");
  int widest = 0;
  for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    widest = std::max(widest, fm.horizontalAdvance(word));
  return widest;
}

double ScaleOf(int zoom) { return zoom / 100.0; }

int Device(int sheetUnits, int zoom) {
  return static_cast<int>(std::ceil(sheetUnits * ScaleOf(zoom)));
}

void CheckZoom(int zoom) {
  if (zoom < 10 || zoom > 1000)
    throw EInterchange("The zoom must lie between 10 % and 1000 %.");
}
} // namespace

QRect SheetPictureArea(TContainer& project, TSheetItem* sheet, bool wholeSheet) {
  if (wholeSheet)
    return QRect(0, 0, std::max(sheet->Width(), 1), std::max(sheet->Height(), 1));
  const QFontMetrics fm(TVCanvas::BaseFont());
  QRect box;
  const TRelationShip& positions = sheet->Positions();
  for (int i = 0; i < positions.MemberCount(); ++i) {
    auto* pos = static_cast<TPosItem*>(positions.Member(i));
    if (!pos->IsPlaced())
      continue;
    const TNoteItem* note = pos->Note();
    // Box, shadow and a caption word running past the right edge.
    const int right = std::max(pos->X() + note->Width() + 5, pos->X() + 3 + WidestCaptionWord(note, fm));
    box |= QRect(pos->X(), pos->Y(), right - pos->X(), note->Height() + 5);
  }
  // Links may bow out past their notes; the curve stays inside its four vertices.
  for (int i = 0; i < project.LinkCount(); ++i) {
    TLinkItem* link = project.Link(i);
    if (!project.LinkVisibleOn(link, sheet))
      continue;
    const TPosItem* fromPos = LastPositionOn(link->FromNote(), sheet);
    const TPosItem* toPos = LastPositionOn(link->ToNote(), sheet);
    if (!fromPos || !toPos)
      continue;
    TVertex v[4];
    LinkVertices(link, link->FromNote(), fromPos, link->ToNote(), toPos, v);
    for (const TVertex& p : v)
      box |= QRect(static_cast<int>(std::floor(p.X)) - 4, static_cast<int>(std::floor(p.Y)) - 4, 9, 9);
  }
  if (box.isEmpty())
    return QRect(0, 0, 2 * Margin, 2 * Margin);
  box.adjust(-Margin, -Margin, Margin, Margin);
  // Nothing of the sheet lies left of or above its origin.
  box.setLeft(std::max(box.left(), 0));
  box.setTop(std::max(box.top(), 0));
  return box;
}

namespace {
// Paints the bands of one picture one after the other with one canvas and view, so that what
// the view lays out once (curves, label places, texts) serves every band.
class TSheetBands {
public:
  TSheetBands(TContainer& project, TSheetItem* sheet, const QRect& area, int zoom, bool smooth,
              bool vectorTarget, bool wholeSheet, TImageCache* images = nullptr)
      : FProject(project), FSheet(sheet), FArea(area), FZoom(zoom), FSmooth(smooth),
        FVectorTarget(vectorTarget), FWholeSheet(wholeSheet), FImages(images) {}

  // The band whose top device row is top, at device row 0 of the painter.
  void Paint(QPainter& painter, int top);

private:
  TContainer& FProject;
  TSheetItem* FSheet;
  QRect FArea;
  int FZoom;
  bool FSmooth, FVectorTarget, FWholeSheet;
  TImageCache* FImages;
  std::unique_ptr<TVCanvas> FCanvas;
  std::unique_ptr<TSheetView> FView;
};

void TSheetBands::Paint(QPainter& painter, int top) {
  const double scale = ScaleOf(FZoom);
  const int offsetX = -static_cast<int>(std::lround(FArea.left() * scale));
  const int offsetY = -static_cast<int>(std::lround(FArea.top() * scale)) - top;
  painter.save();
  painter.setFont(TVCanvas::BaseFont());
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(Qt::black);
  pen.setWidth(1);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  if (!FCanvas) {
    FCanvas = std::make_unique<TVCanvas>(&painter);
    FCanvas->SetZoom(FZoom);
    // The window's smooth style (antialiased, label halos, arrowheads) or its classic one. A new
    // view has nothing selected, so no selection marks are drawn.
    FCanvas->Style = FSmooth ? TDrawStyle::Smooth : TDrawStyle::Classic;
    // Glyph runs would reach an SVG or PDF as shapes without their text.
    FCanvas->KeepTextLayout = !FVectorTarget;
    FView = std::make_unique<TSheetView>(&FProject, FSheet, FCanvas.get());
    // Nothing changes the project while its picture is painted.
    FView->ProjectFixed = true;
    FView->NoteBot->Images = FImages;
  } else {
    FCanvas->SetPainter(&painter);
  }
  TVCanvas& canvas = *FCanvas;
  canvas.OffsetX = offsetX;
  canvas.OffsetY = offsetY;
  // White outside the sheet, then the sheet with its frame, as the window shows it.
  const QRect whole(0, 0, Device(FArea.width(), FZoom) + 1, Device(FArea.height(), FZoom) + 1);
  const QColor sheetColor = ColorFromBgr(FSheet->Color());
  QRect sheetRect(offsetX, offsetY, Device(FSheet->Width(), FZoom), Device(FSheet->Height(), FZoom));
  if (!FWholeSheet) {
    // A picture of what is placed is cut out of the sheet: where it starts at the sheet's top or
    // left edge (something placed close to it), that edge's frame would be a black line along
    // the picture's first row or column with nothing beyond it. The frame is moved out of the
    // picture there; the edges it reaches past (right, bottom) keep theirs.
    sheetRect.setTop(sheetRect.top() - 1);
    sheetRect.setLeft(sheetRect.left() - 1);
  }
  PaintSheetGround(canvas, painter, whole, whole, sheetRect, Qt::white, sheetColor, [&] {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(sheetColor);
    painter.drawRect(sheetRect.adjusted(0, 0, -1, -1));
  });
  painter.setPen(pen);
  painter.setRenderHint(QPainter::Antialiasing, FSmooth);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  FView->Paint();
  // Grounds still waiting when nothing was drawn over them.
  canvas.EndLines();
  painter.restore();
}
} // namespace

void PaintSheetArea(QPainter& painter, TContainer& project, TSheetItem* sheet, const QRect& area,
                    int zoom, bool smooth, bool vectorTarget, bool wholeSheet, TImageCache* images) {
  TSheetBands(project, sheet, area, zoom, smooth, vectorTarget, wholeSheet, images).Paint(painter, 0);
}

namespace {
// The picture's size in pixels; refused when it would be too large.
QSize ImageSize(const QRect& area, const TSheetPictureOptions& options) {
  const int factor = options.Double ? 2 : 1;
  const qint64 w = static_cast<qint64>(Device(area.width(), options.Zoom)) * factor;
  const qint64 h = static_cast<qint64>(Device(area.height(), options.Zoom)) * factor;
  if (w <= 0 || h <= 0 || w > 32767 || h > 32767 || w * h > MaxImagePixels)
    throw EInterchange("The picture would be too large (" + std::to_string(w) + " x " +
                       std::to_string(h) + " pixels). Choose a smaller zoom.");
  return QSize(static_cast<int>(w), static_cast<int>(h));
}
} // namespace

void WriteSheetPng(TContainer& project, TSheetItem* sheet, const QString& fileName,
                   const TSheetPictureOptions& options, int bandRows) {
  CheckZoom(options.Zoom);
  const QRect area = SheetPictureArea(project, sheet, options.WholeSheet);
  const QSize size = ImageSize(area, options);
  const int factor = options.Double ? 2 : 1;
  // A band starts on a whole sheet pixel also when each is two image pixels.
  bandRows = std::max(factor, bandRows / factor * factor);
  TSheetBands bands(project, sheet, area, options.Zoom, options.Smooth, false, options.WholeSheet);
  WritePngInBands(fileName, size.width(), size.height(), bandRows, [&](QImage& band, int top) {
    QPainter p(&band);
    if (factor != 1)
      p.scale(factor, factor);
    // Each band is painted as a window of its height would be: what lies outside is skipped.
    bands.Paint(p, top / factor);
  });
}

QImage SheetImage(TContainer& project, TSheetItem* sheet, const TSheetPictureOptions& options) {
  CheckZoom(options.Zoom);
  const QRect area = SheetPictureArea(project, sheet, options.WholeSheet);
  const QSize size = ImageSize(area, options);
  const int factor = options.Double ? 2 : 1;
  const qint64 w = size.width();
  const qint64 h = size.height();
  QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
  if (image.isNull())
    throw EInterchange("There is not enough memory for the picture.");
  image.fill(Qt::white);
  QPainter p(&image);
  if (factor != 1)
    p.scale(factor, factor);
  PaintSheetArea(p, project, sheet, area, options.Zoom, options.Smooth, false, options.WholeSheet);
  p.end();
  return image;
}

namespace {
void WriteSvg(TContainer& project, TSheetItem* sheet, const QString& fileName,
              const TSheetPictureOptions& options) {
  const QRect area = SheetPictureArea(project, sheet, options.WholeSheet);
  const QSize size(Device(area.width(), options.Zoom), Device(area.height(), options.Zoom));
  TAsideFile file(fileName);
  QSvgGenerator svg;
  svg.setOutputDevice(file.Device());
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setResolution(96);
  svg.setTitle(FromModelText(sheet->Caption()));
  QPainter p;
  if (!p.begin(&svg))
    file.Fail(QStringLiteral("the drawing cannot be started"));
  PaintSheetArea(p, project, sheet, area, options.Zoom, options.Smooth, true, options.WholeSheet);
  if (!p.end())
    file.Fail(QStringLiteral("the drawing cannot be finished"));
  file.Commit();
}

void WritePdf(TContainer& project, TSheetItem* sheet, const QString& fileName,
              const TSheetPictureOptions& options) {
  const QRect area = SheetPictureArea(project, sheet, options.WholeSheet);
  const QSize size(Device(area.width(), options.Zoom), Device(area.height(), options.Zoom));
  TAsideFile file(fileName);
  QPdfWriter pdf(file.Device());
  pdf.setCreator(QStringLiteral("Jexarium"));
  pdf.setTitle(FromModelText(sheet->Caption()));
  pdf.setResolution(96); // one device unit is one pixel of the PNG at the same zoom
  QPainter p;
  if (!options.TileA4) {
    // One page the size of the drawing, scaled down where it would pass the largest page.
    double points_w = size.width() * 72.0 / 96.0;
    double points_h = size.height() * 72.0 / 96.0;
    const double shrink = std::min({1.0, PdfMaxPoints / points_w, PdfMaxPoints / points_h});
    points_w *= shrink;
    points_h *= shrink;
    pdf.setPageSize(QPageSize(QSizeF(points_w, points_h), QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!p.begin(&pdf))
      file.Fail(QStringLiteral("the document cannot be started"));
    if (shrink < 1.0)
      p.scale(shrink, shrink);
    PaintSheetArea(p, project, sheet, area, options.Zoom, options.Smooth, true, options.WholeSheet);
    if (!p.end())
      file.Fail(QStringLiteral("the document cannot be finished"));
    file.Commit();
    return;
  }
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
  if (!p.begin(&pdf))
    file.Fail(QStringLiteral("the document cannot be started"));
  const QRect page = pdf.pageLayout().paintRectPixels(pdf.resolution());
  const int pw = std::max(page.width(), 1);
  const int ph = std::max(page.height(), 1);
  const int cols = (size.width() + pw - 1) / pw;
  const int rows = (size.height() + ph - 1) / ph;
  bool first = true;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (!first && !pdf.newPage())
        file.Fail(QStringLiteral("no new page can be started"));
      first = false;
      // Each page shows its own piece; the area is moved rather than the painter, so that the
      // drawing still leaves out what falls outside the page.
      p.save();
      p.setClipRect(QRect(0, 0, pw, ph));
      const double scale = ScaleOf(options.Zoom);
      const QRect piece(area.left() + static_cast<int>(std::floor(c * pw / scale)),
                        area.top() + static_cast<int>(std::floor(r * ph / scale)),
                        static_cast<int>(std::ceil(pw / scale)) + 1, static_cast<int>(std::ceil(ph / scale)) + 1);
      PaintSheetArea(p, project, sheet, piece, options.Zoom, options.Smooth, true, options.WholeSheet);
      p.restore();
    }
  }
  if (!p.end())
    file.Fail(QStringLiteral("the document cannot be finished"));
  file.Commit();
}
} // namespace

void ExportSheetPicture(TContainer& project, TSheetItem* sheet, const QString& fileName,
                        const TSheetPictureOptions& options) {
  CheckZoom(options.Zoom);
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == QLatin1String("png")) {
    WriteSheetPng(project, sheet, fileName, options, PngBandRows);
  } else if (suffix == QLatin1String("svg")) {
    WriteSvg(project, sheet, fileName, options);
  } else if (suffix == QLatin1String("pdf")) {
    WritePdf(project, sheet, fileName, options);
  } else {
    throw EInterchange("Choose a file name ending in .png, .svg or .pdf.");
  }
}
