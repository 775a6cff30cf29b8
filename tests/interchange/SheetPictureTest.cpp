#include "../common/FileSizeLimit.h"
#include "CanvasFile.h"
#include "CanvasSheet.h"
#include "InterchangeError.h"
#include "InterchangeFixture.h"
#include "PngBands.h"
#include "SheetPicture.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <utility>
#include <vector>
#include <zlib.h>

namespace {
constexpr QRgb Orange = 0xFFFF8000; // Alpha
constexpr QRgb Yellow = 0xFFFFFF00; // Beta
constexpr QRgb SheetBlue = 0xFFD0E0F0;

std::string Hex(QRgb c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%06x", c & 0xFFFFFF);
  return buf;
}

std::string ExportError(TContainer& project, TSheetItem* sheet, const QString& file, int zoom) {
  TSheetPictureOptions options;
  options.Zoom = zoom;
  try {
    ExportSheetPicture(project, sheet, file, options);
  } catch (const EInterchange& e) {
    return e.what();
  }
  return "(written)";
}
} // namespace

TEST(SheetPicture, AreaIsWhatIsPlacedWithAMargin) {
  TInterchangeFixture f;
  TSheetItem* empty = f.Project.AddSheet(TSheet{});
  TSheet one;
  one.Width = 600;
  one.Height = 500;
  TSheetItem* single = f.Project.AddSheet(one);
  TSheetItem* corner = f.Project.AddSheet(one);
  TNote n;
  n.Caption = "N";
  n.Width = 80;
  n.Height = 50;
  TNoteItem* note = f.Project.AddNote(n);
  f.Project.PlaceNoteAt(note, single, 100, 50);
  f.Project.PlaceNoteAt(note, corner, 5, 5);
  const struct {
    const char* Name;
    TSheetItem* Sheet;
    bool Whole;
    QRect Area;
  } cases[] = {
      {"empty", empty, false, QRect(0, 0, 40, 40)},
      {"whole", f.Sheet, true, QRect(0, 0, 1000, 800)},
      // Box and its 5-unit shadow, 20 units around.
      {"one note", single, false, QRect(80, 30, 125, 95)},
      {"at the corner", corner, false, QRect(0, 0, 110, 80)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SheetPictureArea(f.Project, c.Sheet, c.Whole), c.Area) << c.Name;
}

TEST(SheetPicture, PngPixelsAtZoomsAndSizes) {
  TInterchangeFixture f;
  QTemporaryDir dir;
  const struct {
    const char* Name;
    int Zoom;
    bool Double;
    bool Whole;
    double Scale;  // image pixels per sheet unit
    QPoint Origin; // sheet point at image (0, 0)
  } cases[] = {
      {"100 %", 100, false, false, 1.0, QPoint(20, 20)},
      {"200 %", 200, false, false, 2.0, QPoint(20, 20)},
      {"50 % at 2x", 50, true, false, 1.0, QPoint(20, 20)},
      {"whole sheet", 100, false, true, 1.0, QPoint(0, 0)},
  };
  for (const auto& c : cases) {
    TSheetPictureOptions options;
    options.Zoom = c.Zoom;
    options.Double = c.Double;
    options.WholeSheet = c.Whole;
    const QString file = dir.filePath(QStringLiteral("plan.png"));
    ExportSheetPicture(f.Project, f.Sheet, file, options);
    QImage image(file);
    ASSERT_FALSE(image.isNull()) << c.Name;
    const QRect area = SheetPictureArea(f.Project, f.Sheet, c.Whole);
    EXPECT_NEAR(image.width(), area.width() * c.Scale, 1) << c.Name;
    EXPECT_NEAR(image.height(), area.height() * c.Scale, 1) << c.Name;
    const auto at = [&](int x, int y) {
      return image.pixel(static_cast<int>((x - c.Origin.x()) * c.Scale), static_cast<int>((y - c.Origin.y()) * c.Scale)) | 0xFF000000;
    };
    EXPECT_EQ(Hex(at(100, 115)), Hex(Orange)) << c.Name << ": inside Alpha";
    EXPECT_EQ(Hex(at(340, 240)), Hex(Yellow)) << c.Name << ": inside Beta";
    EXPECT_EQ(Hex(at(250, 130)), Hex(SheetBlue)) << c.Name << ": the sheet between them";
    // The link from Alpha's centre to Beta's is red on the way.
    bool red = false;
    for (int x = 200; x < 260 && !red; ++x)
      for (int y = 140; y < 190 && !red; ++y) {
        const QRgb p = at(x, y);
        red = qRed(p) > 200 && qGreen(p) < 120 && qBlue(p) < 120;
      }
    EXPECT_TRUE(red) << c.Name << ": the link";
  }
}

// The PNG file is painted in bands and compressed as it goes; it must hold the pixels of the
// picture painted whole, however the bands fall across notes, links and labels.
TEST(SheetPicture, PngInBandsHasThePixelsOfTheWholePicture) {
  TInterchangeFixture f;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bands.png"));
  const struct {
    int Zoom;
    bool Double;
    bool Smooth;
  } looks[] = {{100, false, true}, {150, false, false}, {70, true, true}};
  for (const auto& look : looks) {
    TSheetPictureOptions options;
    options.Zoom = look.Zoom;
    options.Double = look.Double;
    options.Smooth = look.Smooth;
    const QImage whole = SheetImage(f.Project, f.Sheet, options);
    for (int rows : {1, 2, 7, 64, PngBandRows}) {
      WriteSheetPng(f.Project, f.Sheet, file, options, rows);
      QImage read(file);
      ASSERT_FALSE(read.isNull()) << look.Zoom << " % in bands of " << rows;
      EXPECT_EQ(read.format(), QImage::Format_RGB32) << "no alpha channel is written";
      ASSERT_EQ(read.size(), whole.size());
      // Antialiasing cut at a band's edge may round a few pixels a few levels differently.
      int worst = 0;
      int differing = 0;
      for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
          const QRgb a = read.pixel(x, y), b = whole.pixel(x, y);
          const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
          worst = std::max(worst, d);
          differing += d > 0;
        }
      EXPECT_LE(worst, 24) << look.Zoom << " % in bands of " << rows;
      EXPECT_LE(differing, whole.width() * whole.height() / 1000) << look.Zoom << " % in bands of " << rows;
    }
  }
}

