/*
 * Draws six PNG pictures and a PDF route card, builds a small hiking project in memory and saves
 * it beside them in one folder. WriteExampleProject runs it all: pictures, card, a fresh project
 * header, then BuildProject and the save, and it returns the plain names of the files.
 * BuildProject works through Builder, whose helpers fill records and hand them to the container.
 * The project refers to pictures and card by the same bare file names they are written under, so
 * everything has to stay in one folder. A folder, picture or card that cannot be written ends the
 * run with a std::runtime_error.
 */
#include "ExampleProject.h"

#include "Container.h"
#include "IniFile.h"
#include "Items.h"
#include "Rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPolygonF>
#include <QTextDocument>

#include <cmath>
#include <stdexcept>

namespace {

// Model colours are 0x00BBGGRR.
constexpr TColor Bgr(int r, int g, int b) {
  // No mask is applied, so r, g and b must be 0 to 255 or they spill into the neighbouring
  // channel. Bgr(0xc8, 0x1e, 0x1e) gives 0x1e1ec8.
  return TColor(b) << 16 | TColor(g) << 8 | TColor(r);
}

const QString kProjectFile = QStringLiteral("Wendrel.jex");
const QString kMap = QStringLiteral("fells-map.png");
const QString kSummit = QStringLiteral("cold-saddle.png");
const QString kCompass = QStringLiteral("logo-compass.png");
const QString kTent = QStringLiteral("logo-tent.png");
const QString kFlame = QStringLiteral("logo-flame.png");
const QString kDrop = QStringLiteral("logo-drop.png");
const QString kRouteCard = QStringLiteral("route-card.pdf");

// Sizes are in pixels, not points, so the text keeps its proportion to the drawing whatever the
// resolution of the device. The style hint asks for another sans-serif face where the named one is
// missing.
QFont SansFont(int pixelSize, bool bold = false) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

void SaveImage(const QImage& image, const QString& path) {
  if (!image.save(path, "PNG"))
    throw std::runtime_error("cannot write " + path.toStdString());
}

// The route drawn on the map and on the route card: Harrow Bridge, Tarn Hut, Cold Saddle,
// Birchwater, Wendrel, in a 240 x 160 frame.
const QPointF kStops[] = {{22, 130}, {70, 92}, {122, 48}, {172, 86}, {218, 40}};

// Draws in a fixed 240 x 160 space and stretches it to the frame, so a frame of another ratio than
// 3:2 distorts the map. save and restore keep the scaling away from what the caller draws next.
void PaintMap(QPainter& p, const QRectF& frame) {
  p.save();
  p.translate(frame.topLeft());
  // After the translation, so that the offset is in the caller's units. A frame of 480 x 320
  // scales by 2 both ways.
  p.scale(frame.width() / 240.0, frame.height() / 160.0);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRectF(0, 0, 240, 160), QColor(0xe4, 0xf0, 0xd4));
  // Fells as rings of contour lines.
  const struct {
    QPointF c;
    double rx, ry;
  } fells[] = {{{118, 52}, 58, 36}, {{200, 118}, 40, 28}, {{40, 40}, 34, 24}};
  for (const auto& f : fells)
    for (int ring = 0; ring < 4; ++ring) {
      // The factors are 1.0, 0.78, 0.56 and 0.34, so the first fell shrinks from 58 x 36 to about
      // 19.7 x 12.2. Rings go from large to small so that each lies on top of the one around it.
      const double k = 1.0 - ring * 0.22;
      p.setPen(QPen(QColor(0x8a, 0x6e, 0x4b, 150), 1));
      p.setBrush(QColor(0x9c + ring * 10, 0xb8 - ring * 6, 0x78 - ring * 8, 90));
      p.drawEllipse(f.c, f.rx * k, f.ry * k);
    }
  // Tarn and the Birchwater river.
  p.setPen(QPen(QColor(0x3d, 0x7e, 0xc4), 1));
  p.setBrush(QColor(0x8c, 0xc4, 0xf0));
  p.drawEllipse(QPointF(84, 106), 14, 8);
  QPainterPath river(QPointF(98, 108));
  river.cubicTo(130, 140, 160, 70, 240, 96);
  // drawPath would otherwise fill the area between the open curve and the line joining its ends
  // with the tarn's colour.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x3d, 0x7e, 0xc4), 3));
  p.drawPath(river);
  // The route, dashed, with its stops.
  QPen route(QColor(0xc8, 0x1e, 0x1e), 2.5, Qt::DashLine);
  p.setPen(route);
  p.drawPolyline(kStops, int(std::size(kStops)));
  p.setFont(SansFont(9, true));
  for (int i = 0; i < int(std::size(kStops)); ++i) {
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor(0xc8, 0x1e, 0x1e));
    p.drawEllipse(kStops[i], 7, 7);
    p.setPen(Qt::white);
    // Stop i is where day i ends, so the start gets S and the others 1 to 4. The 14 x 14 box
    // matches the disc of radius 7 and centres the mark on it.
    p.drawText(QRectF(kStops[i].x() - 7, kStops[i].y() - 7, 14, 14), Qt::AlignCenter,
               i == 0 ? QStringLiteral("S") : QString::number(i));
  }
  p.setPen(QColor(0x40, 0x30, 0x20));
  p.setFont(SansFont(11, true));
  p.drawText(QRectF(0, 142, 236, 16), Qt::AlignRight, QStringLiteral("Wendrel Fells"));
  p.restore();
}

