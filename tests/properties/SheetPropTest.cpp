// The sheet window: filling and storing (in order, and not at all when a number is wrong), the
// collected-notes view and the notes list, reuse of what was built, opening and dragging notes,
// and the print document with its margins.
#include "Container.h"
#include "DragObjects.h"
#include "ItemWindows.h"
#include "Items.h"
#include "PropertyWindows.h"
#include "RichEditPane.h"
#include "PoolProp.h"
#include "SheetProp.h"
#include "SheetWindowServices.h"
#include "TestPrompter.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The text goes between the braces as it is, so a brace or backslash in it would be read as
// markup. Callers pass plain words.
std::string Rtf(const char* text) {
  return std::string("{\\rtf1\\ansi ") + text + "\\par}";
}

// A project with two sheets and four notes. "Plan" holds Alpha, B, the aggregation note that
// stands for "Other", and Loose, which has no place; "Other" holds Alpha as well. Many tests use
// the row numbers 0 to 3 that follow from the order of placing, so a new note belongs at the end.
struct Project {
  TContainer P;
  TSheetItem* S;
  TSheetItem* Other;
  TNoteItem* A;
  TNoteItem* B;
  TNoteItem* Agg;
  TNoteItem* Loose;
  Project() {
    TSheet s;
    s.Caption = "Plan";
    // Red sits in the lowest byte: 0x00CCEEFF is red FF, green EE and blue CC.
    s.Color = 0x00CCEEFF;
    s.Width = 3000;
    s.Height = 2000;
    s.Description = Rtf("About the plan");
    S = P.AddSheet(s);
    // The same record is used again, so "Other" shares colour and size with "Plan" and differs in
    // name and in having no description. A later test counts on its width of 3000.
    s.Caption = "Other";
    s.Description.clear();
    Other = P.AddSheet(s);
    A = AddNote("Alpha", Rtf("First text"));
    // Braces and a backslash mean something in RTF. The name carries them to show that names reach
    // the collected view as plain text and not as markup.
    B = AddNote("B {x} \\y", Rtf("Second text"));
    TNote agg;
    agg.Caption = "Other";
    agg.NoteKind = 0;
    // This link makes the note stand for the sheet: a store brings its name and colour in line,
    // and a double click opens the sheet instead of a note.
    agg.AggSheet = Other;
    Agg = P.AddNote(agg);
    Loose = AddNote("Loose", Rtf("Unplaced"));
    P.PlaceNoteAt(A, S, 10, 10);
    P.PlaceNoteAt(B, S, 200, 10);
    P.PlaceNoteAt(Agg, S, 400, 10);
    P.PlaceNote(Loose, S); // belongs to the sheet without a place
    P.PlaceNoteAt(A, Other, 5, 5);
    // Building the project marks it as modified. Clearing the mark here lets a test see its own
    // changes alone.
    P.SetModified(false);
  }
  TNoteItem* AddNote(const char* caption, const std::string& text) {
    TNote n;
    n.Caption = caption;
    n.Text = text;
    return P.AddNote(n);
  }
};

// One string per paragraph, empty ones included, so the spacing between notes can be compared
// exactly.
QStringList Blocks(const QTextDocument& doc) {
  QStringList out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    out << b.text();
  return out;
}

// Counts how often the sheet windows are told to repaint. The callback is global and holds this
// object's address, so the object must not be copied or moved while it is installed, and the
// destructor takes the callback out again.
struct RefreshCounter {
  int Count = 0;
  // Runs inside the refresh, which lets a test look at the project as it is at that very moment.
  std::function<void()> Also;
  RefreshCounter() {
    PropertyServices().RefreshSheetWindows = [this] {
      ++Count;
      if (Also)
        Also();
    };
  }
  ~RefreshCounter() { PropertyServices().RefreshSheetWindows = nullptr; }
};

// Sends the focus-out event straight to the field, so no active window or real change of focus is
// needed. sendEvent() returns after the event was handled, and a store it sets off is then done.
void Leave(QWidget* field) {
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(field, &leave);
}

} // namespace

TEST(SheetPrp, FillShowsTheSheetAndChangesNothingOfIt) {
  Project p;
  TSheetPrp window;
  window.show();
  window.ShowProjectItem(&p.P, p.S);
  EXPECT_EQ(window.GetItem(), p.S);
  EXPECT_TRUE(window.ED_Caption->isVisible());
  EXPECT_EQ(window.ED_Caption->text(), QStringLiteral("Plan"));
  EXPECT_EQ(window.SheetColor(), QColor(0xFF, 0xEE, 0xCC)) << "stored as 0x00BBGGRR";
  // The colour is checked in two places: the value the window holds and the panel that shows it to
  // the user.
  EXPECT_EQ(window.PN_SheetColor->palette().color(QPalette::Window), QColor(0xFF, 0xEE, 0xCC));
  EXPECT_EQ(window.ED_SheetWidth->text(), QStringLiteral("3000"));
  EXPECT_EQ(window.ED_SheetHeight->text(), QStringLiteral("2000"));
  EXPECT_EQ(window.RichViewEdit2->Editor()->toPlainText(), QStringLiteral("About the plan"));
  EXPECT_FALSE(p.P.IsModified()) << "showing a sheet with a description changes nothing";

  // The second sheet has no description. The editor then shows nothing, and showing it must not
  // write an empty document's markup into the sheet.
  window.ShowProjectItem(&p.P, p.Other);
  EXPECT_EQ(p.Other->Description(), "") << "an empty description stays empty";
  EXPECT_FALSE(p.P.IsModified());
  EXPECT_EQ(window.RichViewEdit2->Editor()->toPlainText().trimmed(), QString());
}

