#include "AboutForm.h"
#include "JEXMain.h"
#include "SaveLoadForm.h"
#include "ShellOpen.h"
#include "ShellTestSupport.h"
#include "StartForm.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {
// Saves a picture of a window for a look by eye when the run asks for one.
void Snapshot(QWidget& w, const char* name) {
  // With JEX_TEST_OUTPUT unset or empty nothing is written. Otherwise the folder is made first,
  // because saving a picture does not create one.
  if (const QByteArray out = qgetenv("JEX_TEST_OUTPUT"); !out.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(out));
    w.grab().save(QString::fromLocal8Bit(out) + "/" + name + ".png");
  }
}
} // namespace

TEST(StartForm, StaysThreeTicksUnlessClicked) {
  TStartForm form;
  form.PB_StartUp->setValue(4);
  Snapshot(form, "start_window");
  EXPECT_EQ(form.size(), QSize(253, 197));
  EXPECT_EQ(form.TR_KillTimer->interval(), 1000);
  EXPECT_TRUE(form.TR_KillTimer->isActive());
  ASSERT_NE(form.findChild<QProgressBar*>("PB_StartUp"), nullptr);
  EXPECT_EQ(form.findChild<QLabel*>("StaticText2")->text(), "Opening last project...");
  EXPECT_EQ(form.findChild<QLabel*>("StaticText1")->text(), "jexdesk");

  // At 1000 ms a tick, the third call stands for about three seconds on screen.
  for (bool expected : {false, false, true}) {
    form.TR_KillTimerTimer();
    EXPECT_EQ(form.ReadyToClose, expected) << form.TickCount;
  }

  // A click on the logo does not end the wait by itself; the next tick does.
  TStartForm clicked;
  // The click moves TickCount straight to 3 but leaves ReadyToClose to the timer handler, so one
  // tick is enough here instead of three.
  QTest::mouseClick(clicked.findChild<QLabel*>("img_dorvanelogo"), Qt::LeftButton);
  EXPECT_EQ(clicked.TickCount, 3);
  EXPECT_FALSE(clicked.ReadyToClose);
  clicked.TR_KillTimerTimer();
  EXPECT_TRUE(clicked.ReadyToClose);
}

TEST(StartForm, NamesTheProjectGivenOnTheCommandLineShortenedToFit) {
  struct Case {
    const char* Path;
    const char* Shown; // nullptr: shortened in the middle
  } cases[] = {{"/home/ann/Plan.jex", "Opening Plan.jex..."},
               {"/tmp/a/Ideas for the garden.jex", "Opening Ideas for the garden.jex..."},
               {"/tmp/A very long project name that cannot possibly fit on the start window.jex", nullptr}};
  for (const Case& c : cases) {
    TStartForm form;
    form.ShowOpening(c.Path);
    const QLabel* label = form.StaticText2;
    if (c.Shown) {
      EXPECT_EQ(label->text(), c.Shown);
    } else {
      EXPECT_TRUE(label->text().startsWith("Opening A very")) << label->text().toStdString();
      EXPECT_TRUE(label->text().endsWith(".jex...")) << label->text().toStdString();
      // U+2026 is the single ellipsis character in the middle of a shortened name; the three plain
      // dots that end the text would not match it.
      EXPECT_TRUE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
    }
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << c.Path;
    // The label shows no folder and may drop part of the name, so the tooltip has to carry the
    // full path.
    EXPECT_EQ(label->toolTip(), QDir::toNativeSeparators(c.Path));
  }
}