QImage MapPicture() {
  // A new QImage has undefined pixels. The map's background fill covers all 480 x 320 of them, so
  // no separate fill is needed.
  QImage img(480, 320, QImage::Format_RGB32);
  QPainter p(&img);
  PaintMap(p, QRectF(0, 0, 480, 320));
  return img;
}

QImage SummitPicture() {
  QImage img(400, 240, QImage::Format_RGB32);
  QPainter p(&img);
  // Painted from back to front: sky, sun, far ridge, near ridge, snow and flag. Later shapes cover
  // earlier ones, so the order matters.
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 240);
  sky.setColorAt(0, QColor(0xff, 0xb3, 0x6b));
  sky.setColorAt(0.7, QColor(0xff, 0xe6, 0xb0));
  p.fillRect(img.rect(), sky);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xff, 0xf4, 0xd0));
  p.drawEllipse(QPointF(300, 90), 28, 28);
  p.setBrush(QColor(0x6f, 0x7f, 0x9c));
  p.drawPolygon(
      QPolygonF({{0, 240}, {0, 150}, {90, 90}, {150, 130}, {250, 70}, {400, 170}, {400, 240}}));
  p.setBrush(QColor(0x3e, 0x4a, 0x5e));
  p.drawPolygon(QPolygonF({{0, 240},
                           {0, 200},
                           {120, 120},
                           {180, 150},
                           {210, 112},
                           {300, 190},
                           {400, 200},
                           {400, 240}}));
  // Snow on the saddle and the flag at its top.
  p.setBrush(Qt::white);
  // Snow and flagpole start at corners of the near ridge, {120, 120} and {210, 112}. Moving the
  // ridge means moving them too.
  p.drawPolygon(
      QPolygonF({{120, 120}, {104, 131}, {114, 130}, {122, 136}, {130, 128}, {140, 130}}));
  p.setPen(QPen(QColor(0x20, 0x20, 0x20), 3));
  p.drawLine(QPointF(210, 112), QPointF(210, 72));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xc8, 0x1e, 0x1e));
  p.drawPolygon(QPolygonF({{211, 72}, {240, 80}, {211, 88}}));
  return img;
}

// Logos are drawn at 64 x 64 and shown in the 32 x 32 cells of a note.
QImage LogoCanvas() {
  QImage img(64, 64, QImage::Format_ARGB32);
  // Needed because the pixels of a new image are undefined; the parts a logo leaves unpainted have
  // to be transparent.
  img.fill(Qt::transparent);
  return img;
}

QImage CompassLogo() {
  QImage img = LogoCanvas();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 3));
  p.setBrush(QColor(0xfa, 0xf6, 0xe8));
  p.drawEllipse(QPointF(32, 32), 28, 28);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xc8, 0x1e, 0x1e));
  p.drawPolygon(QPolygonF({{32, 6}, {40, 32}, {24, 32}}));
  p.setBrush(QColor(0x30, 0x30, 0x30));
  p.drawPolygon(QPolygonF({{32, 58}, {40, 32}, {24, 32}}));
  // The grey side points come last and cover the middle of the needle, where the red and dark
  // halves meet along y = 32.
  p.setBrush(QColor(0x90, 0x90, 0x90));
  p.drawPolygon(QPolygonF({{6, 32}, {32, 27}, {32, 37}}));
  p.drawPolygon(QPolygonF({{58, 32}, {32, 27}, {32, 37}}));
  return img;
}