// Looking at sheets and leaving every field without a change (the navigator, a floating window
// closed again) writes nothing; a change writes that field alone.
TEST(SheetPrp, StoringWithoutAChangeLeavesTheSheetUnmodified) {
  // Any message that comes up is recorded here, and the check at the end expects none.
  TScopedTestPrompter prompter;
  Project p;
  p.P.SyncAggregationNotes(); // as a store leaves them: in line with their sheets
  p.P.SetModified(false);
  TSheetPrp window;
  window.show();
  // One sheet with a description and one without, as writing back an untouched editor could change
  // either of them.
  for (TSheetItem* sheet : {p.S, p.Other}) {
    SCOPED_TRACE(sheet->Caption());
    window.ShowProjectItem(&p.P, sheet);
    Leave(window.ED_Caption);
    Leave(window.ED_SheetWidth);
    Leave(window.ED_SheetHeight);
    Leave(window.RichViewEdit2->Editor());
    EXPECT_TRUE(window.UpdateItem(true));
    EXPECT_FALSE(p.P.IsModified());
  }
  const std::string description = p.Other->Description();
  // Of all the fields just this one differs from the sheet, so name and description must come
  // through the store untouched.
  window.ED_SheetHeight->setText(QStringLiteral("2500"));
  Leave(window.ED_SheetHeight);
  EXPECT_EQ(p.Other->Height(), 2500);
  EXPECT_TRUE(p.Other->Modified());
  EXPECT_EQ(p.Other->Description(), description);
  EXPECT_EQ(p.Other->Caption(), "Other");
  EXPECT_FALSE(p.S->Modified());
  // Closing stores once more, and the sheet shown first must not be touched by that.
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(p.S->Modified());
  EXPECT_TRUE(prompter.Messages.isEmpty());
}

// What the user types into the size fields reaches the store as typed: a number the sheet cannot
// hold is refused with the size message, never turned into another number.
TEST(SheetPrp, TypedSizesAreStoredOrRefusedAsTyped) {
  struct Case {
    const char* Typed;
    // 0 can serve as the mark for a refusal because it is no valid size itself.
    int Stored; // 0: refused
  } cases[] = {{"-5", 0}, {"10000", 0}, {"0", 0}, {"1e3", 0}, {"250", 250}, {"9999", 9999}};
  TScopedTestPrompter prompter;
  Project p;
  TSheetPrp window;
  window.show();
  // The field can take the focus for the typing below only in an active window.
  QApplication::setActiveWindow(&window);
  window.ShowProjectItem(&p.P, p.S);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    prompter.Messages.clear();
    // Taken anew for each case: the refused ones start from 3000, and the last one from the 250
    // stored before it.
    const int before = p.S->Width();
    window.ED_SheetWidth->setFocus();
    window.ED_SheetWidth->selectAll();
    QTest::keyClick(window.ED_SheetWidth, Qt::Key_Delete);
    // Real key events pass through any check the field makes on input, which setText() would go
    // round. So "-5" must not lose its sign and "1e3" must not become 13 or 1000.
    QTest::keyClicks(window.ED_SheetWidth, QString::fromLatin1(c.Typed));
    EXPECT_EQ(window.ED_SheetWidth->text(), QString::fromLatin1(c.Typed)) << "the field keeps what was typed";
    Leave(window.ED_SheetWidth);
    if (c.Stored) {
      EXPECT_EQ(p.S->Width(), c.Stored);
      EXPECT_TRUE(prompter.Messages.isEmpty());
    } else {
      EXPECT_EQ(p.S->Width(), before);
      EXPECT_EQ(prompter.MessageTexts(),
                QStringList{"The width of the sheet must be a whole number from 1 to 9999.\rNothing of the sheet was stored."});
    }
  }
}