// The picture shows the sheet in the window's smooth style: the link ends in an arrowhead at the
// box it points to and its line is antialiased; the classic style has neither.
TEST(SheetPicture, PngIsInTheSmoothStyle) {
  TInterchangeFixture f;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("look.png"));
  const auto reddish = [](QRgb p) { return qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 30; };
  struct TLook {
    int Head = 0;   // reddish pixels just before Beta's left edge, where the red link enters it
    int Blends = 0; // reddish pixels along the line that are not pure red
  };
  const auto look = [&](bool smooth) {
    TSheetPictureOptions options;
    options.Smooth = smooth;
    ExportSheetPicture(f.Project, f.Sheet, file, options);
    const QImage image(file);
    TLook l;
    // Image (0, 0) is sheet point (20, 20).
    for (int y = 192 - 20; y <= 214 - 20; ++y)
      for (int x = 286 - 20; x < 300 - 20; ++x)
        l.Head += reddish(image.pixel(x, y));
    for (int y = 100 - 20; y < 190 - 20; ++y)
      for (int x = 170 - 20; x < 280 - 20; ++x) {
        const QRgb p = image.pixel(x, y) | 0xFF000000;
        l.Blends += reddish(p) && p != 0xFFFF0000;
      }
    return l;
  };
  const TLook classic = look(false);
  const TLook smooth = look(true);
  EXPECT_GT(smooth.Head, classic.Head + 10) << "an arrowhead";
  EXPECT_GT(smooth.Blends, classic.Blends + 50) << "an antialiased line";
}