QImage TentLogo() {
  QImage img = LogoCanvas();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x1e, 0x4d, 0x2b), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(0x3c, 0x9a, 0x55));
  p.drawPolygon(QPolygonF({{32, 6}, {60, 56}, {4, 56}}));
  p.setBrush(QColor(0x1e, 0x4d, 0x2b));
  p.drawPolygon(QPolygonF({{32, 26}, {42, 56}, {22, 56}}));
  return img;
}

QImage FlameLogo() {
  QImage img = LogoCanvas();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // A cubicTo starts where the one before ended and takes two control points and an end point. The
  // third ends at (32, 4) again, which closes the outline.
  QPainterPath outer(QPointF(32, 4));
  outer.cubicTo(44, 20, 56, 30, 52, 44);
  outer.cubicTo(48, 58, 16, 58, 12, 44);
  outer.cubicTo(10, 32, 22, 28, 32, 4);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xe8, 0x5d, 0x04));
  p.drawPath(outer);
  QPainterPath inner(QPointF(32, 26));
  inner.cubicTo(38, 34, 44, 40, 42, 48);
  inner.cubicTo(38, 56, 26, 56, 22, 48);
  inner.cubicTo(20, 40, 28, 36, 32, 26);
  p.setBrush(QColor(0xfa, 0xc8, 0x32));
  p.drawPath(inner);
  return img;
}

QImage DropLogo() {
  QImage img = LogoCanvas();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The two halves mirror each other about x = 32: 54 on one side is 10 on the other, 40 is 24.
  // Change both sides together to keep the shape even.
  QPainterPath drop(QPointF(32, 4));
  drop.cubicTo(40, 20, 54, 30, 54, 42);
  drop.cubicTo(54, 54, 44, 60, 32, 60);
  drop.cubicTo(20, 60, 10, 54, 10, 42);
  drop.cubicTo(10, 30, 24, 20, 32, 4);
  p.setPen(QPen(QColor(0x1d, 0x4e, 0x89), 3));
  p.setBrush(QColor(0x4a, 0x9b, 0xe0));
  p.drawPath(drop);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 170));
  p.drawEllipse(QPointF(24, 44), 5, 8);
  return img;
}

// The route card: the map and a table of the four days, on one A5 page.
void WriteRouteCard(const QString& path) {
  QPdfWriter pdf(path);
  // Page size and resolution are set before the painter starts, since the painter takes its
  // coordinate system from them. At 144 dots per inch a table row of 26 units is about 4.6 mm
  // high.
  pdf.setPageSize(QPageSize(QPageSize::A5));
  pdf.setResolution(144);
  pdf.setTitle(QStringLiteral("Route card: the Wendrel Fells in four days"));
  pdf.setCreator(QStringLiteral("Jexarium example"));
  QPainter p(&pdf);
  // A painter that could not start on the file ignores the drawing calls, so without this check a
  // failed card would pass unnoticed.
  if (!p.isActive())
    throw std::runtime_error("cannot write " + path.toStdString());
  const double w = p.viewport().width();
  p.setFont(SansFont(22, true));
  p.drawText(QRectF(0, 0, w, 40), Qt::AlignLeft, QStringLiteral("Route card: the Wendrel Fells"));
  p.setFont(SansFont(12));
  p.drawText(
      QRectF(0, 40, w, 24), Qt::AlignLeft,
      QStringLiteral("Four days, 54 km, 2,350 m of ascent. Leave a copy with someone at home."));
  PaintMap(p, QRectF(0, 76, w, w * 2 / 3));
  // The map ends at 76 + 2w/3, so the table starts 14 units below it.
  double y = 90 + w * 2 / 3;
  // The totals in the sentence above come from these rows: 11 + 15 + 16 + 12 = 54 km and 480 +
  // 1020 + 390 + 460 = 2350 m. Nothing computes them, so change both together.
  const char* const rows[][4] = {{"Day", "Stage", "km", "ascent"},
                                 {"1", "Harrow Bridge to Tarn Hut", "11", "480 m"},
                                 {"2", "Over the Cold Saddle", "15", "1,020 m"},
                                 {"3", "Down Birchwater Valley", "16", "390 m"},
                                 {"4", "Birchwater to Wendrel", "12", "460 m"}};
  const double cols[] = {0, w * 0.1, w * 0.72, w * 0.84};
  for (int r = 0; r < int(std::size(rows)); ++r) {
    p.setFont(SansFont(13, r == 0));
    // Rows 1 and 3 get a tint, painted before the text so that it does not cover it.
    if (r % 2 == 1)
      p.fillRect(QRectF(0, y, w, 26), QColor(0xee, 0xf3, 0xe6));
    // Cells start at their column but are w wide, so a long text runs on to the right instead of
    // being confined to its column.
    for (int c = 0; c < 4; ++c)
      p.drawText(QRectF(cols[c] + 4, y, w, 26), Qt::AlignVCenter | Qt::AlignLeft,
                 QString::fromLatin1(rows[r][c]));
    y += 26;
  }
  p.setFont(SansFont(12));
  p.drawText(
      QRectF(0, y + 16, w, 60), Qt::TextWordWrap,
      QStringLiteral("Turn back at the Cold Saddle when the cloud base is below 900 m or the wind "
                     "is above 50 km/h: the valley path via Tarn Hut is the way out."));
}

