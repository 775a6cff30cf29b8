// Tool icons: the desktop icon theme's where it has the standard name, ours painted otherwise,
// painted afresh at each pixel ratio, and readable on a dark palette.
#include "IconPainter.h"
#include "ToolIcons.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A theme of its own in a temporary folder, with a plain magenta "zoom-in" only.
class ToolIconsTest : public ::testing::Test {
protected:
  void SetUp() override {
    OldPaths = QIcon::themeSearchPaths();
    OldName = QIcon::themeName();
    ASSERT_TRUE(Dir.isValid());
    const QString theme = Dir.filePath(QStringLiteral("jextest"));
    QDir().mkpath(theme + QStringLiteral("/16x16/actions"));
    QFile index(theme + QStringLiteral("/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=jextest\nDirectories=16x16/actions\n\n"
                "[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    QImage magenta(16, 16, QImage::Format_ARGB32);
    magenta.fill(qRgb(255, 0, 255));
    ASSERT_TRUE(magenta.save(theme + QStringLiteral("/16x16/actions/zoom-in.png")));
    QDir().mkpath(Dir.filePath(QStringLiteral("jexempty")));
    QFile empty(Dir.filePath(QStringLiteral("jexempty/index.theme")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("[Icon Theme]\nName=jexempty\nDirectories=\n");
    empty.close();
    QIcon::setThemeSearchPaths({Dir.path()});
  }
  void TearDown() override {
    QIcon::setThemeSearchPaths(OldPaths);
    QIcon::setThemeName(OldName);
  }
  static QImage At16(const QIcon& icon) { return icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32); }
  QTemporaryDir Dir;
  QStringList OldPaths;
  QString OldName;
};
} // namespace

TEST_F(ToolIconsTest, TheThemesIconIsUsedWhereItHasOneAndOursElsewhere) {
  QIcon::setThemeName(QStringLiteral("jextest"));
  EXPECT_EQ(At16(ToolIcon(TToolImage::ZoomIn)).pixel(8, 8), qRgb(255, 0, 255)) << "the theme's zoom-in";
  // The theme lacks zoom-out: ours, painted.
  EXPECT_EQ(At16(ToolIcon(TToolImage::ZoomOut)), At16(PaintedToolIcon(TToolImage::ZoomOut)));
  EXPECT_NE(At16(ToolIcon(TToolImage::ZoomOut)).pixel(8, 8), qRgb(255, 0, 255));
  // A theme without any icon falls back for every image.
  QIcon::setThemeName(QStringLiteral("jexempty"));
  for (const TToolImage image : {TToolImage::ZoomIn, TToolImage::NewProject, TToolImage::Help, TToolImage::NewNote}) {
    EXPECT_FALSE(At16(ToolIcon(image)).isNull());
    EXPECT_EQ(At16(ToolIcon(image)), At16(PaintedToolIcon(image)));
  }
  // Standard meanings carry the freedesktop names; ours alone carry none.
  EXPECT_STREQ(ToolIconThemeName(TToolImage::OpenProject), "document-open");
  EXPECT_STREQ(ToolIconThemeName(TToolImage::Print), "document-print");
  EXPECT_EQ(ToolIconThemeName(TToolImage::NewNote), nullptr);
}

// At 1.5 and 3 the icon is painted at 24 and 48 pixels, not a smaller picture blown up.
TEST_F(ToolIconsTest, PaintedIconsAreDrawnAtEveryPixelRatio) {
  const auto draw = [](QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(0, 8.5), QPointF(16, 8.5));
  };
  const QIcon icon = PaintIcon(draw);
  for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
    SCOPED_TRACE(ratio);
    const QPixmap pm = icon.pixmap(QSize(16, 16), ratio);
    EXPECT_EQ(pm.width(), qRound(16 * ratio));
    EXPECT_EQ(pm.toImage().convertToFormat(QImage::Format_ARGB32),
              PaintPixmap(draw, 16, ratio).toImage().convertToFormat(QImage::Format_ARGB32));
  }
}

TEST(IconPainter, DarkStrokesTurnLightOnADarkGroundAndColoursStay) {
  const struct {
    QRgb In;
    bool Changes;
  } cases[] = {
      {qRgb(52, 58, 70), true},     // the outline ink
      {qRgb(0, 0, 0), true},        // black
      {qRgb(200, 50, 45), false},   // red keeps its colour
      {qRgb(46, 150, 70), false},   // green
      {qRgb(255, 226, 84), false},  // note yellow
      {qRgb(255, 255, 255), false}, // white
  };
  for (const auto& c : cases) {
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, c.In);
    img.setPixel(1, 0, qRgba(0, 0, 0, 0));
    const QImage out = ForDarkGround(img);
    SCOPED_TRACE(c.In);
    EXPECT_EQ(out.pixel(0, 0) != c.In, c.Changes);
    if (c.Changes) {
      EXPECT_GT(QColor(out.pixel(0, 0)).lightness(), 150);
    }
    EXPECT_EQ(qAlpha(out.pixel(1, 0)), 0) << "transparency stays";
  }
}