// The PNG file's IDAT chunks joined and inflated to the end: Z_STREAM_END when the stream and its
// checksum are whole.
static int InflateIdat(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    return Z_ERRNO;
  const QByteArray png = f.readAll();
  QByteArray stream;
  for (qsizetype at = 8; at + 12 <= png.size();) {
    const auto* p = reinterpret_cast<const unsigned char*>(png.constData() + at);
    const qsizetype length = (qsizetype(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    if (png.mid(at + 4, 4) == "IDAT")
      stream += png.mid(at + 8, length);
    at += 12 + length;
  }
  z_stream z{};
  if (inflateInit(&z) != Z_OK)
    return Z_MEM_ERROR;
  std::vector<unsigned char> out(1 << 16);
  z.next_in = reinterpret_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&z, Z_NO_FLUSH);
  }
  inflateEnd(&z);
  return rc;
}

// A picture whose rows under the "up" filter are the given bytes, three a pixel: filtered(y, i) is
// byte i of row y (red, green, blue of each pixel in turn), the difference from the row above.
static QImage FromFilteredBytes(int width, int height, const std::function<int(int, int)>& filtered) {
  QImage picture(width, height, QImage::Format_RGB32);
  std::vector<unsigned char> above(static_cast<std::size_t>(width) * 3, 0);
  for (int y = 0; y < height; ++y) {
    for (int i = 0; i < width * 3; ++i)
      above[static_cast<std::size_t>(i)] = static_cast<unsigned char>(above[static_cast<std::size_t>(i)] + filtered(y, i));
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = above.data() + 3 * x;
      picture.setPixel(x, y, qRgb(p[0], p[1], p[2]));
    }
  }
  return picture;
}