// A note text or sheet description: HTML through the program's own RTF writer.
std::string Rich(const QString& html) {
  QTextDocument doc;
  doc.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
  doc.setHtml(html);
  return rtf::WriteString(doc);
}

// Captions and attachment descriptions go in as plain UTF-8; note texts and sheet descriptions go
// through Rich instead.
std::string Cp(const QString& text) {
  return rtf::QStringToUtf8(text);
}

// Turns short argument lists into records for the container and hands back the sheet or note items
// it returns. It holds the container by reference, so the container has to outlive it. The
// relation pointers are null until BuildProject has added the relations.
struct Builder {
  TContainer& p;
  TRelationItem* leadsTo = nullptr;
  TRelationItem* consistsOf = nullptr;
  TRelationItem* assumes = nullptr;

  TSheetItem* Sheet(const QString& caption, TColor color, int zoom, const QString& description) {
    TSheet s;
    s.Caption = Cp(caption);
    s.Color = color;
    s.Zoom = zoom;
    s.Description = Rich(description);
    return p.AddSheet(s);
  }

  TNoteItem* Note(const QString& caption, int w, int h, TColor color, const QString& html = {}) {
    TNote n;
    n.Caption = Cp(caption);
    n.Width = w;
    n.Height = h;
    n.Color = color;
    // Without HTML the caption becomes the text, as for "Tent for four". It is escaped, so a < or
    // & in it shows as itself.
    n.Text = Rich(html.isEmpty() ? QStringLiteral("<p>%1</p>").arg(caption.toHtmlEscaped()) : html);
    return p.AddNote(n);
  }

  // Makes a note that stands for a sheet, so the sheet has to exist first. Caption and colour are
  // copied at this moment; nothing here carries over a later change to the sheet.
  TNoteItem* Aggregation(TSheetItem* sheet) {
    TNote n;
    n.Caption = sheet->Caption();
    n.Color = sheet->Color();
    n.NoteKind = 0;
    n.Width = 110;
    n.Height = 50;
    n.AggSheet = sheet;
    n.Text = Rich(QStringLiteral("<p>Stands for the sheet \"%1\": double-click to open it.</p>")
                      .arg(rtf::Utf8ToQString(sheet->Caption()).toHtmlEscaped()));
    return p.AddNote(n);
  }

  void Place(TNoteItem* note, TSheetItem* sheet, int x, int y) { p.PlaceNoteAt(note, sheet, x, y); }

  // Straight when no handles are given; a curve through them otherwise.
  void Link(TNoteItem* from, TNoteItem* to, TRelationItem* relation, TSheetItem* sheet,
            TColor color, int width, const int* handles = nullptr) {
    TLink l;
    l.FromNote = from;
    l.ToNote = to;
    l.Relation = relation;
    l.Sheet = sheet;
    l.LineColor = color;
    l.LineWidth = width;
    // Line style 0 goes with handles, 1 with a straight line. Without handles the control points
    // keep the defaults of TLink.
    l.LineStyle = handles ? 0 : 1;
    if (handles) {
      // handles must point to four numbers, as no length is checked. The from-note's pair comes
      // first but goes into Ctrl2: sweep1 {60, -90, -80, 10} gives Ctrl2 (60, -90) and Ctrl1 (-80,
      // 10).
      l.Ctrl2X = handles[0]; // at the from-note
      l.Ctrl2Y = handles[1];
      l.Ctrl1X = handles[2]; // at the to-note
      l.Ctrl1Y = handles[3];
    }
    p.AddLinkRecord(l);
  }

