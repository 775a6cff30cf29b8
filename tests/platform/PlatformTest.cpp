/*
 * Checks how the program meets the desktop: stored settings, help page addresses, opening files
 * and addresses, shipped data folders, the navigation images and the real message box. Tests on
 * the PlatformTest fixture share process-wide state, the settings store and the shell opener,
 * which the fixture resets around them. A function given to SetShellOpener stands in for the
 * desktop and decides whether an opening succeeds. Messages are either collected by
 * TScopedTestPrompter or, for the real box, answered from a timer that fires inside its modal
 * loop.
 */
#include "DataFolders.h"
#include "HelpPages.h"
#include "ImageList.h"
#include "QtPrompter.h"
#include "Settings.h"
#include "ShellOpen.h"
#include "TestPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>

namespace {
// Fixture for tests that write settings or replace the shell opener. Both outlive a single test,
// so whatever one leaves behind would change the results of the next.
class PlatformTest : public ::testing::Test {
protected:
  // Cleared before the test as well as after it, because a run that was cut short may have left
  // values behind and several checks rely on a name being unset.
  void SetUp() override { QSettings("Dorvane", "JEX").clear(); }
  void TearDown() override {
    QSettings("Dorvane", "JEX").clear();
    // The openers set in this file capture local variables by reference, so they must not stay
    // installed once the test body has returned.
    SetShellOpener({});
  }
};
} // namespace

TEST_F(PlatformTest, SettingsKeepStringsAndIntegersUnderTheirNames) {
  {
    // The writing object is gone before the reading one is made, so the checks below do not depend
    // on the object that stored the values.
    TSettings s;
    s.WriteString("LastProject", "/home/u/Plan & Co.jex");
    s.WriteInteger("MainTop", -12);
    s.WriteString("MainLeft", "not a number");
  }
  // A second store object sees what the first wrote: the values live in the shared file.
  TSettings s;
  EXPECT_EQ(s.ReadString("LastProject"), "/home/u/Plan & Co.jex");
  EXPECT_EQ(s.ReadInteger("MainTop"), -12);
  // Text that is no number reads as nullopt, the same as a missing name, so a caller cannot
  // mistake it for a stored 0.
  EXPECT_EQ(s.ReadInteger("MainLeft"), std::nullopt);
  EXPECT_EQ(s.ReadInteger("MainHeight"), std::nullopt);
  // Asked after the read above, which also shows that reading a missing name does not create it.
  EXPECT_FALSE(s.ValueExists("MainHeight"));
  EXPECT_EQ(s.ReadString("Missing", "fallback"), "fallback");
  s.DeleteValue("MainTop");
  EXPECT_FALSE(s.ValueExists("MainTop"));
  // Read through plain QSettings to pin the store's two names and the unprefixed key. A change to
  // one of them would make settings already stored unreachable.
  EXPECT_EQ(QSettings("Dorvane", "JEX").value("LastProject").toString(), "/home/u/Plan & Co.jex");
}

TEST_F(PlatformTest, HelpPagesResolveUnderTheConfiguredSite) {
  // Default: the pages shipped beside the program.
  const QUrl index = HelpPageUrl("");
  // An empty page name stands for the index. No help site is set at this point, so the address has
  // to be a local file.
  EXPECT_TRUE(index.isLocalFile());
  EXPECT_TRUE(index.toLocalFile().endsWith("/help/index.htm")) << index.toString().toStdString();

  // Stored without a trailing slash, so the join has to supply one. A page with a leading slash
  // must still land below "/jex"; ordinary URL resolution would replace that path and drop it.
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
  // Answers true as a desktop that found a program would; the results expected below rest on this
  // answer.
  SetShellOpener([&](const QUrl& u) {
    opened << u;
    return true;
  });
  QTemporaryDir dir;
  // The blank in the name checks that the path becomes a proper file URL and is not parsed as a
  // web address.
  const QString file = dir.filePath("a b.txt");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();

  EXPECT_TRUE(ShellOpen(file));
  EXPECT_TRUE(ShellOpen("https://dorvane.example/jex"));
  // A blank target fails without reaching the opener, which is why five calls leave only four
  // entries.
  EXPECT_FALSE(ShellOpen("   "));
  EXPECT_TRUE(OpenHelpPage("html/overlap.htm"));
  EXPECT_TRUE(OpenHelpContents());
  ASSERT_EQ(opened.size(), 4);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(file));
  EXPECT_EQ(opened[1].toString(), "https://dorvane.example/jex");
  // Only the end is compared, because the start depends on where the test program lies.
  EXPECT_TRUE(opened[2].toString().endsWith("/help/html/overlap.htm"));
  EXPECT_TRUE(opened[3].toString().endsWith("/help/index.htm"));

  // The maker's address is a setting; without it there is none (never a page of the build).
  EXPECT_EQ(MakerWebAddress(), "");
  // Written with blanks around it and expected back without them.
  TSettings().WriteString("MakerWebAddress", "  https://dorvane.example ");
  EXPECT_EQ(MakerWebAddress(), "https://dorvane.example");
}

