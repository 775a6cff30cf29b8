// Where windows go: restored places fitted onto the screen they land on (a wide screen at scale
// 1 beside a 1600 x 1000 one at scale 2), floating windows centred over their opener, the start
// window out of a question's way, dialogs without a maximise button and with their whole title.
#include "JEXMain.h"
#include "ShellTestSupport.h"
#include "StartForm.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTest>

namespace {
// Checks where windows are placed, first as plain arithmetic on rectangles, then with real windows
// on the screens of the test platform. The arithmetic tests pass screens and frame margins in, so
// they need no window. The window tests look up a screen by name, show a window and compare its
// frame with that screen or with its opener. A name that is not found records a failure and gives
// an empty rectangle, so the test goes on but does not pass. Stored places must be in the settings
// before the main window restores them.
QRect ScreenArea(const char* name) {
  for (QScreen* s : QGuiApplication::screens())
    if (s->name() == QLatin1String(name))
      return s->availableGeometry();
  ADD_FAILURE() << "no screen " << name;
  return {};
}

class PlacementTest : public ShellTest {};

// A window that takes its height as it shows, after anyone watching the show has seen it.
class TGrowingWindow : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    // The top left corner stays put while the height changes, so a 300 x 200 window centred before
    // this line would end with its centre 350 pixels too low.
    resize(width(), 900);
  }
};
} // namespace

TEST(Placement, FitOnScreensTable) {
  // Screens in device-independent pixels: a 1600 x 1000 screen at scale factor 2 is 800 x 500.
  const QRect wide(0, 0, 1920, 1080), laptop2x(1920, 0, 800, 500), above(0, -768, 1024, 768);
  // The order counts: a place that touches no screen goes to the first of these.
  const QList<QRect> screens{wide, laptop2x, above};
  const QMargins none, frame(2, 30, 2, 2);
  struct Case {
    const char* What;
    QRect Wanted;
    QMargins Frame;
    // The position is the corner of the frame, the size is that of the window inside it. With 2
    // pixels left and right, 30 above and 2 below, a full 800 x 500 screen leaves 796 x 468.
    QRect Expected;
  } cases[] = {
      {"fits: unchanged", QRect(100, 80, 1000, 700), none, QRect(100, 80, 1000, 700)},
      {"fits with its frame: unchanged", QRect(100, 80, 1000, 700), frame, QRect(100, 80, 1000, 700)},
      {"2360 x 1720 stored at scale 2 on the small screen", QRect(1930, 10, 2360, 1720), none, QRect(1920, 0, 800, 500)},
      {"the same with a frame: the frame fits too", QRect(1930, 10, 2360, 1720), frame, QRect(1920, 0, 796, 468)},
      {"larger than the wide screen", QRect(-50, -20, 4000, 3000), none, wide},
      {"hanging off the right edge of the small screen", QRect(2600, 300, 400, 300), none, QRect(2320, 200, 400, 300)},
      {"mostly on the screen above", QRect(10, -700, 300, 800), none, QRect(10, -768, 300, 768)},
      {"on no screen: onto the first", QRect(9000, 9000, 640, 480), none, QRect(1280, 600, 640, 480)},
      {"a nonsense size gets a usable one", QRect(100, 100, 0, -5), none, QRect(100, 100, 120, 80)},
  };
  // A window is moved before it is cut: 400 wide at 2600 would end at 3000, past the screen's edge
  // at 2720, so it goes back to 2320. The window 800 high has 700 of its rows on the upper screen
  // and 100 on the wide one, so it goes to the upper one and is cut to 768.
  for (const Case& c : cases)
    EXPECT_EQ(FitOnScreens(c.Wanted, screens, c.Frame), c.Expected) << c.What;
}