// Test pictures for the PNG's compression, each with what it puts to the test.
static std::vector<std::pair<const char*, QImage>> CompressionPictures() {
  std::vector<std::pair<const char*, QImage>> pictures;
  std::uint32_t seed = 12345;
  const auto random = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  {
    QImage picture(173, 121, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        // Plain stretches, stripes, and noise, so that rows repeat and differ.
        const QRgb noise = 0xFF000000u | random();
        picture.setPixel(x, y, y % 40 < 15 ? qRgb(200, 220, 240) : x % 9 < 3 ? qRgb(x, y, 7) : noise);
      }
    pictures.emplace_back("plain, stripes and noise", picture);
  }
  {
    // Runs of zero bytes of every length around what one match can take (3..258) and around
    // twice that, between single bytes that are not zero, shifted row by row so runs start and
    // end anywhere in a pixel and at the start of a row; every fourth row repeats the row above,
    // so a run goes on across the row's ends. The first row has no row above: its bytes are
    // taken as they are, runs included.
    std::vector<int> pattern;
    for (const int run : {1, 2, 3, 4, 5, 6, 257, 258, 259, 260, 261, 262, 515, 516, 517, 518, 519, 520, 774, 775, 776}) {
      pattern.push_back(1 + run % 250);
      pattern.insert(pattern.end(), static_cast<std::size_t>(run), 0);
    }
    const int width = static_cast<int>(pattern.size() + 2) / 3;
    pictures.emplace_back("runs of zeros", FromFilteredBytes(width, 13, [&](int y, int i) {
                            if (y % 4 == 3)
                              return 0;
                            const std::size_t at = static_cast<std::size_t>(i + 7 * y) % (3 * static_cast<std::size_t>(width));
                            return at < pattern.size() ? pattern[at] : 0;
                          }));
  }
  {
    // Every byte random: hardly a run anywhere.
    QImage picture(61, 23, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(x, y, 0xFF000000u | random());
    pictures.emplace_back("noise", picture);
  }
  {
    // Byte values as often as the Fibonacci numbers say (1 once, 2 twice, 3 three times, 4 five
    // times...), shuffled: the best code for the bytes of the picture is much longer than the
    // 15 bits a code may have.
    std::vector<int> bytes;
    std::uint32_t a = 1, b = 1;
    for (int value = 1; value <= 24; ++value) {
      bytes.insert(bytes.end(), a, value);
      b += a;
      std::swap(a, b);
    }
    for (std::size_t i = bytes.size(); i > 1; --i)
      std::swap(bytes[i - 1], bytes[random() % i]);
    const int width = 211;
    const int height = static_cast<int>(bytes.size() / (3 * width)) + 1;
    pictures.emplace_back("skewed bytes", FromFilteredBytes(width, height, [&](int y, int i) {
                            const std::size_t at = static_cast<std::size_t>(y) * 3 * width + static_cast<std::size_t>(i);
                            return at < bytes.size() ? bytes[at] : 24;
                          }));
  }
  {
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.setPixel(0, 0, qRgb(1, 0, 0));
    pictures.emplace_back("one pixel", dot);
    // Rows of one pixel, some repeating the one above: each row a filter byte and three more.
    pictures.emplace_back("one column", FromFilteredBytes(1, 45, [](int y, int i) { return y % 3 == 0 ? 0 : (y + i) % 4; }));
  }
  return pictures;
}

// Bands are compressed on several threads as pieces of one stream: whatever the picture, with
// one band or many, a last band shorter than the others, rows repeating the row above across a
// band's edge, the file gives back every pixel.
TEST(SheetPicture, PngBandsJoinIntoThePicture) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("pieces.png"));
  for (const auto& entry : CompressionPictures()) {
    const char* name = entry.first;
    const QImage& picture = entry.second;
    for (const int rows : {1, 2, 16, 40, 120, 121, 500}) {
      WritePngInBands(file, picture.width(), picture.height(), rows, [&](QImage& band, int top) {
        for (int y = 0; y < band.height(); ++y)
          std::memcpy(band.scanLine(y), picture.constScanLine(top + y), static_cast<std::size_t>(band.bytesPerLine()));
      });
      // The image reader may not check the stream's checksum: inflated here, it must hold.
      EXPECT_EQ(InflateIdat(file), Z_STREAM_END) << name << " in bands of " << rows;
      const QImage read(file);
      ASSERT_FALSE(read.isNull()) << name << " in bands of " << rows;
      EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), picture) << name << " in bands of " << rows;
    }
  }
}

// A file that cannot be written is refused with its name; one that exists is replaced only by a
// complete picture.
TEST(SheetPicture, PngWriteFailureKeepsTheOldFile) {
  TInterchangeFixture f;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("old.png"));
  {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  EXPECT_THROW(WritePngInBands(file, 50, 40, 16, [](QImage& band, int top) {
                 band.fill(Qt::red);
                 if (top >= 16)
                   throw EInterchange("painting failed");
               }),
               EInterchange);
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("old"));
  old.close();
  const QString missing = dir.filePath(QStringLiteral("no/such/folder/plan.png"));
  try {
    WriteSheetPng(f.Project, f.Sheet, missing, TSheetPictureOptions{}, PngBandRows);
    ADD_FAILURE() << "written into a missing folder";
  } catch (const EInterchange& e) {
    EXPECT_STREQ(e.what(), "Cannot write plan.png: No such file or directory.");
  }
}