  // In the calls below kind is 0 with a file name and 1 with a web address.
  void Attach(TNoteItem* note, const QString& caption, const QString& location, int kind,
              const QString& about) {
    TAttachment a;
    a.Note = note;
    a.Caption = Cp(caption);
    a.Location = location.toStdString(); // file names as the file system spells them
    a.LocationKind = TByte(kind);
    a.Description = Cp(about);
    p.AddAttachment(a);
  }
};

void BuildProject(TContainer& project) {
  Builder b{project};
  for (const char* caption : {"leads to", "consists of", "assumes"}) {
    TRelation r;
    r.Caption = caption;
    project.AddRelation(r);
  }
  // The indexes follow the order of the captions above and count on a container that had no
  // relations before.
  b.leadsTo = project.Relation(0);
  b.consistsOf = project.Relation(1);
  b.assumes = project.Relation(2);

  const TColor black = 0, red = Bgr(0xc8, 0x1e, 0x1e), green = Bgr(0x1e, 0x7a, 0x32),
               blue = Bgr(0x1d, 0x4e, 0x89), brown = Bgr(0x8a, 0x55, 0x1e),
               purple = Bgr(0x7a, 0x2e, 0x8c);

  // The sheets come first because notes that stand for a sheet, placements and links all need
  // them.
  TSheetItem* trip = b.Sheet(
      QStringLiteral("Expedition"), Bgr(0xff, 0xfb, 0xf0), 100,
      QStringLiteral(
          "<p><b>Four days across the Wendrel Fells</b>, 12 to 15 June.</p>"
          "<p>This sheet gives the overview. The two dark-shadowed boxes stand for the sheets "
          "<i>Route</i> and <i>Kit and food</i>: double-click one to open its sheet.</p>"));
  TSheetItem* route =
      b.Sheet(QStringLiteral("Route"), Bgr(0xe2, 0xf2, 0xdc), 100,
              QStringLiteral("<p>The four stages, from Harrow Bridge to Wendrel.</p>"));
  TSheetItem* kit = b.Sheet(QStringLiteral("Kit and food"), Bgr(0xdc, 0xea, 0xf8), 100,
                            QStringLiteral("<p>What we carry, shared among four rucksacks.</p>"));
  TSheetItem* safety = b.Sheet(QStringLiteral("Safety"), Bgr(0xfb, 0xe8, 0xe6), 100,
                               QStringLiteral("<p>When to turn back, and who to call.</p>"));

  // --- the overview
  TNoteItem* trek = b.Note(
      QStringLiteral("Wendrel Fells trek"), 230, 160, Bgr(0xff, 0xf3, 0x9c),
      QStringLiteral(
          "<p><b>Wendrel Fells trek</b>: four days, 54 km, two nights in huts and one in the "
          "tent.</p>"
          "<p>The <span style=\"color:#c81e1e\">red dashed line</span> on the map is our route. "
          "The "
          "<i>route card</i> (attached as a PDF) has the distances; the map itself is attached "
          "too.</p>"
          "<p>Plan online at <a href=\"https://www.openstreetmap.org/\">OpenStreetMap</a>.</p>"));
  trek->SetPictureFile(kMap.toStdString());
  trek->SetLogoFile(kCompass.toStdString());
  trek->SetLogoPos(2);
  TNoteItem* team = b.Note(QStringLiteral("The team"), 120, 60, Bgr(0xff, 0xcc, 0x88),
                           QStringLiteral("<p><b>Four of us</b>, each with a job:</p>"
                                          "<ul><li>Ana: navigation and the map</li>"
                                          "<li>Birk: stove, food and water</li>"
                                          "<li>Cleo: first aid</li>"
                                          "<li>Dev: tent and the weather forecast</li></ul>"));
  TNoteItem* dates =
      b.Note(QStringLiteral("12 to 15 June"), 110, 45, Bgr(0xc8, 0xe0, 0xff),
             QStringLiteral("<p>Leave Harrow Bridge on <b>Friday 12 June</b> at 8:00; back in "
                            "Wendrel on Monday afternoon for the 16:40 bus.</p>"));
  // The sums are typed in: 38 + 24 + 21 + 30 = 113 for one, times 4 = 452 for all. A changed price
  // means changing both totals.
  TNoteItem* budget =
      b.Note(QStringLiteral("Budget"), 100, 45, Bgr(0xc6, 0xef, 0xc0),
             QStringLiteral(
                 "<p><b>Budget</b> for four people:</p>"
                 "<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\">"
                 "<tr><th>What</th><th>Each</th><th>All</th></tr>"
                 "<tr><td>Bus and train</td><td>38</td><td>152</td></tr>"
                 "<tr><td>Tarn Hut, one night</td><td>24</td><td>96</td></tr>"
                 "<tr><td>Birchwater hut</td><td>21</td><td>84</td></tr>"
                 "<tr><td>Food and fuel</td><td>30</td><td>120</td></tr>"
                 "<tr><td><b>Total</b></td><td><b>113</b></td><td><b>452</b></td></tr></table>"));
  TNoteItem* weather = b.Note(
      QStringLiteral("Weather window"), 120, 50, Bgr(0xff, 0xc4, 0xc4),
      QStringLiteral(
          "<p>We go when the forecast three days ahead shows <b>dry weather on day 2</b>: the "
          "Cold Saddle is no place for rain and wind.</p><p>Forecast: "
          "<a href=\"https://www.yr.no/\">yr.no</a></p>"));
  TNoteItem* aggRoute = b.Aggregation(route);
  TNoteItem* aggKit = b.Aggregation(kit);

  b.Place(trek, trip, 250, 50);
  b.Place(team, trip, 40, 50);
  b.Place(dates, trip, 40, 190);
  b.Place(budget, trip, 40, 320);
  b.Place(weather, trip, 540, 50);
  b.Place(aggRoute, trip, 300, 320);
  b.Place(aggKit, trip, 520, 320);

  // --- the route
  TNoteItem* day1 =
      b.Note(QStringLiteral("Day 1: Harrow Bridge to Tarn Hut"), 130, 55, Bgr(0xff, 0xf0, 0x80));
  TNoteItem* day2 =
      b.Note(QStringLiteral("Day 2: over the Cold Saddle"), 170, 110, Bgr(0xff, 0xe0, 0xb0),
             QStringLiteral("<p>The long day: <b>15 km and 1,020 m up</b>. Start at 6:30.</p>"
                            "<ol><li>Tarn Hut to the foot of the saddle</li><li>Up the zigzags</li>"
                            "<li>Lunch at the flag</li><li>Down to Birchwater</li></ol>"));
  day2->SetPictureFile(kSummit.toStdString());
  TNoteItem* day3 =
      b.Note(QStringLiteral("Day 3: down Birchwater Valley"), 130, 55, Bgr(0xd8, 0xf0, 0xa8));
  TNoteItem* day4 = b.Note(QStringLiteral("Day 4: on to Wendrel"), 120, 50, Bgr(0xb8, 0xe8, 0xf8));
  TNoteItem* hut = b.Note(QStringLiteral("Tarn Hut (booked)"), 110, 45, Bgr(0xe8, 0xe8, 0xe8),
                          QStringLiteral("<p>Booked for four, <i>confirmation number TH-2231</i>. "
                                         "Blankets there; bring sleeping-bag liners.</p>"));
  TNoteItem* water =
      b.Note(QStringLiteral("Water sources"), 120, 64, Bgr(0xbf, 0xe3, 0xff),
             QStringLiteral("<ul><li>Tarn Hut: tap</li><li>Cold Saddle: none, carry 2 litres "
                            "each</li><li>Birchwater: the stream, filter it</li></ul>"));
  water->SetLogoFile(kDrop.toStdString());
  water->SetLogoPos(6);

  b.Place(day1, route, 40, 80);
  b.Place(day2, route, 230, 40);
  b.Place(day3, route, 460, 190);
  b.Place(day4, route, 540, 360);
  b.Place(hut, route, 50, 280);
  // The same item as on the overview, placed again rather than copied, so its text and colour are
  // common to both sheets. Safety shows it a third time; water and the first aid kit are shared
  // between sheets in the same way.
  b.Place(weather, route, 250, 330);
  b.Place(water, route, 470, 30);

  // Two handles for a link, from-note first. sweep4 also bends the link from trek to weather on
  // the overview, so changing it moves both.
  const int sweep1[] = {60, -90, -80, 10};
  const int sweep2[] = {90, 40, -20, -80};
  const int sweep3[] = {40, 90, -90, -10};
  const int sweep4[] = {-60, 60, 60, 60};
  b.Link(day1, day2, b.leadsTo, route, green, 3, sweep1);
  b.Link(day2, day3, b.leadsTo, route, green, 3, sweep2);
  b.Link(day3, day4, b.leadsTo, route, green, 3, sweep3);
  b.Link(day1, hut, b.assumes, route, black, 1);
  b.Link(day2, weather, b.assumes, route, red, 2, sweep4);
  b.Link(day3, water, b.assumes, route, blue, 1);

  // --- kit and food
  TNoteItem* kitList =
      b.Note(QStringLiteral("Kit list"), 130, 60, Bgr(0xff, 0xfa, 0xc8),
             QStringLiteral("<p><b>Each of us carries</b>:</p>"
                            "<ul><li>rucksack, 45 litres</li><li>sleeping bag and mat</li>"
                            "<li>waterproofs, hat, gloves</li><li>head torch</li></ul>"));
  kitList->SetLogoFile(kTent.toStdString());
  kitList->SetLogoPos(5);
  TNoteItem* tent = b.Note(QStringLiteral("Tent for four"), 110, 45, Bgr(0xc6, 0xef, 0xc0));
  tent->SetLogoFile(kTent.toStdString());
  tent->SetLogoPos(8);
  TNoteItem* stove =
      b.Note(QStringLiteral("Stove and fuel"), 110, 50, Bgr(0xff, 0xd8, 0xa8),
             QStringLiteral("<p>Gas stove, two 230 g cartridges, lighter <i>and</i> matches.</p>"));
  stove->SetLogoFile(kFlame.toStdString());
  stove->SetLogoPos(2);
  TNoteItem* food =
      b.Note(QStringLiteral("Food for four days"), 130, 55, Bgr(0xff, 0xe8, 0xe0),
             QStringLiteral("<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\">"
                            "<tr><th>Day</th><th>Breakfast</th><th>Dinner</th></tr>"
                            "<tr><td>1</td><td>at home</td><td>Tarn Hut</td></tr>"
                            "<tr><td>2</td><td>porridge</td><td>lentil stew</td></tr>"
                            "<tr><td>3</td><td>porridge</td><td>pasta</td></tr>"
                            "<tr><td>4</td><td>porridge</td><td>Wendrel inn</td></tr></table>"
                            "<p>Lunches: oatcakes, cheese, dried fruit.</p>"));
  TNoteItem* aid = b.Note(QStringLiteral("First aid kit"), 110, 45, Bgr(0xff, 0xff, 0xff),
                          QStringLiteral("<ul><li>blister plasters</li><li>bandages, tape</li>"
                                         "<li>painkillers</li><li>foil blanket</li></ul>"));

  b.Place(kitList, kit, 260, 40);
  b.Place(tent, kit, 30, 220);
  b.Place(stove, kit, 190, 240);
  b.Place(food, kit, 350, 240);
  b.Place(aid, kit, 530, 220);
  b.Place(water, kit, 370, 400);

  const int fan[] = {-20, 60, 0, -70};
  b.Link(kitList, tent, b.consistsOf, kit, blue, 2);
  b.Link(kitList, stove, b.consistsOf, kit, blue, 2);
  b.Link(kitList, food, b.consistsOf, kit, blue, 2);
  b.Link(kitList, aid, b.consistsOf, kit, purple, 2, fan);
  b.Link(stove, food, b.leadsTo, kit, brown, 1);
  const int bend[] = {20, 80, -60, 10};
  b.Link(food, water, b.assumes, kit, red, 2, bend);

  // --- safety
  TNoteItem* turnBack =
      b.Note(QStringLiteral("Turn-back rule"), 120, 50, Bgr(0xff, 0xb0, 0xb0),
             QStringLiteral("<p>On the Cold Saddle we turn back when <b>any one of us</b> "
                            "asks to, no questions asked.</p>"));
  TNoteItem* rescue =
      b.Note(QStringLiteral("Mountain rescue: 112"), 120, 45, Bgr(0xff, 0xff, 0x80),
             QStringLiteral("<p>Call <b>112</b>. Give the grid reference from the map and "
                            "the number of people.</p>"));
  b.Place(weather, safety, 60, 60);
  b.Place(turnBack, safety, 320, 60);
  b.Place(rescue, safety, 320, 240);
  b.Place(aid, safety, 60, 240);
  const int arc[] = {80, -60, -80, -40};
  b.Link(weather, turnBack, b.leadsTo, safety, red, 4, arc);
  b.Link(rescue, aid, b.assumes, safety, purple, 1);

  // --- the overview's links
  b.Link(trek, team, b.consistsOf, trip, blue, 2);
  b.Link(trek, weather, b.assumes, trip, red, 3, sweep4);
  b.Link(dates, trek, b.leadsTo, trip, green, 1);
  b.Link(budget, team, b.assumes, trip, brown, 1);
  b.Link(trek, aggRoute, b.consistsOf, trip, blue, 2);
  // The last link made below depends on this box: budget is placed on the overview and food on the
  // kit sheet, so aggKit stands in for food there.
  b.Link(trek, aggKit, b.consistsOf, trip, blue, 2);
  // Made on the kit sheet, shown on the overview at the box that stands for it.
  b.Link(budget, food, b.consistsOf, kit, brown, 1);

  // --- attachments of both kinds
  b.Attach(trek, QStringLiteral("Route card"), kRouteCard, 0,
           QStringLiteral("Distances and ascent of each day, with the map."));
  // One file used twice: it is the picture in the note and also an attachment of it.
  b.Attach(trek, QStringLiteral("Map of the fells"), kMap, 0,
           QStringLiteral("The route on the map."));
  b.Attach(trek, QStringLiteral("OpenStreetMap"), QStringLiteral("https://www.openstreetmap.org/"),
           1, QStringLiteral("Paths and huts online."));
  b.Attach(weather, QStringLiteral("Mountain forecast"), QStringLiteral("https://www.yr.no/"), 1,
           QStringLiteral("Check three days ahead and again the evening before."));
  b.Attach(day2, QStringLiteral("View from the saddle"), kSummit, 0,
           QStringLiteral("Sunrise over the saddle."));
}

} // namespace