TEST(SharedData, FoundBesideTheInstalledProgramElseInTheBuildTree) {
  QTemporaryDir root;
  const QDir r(root.path());
  // The installed place is looked for one level above the program's folder and the build tree's
  // two levels above. From a/b/c these are a/b/share and a/share, and the nearer one wins when
  // both exist.
  struct Case {
    QStringList made;     // folders that exist
    const char* program;  // the program's folder
    const char* expected; // what is found for "help"
  } cases[] = {
      // Installed: <prefix>/bin/jexdesk finds <prefix>/share/jexarium/help.
      {{"usr/share/jexarium/help"}, "usr/bin", "usr/share/jexarium/help"},
      // Build tree: build/src/shell/jexdesk finds build/share/jexarium/help.
      {{"build/share/jexarium/help"}, "build/src/shell", "build/share/jexarium/help"},
      // Both exist: the installed place wins.
      {{"a/share/jexarium/help", "a/b/share/jexarium/help"}, "a/b/c", "a/b/share/jexarium/help"},
      // Nothing there: the installed place, for a clear message when a page is missing.
      {{}, "x/bin", "x/share/jexarium/help"},
  };
  // The cases share one root and their folders stay, so each uses a top folder of its own;
  // otherwise an earlier case could satisfy a later one.
  for (const Case& c : cases) {
    for (const QString& m : c.made)
      ASSERT_TRUE(r.mkpath(m));
    r.mkpath(c.program);
    EXPECT_EQ(SharedDataFolder(r.filePath(c.program), "help"), r.filePath(c.expected)) << c.program;
  }
  // The other shipped folder goes the same way.
  ASSERT_TRUE(r.mkpath("usr/share/jexarium/example"));
  EXPECT_EQ(SharedDataFolder(r.filePath("usr/bin"), "example"), r.filePath("usr/share/jexarium/example"));
}

// The list is kept by hand: a page newly named in the program is checked only once it is added
// here.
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
  // The slash is joined to JEX_HELP_SOURCE by the preprocessor, so that macro has to be a plain
  // string literal.
  const QString source = QStringLiteral(JEX_HELP_SOURCE "/");
  for (const char* p : pages)
    EXPECT_TRUE(QFileInfo::exists(source + p)) << p;
  // And every page a help context opens.
  for (int context : {107, 1010, 1040, 1050, 1070, 2046, 2063, 2065, 2074, 2075, 2081, 2082, 2100, 2106, 2107,
                      2108, 2123, 2128, 2163, 9999})
    EXPECT_TRUE(QFileInfo::exists(source + HelpContextPage(context))) << context;
}

TEST(NavImages, ThirteenDistinctCrispImagesAndCutBack) {
  // This is a reference to the list itself, so the icon added near the end has to be cut off again
  // or later users of the list would find one image too many.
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
    // Counts pixels that are more than about half opaque. The limit of 12 out of 256 lets a thin
    // line drawing pass but catches an image that is blank or almost so.
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        opaque += qAlpha(small.pixel(x, y)) > 128;
    EXPECT_GT(opaque, 12) << "image " << i << " is nearly empty";
    // Comparing with all earlier images covers every pair. QImage compares by pixel content, so
    // two separately painted but equal images are caught.
    for (const QImage& other : seen)
      EXPECT_NE(other, small) << "image " << i << " repeats an earlier one";
    seen << small;
  }
  // A strip of all images at 1x and 2x for a look by eye.
  if (const QByteArray out = qgetenv("JEX_TEST_OUTPUT"); !out.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(out));
    // Each image gets a cell 56 pixels wide: the small one covers 2 to 18, the large one 20 to 52,
    // and 4 pixels separate it from the next cell.
    QImage strip(NavImage::FixedCount * 56, 40, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    for (int i = 0; i < NavImage::FixedCount; ++i) {
      p.drawPixmap(i * 56 + 2, 2, list.Image(i).pixmap(QSize(16, 16)));
      p.drawPixmap(i * 56 + 20, 4, list.Image(i).pixmap(QSize(32, 32)));
    }
    // The painter must let go of the image before it is saved.
    p.end();
    strip.save(QString::fromLocal8Bit(out) + "/nav_images.png");
  }
  // Add returns the new image's index. Indexes start at 0, so it equals the count before the call.
  const int added = list.Add(QIcon(QPixmap(16, 16)));
  EXPECT_EQ(added, NavImage::FixedCount);
  list.CutBackTo(NavImage::FixedCount);
  EXPECT_EQ(list.Count(), NavImage::FixedCount);
  // An index outside the list on either side gives a null icon.
  EXPECT_TRUE(list.Image(99).isNull());
  EXPECT_TRUE(list.Image(-1).isNull());
}