TEST(Placement, FirstStartAndCentring) {
  // The first start takes 85 percent of the screen: 1360 of 1600 and 850 of 1000, which leaves
  // margins of 120 and 75.
  const QRect screen(0, 0, 1600, 1000), laptop2x(1920, 0, 800, 500);
  // Most of the screen, centred; a small screen still shows the least size it has room for.
  EXPECT_EQ(FirstStartPlace(screen, {}), QRect(120, 75, 1360, 850));
  // The frame comes out of the same 1360 x 850, so the window itself loses 4 in width and 32 in
  // height while the corner stays.
  EXPECT_EQ(FirstStartPlace(screen, QMargins(2, 30, 2, 2)), QRect(120, 75, 1356, 818));
  // 85 percent of 800 is 680, below the least width of 760, so 760 is used and centred at 1940.
  // The height of 425 is above the least 300 and stays.
  EXPECT_EQ(FirstStartPlace(laptop2x, {}, QSize(760, 300)), QRect(1940, 37, 760, 425));
  // A least width of 1000 does not fit on 800, so the screen's width wins.
  EXPECT_EQ(FirstStartPlace(laptop2x, {}, QSize(1000, 300)), QRect(1920, 37, 800, 425));
  // Centred over the opener; pushed back onto the screen near its edge.
  EXPECT_EQ(CentredOver(QSize(200, 100), QRect(100, 100, 600, 400), screen, {}), QRect(300, 250, 200, 100));
  // Centring alone would give 1450, 925, which ends 50 past the right edge and 25 past the bottom.
  EXPECT_EQ(CentredOver(QSize(200, 100), QRect(1500, 950, 100, 50), screen, {}), QRect(1400, 900, 200, 100));
  // Only the width is cut to the screen; the height fits, so the window is still centred
  // vertically at 250.
  EXPECT_EQ(CentredOver(QSize(3000, 100), QRect(100, 100, 600, 400), screen, {}), QRect(0, 250, 1600, 100));
}

TEST_F(PlacementTest, StoredMainPlaceIsFittedOntoTheScreenItLandsOn) {
  const QRect wide = ScreenArea("Wide"), laptop = ScreenArea("Laptop");
  ASSERT_EQ(laptop.size(), QSize(800, 500)) << "the 1600 x 1000 screen at scale factor 2";
  struct Case {
    const char* What;
    QRect Stored;
    QRect Screen;
  } cases[] = {
      {"2360 x 1720 on the small screen at scale 2", QRect(laptop.x() + 10, 10, 2360, 1720), laptop},
      {"2360 x 1720 on the wide screen", QRect(10, 10, 2360, 1720), wide},
      {"half off the small screen's bottom", QRect(laptop.x() + 100, 400, 600, 400), laptop},
  };
  for (const Case& c : cases) {
    QSettings s("Dorvane", "JEX");
    s.setValue("MainTop", c.Stored.y());
    s.setValue("MainLeft", c.Stored.x());
    s.setValue("MainHeight", c.Stored.height());
    s.setValue("MainWidth", c.Stored.width());
    // Written out before the main window is made, which reads the place back through settings of
    // its own.
    s.sync();
    TJEXMain main;
    // Shown first, because Qt knows the size of a window's frame only once the window is up, and
    // the check below is on the frame.
    main.show();
    main.RestoreWindowSettings();
    EXPECT_TRUE(c.Screen.contains(main.frameGeometry()))
        << c.What << ": " << main.frameGeometry().x() << "," << main.frameGeometry().y() << " "
        << main.frameGeometry().width() << "x" << main.frameGeometry().height();
    EXPECT_EQ(main.screen()->availableGeometry(), c.Screen) << c.What;
    // Being inside the screen would also hold for a window shrunk too far. One stored wider than
    // its screen, such as 2360 on 800, must therefore fill the whole width; the 600 wide one skips
    // this.
    if (c.Stored.width() > c.Screen.width()) {
      EXPECT_EQ(main.frameGeometry().width(), c.Screen.width()) << c.What;
    }
  }
}