TEST(ProgressWindow, SitsOverItsOwnerAndGoesAwayAfterAFailure) {
  auto findForm = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TSaveLoadFrm*>(w))
        return f;
    return static_cast<TSaveLoadFrm*>(nullptr);
  };
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize form(115, 26);
  const struct {
    QPoint OwnerAt;
    bool OnScreen; // the owner's bottom right part is on the screen
  } cases[] = {
      {screen.topLeft() + QPoint(10, 20), true},
      {screen.topLeft() + QPoint(200, 150), true},
      {screen.bottomRight() - QPoint(100, 50), false},
  };
  for (const auto& c : cases) {
    QWidget owner;
    owner.resize(400, 300);
    owner.move(c.OwnerAt);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const QRect ownerOnScreen(owner.mapToGlobal(QPoint(0, 0)), owner.size());
    const QSize frame = owner.frameGeometry().size() - owner.size();
    // 150 left of the owner's right edge and 80 above its bottom edge, wherever the owner is;
    // an owner reaching past the screen's bottom right keeps the window on the screen.
    const QPoint expected =
        c.OnScreen ? owner.mapToGlobal(QPoint(400 - 150, 300 - 80))
                   : screen.bottomRight() + QPoint(1, 1) - QPoint(form.width(), form.height()) - QPoint(frame.width(), frame.height());
    QRect seen;
    QString seenText;
    bool stayOnTop = false;
    EXPECT_THROW(RunWithProgressWindow(&owner, "Saving data...",
                                       [&] {
                                         TSaveLoadFrm* f = findForm();
                                         ASSERT_NE(f, nullptr);
                                         seen = f->frameGeometry();
                                         seenText = f->Panel2->text();
                                         stayOnTop = f->windowFlags() & Qt::WindowStaysOnTopHint;
                                         EXPECT_TRUE(f->isVisible());
                                         EXPECT_EQ(f->windowTitle(), "JEX");
                                         throw std::runtime_error("disk full");
                                       }),
                 std::runtime_error);
    EXPECT_EQ(seen.topLeft(), expected);
    EXPECT_EQ(seen.size(), form + frame);
    EXPECT_TRUE(screen.contains(seen));
    EXPECT_EQ(ownerOnScreen.contains(seen), c.OnScreen);
    EXPECT_EQ(seenText, "Saving data...");
    EXPECT_TRUE(stayOnTop);
    EXPECT_EQ(findForm(), nullptr);
  }
}

class ProgressWindowTest : public ShellTest {};

TEST_F(ProgressWindowTest, SavesAndBackupsShowItOverTheMainWindow) {
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  TJEXMain main;
  main.resize(400, 300);
  // Away from the screen's top left corner, where the owner's size alone would put it elsewhere.
  main.move(QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(350, 250));
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  ASSERT_TRUE(main.OpenProject(plan));
  const struct {
    const char* Message;
    std::function<bool()> Run;
  } cases[] = {
      {"Saving data...", [&] { return main.WriteProject(plan); }},
      {"Saving backup...", [&] { return main.SaveBackup(Path("bk/b.jex")); }},
  };
  for (const auto& c : cases) {
    QRect seen;
    QString text;
    // The window paints itself once before the work, and so lets this timer run.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TSaveLoadFrm*>(w); f && f->isVisible()) {
          seen = f->frameGeometry();
          text = f->Panel2->text();
        }
    });
    ASSERT_TRUE(c.Run()) << c.Message;
    EXPECT_EQ(text, c.Message);
    const QRect mainOnScreen(main.mapToGlobal(QPoint(0, 0)), main.size());
    EXPECT_TRUE(mainOnScreen.contains(seen)) << c.Message;
    EXPECT_EQ(seen.topLeft(), main.mapToGlobal(QPoint(400 - 150, 300 - 80))) << c.Message;
  }
}

class AboutTest : public ShellTest {};

TEST_F(AboutTest, ShowsAndOpensTheMakersAddress) {
  QSettings("Dorvane", "JEX").setValue("MakerWebAddress", "https://dorvane.example/");
  QList<QUrl> opened;
  // The opener holds a reference to the local list, so it must be taken out again before this test
  // returns.
  SetShellOpener([&](const QUrl& u) {
    opened << u;
    return true;
  });
  Tfrm_about about;
  about.show();
  Snapshot(about, "about_box");
  EXPECT_EQ(about.windowTitle(), "About Jexarium");
  EXPECT_EQ(about.size(), QSize(265, 257));
  EXPECT_EQ(about.lbWebsite->text(), "https://dorvane.example/");
  EXPECT_TRUE(about.lbWebsite->font().underline());
  EXPECT_EQ(about.lbWebsite->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(about.lbWebsite, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].toString(), "https://dorvane.example/");
  EXPECT_EQ(about.btn_ok->text(), "&Ok");
  about.btn_ok->click();
  EXPECT_EQ(about.result(), QDialog::Accepted);
  EXPECT_FALSE(about.isVisible());

  // No address set: no label at all, never a path of the program's own files.
  QSettings("Dorvane", "JEX").remove("MakerWebAddress");
  about.show();
  EXPECT_FALSE(about.lbWebsite->isVisible());
  QTest::mouseClick(about.btn_ok, Qt::LeftButton);
  // Still the one address from the first click: closing with Ok opened nothing.
  EXPECT_EQ(opened.size(), 1);
  // Set again while the box lives: shown at the next showing.
  QSettings("Dorvane", "JEX").setValue("MakerWebAddress", "https://dorvane.example/jex");
  about.show();
  EXPECT_TRUE(about.lbWebsite->isVisible());
  EXPECT_EQ(about.lbWebsite->text(), "https://dorvane.example/jex");
  about.close();
  SetShellOpener({});
}
