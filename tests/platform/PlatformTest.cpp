#include "HelpPages.h"
#include "ImageList.h"
#include "Settings.h"
#include "ShellOpen.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
class PlatformTest : public ::testing::Test {
protected:
  void SetUp() override { QSettings("Dorvane", "JEX").clear(); }
  void TearDown() override {
    QSettings("Dorvane", "JEX").clear();
    SetShellOpener({});
  }
};
} // namespace

TEST_F(PlatformTest, SettingsKeepStringsAndIntegersUnderTheirNames) {
  {
    TSettings s;
    s.WriteString("LastProject", "/home/u/Plan & Co.jex");
    s.WriteInteger("MainTop", -12);
    s.WriteString("MainLeft", "not a number");
  }
  // A second store object sees what the first wrote: the values live in the shared file.
  TSettings s;
  EXPECT_EQ(s.ReadString("LastProject"), "/home/u/Plan & Co.jex");
  EXPECT_EQ(s.ReadInteger("MainTop"), -12);
  EXPECT_EQ(s.ReadInteger("MainLeft"), std::nullopt);
  EXPECT_EQ(s.ReadInteger("MainHeight"), std::nullopt);
  EXPECT_FALSE(s.ValueExists("MainHeight"));
  EXPECT_EQ(s.ReadString("Missing", "fallback"), "fallback");
  s.DeleteValue("MainTop");
  EXPECT_FALSE(s.ValueExists("MainTop"));
  EXPECT_EQ(QSettings("Dorvane", "JEX").value("LastProject").toString(), "/home/u/Plan & Co.jex");
}

TEST_F(PlatformTest, HelpPagesResolveUnderTheConfiguredSite) {
  // Default: the pages shipped beside the program.
  const QUrl index = HelpPageUrl("");
  EXPECT_TRUE(index.isLocalFile());
  EXPECT_TRUE(index.toLocalFile().endsWith("/help/index.htm")) << index.toString().toStdString();

  TSettings().WriteString("HelpSiteAddress", "https://help.example.org/jex");
  struct Case {
    const char* Page;
    const char* Expected;
  } cases[] = {
      {"html/overlap.htm", "https://help.example.org/jex/html/overlap.htm"},
      {"html\\overlap.htm", "https://help.example.org/jex/html/overlap.htm"},
      {"/html/autosaveandautobackup.htm", "https://help.example.org/jex/html/autosaveandautobackup.htm"},
      // A path that would climb out of the help site lands on the index.
      {"../../evil.htm", "https://help.example.org/jex/index.htm"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HelpPageUrl(c.Page).toString().toStdString(), c.Expected) << c.Page;
}

TEST_F(PlatformTest, OpeningGoesThroughTheShell) {
  QList<QUrl> opened;
  SetShellOpener([&](const QUrl& u) {
    opened << u;
    return true;
  });
  QTemporaryDir dir;
  const QString file = dir.filePath("a b.txt");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();

  EXPECT_TRUE(ShellOpen(file));
  EXPECT_TRUE(ShellOpen("https://dorvane.example/jex"));
  EXPECT_FALSE(ShellOpen("   "));
  EXPECT_TRUE(OpenHelpPage("html/overlap.htm"));
  EXPECT_TRUE(OpenHelpContents());
  ASSERT_EQ(opened.size(), 4);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(file));
  EXPECT_EQ(opened[1].toString(), "https://dorvane.example/jex");
  EXPECT_TRUE(opened[2].toString().endsWith("/help/html/overlap.htm"));
  EXPECT_TRUE(opened[3].toString().endsWith("/help/index.htm"));

  // The maker's address is a setting with a shipped page as fallback.
  EXPECT_TRUE(MakerWebAddress().endsWith("/help/html/about.htm"));
  TSettings().WriteString("MakerWebAddress", "https://dorvane.example");
  EXPECT_EQ(MakerWebAddress(), "https://dorvane.example");
}

TEST(HelpContent, EveryPageTheProgramNamesShipsWithIt) {
  const char* pages[] = {"index.htm",
                         "html/overlap.htm",
                         "html/autosaveandautobackup.htm",
                         "html/showhideproperties.htm",
                         "html/captureideas.htm",
                         "html/changeanote.htm",
                         "html/createrelationtype.htm",
                         "html/edit_options.htm",
                         "html/exportaproject.htm",
                         "html/sheets_in_notes.htm"};
  const QString source = QStringLiteral(JEX_HELP_SOURCE "/");
  for (const char* p : pages)
    EXPECT_TRUE(QFileInfo::exists(source + p)) << p;
  // And every page a help context opens.
  for (int context : {107, 1010, 1040, 1050, 1070, 2046, 2063, 2065, 2074, 2075, 2081, 2082, 2100, 2106, 2107,
                      2108, 2123, 2128, 2163, 9999})
    EXPECT_TRUE(QFileInfo::exists(source + HelpContextPage(context))) << context;
}

TEST(NavImages, ThirteenDistinctCrispImagesAndCutBack) {
  TImageList& list = IL_Nav();
  ASSERT_EQ(list.Count(), NavImage::FixedCount);
  QList<QImage> seen;
  for (int i = 0; i < NavImage::FixedCount; ++i) {
    const QIcon icon = list.Image(i);
    ASSERT_FALSE(icon.isNull()) << i;
    // Painted at 16 and at 32 pixels, not scaled up from 16.
    const QImage small = icon.pixmap(QSize(16, 16)).toImage();
    const QImage big = icon.pixmap(QSize(32, 32)).toImage();
    EXPECT_EQ(small.size(), QSize(16, 16)) << i;
    EXPECT_EQ(big.size(), QSize(32, 32)) << i;
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        opaque += qAlpha(small.pixel(x, y)) > 128;
    EXPECT_GT(opaque, 12) << "image " << i << " is nearly empty";
    for (const QImage& other : seen)
      EXPECT_NE(other, small) << "image " << i << " repeats an earlier one";
    seen << small;
  }
  // A strip of all images at 1x and 2x for a look by eye.
  if (const QByteArray out = qgetenv("JEX_TEST_OUTPUT"); !out.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(out));
    QImage strip(NavImage::FixedCount * 56, 40, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    for (int i = 0; i < NavImage::FixedCount; ++i) {
      p.drawPixmap(i * 56 + 2, 2, list.Image(i).pixmap(QSize(16, 16)));
      p.drawPixmap(i * 56 + 20, 4, list.Image(i).pixmap(QSize(32, 32)));
    }
    p.end();
    strip.save(QString::fromLocal8Bit(out) + "/nav_images.png");
  }
  const int added = list.Add(QIcon(QPixmap(16, 16)));
  EXPECT_EQ(added, NavImage::FixedCount);
  list.CutBackTo(NavImage::FixedCount);
  EXPECT_EQ(list.Count(), NavImage::FixedCount);
  EXPECT_TRUE(list.Image(99).isNull());
  EXPECT_TRUE(list.Image(-1).isNull());
}