QStringList WriteExampleProject(const QString& folder) {
  if (!QDir().mkpath(folder))
    throw std::runtime_error("cannot create " + folder.toStdString());
  const QDir dir(folder);
  // All six pictures are drawn while this array is filled, before the first is saved. A failed
  // save throws and leaves the files already written in place.
  const struct {
    QString name;
    QImage image;
  } pictures[] = {{kMap, MapPicture()}, {kSummit, SummitPicture()}, {kCompass, CompassLogo()},
                  {kTent, TentLogo()},  {kFlame, FlameLogo()},      {kDrop, DropLogo()}};
  QStringList written;
  for (const auto& pic : pictures) {
    SaveImage(pic.image, dir.filePath(pic.name));
    written << pic.name;
  }
  WriteRouteCard(dir.filePath(kRouteCard));
  written << kRouteCard;

  // TIniFile and SaveProject are given the path as bytes in the file system's encoding, which
  // encodeName supplies, while Qt's own calls take the QString.
  const std::string projectFile = QFile::encodeName(dir.filePath(kProjectFile)).toStdString();
  // The result is ignored, as there may be nothing to remove. Without the removal, entries of an
  // earlier run could be carried into the new header.
  QFile::remove(dir.filePath(kProjectFile));
  TIniFile header(projectFile);
  header.WriteString("JEX", "Version", "7.0");
  header.WriteString("DEFAULTS", "Grid", "No");
  // The header goes to disk before SaveProject is given the same path; the two write to one file,
  // so keep this order.
  header.Save();
  TContainer project;
  BuildProject(project);
  project.SaveProject(projectFile);
  written << kProjectFile;
  const TDataFileNames data = TContainer::DataFileNames(projectFile);
  // decodeName undoes encodeName, and fileName drops the folder, so these six match the bare names
  // in the list. With six pictures, the card and the project file the result has 14 names.
  for (const std::string& f :
       {data.Sheets, data.Notes, data.Relations, data.Positions, data.Attachments, data.Links})
    written << QFileInfo(QFile::decodeName(QByteArray::fromStdString(f))).fileName();
  return written;
}
