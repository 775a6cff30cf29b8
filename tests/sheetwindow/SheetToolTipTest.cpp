// The sheet window's tool tip over a note is the note's whole caption, which its box may show
// cut short; elsewhere there is none.
#include "WindowFixture.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {
QString ToolTipAt(TDrawSheet& w, QPoint at) {
  QToolTip::hideText();
  // A tip fades out after a short while.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
  QHelpEvent help(QEvent::ToolTip, at, w.PB_Sheet->mapToGlobal(at));
  QApplication::sendEvent(w.PB_Sheet, &help);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}
} // namespace

TEST(SheetToolTip, ANoteShowsItsWholeCaption) {
  TWindowFixture f;
  f.Note("A caption far too long for the little box it is written in", 20, 20, 60, 30);
  f.Note("", 200, 20, 60, 30);
  TDrawSheet& w = f.Open();
  EXPECT_EQ(ToolTipAt(w, QPoint(40, 30)), QStringLiteral("A caption far too long for the little box it is written in"));
  EXPECT_EQ(ToolTipAt(w, QPoint(150, 150)), QString()) << "none on the bare sheet";
  EXPECT_EQ(ToolTipAt(w, QPoint(220, 30)), QString()) << "none for a note without a caption";
  QToolTip::hideText();
}