TEST_F(PlacementTest, FloatingWindowsOpenCentredOverTheirOpener) {
  TJEXMain main;
  main.move(100, 100);
  main.resize(1200, 800);
  main.show();
  const QRect over = main.frameGeometry();
  struct Case {
    const char* What;
    // A function and not a finished widget, so that each window is made just before its own round.
    std::function<QWidget*()> Make;
  } cases[] = {
      {"a window of its own, never placed", [&] { return new QWidget(&main, Qt::Window); }},
      {"a tool window put at the screen's corner", [&] {
         // A move made by the program before the show does not keep the window in the corner; it
         // is centred like the others.
         auto* w = new QWidget(&main, Qt::Tool);
         w->move(0, 0);
         return w;
       }},
      {"a dialog without a parent", [&] { return new QDialog; }},
      {"a window that grows as it shows", [&] { return new TGrowingWindow(&main, Qt::Window); }},
  };
  for (const Case& c : cases) {
    // Destroyed at the end of the round, before the main window. A child that goes first leaves
    // its parent's list, so it is not deleted twice.
    std::unique_ptr<QWidget> w(c.Make());
    w->resize(300, 200);
    w->show();
    // Lets adjustments that wait in the event queue happen before the place is measured, among
    // them those for the growing window.
    QApplication::processEvents();
    EXPECT_TRUE(w->screen()->availableGeometry().contains(w->frameGeometry())) << c.What;
    // The two distances are added up, and a few pixels are allowed because centres of whole-number
    // rectangles are rounded.
    EXPECT_LE((w->frameGeometry().center() - over.center()).manhattanLength(), 4)
        << c.What << " at " << w->x() << "," << w->y();
  }
}

TEST_F(PlacementTest, TheStartWindowStepsAsideWhileAQuestionIsUp) {
  TJEXMain main;
  main.show();
  // The start window comes up from the event loop some time after the show, so it has to be waited
  // for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return main.StartForm() != nullptr; }, 2000));
  TStartForm* start = main.StartForm();
  ASSERT_TRUE(start->isVisible());
  {
    QMessageBox box(QMessageBox::Question, "Confirm", "Open it anyway?", QMessageBox::Yes | QMessageBox::No, &main);
    // Shown without running its own loop, so the test keeps control. No events are processed
    // before the check: the start window must be gone as soon as the question is up.
    box.show();
    EXPECT_FALSE(start->isVisible()) << "the start window covers the question";
    box.hide();
    EXPECT_TRUE(start->isVisible()) << "the start window stays away once the question is answered";
  }
  start->Clicked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return main.StartUpDone(); }, 3000));
}

TEST_F(PlacementTest, DialogsHaveNoMaximiseButtonAndShowTheirWholeTitle) {
  TJEXMain main;
  main.show();
  QDialog dialog(&main);
  dialog.setWindowTitle("Export the sheet as a picture of its own");
  // A fixed size sets the least and the largest size at once, so the dialog has to get past its
  // own limit of 120 to show the title.
  dialog.setFixedSize(120, 80);
  dialog.show();
  // Decorations chosen by the program (else the desktop adds its own, maximise included).
  EXPECT_TRUE(dialog.windowFlags() & Qt::CustomizeWindowHint);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(dialog.isSizeGripEnabled());
  // Measured in bold, normally the wider form, so that the title also fits where title bars are
  // drawn bold.
  QFont bold = dialog.font();
  bold.setBold(true);
  EXPECT_GT(dialog.width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle())) << "the title is cut";
  EXPECT_TRUE(dialog.isVisible());

  // A message box neither.
  QMessageBox box(QMessageBox::Question, "Confirm", "Save before closing?", QMessageBox::Yes | QMessageBox::No, &main);
  box.show();
  EXPECT_TRUE(box.windowFlags() & Qt::CustomizeWindowHint);
  EXPECT_FALSE(box.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(box.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(box.isVisible());
}