// An empty name is refused as in the navigator: the field gets the name back, the user is told.
TEST(SheetPrp, AnEmptyNameIsRefusedAndTheRestStored) {
  TScopedTestPrompter prompter;
  Project p;
  TSheetPrp window;
  window.show();
  window.ShowProjectItem(&p.P, p.S);
  // A name of blanks counts as empty, just like one with no characters at all.
  for (const char* typed : {"", "   "}) {
    SCOPED_TRACE(typed);
    prompter.Messages.clear();
    window.ED_Caption->setText(QString::fromLatin1(typed));
    // The width is changed along with the bad name, to show that a refused name, unlike a refused
    // size, does not hold up the other fields.
    window.ED_SheetWidth->setText(QStringLiteral("2222"));
    Leave(window.ED_Caption);
    QApplication::processEvents(); // the message comes once the focus change is over
    EXPECT_EQ(p.S->Caption(), "Plan");
    EXPECT_EQ(window.ED_Caption->text(), QStringLiteral("Plan"));
    EXPECT_EQ(p.S->Width(), 2222) << "the other fields are stored";
    EXPECT_EQ(prompter.MessageTexts(), QStringList{"A name cannot be empty. The name stays \"Plan\"."});
  }
}

// One store has to go in this order: pending note edits, the sheet's fields, the aggregation
// notes, the repaint. The test takes a reading at two points on the way and compares the rest
// afterwards.
TEST(SheetPrp, StoreWritesInOrderThenSyncsAggregationNotesThenRefreshes) {
  TScopedTestPrompter prompter;
  Project p;
  RefreshCounter refresh;
  std::string aggCaptionAtRefresh;
  refresh.Also = [&] { aggCaptionAtRefresh = p.Agg->Caption(); };
  TSheetPrp window;
  window.show();
  // "Other" is shown because it is the sheet that the aggregation note stands for.
  window.ShowProjectItem(&p.P, p.Other);

  // A note editor with an edit not yet written back: it must reach its note before the sheet
  // is stored, so the store and everything after it sees the note's text.
  TRichEditPane noteEditor;
  noteEditor.LoadRtf(p.A->Text());
  std::vector<std::string> order;
  QObject::connect(&noteEditor, &TRichEditPane::WriteBack, [&] {
    // The sheet's name tells the order: if it already reads "Renamed" when the note is written
    // back, the sheet was stored too early.
    order.push_back(p.Other->Caption() == "Renamed" ? "note after the sheet" : "note before the sheet");
    p.A->SetText(noteEditor.Rtf());
  });
  noteEditor.Editor()->textCursor().insertText(QStringLiteral("typed "));
  ASSERT_TRUE(noteEditor.HasPendingEdit());

  window.ED_Caption->setText(QStringLiteral("Renamed"));
  window.ED_SheetWidth->setText(QStringLiteral("1234"));
  window.ED_SheetHeight->setText(QStringLiteral("567"));
  window.SetSheetColor(QColor(0x11, 0x22, 0x33));
  ASSERT_TRUE(window.UpdateItem(true));
  // Comparing the whole vector also shows that the note was written back exactly once.
  EXPECT_EQ(order, std::vector<std::string>{"note before the sheet"});
  EXPECT_FALSE(noteEditor.HasPendingEdit());
  EXPECT_NE(p.A->Text().find("typed"), std::string::npos);
  EXPECT_EQ(p.Other->Caption(), "Renamed");
  EXPECT_EQ(p.Other->Width(), 1234);
  EXPECT_EQ(p.Other->Height(), 567);
  // Red 0x11 goes to the lowest byte and blue 0x33 to the third, which gives 0x00332211.
  EXPECT_EQ(p.Other->Color(), 0x00332211u);
  EXPECT_EQ(p.Agg->Caption(), "Renamed") << "the aggregation note follows its sheet";
  EXPECT_EQ(p.Agg->Color(), 0x00332211u);
  // Four fields changed, but they go in with one store and cause one repaint.
  EXPECT_EQ(refresh.Count, 1);
  EXPECT_EQ(aggCaptionAtRefresh, "Renamed") << "sheet windows repaint after the notes are in line";
  EXPECT_TRUE(prompter.Messages.isEmpty());
}

