// View > Theme on the real main window: the application's palette follows the choice, which is
// kept for the next start; System gives back the desktop's palette.
#include "JEXMain.h"
#include "Settings.h"
#include "ShellTestSupport.h"
#include "Theme.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {
// Triggers the Theme menu's actions on a main window and compares the application's palette and
// the stored setting with the choice. The palette belongs to the whole process, so the fixture
// saves it before each test and goes back to the System theme afterwards. A second main window
// then shows that the stored choice is applied at construction.
class ThemeTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    Desktop = QApplication::palette();
  }
  void TearDown() override {
    // Runs before the base class cleans up, so a dark or light palette does not leak into later
    // tests.
    ApplyTheme(TTheme::System, false);
    ShellTest::TearDown();
  }
  // Matches menu texts exactly, ampersands included, and returns null when an item is not found.
  static QAction* ThemeItem(TJEXMain& main, const QString& text) {
    for (QAction* menu : main.menuBar()->actions())
      if (menu->text() == QStringLiteral("&View"))
        for (QAction* a : menu->menu()->actions())
          if (a->menu() && a->text() == QStringLiteral("&Theme"))
            for (QAction* t : a->menu()->actions())
              if (t->text() == text)
                return t;
    return nullptr;
  }
  // Runs from 0 for black to 1 for white; the tests' limits of 0.3 and 0.7 tell dark from light
  // without fixing exact colours.
  static double Lightness(QPalette::ColorRole role) { return QApplication::palette().color(role).lightnessF(); }
  QPalette Desktop;
};
} // namespace

TEST_F(ThemeTest, TheViewMenuSwitchesThePaletteAndIsRemembered) {
  {
    TJEXMain main;
    main.show();
    QAction* dark = ThemeItem(main, QStringLiteral("&Dark"));
    QAction* light = ThemeItem(main, QStringLiteral("&Light"));
    QAction* system = ThemeItem(main, QStringLiteral("&System"));
    ASSERT_TRUE(dark && light && system);
    EXPECT_TRUE(system->isChecked()) << "the desktop's scheme unless the settings say otherwise";

    dark->trigger();
    EXPECT_TRUE(dark->isChecked());
    EXPECT_FALSE(system->isChecked());
    EXPECT_LT(Lightness(QPalette::Window), 0.3);
    EXPECT_GT(Lightness(QPalette::WindowText), 0.7);
    EXPECT_LT(Lightness(QPalette::Base), 0.3);
    EXPECT_GT(Lightness(QPalette::Text), 0.7);
    EXPECT_TRUE(PaletteIsDark());
    // Lets the palette change reach the window before the two are compared.
    QApplication::processEvents();
    EXPECT_EQ(main.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window))
        << "the window follows the application's palette";
    EXPECT_EQ(TSettings().ReadString(QStringLiteral("Theme")), QStringLiteral("Dark"));

    light->trigger();
    EXPECT_GT(Lightness(QPalette::Window), 0.7);
    EXPECT_LT(Lightness(QPalette::WindowText), 0.3);
    EXPECT_FALSE(PaletteIsDark());
    EXPECT_EQ(TSettings().ReadString(QStringLiteral("Theme")), QStringLiteral("Light"));

    // Leaves Dark as the stored choice when this window is destroyed.
    dark->trigger();
  }
  // The next start comes up dark.
  ApplyTheme(TTheme::System, false);
  ASSERT_EQ(QApplication::palette().color(QPalette::Window), Desktop.color(QPalette::Window));
  {
    TJEXMain main;
    QAction* dark = ThemeItem(main, QStringLiteral("&Dark"));
    ASSERT_NE(dark, nullptr);
    EXPECT_TRUE(dark->isChecked());
    EXPECT_TRUE(PaletteIsDark());
    ThemeItem(main, QStringLiteral("&System"))->trigger();
    // Compared with the palette saved in SetUp(), as the desktop itself may be light or dark.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Desktop.color(QPalette::Window));
    EXPECT_EQ(QApplication::palette().color(QPalette::Text), Desktop.color(QPalette::Text));
    EXPECT_EQ(TSettings().ReadString(QStringLiteral("Theme")), QStringLiteral("System"));
  }
}

TEST(Theme, NamesRoundTripAndUnknownValuesMeanTheSystem) {
  for (const TTheme t : {TTheme::System, TTheme::Light, TTheme::Dark})
    EXPECT_EQ(ThemeFromName(ThemeName(t)), t);
  // Differs from the stored form "Dark" in case and by a trailing space, and falls back to System.
  EXPECT_EQ(ThemeFromName(QStringLiteral("dark ")), TTheme::System);
  EXPECT_EQ(ThemeFromName(QString()), TTheme::System);
}
