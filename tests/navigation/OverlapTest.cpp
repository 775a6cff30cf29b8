// The overlap window: placement, the overlap of two sheets by caption, and the drag of a note.
#include "NavFormSupport.h"

#include "Container.h"
#include "DragObjects.h"
#include "Items.h"
#include "OverLap.h"
#include "Settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QTest>

class OverlapTest : public NavFormTest {
protected:
  void TearDown() override {
    TSettings s;
    for (const char* name : {"OvlTop", "OvlLeft", "OvlHeight", "OvlWidth"})
      s.DeleteValue(QString::fromLatin1(name));
    NavFormTest::TearDown();
  }
  // Selects `inTree` in the navigator and `inList` in the overlap window, then releases a key
  // in the sheet list.
  QStringList Overlap(const TSheetItem* inTree, const TSheetItem* inList) {
    Select(NodeOf(inTree));
    TOverLp* w = Nav->OverLp();
    for (int row = 0; row < w->OvlpSheet->count(); ++row)
      w->OvlpSheet->item(row)->setSelected(w->EntrySheet(row) == inList);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(w->OvlpSheet, &release);
    QStringList out;
    for (int i = 0; i < w->ListBox1->count(); ++i)
      out << w->ListBox1->item(i)->text();
    return out;
  }
  static QStringList Notes(const TOverLp* w) {
    QStringList out;
    for (int i = 0; i < w->ListBox1->count(); ++i)
      out << w->ListBox1->item(i)->text();
    return out;
  }
  TNoteItem* AddOn(TSheetItem* sheet, const char* caption) {
    TNoteItem* n = F.P.AddNote(TNavFixture::Note(caption));
    F.P.PlaceNote(n, sheet);
    return n;
  }
};

TEST_F(OverlapTest, FirstWindowDocksAlongTheMainWindowsRightEdge) {
  Nav->setGeometry(100, 50, 800, 600);
  Nav->RecreateOverLp();
  TOverLp* w = Nav->OverLp();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Overlap"));
  EXPECT_EQ(w->geometry(), QRect(700, 50, 200, 600));
  EXPECT_EQ(w->OvlpSheet->count(), 2);
  EXPECT_EQ(w->OvlpSheet->item(1)->text(), QStringLiteral("Beta"));

  w->setGeometry(20, 30, 300, 200);
  w->close();
  TSettings s;
  EXPECT_EQ(s.ReadInteger(QStringLiteral("OvlTop")), 30);
  EXPECT_EQ(s.ReadInteger(QStringLiteral("OvlWidth")), 300);
  // Replacing the project frees the window; the next one opens where the last one was.
  Nav->AttachProject(nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Nav->OverLp(), nullptr);
  Nav->AttachProject(&F.P);
  Nav->RecreateOverLp();
  EXPECT_EQ(Nav->OverLp()->geometry(), QRect(20, 30, 300, 200));
  // The list controls follow the window's size.
  Nav->OverLp()->show();
  QApplication::processEvents();
  EXPECT_EQ(Nav->OverLp()->OvlpSheet->geometry().width(), (300 - 20) / 2);
  EXPECT_EQ(Nav->OverLp()->ListBox1->height(), 200 - 81);
  Nav->OverLp()->hide();
}

TEST_F(OverlapTest, ListsCaptionsBelowBothSheetsOncePerEqualPair) {
  Nav->RecreateOverLp();
  // Alpha: A, B, Beta (aggregation); Beta: A.
  EXPECT_EQ(Overlap(F.Alpha, F.Beta), QStringList{"A"});
  EXPECT_EQ(Overlap(F.Alpha, F.Alpha), (QStringList{"A", "B", "Beta"}));
  AddOn(F.Beta, "B"); // another note with B's caption
  EXPECT_EQ(Overlap(F.Alpha, F.Beta), (QStringList{"A", "B"})) << "notes match by caption";
  AddOn(F.Alpha, "A");
  EXPECT_EQ(Overlap(F.Alpha, F.Beta), (QStringList{"A", "A", "B"}));
  Select(NodeOf(F.A));
  Nav->OverLp()->ListBox1->clear();
  Nav->OvlapLoop();
  EXPECT_EQ(Nav->OverLp()->ListBox1->count(), 0) << "a note selected in the tree has no overlap";
}

TEST_F(OverlapTest, DragCarriesTheNoteOfTheLastSelectedEntry) {
  Nav->RecreateOverLp();
  EXPECT_EQ(Overlap(F.Alpha, F.Alpha), (QStringList{"A", "B", "Beta"}));
  QListWidget* notes = Nav->OverLp()->ListBox1;
  EXPECT_FALSE(Nav->OverlapDrag(Nav->OverLp())) << "nothing selected: no drag";
  notes->item(0)->setSelected(true);
  notes->item(1)->setSelected(true);
  auto drag = Nav->OverlapDrag(Nav->OverLp());
  auto* dragNotes = dynamic_cast<TDragNotes*>(drag.get());
  ASSERT_TRUE(dragNotes);
  ASSERT_EQ(dragNotes->Count(), 1);
  EXPECT_EQ(dragNotes->Item(0), F.B);
  EXPECT_TRUE(dragNotes->Source()->inherits("TNavForm"));
}

// One overlap window at a time: the command brings it to the front with the project's sheets
// as they are now, keeping the chosen one; replacing the project closes and frees it.
TEST_F(OverlapTest, OneWindowComesToTheFrontAndGoesWithTheProject) {
  Nav->RecreateOverLp();
  QPointer<TOverLp> w = Nav->OverLp();
  ASSERT_TRUE(w);
  w->show();
  EXPECT_EQ(Overlap(F.Alpha, F.Beta), QStringList{"A"});
  w->hide(); // closed by the user
  TSheet gamma;
  gamma.Caption = "Gamma";
  F.P.AddSheet(gamma);
  Nav->RecreateOverLp();
  Nav->OvlapLoop();
  EXPECT_EQ(Nav->OverLp(), w.data()) << "no second window";
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->OvlpSheet->count(), 3);
  ASSERT_EQ(w->OvlpSheet->selectedItems().size(), 1);
  EXPECT_EQ(w->OvlpSheet->selectedItems().front()->text(), "Beta");
  EXPECT_EQ(Notes(w), QStringList{"A"}) << "filled once, not appended to";
  EXPECT_EQ(Nav->findChildren<TOverLp*>().size(), 1);

  Nav->AttachProject(nullptr);
  EXPECT_FALSE(w && w->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  EXPECT_EQ(Nav->OverlapWindow(), nullptr);
  TSettings s;
  EXPECT_TRUE(s.ValueExists(QStringLiteral("OvlTop"))) << "its place is kept for the next one";
}

// Choosing a sheet with the mouse alone fills the notes list.
TEST_F(OverlapTest, AClickOnASheetListsTheOverlap) {
  Select(NodeOf(F.Alpha));
  Nav->RecreateOverLp();
  TOverLp* w = Nav->OverLp();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  const auto click = [w](int row) {
    const QRect r = w->OvlpSheet->visualItemRect(w->OvlpSheet->item(row));
    QTest::mouseClick(w->OvlpSheet->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  };
  click(1); // Beta
  EXPECT_EQ(Notes(w), QStringList{"A"});
  click(0); // Alpha
  EXPECT_EQ(Notes(w), (QStringList{"A", "B", "Beta"}));
  w->hide();
}