TEST(SheetPrp, AWrongWidthOrHeightStopsTheStoreBeforeAnythingIsWritten) {
  // One of the two numbers is wrong in each row, and Named is the word the message must use for
  // it. "0000" is made of digits but still has the value zero.
  struct Case {
    const char* Width;
    const char* Height;
    const char* Named;
  } cases[] = {
      {"", "100", "width"},      {"0", "100", "width"},      {"abc", "100", "width"},
      {"12.5", "100", "width"},  {"-5", "100", "width"},     {"100", "", "height"},
      {"100", "0", "height"},    {"100", "0000", "height"},
  };
  TScopedTestPrompter prompter;
  Project p;
  RefreshCounter refresh;
  TSheetPrp window;
  window.show();
  window.ShowProjectItem(&p.P, p.S);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Width) + " x " + c.Height);
    prompter.Messages.clear();
    // Name, colour, description and both sizes are set again for each case, so every refusal has
    // something to hold back in each of them.
    window.ED_Caption->setText(QStringLiteral("Changed"));
    window.SetSheetColor(Qt::black);
    window.RichViewEdit2->Editor()->setPlainText(QStringLiteral("changed description"));
    window.ED_SheetWidth->setText(QLatin1String(c.Width));
    window.ED_SheetHeight->setText(QLatin1String(c.Height));
    EXPECT_FALSE(window.UpdateItem(true));
    ASSERT_EQ(prompter.Messages.size(), 1);
    EXPECT_EQ(prompter.Messages[0].Text,
              QStringLiteral("The %1 of the sheet must be a whole number from 1 to 9999.\rNothing of the sheet was stored.")
                  .arg(QLatin1String(c.Named)));
    EXPECT_EQ(prompter.Messages[0].MessageKind, TPrompter::Kind::Error);
    // The colour could not be wrong by itself. That it stays shows that both numbers are checked
    // before the first field is written.
    EXPECT_EQ(p.S->Color(), 0x00CCEEFFu) << "not even the colour";
    EXPECT_EQ(p.S->Caption(), "Plan");
    EXPECT_EQ(p.S->Width(), 3000);
    EXPECT_EQ(p.S->Height(), 2000);
    EXPECT_EQ(p.S->Description(), Rtf("About the plan"));
    EXPECT_EQ(p.Agg->Caption(), "Other");
    EXPECT_EQ(refresh.Count, 0);
  }
  // Closing with a wrong number keeps the window open so it can be put right.
  QCloseEvent close;
  QApplication::sendEvent(&window, &close);
  EXPECT_FALSE(close.isAccepted());
  // 9999 and 1 are the two ends of the allowed range.
  window.ED_SheetHeight->setText(QStringLiteral("9999"));
  window.ED_SheetWidth->setText(QStringLiteral("1"));
  EXPECT_TRUE(window.close()) << "right numbers: closing stores";
  EXPECT_EQ(p.S->Width(), 1);
  EXPECT_EQ(p.S->Height(), 9999);
  // The refused stores left the typed values in the window, so they go into the sheet now that the
  // numbers are right.
  EXPECT_EQ(p.S->Caption(), "Changed");
  EXPECT_NE(p.S->Description().find("changed description"), std::string::npos);
}

// The refresh count runs through the whole test: width 1, height 2, description 3, a cancelled
// colour dialog adds none, and the chosen colour makes 4.
TEST(SheetPrp, LeavingAFieldStoresAndTheDescriptionIsWrittenOnlyWhenEdited) {
  TScopedTestPrompter prompter;
  Project p;
  RefreshCounter refresh;
  TSheetPrp window;
  window.show();
  window.ShowProjectItem(&p.P, p.S);
  const std::string original = p.S->Description();

  window.ED_SheetWidth->setText(QStringLiteral("4000"));
  Leave(window.ED_SheetWidth);
  EXPECT_EQ(p.S->Width(), 4000);
  EXPECT_EQ(p.S->Description(), original) << "an unedited description is left as stored";
  EXPECT_EQ(refresh.Count, 1);

  window.ED_SheetHeight->setText(QStringLiteral("4100"));
  Leave(window.ED_SheetHeight);
  EXPECT_EQ(p.S->Height(), 4100);

  QTest::keyClicks(window.RichViewEdit2->Editor(), QStringLiteral("More"));
  // The mark comes with the keystroke, while the text itself reaches the sheet when the field is
  // left.
  EXPECT_TRUE(p.S->Modified()) << "an edit marks the sheet at once";
  Leave(window.RichViewEdit2->Editor());
  EXPECT_NE(p.S->Description(), original);
  EXPECT_NE(p.S->Description().find("More"), std::string::npos);
  EXPECT_EQ(refresh.Count, 3);

  // The colour panel: a cancelled dialog stores nothing, a chosen colour stores at once.
  prompter.ColourAnswers.push_back(std::nullopt);
  QTest::mouseDClick(window.PN_SheetColor, Qt::LeftButton);
  EXPECT_EQ(refresh.Count, 3);
  prompter.ColourAnswers.push_back(QColor(0, 0, 255));
  QTest::mouseDClick(window.PN_SheetColor, Qt::LeftButton);
  // Pure blue lands in the third byte, so 255 becomes 0x00FF0000.
  EXPECT_EQ(p.S->Color(), 0x00FF0000u);
  EXPECT_EQ(refresh.Count, 4);
}

TEST(SheetPrp, DeletedSheetIsNeverWritten) {
  Project p;
  TSheetPrp window;
  window.show();
  window.ShowProjectItem(&p.P, p.Other);
  p.Other->Delete();
  window.ED_SheetWidth->setText(QStringLiteral("77"));
  // True although nothing was stored: a sheet that is gone is no wrong input, so it must not hold
  // the caller back as a refused number does.
  EXPECT_TRUE(window.UpdateItem(true));
  EXPECT_TRUE(window.ItemGone);
  EXPECT_FALSE(window.isVisible());
  // Showing a live sheet clears the mark and fills the fields anew, so the 77 typed before is
  // gone.
  window.ShowProjectItem(&p.P, p.S);
  EXPECT_FALSE(window.ItemGone) << "a new sheet makes the window work again";
  EXPECT_EQ(window.ED_SheetWidth->text(), QStringLiteral("3000"));
}