// A picture of what is placed near the sheet's top-left corner starts at the sheet's edge: its
// first row and column are the sheet's colour, not the sheet's frame as a black line (read back
// from the PNG file, as written in bands). The whole sheet keeps its frame.
TEST(SheetPicture, PngEdgesAtTheSheetsCornerAreTheSheet) {
  TInterchangeFixture f;
  TSheet s;
  s.Width = 600;
  s.Height = 500;
  s.Color = 0x00F0E0D0;
  TSheetItem* corner = f.Project.AddSheet(s);
  f.Project.PlaceNoteAt(f.Beta, corner, 5, 8);
  f.Project.PlaceNoteAt(f.Alpha, corner, 200, 40);
  f.Link(f.Beta, f.Alpha, f.LeadsTo, 0x000000FF, corner);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("corner.png"));
  const struct {
    const char* Name;
    int Zoom;
    bool Double, Smooth, Whole;
    bool Framed; // row 0 and column 0 black
  } cases[] = {
      {"100 %", 100, false, true, false, false},
      {"50 %", 50, false, true, false, false},
      {"250 %", 250, false, true, false, false},
      {"100 % at 2x", 100, true, true, false, false},
      {"classic", 100, false, false, false, false},
      {"whole sheet", 100, false, true, true, true},
  };
  for (const auto& c : cases) {
    TSheetPictureOptions options;
    options.Zoom = c.Zoom;
    options.Double = c.Double;
    options.Smooth = c.Smooth;
    options.WholeSheet = c.Whole;
    ASSERT_EQ(SheetPictureArea(f.Project, corner, c.Whole).topLeft(), QPoint(0, 0)) << c.Name;
    ExportSheetPicture(f.Project, corner, file, options);
    const QImage image = QImage(file).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull()) << c.Name;
    const QRgb want = c.Framed ? 0xFF000000 : SheetBlue;
    int wrongTop = 0, wrongLeft = 0;
    // The right and bottom ends of the first row and column may meet the frame (whole sheet).
    for (int x = 0; x < image.width() - 4; ++x)
      wrongTop += image.pixel(x, 0) != want;
    for (int y = 0; y < image.height() - 4; ++y)
      wrongLeft += image.pixel(0, y) != want;
    EXPECT_EQ(wrongTop, 0) << c.Name << ": top row, pixel 1 is " << Hex(image.pixel(1, 0));
    EXPECT_EQ(wrongLeft, 0) << c.Name << ": left column, pixel 1 is " << Hex(image.pixel(0, 1));
    // The note near the corner is there (80 x 50 at 5, 8; its caption at the top).
    const double k = (c.Double ? 2 : 1) * c.Zoom / 100.0;
    EXPECT_EQ(Hex(image.pixel(static_cast<int>(70 * k), static_cast<int>(50 * k))), Hex(Yellow)) << c.Name;
  }
}

// A disk that fills during an export: each kind of file says which and why, the file it would
// have replaced keeps its bytes, and no temporary stays behind. Once there is room again the
// same export succeeds.
TEST(SheetPicture, EveryExportOnAFullDiskSaysSoAndKeepsTheOldFile) {
  TInterchangeFixture f;
  for (int i = 0; i < 40; ++i)
    f.Note(("Filler " + std::to_string(i)).c_str(), 40 + (i % 8) * 110, 300 + (i / 8) * 80, 90, 50, 0x0000FFFF);
  QTemporaryDir dir;
  const struct {
    const char* Name;
    std::function<void(const QString&)> Export;
  } kinds[] = {
      {"plan.png", [&](const QString& file) { ExportSheetPicture(f.Project, f.Sheet, file, TSheetPictureOptions{}); }},
      {"plan.svg", [&](const QString& file) { ExportSheetPicture(f.Project, f.Sheet, file, TSheetPictureOptions{}); }},
      {"plan.pdf", [&](const QString& file) { ExportSheetPicture(f.Project, f.Sheet, file, TSheetPictureOptions{}); }},
      {"tiled.pdf",
       [&](const QString& file) {
         TSheetPictureOptions options;
         options.TileA4 = true;
         ExportSheetPicture(f.Project, f.Sheet, file, options);
       }},
      {"plan.canvas", [&](const QString& file) { WriteCanvasFile(SheetToCanvas(f.Project, f.Sheet), file); }},
  };
  for (const auto& k : kinds) {
    const QString file = dir.filePath(QString::fromLatin1(k.Name));
    {
      QFile old(file);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old");
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    std::string message = "(written)";
    {
      TFileSizeLimit full(2048);
      try {
        k.Export(file);
      } catch (const EInterchange& e) {
        message = e.what();
      }
    }
    EXPECT_EQ(message.rfind(std::string("Cannot write ") + k.Name + ": ", 0), 0u) << message;
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old")) << k.Name;
    old.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before) << k.Name;
    k.Export(file);
    EXPECT_GT(QFileInfo(file).size(), 2048) << k.Name;
  }
}