// The real message box: CR and CR LF breaks become line breaks, text stays plain (a file name
// with "<" is not markup), titles are exactly the kind's word.
TEST(QtPrompter, MessagesShowTheirLinesAsPlainText) {
  // The first case mixes a lone CR with a LF, the second has CR LF, which must become one line
  // break and not two.
  const struct {
    QString text;
    TPrompter::Kind kind;
    QString shown;
    QString title;
  } cases[] = {
      {"An error occurred while loading...\rA new project will be created...\n/home/u/Reisepl\u00e4ne/P_Not.dat, line 1",
       TPrompter::Kind::Error,
       "An error occurred while loading...\nA new project will be created...\n/home/u/Reisepl\u00e4ne/P_Not.dat, line 1",
       "Error"},
      {"Save <b>a.jex</b>?\r\nReally?", TPrompter::Kind::Confirmation, "Save <b>a.jex</b>?\nReally?", "Confirm"},
  };
  for (const auto& c : cases) {
    QString text, title;
    // Starts as the wrong format, so the last check passes only if the box was really read.
    Qt::TextFormat format = Qt::RichText;
    // Message blocks until the box is closed, so the reading and the click are queued beforehand
    // and run once the box's own event loop is turning.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      text = box->text();
      title = box->windowTitle();
      format = box->textFormat();
      // Ends the modal loop and thereby lets Message return. The texts have to be read before
      // this.
      box->button(QMessageBox::Ok)->click();
    });
    TQtPrompter prompter;
    EXPECT_EQ(prompter.Message(c.text, c.kind, TPrompter::Ok), TPrompter::Ok);
    EXPECT_EQ(text, c.shown);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(format, Qt::PlainText);
  }
}

TEST_F(PlatformTest, WhatNoProgramOpensIsSaidOnceAndQuietOpeningsSayNothing) {
  QTemporaryDir dir;
  const QString file = dir.filePath("drawing.odg");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  TScopedTestPrompter prompter;
  // Open is kept as a function so that each way of opening can run once for each desktop answer.
  // Target is the full address the message should name, and Says tells whether that way reports a
  // failure.
  struct Case {
    const char* What;
    std::function<bool()> Open;
    QUrl Target;
    bool Says;
  } cases[] = {
      {"a file", [&] { return ShellOpen(file); }, QUrl::fromLocalFile(file), true},
      {"a web address", [] { return ShellOpen("https://dorvane.example/jex"); }, QUrl("https://dorvane.example/jex"), true},
      {"an address", [] { return ShellOpenUrl(QUrl("mailto:a@dorvane.example")); }, QUrl("mailto:a@dorvane.example"), true},
      {"a help page", [] { return OpenHelpPage("html/overlap.htm"); }, HelpPageUrl("html/overlap.htm"), true},
      {"a file, quietly", [&] { return ShellOpenQuietly(file); }, QUrl::fromLocalFile(file), false},
      {"an address, quietly", [] { return ShellOpenUrlQuietly(QUrl("https://a.example/")); }, QUrl("https://a.example/"), false},
  };
  // Six ways against two desktop answers make twelve runs. A message is due in just four of them:
  // the desktop refuses and the way is not a quiet one.
  for (const bool desktopOpensIt : {false, true}) {
    SetShellOpener([&](const QUrl&) { return desktopOpensIt; });
    for (const Case& c : cases) {
      prompter.Messages.clear();
      // The desktop's answer has to come back unchanged from the quiet and the reporting calls
      // alike.
      EXPECT_EQ(c.Open(), desktopOpensIt) << c.What;
      if (desktopOpensIt || !c.Says) {
        EXPECT_TRUE(prompter.Messages.isEmpty()) << c.What;
        continue;
      }
      ASSERT_EQ(prompter.Messages.size(), 1) << c.What;
      EXPECT_EQ(prompter.Messages[0].Text, NoProgramText(c.Target)) << c.What;
      EXPECT_EQ(prompter.Messages[0].MessageButtons, TPrompter::Ok);
    }
  }
  // The text names the file as the user knows it, and says what to do.
  const QString text = NoProgramText(QUrl::fromLocalFile(file));
  EXPECT_TRUE(text.contains(QDir::toNativeSeparators(file))) << text.toStdString();
  EXPECT_TRUE(text.contains("default applications")) << text.toStdString();
  // Nothing to open is not a desktop without a program: no message.
  prompter.Messages.clear();
  // The result is the same false as for a failed opening; only the absence of a message tells the
  // two apart.
  EXPECT_FALSE(ShellOpen("  "));
  EXPECT_TRUE(prompter.Messages.isEmpty());
}