TEST(SheetPrp, CollectedNotesFollowThePositionsWithThreeEmptyParagraphsBeforeEachName) {
  Project p;
  // A second position of the same note on the sheet shows it twice.
  TPosition again;
  again.Note = p.A;
  again.Sheet = p.S;
  again.X = 50;
  again.Y = 300;
  p.P.AddPosition(again);
  TSheetPrp window;
  window.ShowProjectItem(&p.P, p.S);
  const QStringList blocks = Blocks(*window.RichViewEdit3->document());
  // Three empty paragraphs stand before the first name and two before each later one. The
  // aggregation note has no text, and that still takes an empty paragraph of its own after
  // "Other".
  const QStringList expected = {
      "", "", "", "Alpha", "First text",
      "", "", "B {x} \\y", "Second text",
      "", "", "Other", "",
      "", "", "Loose", "Unplaced",
      "", "", "Alpha", "First text"};
  EXPECT_EQ(blocks, expected) << blocks.join(QStringLiteral("|")).toStdString();
  EXPECT_TRUE(window.RichViewEdit3->isReadOnly());
  EXPECT_EQ(window.RichViewEdit3->textCursor().position(), 0) << "the caret starts at the top";
}

TEST(SheetPrp, NotesListShowsEachPositionWithItsImage) {
  Project p;
  TSheetPrp window; // no container, as a sheet window may have it
  // The second round shows the same sheet again, where a list that is not emptied or reused would
  // come to eight rows.
  for (int round = 0; round < 2; ++round) {
    window.ShowItem(p.S);
    ASSERT_EQ(window.RowCount(), 4) << "showing again does not double the list";
    // Image 4 goes with a note that has a place on the sheet, 2 with one that belongs to it
    // without a place, and 1 with the aggregation note.
    const struct {
      TNoteItem* Note;
      int Image;
      QString Caption;
    } rows[] = {{p.A, 4, "Alpha"}, {p.B, 4, "B {x} \\y"}, {p.Agg, 1, "Other"}, {p.Loose, 2, "Loose"}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(window.RowNote(i), rows[i].Note) << i;
      EXPECT_EQ(window.RowImage(i), rows[i].Image) << i;
      EXPECT_EQ(window.LV_Contents->model()->index(i, 0).data().toString(), rows[i].Caption);
      EXPECT_FALSE(window.LV_Contents->model()->index(i, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    }
  }
  EXPECT_EQ(window.LV_Contents->viewMode(), QListView::IconMode);
  EXPECT_EQ(window.LV_Contents->selectionMode(), QAbstractItemView::ExtendedSelection);
}

// Each sheet's view is kept and built again when something it shows has changed. BuildCount tells
// the two cases apart, as the contents alone would look the same.
TEST(SheetPrp, SwitchingSheetsReusesWhatDidNotChange) {
  Project p;
  TSheetPrp window;
  window.ShowProjectItem(&p.P, p.S);
  window.ShowProjectItem(&p.P, p.Other);
  EXPECT_EQ(window.BuildCount(), 2);
  const QTextDocument* planView = nullptr;
  window.ShowProjectItem(&p.P, p.S);
  // The address of the document is kept to show later that the very same object comes back and not
  // an equal copy.
  planView = window.RichViewEdit3->document();
  window.ShowProjectItem(&p.P, p.Other);
  window.ShowProjectItem(&p.P, p.S);
  EXPECT_EQ(window.BuildCount(), 2) << "back and forth builds nothing new";
  EXPECT_EQ(window.RichViewEdit3->document(), planView);

  // Do makes one change to what the first sheet shows, and Shows is a text that must then be in
  // its view.
  struct Change {
    const char* What;
    std::function<void()> Do;
    const char* Shows;
  } changes[] = {
      {"a note's text", [&] { p.B->SetText(Rtf("Rewritten")); }, "Rewritten"},
      {"a note's name", [&] { p.B->SetCaption("Beta"); }, "Beta"},
      {"a note placed", [&] { p.P.PlaceNoteAt(p.Loose, p.S, 1, 1); }, "Unplaced"},
      {"a new position", [&] { p.P.PlaceNote(p.AddNote("Newcomer", Rtf("New")), p.S); }, "Newcomer"},
  };
  int builds = window.BuildCount();
  for (const Change& c : changes) {
    SCOPED_TRACE(c.What);
    c.Do();
    // Going by way of the other sheet and back must cost exactly one build. Two would mean that
    // the other sheet, which the change did not touch, was built again as well.
    window.ShowProjectItem(&p.P, p.Other);
    window.ShowProjectItem(&p.P, p.S);
    EXPECT_EQ(window.BuildCount(), builds + 1);
    builds = window.BuildCount();
    EXPECT_TRUE(window.RichViewEdit3->toPlainText().contains(QLatin1String(c.Shows)));
  }
  EXPECT_EQ(window.RowImage(3), 4) << "the placed note's image changed with it";
  // Four notes and the newcomer. Giving Loose a place changed the entry it had and added no second
  // row.
  EXPECT_EQ(window.RowCount(), 5);

  // A change to the sheet on show: what the views hold is replaced while they hold it.
  p.A->SetText(Rtf("Shown and changed"));
  window.ShowProjectItem(&p.P, p.S);
  EXPECT_EQ(window.BuildCount(), builds + 1);
  EXPECT_TRUE(window.RichViewEdit3->toPlainText().contains(QStringLiteral("Shown and changed")));
  EXPECT_EQ(window.RowCount(), 5);

  // Only a few sheets are kept; one shown long ago is built again.
  std::vector<TSheetItem*> more;
  // As many new sheets are shown as views are kept, which pushes out the view of the first one.
  for (int i = 0; i < TSheetPrp::KeptViews; ++i) {
    TSheet s;
    more.push_back(p.P.AddSheet(s));
    window.ShowProjectItem(&p.P, more.back());
  }
  builds = window.BuildCount();
  window.ShowProjectItem(&p.P, p.S);
  EXPECT_EQ(window.BuildCount(), builds + 1);
}

TEST(SheetPrp, DoubleClickOpensNotesAndTheSheetsAggregationNotesStandFor) {
  Project p;
  std::vector<TPropertyFrm*> notesMade;
  struct TFakeNotePrp : TPropertyFrm {
    using TPropertyFrm::TPropertyFrm;
    TPoolItem* Item = nullptr;
    void* GetItem() const override { return Item; }
    void ShowProjectItem(TContainer* project, TPoolItem* item) override {
      SetContainer(project);
      Item = item;
    }
  };
  RegisterSheetAndAttachWindows();
  RegisterPropertyWindow(TPropertyKind::Note, [&](QWidget* parent) {
    notesMade.push_back(new TFakeNotePrp(parent));
    return notesMade.back();
  });
  // The main program normally supplies this height; 480 is the least the opened window may have
  // below.
  PropertyServices().FloatingWindowHeight = [] { return 480; };
  TSheetPrp window;
  window.show();
  window.ShowProjectItem(&p.P, p.S);
  EXPECT_EQ(window.LV_ContentsDblClick(), nullptr) << "nothing selected";

  auto select = [&](int row) {
    // The row becomes the current one and also the only selected one, whatever was selected
    // before.
    window.LV_Contents->selectionModel()->setCurrentIndex(window.LV_Contents->model()->index(row, 0),
                                                          QItemSelectionModel::ClearAndSelect);
  };
  select(2); // the aggregation note
  TPropertyFrm* sheet = window.LV_ContentsDblClick();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(dynamic_cast<TSheetPrp*>(sheet));
  EXPECT_EQ(sheet->GetItem(), p.Other);
  EXPECT_EQ(sheet->Container(), &p.P);
  EXPECT_TRUE(sheet->isWindow());
  EXPECT_TRUE(sheet->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(sheet->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(sheet->geometry().topLeft(), QPoint(0, 71));
  // At least the list's size, and more where the window would not show all of itself.
  EXPECT_GE(sheet->height(), 480);
  EXPECT_GT(sheet->width(), 250);
  // The window may be larger than the 480 given above when its contents need more, so it is held
  // against its own full size too.
  const QSize whole = static_cast<TSheetPrp*>(sheet)->FloatingSize();
  EXPECT_TRUE(sheet->width() >= whole.width() && sheet->height() >= whole.height());
  // The opened window floats on its own but is still a child, so it is destroyed together with the
  // window it came from.
  EXPECT_EQ(sheet->parentWidget(), &window);

  select(0);
  TPropertyFrm* note = window.LV_ContentsDblClick();
  ASSERT_EQ(notesMade.size(), 1u);
  EXPECT_EQ(note, notesMade[0]);
  EXPECT_EQ(note->GetItem(), p.A);
  EXPECT_TRUE(note->isVisible());

  // A note deleted since the list was built opens nothing.
  select(3);
  p.Loose->Delete();
  EXPECT_EQ(window.LV_ContentsDblClick(), nullptr);
  // The registrations are global, and the one for notes refers to a local vector, so they are
  // taken back before the test ends.
  RegisterPropertyWindow(TPropertyKind::Note, nullptr);
  RegisterPropertyWindow(TPropertyKind::Sheet, nullptr);
  RegisterPropertyWindow(TPropertyKind::Attach, nullptr);
  PropertyServices().FloatingWindowHeight = nullptr;
}

TEST(SheetPrp, DragCarriesTheSelectedNotesInListOrder) {
  Project p;
  TSheetPrp window;
  window.ShowProjectItem(&p.P, p.S);
  EXPECT_FALSE(window.LV_ContentsStartDrag()) << "nothing selected, nothing to drag";
  QItemSelectionModel* selection = window.LV_Contents->selectionModel();
  // Row 3 is selected before row 1 on purpose: the drag must list the notes by row, B and then
  // Loose, and not by the order of selecting.
  selection->select(window.LV_Contents->model()->index(3, 0), QItemSelectionModel::Select);
  selection->select(window.LV_Contents->model()->index(1, 0), QItemSelectionModel::Select);
  auto drag = window.LV_ContentsStartDrag();
  auto* notes = dynamic_cast<TDragNotes*>(drag.get());
  ASSERT_TRUE(notes);
  ASSERT_EQ(notes->Count(), 2);
  EXPECT_EQ(notes->Item(0), p.B);
  EXPECT_EQ(notes->Item(1), p.Loose);
  EXPECT_FALSE(window.LV_Contents->acceptDrops());
}

TEST(SheetPrp, PrintDocumentIsTheDescriptionThenTheCollectedNotesWithinTwentyMillimetres) {
  Project p;
  TSheetPrp window;
  window.ShowProjectItem(&p.P, p.S);
  // The caller owns the returned document, which is separate from the ones the window shows.
  const std::unique_ptr<QTextDocument> doc = window.FillRichViewEdit5();
  EXPECT_EQ(doc->toPlainText(),
            window.RichViewEdit2->Editor()->toPlainText() + QLatin1Char('\n') + window.RichViewEdit3->toPlainText());
  // Of the four line breaks the first ends the description, and the other three are the empty
  // paragraphs before the first name.
  EXPECT_TRUE(doc->toPlainText().startsWith(QStringLiteral("About the plan\n\n\n\nAlpha\nFirst text")));

  // Printed onto a PDF page: the ink starts 20 mm from the left and top edges.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
  {
    // The inner block ends the writer's life, and that completes the file before it is loaded
    // below.
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter); // replaced by the print
    TSheetPrp::PrintDocument(*doc, writer);
  }
  QPdfDocument pdf;
  ASSERT_EQ(pdf.load(path), QPdfDocument::Error::None);
  ASSERT_GE(pdf.pageCount(), 1);
  const QSizeF points = pdf.pagePointSize(0);
  // Points are 1/72 inch, so an A4 page of about 595 x 842 points becomes about 826 x 1169 pixels.
  const QSize pixels((points.width() / 72.0 * 100), (points.height() / 72.0 * 100)); // 100 dpi
  QImage page(pixels, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    // The page is drawn over white, so parts the renderer leaves transparent do not count as ink.
    // The painter must be gone before the pixels are read.
    QPainter painter(&page);
    painter.drawImage(0, 0, pdf.render(0, pixels));
  }
  // Both start at the far edge, so a page without ink gives distances far beyond the tolerance and
  // fails.
  int left = page.width(), top = page.height();
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 128) {
        // Just pixels darker than mid-grey reach this point, which keeps the faint edges of
        // smoothed letters from moving the result.
        left = std::min(left, x);
        top = std::min(top, y);
      }
  // One pixel is 0.254 mm, so 20 mm is nearly 79 pixels.
  const double mmPerPixel = 25.4 / 100;
  EXPECT_NEAR(left * mmPerPixel, 20.0, 1.5);
  EXPECT_NEAR(top * mmPerPixel, 20.0, 4.0) << "the first line's ascent starts a little below";
  EXPECT_GE(top * mmPerPixel, 19.5);
}

// The print button asks through the print dialog; it says so when no printer is set up (the
// dialog can still print to a PDF file) and when the printing fails.
TEST(SheetPrp, PrintShowsThePrintDialogAndSaysWhatWentWrong) {
  Project p;
  TSheetPrp window;
  window.ShowProjectItem(&p.P, p.S);
  // The action is looked up by its object name, so renaming it in the window breaks this test.
  QAction* print = window.findChild<QAction*>(QStringLiteral("ToolButton22"));
  ASSERT_NE(print, nullptr);
  QTemporaryDir dir;
  const QString written = dir.filePath(QStringLiteral("sheet.pdf"));
  // The folder does not exist, so the file cannot be created and the printing fails.
  const QString unwritable = dir.filePath(QStringLiteral("no such folder/sheet.pdf"));
  const QString noPrinter = QStringLiteral("No printer is set up. The sheet can still be printed to a PDF file.");
  const QString failed = QStringLiteral("The sheet could not be printed.");
  struct Case {
    const char* Name;
    bool Printers;
    QString Answer;  // empty: the dialog is cancelled
    QStringList Messages;
    bool Written;
  } cases[] = {
      {"cancelled", true, QString(), {}, false},
      {"printed", true, written, {}, true},
      {"no printer, cancelled", false, QString(), {noPrinter}, false},
      {"no printer, printed to a file", false, written, {noPrinter}, true},
      {"printing fails", true, unwritable, {failed}, false},
  };
  for (const Case& c : cases) {
    // A new prompter per case starts with no messages and a dialog count of zero.
    TScopedTestPrompter prompter;
    prompter.Printers = c.Printers;
    prompter.PrintAnswers.push_back(c.Answer);
    // The file of an earlier case must go first. A missing file has size 0, so a size above 0
    // below can come from this case alone.
    QFile::remove(written);
    print->trigger();
    // The dialog comes up without a printer too, because a file can still be chosen in it.
    EXPECT_EQ(prompter.PrintDialogs, 1) << c.Name;
    EXPECT_EQ(prompter.MessageTexts(), c.Messages) << c.Name;
    EXPECT_EQ(QFileInfo(written).size() > 0, c.Written) << c.Name;
    if (c.Written) {
      QPdfDocument pdf;
      ASSERT_EQ(pdf.load(written), QPdfDocument::Error::None) << c.Name;
      EXPECT_GE(pdf.pageCount(), 1) << c.Name;
    }
  }
}

// Here the window is reached through the editor interface, and the test checks that showing and
// storing are passed on to it.
TEST(SheetPrp, SheetWindowEditorShowsAndStoresTheSheet) {
  Project p;
  QWidget owner;
  TSheetItemEditor* editor = CreateSheetEditor(&owner);
  ASSERT_TRUE(editor);
  auto* window = dynamic_cast<TSheetPrp*>(editor->Window());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->parentWidget(), &owner);
  editor->ShowItem(&p.P, p.S);
  EXPECT_EQ(window->Sheet(), p.S);
  window->ED_SheetWidth->setText(QStringLiteral("2500"));
  // The width was set without leaving the field, so the number gets to the sheet through this
  // call.
  editor->UpdateItem(true);
  EXPECT_EQ(p.S->Width(), 2500);
}

TEST(SheetPrp, ShowingAnotherSheetWhileASizeFieldHasTheFocusWritesNothing) {
  TScopedTestPrompter prompter;
  Project p;
  TSheetPrp window;
  window.show();
  window.activateWindow();
  // Without an active window the field would not really have the focus, and the filling below
  // would take none away from it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.ShowProjectItem(&p.P, p.S);
  window.ED_SheetWidth->setFocus();
  ASSERT_TRUE(window.ED_SheetWidth->hasFocus());
  // If the focus change were taken for the user leaving the field, this 12 could end up as the
  // width of the sheet shown next.
  window.ED_SheetWidth->setText(QStringLiteral("12"));
  // Filling moves the focus to the name field: that is not the user leaving the width.
  window.ShowProjectItem(&p.P, p.Other);
  EXPECT_TRUE(window.ED_Caption->hasFocus());
  EXPECT_EQ(p.Other->Width(), 3000) << "the other sheet's width is its own";
  EXPECT_EQ(window.ED_SheetWidth->text(), QStringLiteral("3000"));
  EXPECT_TRUE(prompter.Messages.isEmpty());
}

// A sheet window opened from a list shows all of itself: both tool rows whole (no tool button
// hidden behind the bar's extension), the description editor, the collected notes and the list.
TEST(SheetPrp, AWindowOpenedFromThePoolListShowsEverything) {
  Project p;
  RegisterSheetAndAttachWindows();
  TSheetPoolPrp pool;
  pool.show();
  pool.ShowItem(&p.P.SheetPool());
  pool.SetContainer(&p.P);
  pool.LV_Contents->setCurrentItem(pool.LV_Contents->topLevelItem(0));
  TPropertyFrm* opened = pool.LV_ContentsDblClick();
  auto* window = dynamic_cast<TSheetPrp*>(opened);
  ASSERT_TRUE(window);
  // Sizes and positions are final once the window is on screen and the layout events still waiting
  // have been handled.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QApplication::processEvents();
  // The picture is there to be looked at; nothing checks it. It goes to the folder named by the
  // environment variable, or to /tmp.
  window->grab().save(qEnvironmentVariable("JEX_TEST_OUTPUT", "/tmp") + "/sheetprp_from_pool.png");
  const QRect inside = window->rect();
  const QList<QToolBar*> bars = window->findChildren<QToolBar*>();
  ASSERT_FALSE(bars.isEmpty());
  for (QToolBar* bar : bars) {
    SCOPED_TRACE(bar->objectName().toStdString());
    EXPECT_TRUE(bar->isVisible());
    // The bar's corner is mapped into the window's coordinates first, as its own position is
    // relative to its direct parent.
    EXPECT_TRUE(inside.contains(QRect(bar->mapTo(window, QPoint(0, 0)), bar->size())));
    // This is the name Qt gives the button that a tool bar shows when its actions do not fit.
    for (QToolButton* more : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
      EXPECT_FALSE(more->isVisible()) << "a tool button is hidden behind the extension";
  }
  for (QWidget* part : {static_cast<QWidget*>(window->RichViewEdit2->Editor()), static_cast<QWidget*>(window->RichViewEdit3),
                        static_cast<QWidget*>(window->LV_Contents), static_cast<QWidget*>(window->ED_SheetHeight)}) {
    SCOPED_TRACE(part->objectName().toStdString());
    EXPECT_TRUE(part->isVisible());
    // A part squeezed almost flat by the layout still counts as visible, so a least height is
    // asked for as well.
    EXPECT_GE(part->height(), 20);
    EXPECT_TRUE(inside.contains(QRect(part->mapTo(window, QPoint(0, 0)), part->size())));
  }
  delete window;
  // The registrations are global and are taken back so that later tests start without them.
  RegisterPropertyWindow(TPropertyKind::Sheet, nullptr);
  RegisterPropertyWindow(TPropertyKind::Attach, nullptr);
}
