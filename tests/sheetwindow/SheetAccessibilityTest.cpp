// What a screen reader is told of a sheet window: the sheet area by the sheet's name, the
// selected notes' captions as its description; a colour swatch by its colour.
#include "LinkForms.h"
#include "SheetScrollBox.h"
#include "SheetView.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <gtest/gtest.h>

namespace {
QString Told(QWidget* w, QAccessible::Text what) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(what) : QStringLiteral("<none>");
}

void Repaint(TDrawSheet& w) {
  w.PB_Sheet->repaint();
  QApplication::processEvents();
}
} // namespace

TEST(SheetAccessibility, TheSheetAreaTellsTheSheetAndTheSelectedNotes) {
  TWindowFixture f;
  TNoteItem* a = f.Note("Budget", 20, 20);
  TNoteItem* b = f.Note("Route", 200, 20);
  TDrawSheet& w = f.Open();
  Repaint(w);
  for (QWidget* area : {static_cast<QWidget*>(w.SB_Sheet), w.PB_Sheet}) {
    EXPECT_EQ(Told(area, QAccessible::Name), QStringLiteral("Sheet Ideas"));
    EXPECT_EQ(Told(area, QAccessible::Description), QString()) << "nothing selected";
  }
  const struct {
    std::vector<TNoteItem*> Selected;
    const char* Told;
  } cases[] = {
      {{a}, "Budget"},
      {{b}, "Route"},
      {{a, b}, "2 notes selected: Budget, Route"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Told);
    w.View->ClearSelection();
    for (TNoteItem* n : c.Selected)
      w.View->Select(n);
    Repaint(w);
    EXPECT_EQ(Told(w.SB_Sheet, QAccessible::Description), QString::fromUtf8(c.Told));
  }
}

TEST(SheetAccessibility, AColourSwatchTellsItsColour) {
  TColorSwatch swatch;
  swatch.setAccessibleName(QStringLiteral("Link color"));
  swatch.SetColor(0x000000FF); // red, stored as 0x00BBGGRR
  EXPECT_EQ(Told(&swatch, QAccessible::Name), QStringLiteral("Link color"));
  EXPECT_EQ(Told(&swatch, QAccessible::Description), QStringLiteral("#ff0000"));
}