TEST(SheetPicture, CurveBowingPastTheNotesIsNotCut) {
  TInterchangeFixture f;
  TLinkItem* link = f.Link(f.Alpha, f.Beta, f.LeadsTo, 0x00FF0000, f.Sheet); // blue
  link->SetLineStyle(0);
  link->SetCtrl2X(0);
  link->SetCtrl2Y(500);
  link->SetCtrl1X(0);
  link->SetCtrl1Y(500);
  const QImage image = SheetImage(f.Project, f.Sheet, TSheetPictureOptions{});
  int lowest = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qBlue(p) > 200 && qRed(p) < 80 && qGreen(p) < 80)
        lowest = y;
    }
  // The curve dips far below the notes (which end at y = 255) and is whole, with room below it.
  EXPECT_GT(lowest + 20, 400);
  EXPECT_LT(lowest, image.height() - 10);
}

TEST(SheetPicture, SvgHasRealTextAndVectors) {
  TInterchangeFixture f;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("plan.svg"));
  ExportSheetPicture(f.Project, f.Sheet, file, TSheetPictureOptions{});
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&in);
  QString texts;
  int shapes = 0, images = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement)
      continue;
    const auto name = xml.name();
    if (name == QLatin1String("text"))
      texts += xml.readElementText(QXmlStreamReader::IncludeChildElements) + QLatin1Char('|');
    else if (name == QLatin1String("path") || name == QLatin1String("polyline") || name == QLatin1String("rect") ||
             name == QLatin1String("polygon"))
      ++shapes;
    else if (name == QLatin1String("image"))
      ++images;
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  for (const char* caption : {"Alpha <3>", "Beta <3>", "Budget <0>", "leads to", "depends on"})
    EXPECT_TRUE(texts.contains(QLatin1String(caption))) << caption << " in " << texts.toStdString();
  EXPECT_GE(shapes, 5); // three boxes, two links at least
  EXPECT_EQ(images, 0);
}

TEST(SheetPicture, PdfPagesAndText) {
  TInterchangeFixture f;
  // A wide row of notes: 2,040 units across at 100 % (96 per inch) on A4 with 10 mm margins
  // (718 px of width per page) needs three pages side by side.
  TNoteItem* far = f.Note("Faraway", 1900, 100, 80, 50, 0x0000FFFF);
  f.Sheet->SetWidth(3000);
  (void)far;
  QTemporaryDir dir;
  const struct {
    const char* Name;
    bool Tile;
    int Pages;
  } cases[] = {{"one page", false, 1}, {"A4 pages", true, 3}};
  for (const auto& c : cases) {
    TSheetPictureOptions options;
    options.TileA4 = c.Tile;
    const QString file = dir.filePath(QStringLiteral("plan.pdf"));
    ExportSheetPicture(f.Project, f.Sheet, file, options);
    // Read back by poppler (scripts/setup.sh installs it): one form feed ends each page.
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(reader.waitForFinished(30000)) << c.Name << ": pdftotext did not run";
    ASSERT_EQ(reader.exitCode(), 0) << c.Name << reader.readAllStandardError().toStdString();
    QString text = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_EQ(text.count(QLatin1Char('\f')), c.Pages) << c.Name;
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const char* caption : {"Alpha<3>", "Beta<3>", "Faraway<0>", "leadsto", "dependson"})
      EXPECT_TRUE(text.contains(QLatin1String(caption))) << c.Name << ": " << caption << " in " << text.toStdString();
  }
}

