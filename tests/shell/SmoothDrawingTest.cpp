// The View menu's "&Smooth drawing" with real sheet windows hosted by the main window.
#include "AppWindows.h"
#include "Container.h"
#include "DrawSheet.h"
#include "Items.h"
#include "JEXMain.h"
#include "Settings.h"
#include "SheetDrawStyle.h"
#include "ShellTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {
class SmoothDrawingTest : public ShellTest {
protected:
  // The draw style is shared by the whole process, so a test that leaves it on Smooth would affect
  // the ones after it.
  void TearDown() override {
    SetSheetDrawStyle(TDrawStyle::Classic);
    ShellTest::TearDown();
  }
  static TSheetItem* AddSheet(TJEXMain& main, const char* caption) {
    TSheet s;
    s.Caption = caption;
    s.Width = 400;
    s.Height = 300;
    s.Zoom = 100;
    return main.Project().AddSheet(s);
  }
  // Finds the entry by its visible texts, mnemonic ampersands included, so renaming the menu or
  // the entry makes this return null.
  static QAction* SmoothItem(TJEXMain& main) {
    for (QAction* menu : main.menuBar()->actions())
      if (menu->text() == QStringLiteral("&View"))
        for (QAction* a : menu->menu()->actions())
          if (a->text() == QStringLiteral("&Smooth drawing"))
            return a;
    return nullptr;
  }
};
} // namespace

TEST_F(SmoothDrawingTest, TheViewMenuRestylesEveryOpenSheetWindowAndIsRemembered) {
  {
    // The braces destroy this main window before the next one is built, so the second can learn
    // the choice only from what was stored.
    TJEXMain main;
    CreateApplicationWindows(main);
    main.show();
    QAction* smooth = SmoothItem(main);
    ASSERT_NE(smooth, nullptr);
    EXPECT_TRUE(smooth->isCheckable());
    EXPECT_TRUE(smooth->isChecked()) << "smooth unless the settings say otherwise";
    TDrawSheet* a = OpenSheetWindow(main.Project(), AddSheet(main, "A"));
    TDrawSheet* b = OpenSheetWindow(main.Project(), AddSheet(main, "B"));
    EXPECT_EQ(a->DrawStyle(), TDrawStyle::Smooth);
    EXPECT_EQ(b->DrawStyle(), TDrawStyle::Smooth);

    // Triggering a checkable action flips its check mark and runs its handler, just as a click in
    // the menu would.
    smooth->trigger();
    EXPECT_FALSE(smooth->isChecked());
    EXPECT_EQ(a->DrawStyle(), TDrawStyle::Classic);
    EXPECT_EQ(b->DrawStyle(), TDrawStyle::Classic);
    // The window's own style is not enough: both the canvas for the buffer and the one for the
    // screen must have taken it over.
    EXPECT_EQ(a->BufferCanvas->Style, TDrawStyle::Classic);
    EXPECT_EQ(a->ScreenCanvas->Style, TDrawStyle::Classic);
    EXPECT_EQ(TSettings().ReadInteger(QStringLiteral("SmoothDrawing")), 0);
    // A window opened now follows the menu.
    TDrawSheet* c = OpenSheetWindow(main.Project(), AddSheet(main, "C"));
    EXPECT_EQ(c->DrawStyle(), TDrawStyle::Classic);
  }
  {
    // The next start reads the choice back.
    TJEXMain main;
    QAction* smooth = SmoothItem(main);
    ASSERT_NE(smooth, nullptr);
    EXPECT_FALSE(smooth->isChecked());
    EXPECT_EQ(SheetDrawStyle(), TDrawStyle::Classic);
    // Switching back proves the stored value follows the menu in both directions, 0 for classic
    // and 1 for smooth.
    smooth->trigger();
    EXPECT_EQ(SheetDrawStyle(), TDrawStyle::Smooth);
    EXPECT_EQ(TSettings().ReadInteger(QStringLiteral("SmoothDrawing")), 1);
  }
}