TEST(SheetPicture, RefusedExports) {
  TInterchangeFixture f;
  QTemporaryDir dir;
  const struct {
    const char* Name;
    QString File;
    int Zoom;
    const char* Message;
  } cases[] = {
      {"unknown format", dir.filePath(QStringLiteral("plan.gif")), 100, "ending in .png, .svg or .pdf"},
      {"zoom too small", dir.filePath(QStringLiteral("plan.png")), 5, "between 10 % and 1000 %"},
      {"folder missing", dir.filePath(QStringLiteral("no/such/plan.png")), 100, "Cannot write plan.png"},
      {"folder missing, pdf", dir.filePath(QStringLiteral("no/such/plan.pdf")), 100, "Cannot write plan.pdf"},
  };
  for (const auto& c : cases) {
    const std::string message = ExportError(f.Project, f.Sheet, c.File, c.Zoom);
    EXPECT_NE(message.find(c.Message), std::string::npos) << c.Name << ": " << message;
  }
  // Too large a picture is refused before memory is taken for it.
  TSheet huge;
  huge.Width = 30000;
  huge.Height = 30000;
  TSheetItem* big = f.Project.AddSheet(huge);
  TSheetPictureOptions options;
  options.WholeSheet = true;
  options.Zoom = 200;
  EXPECT_THROW(SheetImage(f.Project, big, options), EInterchange);
}

// A project whose numbers lie at the ends of what a data file can hold (held within what the
// drawing carries when loaded): any part of its sheets paints at any zoom in both styles, and
// an export either writes its picture or says it would be too large. The sanitizer run checks
// the arithmetic.
TEST(SheetPicture, ExtremeNumbersPaintAndExport) {
  QTemporaryDir dir;
  const QDir from(QStringLiteral(JEX_FIXTURES "/model"));
  for (const QString& name : from.entryList({QStringLiteral("Extreme*")}, QDir::Files))
    QFile::copy(from.filePath(name), dir.filePath(name));
  TContainer project;
  project.LoadProject(dir.filePath(QStringLiteral("Extreme.jex")).toStdString());
  ASSERT_EQ(project.SheetCount(), 3);
  for (int i = 0; i < project.SheetCount(); ++i) {
    TSheetItem* sheet = project.Sheet(i);
    for (bool whole : {false, true}) {
      const QRect area = SheetPictureArea(project, sheet, whole);
      EXPECT_FALSE(area.isEmpty()) << sheet->Caption();
      for (int zoom : {10, 100, 1000, 10000}) {
        // Pieces at the area's corners and in its middle, as bands of a picture would be.
        const int w = std::max(1, 300 * 100 / zoom), h = std::max(1, 200 * 100 / zoom);
        const QPoint corners[] = {area.topLeft(), area.center(), area.bottomRight() - QPoint(w, h)};
        for (const QPoint& at : corners)
          for (bool smooth : {false, true}) {
            QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            PaintSheetArea(painter, project, sheet, QRect(at, QSize(w, h)), zoom, smooth, false, whole);
          }
      }
      for (const char* suffix : {".png", ".svg", ".pdf"}) {
        const QString file = dir.filePath(QStringLiteral("picture") + QLatin1String(suffix));
        TSheetPictureOptions options;
        options.Zoom = 10;
        options.WholeSheet = whole;
        std::string result = "(written)";
        try {
          ExportSheetPicture(project, sheet, file, options);
        } catch (const EInterchange& e) {
          result = e.what();
        }
        EXPECT_TRUE(result == "(written)" || result.find("too large") != std::string::npos)
            << sheet->Caption() << suffix << ": " << result;
      }
    }
  }
}
