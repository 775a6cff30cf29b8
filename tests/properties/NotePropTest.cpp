// The note window: what a fill shows and a store writes, that showing never edits, the deferred
// text, URL capture, link jumps, the sheets page, the logo drag, pictures and the geometry.
#include "Container.h"
#include "Items.h"
#include "ModelUi.h"
#include "NotePages.h"
#include "NoteProp.h"
#include "PropertyWindows.h"
#include "RichEditPane.h"
#include "Rtf.h"
#include "Settings.h"
#include "SheetWindowServices.h"
#include "TestPrompter.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QAction>
#include <QToolButton>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>

namespace {

TNote NoteRec(const char* caption, const char* text = "") {
  TNote n;
  n.Caption = caption;
  n.Text = text;
  return n;
}

// A text the editor cannot hold as it stands (an unknown destination, odd spacing): rewriting it
// would change its bytes.
const char* const Foreign = "{\\rtf1\\ansi{\\*\\unknowndest keep me}  Plain   {\\b bold}\\par}";

// A small saved project: A is placed on Plan only, with a link to the first B and one coming from
// the second. The two notes named B let the tests tell a lookup by name from one by item.
struct Fixture {
  QTemporaryDir Dir;
  TContainer P;
  TSheetItem* S1;
  TSheetItem* S2;
  TSheetItem* S3;
  TNoteItem* A;
  TNoteItem* B1;
  TNoteItem* B2;
  int Refreshes = 0;
  int NavRefreshes = 0;
  Fixture() {
    P.SetFileName((Dir.path() + QStringLiteral("/Ideas.jex")).toStdString());
    TSheet s;
    s.Caption = "Plan";
    S1 = P.AddSheet(s);
    s.Caption = "Alpha";
    S2 = P.AddSheet(s);
    s.Caption = "Zulu";
    S3 = P.AddSheet(s);
    A = P.AddNote(NoteRec("A", Foreign));
    B1 = P.AddNote(NoteRec("B", "{\\rtf1 first B\\par}"));
    B2 = P.AddNote(NoteRec("B", "{\\rtf1 second B\\par}"));
    // Both links below use this relation, so it has to be added before them.
    P.AddRelation(TRelation());
    P.PlaceNote(A, S1);
    P.AddLink(A, B1, P.Relation(0), S1);
    P.AddLink(B2, A, P.Relation(0), S1);
    P.SaveProject(P.FileName());  // the project folder is the temporary one
    // Building the project sets the flag. Clearing it last means that a later change comes from
    // the test itself.
    P.SetModified(false);
    // Both callbacks hold this, so the fixture must stay in place and outlive any window that can
    // trigger them.
    PropertyServices().RefreshSheetWindows = [this] { ++Refreshes; };
    TSheetWindowServices services;
    services.RefreshNavigators = [this] { ++NavRefreshes; };
    SetSheetWindowServices(services);
  }
  // The services are shared by all tests. Two of those cleared here are set by single tests, so
  // they do not reach the next one even if a test stops early.
  ~Fixture() {
    PropertyServices().RefreshSheetWindows = nullptr;
    PropertyServices().MainWindowHeight = nullptr;
    PropertyServices().AskSheetName = nullptr;
    SetSheetWindowServices({});
  }
  QString Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }
};

// Declare it after the fixture, so that it is destroyed first, while the project it shows still
// exists.
struct Window {
  TNotePrp W;
  explicit Window(Fixture& f, TNoteItem* note) {
    W.resize(600, 500);
    W.show();
    W.ShowProjectItem(&f.P, note);
    W.Memo->SetWriteBackDelay(60000);  // only flushes write back during a test
  }
  QTextEdit* Edit() const { return W.Memo->Editor(); }
  // Leaving the name field makes the window store. The event is sent directly, so no real focus
  // change is needed.
  void LeaveCaption() {
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(W.ED_Caption, &leave);
  }
  QStringList Rows(QListWidget* list) const {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
      out << list->item(i)->text();
    return out;
  }
};

// No format is passed to save(), so the extension of the path chooses it.
QString MakeImage(const QString& path, QColor colour) {
  QImage image(12, 8, QImage::Format_RGB32);
  image.fill(colour);
  image.save(path);
  return path;
}

} // namespace

TEST(NotePrp, FillShowsEveryPartOfTheNote) {
  Fixture f;
  // Set before the window is made, so the first fill has to pick it up.
  f.A->SetColor(0x00336699);
  Window w(f, f.A);
  EXPECT_EQ(w.W.ED_Caption->text(), QStringLiteral("A"));
  EXPECT_TRUE(w.W.ED_Caption->isVisible());
  EXPECT_TRUE(w.Edit()->toPlainText().contains(QStringLiteral("bold")));
  EXPECT_EQ(NotePages::PanelColor(w.W.PN_NoteColor), 0x00336699u);
  ASSERT_EQ(w.W.LV_LinksTo->topLevelItemCount(), 1);
  // The link from A to the first B. The row reads B, A and Plan in columns 0, 2 and 3.
  EXPECT_EQ(w.W.LV_LinksTo->topLevelItem(0)->text(0), QStringLiteral("B"));
  EXPECT_EQ(w.W.LV_LinksTo->topLevelItem(0)->text(2), QStringLiteral("A"));
  EXPECT_EQ(w.W.LV_LinksTo->topLevelItem(0)->text(3), QStringLiteral("Plan"));
  ASSERT_EQ(w.W.LV_LinksFrom->topLevelItemCount(), 1);
  EXPECT_EQ(w.W.LV_LinksFrom->topLevelItem(0)->text(0), QStringLiteral("B"));
  EXPECT_EQ(w.Rows(w.W.lst_presentinsheets), QStringList{QStringLiteral("Plan")});
  // The two lists complement each other: A stands on Plan, so the other two sheets are available.
  EXPECT_EQ(w.Rows(w.W.lst_availablesheets), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zulu")}));
  // Sorting stays on for later rebuilds.
  w.W.BitBtn2Sort->setChecked(false);
  TSheet s;
  s.Caption = "Beta";
  f.P.AddSheet(s);
  w.W.BitBtn2Sort->setChecked(true);
  // Refills the lists from the project. Beta was added last, so finding it between Alpha and Zulu
  // shows that the rebuilt list was sorted.
  w.W.UpdateItem(false);
  EXPECT_EQ(w.Rows(w.W.lst_availablesheets),
            (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Zulu")}));
}

// Each list's "Sort" button orders its names as a reader does, whatever their case.
TEST(NotePrp, SortButtonsIgnoreLetterCase) {
  Fixture f;
  const char* const extra[] = {"safety", "beta", "ALPHA 2", "plan B"};
  for (const char* caption : extra) {
    TSheet s;
    s.Caption = caption;
    TSheetItem* sheet = f.P.AddSheet(s);
    if (std::string(caption).find(' ') != std::string::npos)
      f.P.PlaceNote(f.A, sheet);
  }
  Window w(f, f.A);
  struct Case {
    QPushButton* Button;
    QListWidget* List;
    QStringList Sorted;
  } cases[] = {
      {w.W.BitBtn1Sort, w.W.lst_presentinsheets, {"ALPHA 2", "Plan", "plan B"}},
      {w.W.BitBtn2Sort, w.W.lst_availablesheets, {"Alpha", "beta", "safety", "Zulu"}},
  };
  for (const Case& c : cases) {
    QTest::mouseClick(c.Button, Qt::LeftButton);
    ASSERT_TRUE(c.Button->isChecked());
    EXPECT_EQ(w.Rows(c.List), c.Sorted) << c.List->objectName().toStdString();
  }
}

TEST(NotePrp, MerelyShowingNotesMarksNothingModifiedAndKeepsTheirBytes) {
  Fixture f;
  TNotePrp embedded;  // as in the navigator: a page, never a window of its own
  embedded.resize(500, 400);
  embedded.show();
  // A comes round twice, so going back to a note already shown is covered as well as the first
  // visit.
  for (TNoteItem* n : {f.A, f.B1, f.B2, f.A}) {
    embedded.ShowProjectItem(&f.P, n);
    // Page 0 comes last, so that the step to page 1 is a real page change again for the next note.
    for (int page : {1, 2, 0})
      embedded.PC_Note->setCurrentIndex(page);
    // Leaving the field and UpdateItem(true) both run the store on purpose: storing values nobody
    // touched must not count as a change.
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(embedded.ED_Caption, &leave);
    embedded.UpdateItem(true);
  }
  // Writes out anything still pending, so the unchanged bytes below cannot be explained by a write
  // that had yet to come.
  FlushPendingTextEdits();
  embedded.hide();
  EXPECT_FALSE(f.P.IsModified());
  // This text would come back different from a trip through the editor, so equal bytes mean it was
  // not rewritten.
  EXPECT_EQ(f.A->Text(), Foreign);
  EXPECT_EQ(f.B1->Text(), "{\\rtf1 first B\\par}");
}

TEST(NotePrp, AnEmptyNameIsRefusedAndTheOldOneShownAgain) {
  TScopedTestPrompter prompter;
  Fixture f;
  Window w(f, f.A);
  for (const char* typed : {"", " \t "}) {
    SCOPED_TRACE(typed);
    prompter.Messages.clear();
    w.W.ED_Caption->setText(QString::fromLatin1(typed));
    w.LeaveCaption();
    QApplication::processEvents(); // the message comes once the focus change is over
    EXPECT_EQ(f.A->Caption(), "A");
    EXPECT_EQ(w.W.ED_Caption->text(), QStringLiteral("A"));
    EXPECT_EQ(prompter.MessageTexts(), QStringList{"A name cannot be empty. The name stays \"A\"."});
  }
  EXPECT_FALSE(f.P.IsModified());
  w.W.ED_Caption->setText(QStringLiteral("A2"));
  w.LeaveCaption();
  EXPECT_EQ(f.A->Caption(), "A2");
}

// Tab from the name goes on into the text, where what is typed next belongs.
TEST(NotePrp, TabFromTheNameGoesIntoTheText) {
  Fixture f;
  Window w(f, f.B1);
  QApplication::setActiveWindow(&w.W);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.W));
  w.W.ShowFirstPage();
  w.W.ED_Caption->setFocus();
  ASSERT_TRUE(w.W.ED_Caption->hasFocus());
  QTest::keyClick(w.W.ED_Caption, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), w.Edit());
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
  FlushPendingTextEdits();
  EXPECT_NE(f.B1->Text().find("typed"), std::string::npos);
  EXPECT_EQ(f.B1->Caption(), "B");
}

TEST(NotePrp, TypingMarksTheNoteAtOnceAndTheTextIsThereBeforeAnythingReadsIt) {
  Fixture f;
  Window w1(f, f.B1);
  Window w2(f, f.B2);  // several floating editors, each on its own note
  w1.Edit()->setFocus();
  w1.Edit()->moveCursor(QTextCursor::End);
  QTest::keyClicks(w1.Edit(), QStringLiteral(" one"));
  w2.Edit()->moveCursor(QTextCursor::End);
  QTest::keyClicks(w2.Edit(), QStringLiteral(" two"));
  EXPECT_TRUE(f.B1->Modified()) << "modified at the first keystroke";
  EXPECT_TRUE(f.P.IsModified());
  EXPECT_EQ(f.B1->Text(), "{\\rtf1 first B\\par}") << "the RTF waits for a pause";
  // What the main window runs before a save, backup, search or export.
  FlushPendingTextEdits();
  EXPECT_EQ(rtf::PlainTextUtf8(f.B1->Text()), "first B one");
  EXPECT_EQ(rtf::PlainTextUtf8(f.B2->Text()), "second B two");

  // Showing another note writes the pending text of the one shown before into that one.
  QTest::keyClicks(w1.Edit(), QStringLiteral("!"));
  w1.W.ShowProjectItem(&f.P, f.A);
  EXPECT_EQ(rtf::PlainTextUtf8(f.B1->Text()), "first B one!");
  EXPECT_EQ(f.A->Text(), Foreign);

  // Closing stores what was typed.
  QTest::keyClicks(w2.Edit(), QStringLiteral("?"));
  w2.W.close();
  EXPECT_EQ(rtf::PlainTextUtf8(f.B2->Text()), "second B two?");
}

// Two editors on one note (say the navigator's page and a sheet window's editor): what one writes
// shows in the other at once, so the other never writes an old text back over it; what the
// editors show is what the note holds.
TEST(NotePrp, ATextChangedElsewhereShowsInAnOpenEditorAndIsNotOverwritten) {
  Fixture f;
  Window w1(f, f.B1);
  Window w2(f, f.B1);
  auto shown = [](Window& w) { return w.Edit()->toPlainText().toStdString(); };
  auto stored = [&] { return rtf::PlainTextUtf8(f.B1->Text()); };

  w1.Edit()->setFocus();
  w1.Edit()->moveCursor(QTextCursor::End);
  QTest::keyClicks(w1.Edit(), QStringLiteral(" one"));
  FlushPendingTextEdits();
  EXPECT_EQ(stored(), "first B one");
  EXPECT_EQ(shown(w2), "first B one") << "the other editor follows the write";

  w2.Edit()->setFocus();
  w2.Edit()->moveCursor(QTextCursor::End);
  QTest::keyClicks(w2.Edit(), QStringLiteral(" two"));
  FlushPendingTextEdits();
  EXPECT_EQ(stored(), "first B one two") << "the second editor's edit keeps the first one's";
  EXPECT_EQ(shown(w1), "first B one two");

  // Changed by something that is not an editor: an open editor shows it when it is used again.
  f.B1->SetText("{\\rtf1 replaced\\par}");
  QApplication::setActiveWindow(&w2.W);
  QApplication::setActiveWindow(&w1.W); // the user comes back to the window
  EXPECT_EQ(shown(w1), "replaced");
  w1.Edit()->moveCursor(QTextCursor::End);
  QTest::keyClicks(w1.Edit(), QStringLiteral("!"));
  FlushPendingTextEdits();
  EXPECT_EQ(stored(), "replaced!");
  EXPECT_EQ(shown(w2), "replaced!");

  // Both typed before either wrote back: the later write is stored, and both show it.
  w1.Edit()->moveCursor(QTextCursor::End);
  QTest::keyClicks(w1.Edit(), QStringLiteral("a"));
  w2.Edit()->moveCursor(QTextCursor::End);
  QTest::keyClicks(w2.Edit(), QStringLiteral("b"));
  w1.W.Memo->FlushPendingEdit();
  EXPECT_EQ(shown(w2), "replaced!b") << "an editor holding unwritten typing keeps it";
  w2.W.Memo->FlushPendingEdit();
  EXPECT_EQ(stored(), "replaced!b");
  EXPECT_EQ(shown(w1), stored());
  EXPECT_EQ(shown(w2), stored());
}

TEST(NotePrp, ADeletedNoteGetsNothingAndClosesTheWindow) {
  Fixture f;
  Window w(f, f.B1);
  // Leaves an edit waiting for a note that is about to disappear, which is the dangerous case.
  QTest::keyClicks(w.Edit(), QStringLiteral("x"));
  f.B1->Delete();
  FlushPendingTextEdits();  // must not touch the freed note
  EXPECT_TRUE(w.W.UpdateItem(true));
  EXPECT_TRUE(w.W.ItemGone);
  EXPECT_FALSE(w.W.isVisible());

  // An embedded page empties itself instead and works again for the next note.
  QWidget page;
  // The page owns this child and deletes it. Having a parent is what makes it embedded, so it
  // stays visible when its note goes.
  auto* embedded = new TNotePrp(&page);
  page.show();
  embedded->ShowProjectItem(&f.P, f.B2);
  embedded->Memo->SetWriteBackDelay(60000);
  QTest::keyClicks(embedded->Memo->Editor(), QStringLiteral("y"));
  f.B2->Delete();
  embedded->UpdateItem(true);
  EXPECT_TRUE(embedded->ItemGone);
  EXPECT_TRUE(embedded->isVisible());
  // The pointer is dropped along with the contents, so later stores and flushes have no stale note
  // to reach.
  EXPECT_EQ(embedded->Note(), nullptr);
  EXPECT_TRUE(embedded->Memo->Editor()->toPlainText().isEmpty());
  EXPECT_EQ(embedded->LV_LinksTo->topLevelItemCount(), 0);
  FlushPendingTextEdits();
  embedded->ShowProjectItem(&f.P, f.A);
  // ItemGone is not final for an embedded page: showing a living note resets it.
  EXPECT_FALSE(embedded->ItemGone);
  EXPECT_TRUE(embedded->Memo->Editor()->toPlainText().contains(QStringLiteral("bold")));
}

TEST(NotePrp, ColourReachesTheNoteOnlyOnAStoreWhilePropertiesIsActive) {
  Fixture f;
  TScopedTestPrompter prompter;
  Window w(f, f.A);
  const TColor before = f.A->Color();
  w.W.PC_Note->setCurrentWidget(w.W.TS_NoteProp);
  prompter.ColourAnswers.push_back(QColor(255, 0, 0));
  w.W.PanelColorClick();
  // The red channel sits in the lowest byte, so QColor(255, 0, 0) becomes 0x000000FF.
  EXPECT_EQ(NotePages::PanelColor(w.W.PN_NoteColor), 0x000000FFu);
  EXPECT_EQ(f.A->Color(), before) << "a click alone stores nothing";
  // By the time the page change stores, Memo is already the active page, so the chosen colour is
  // left out.
  w.W.PC_Note->setCurrentWidget(w.W.TS_Memo);
  EXPECT_EQ(f.A->Color(), before) << "switching to another page stores with that page active";
  w.LeaveCaption();
  EXPECT_EQ(f.A->Color(), before);
  w.W.PC_Note->setCurrentWidget(w.W.TS_NoteProp);
  // Read after the page switch, so only the refresh caused by the store below can raise it.
  const int refreshes = f.Refreshes;
  w.LeaveCaption();
  // The panel kept the chosen colour through the page changes, and this store finally writes it.
  EXPECT_EQ(f.A->Color(), 0x000000FFu);
  EXPECT_GT(f.Refreshes, refreshes) << "sheet windows repaint the new colour";

  // A double click picks and stores at once; a cancelled dialog changes nothing.
  prompter.ColourAnswers.push_back(QColor(0, 0, 255));
  w.W.PanelColorDblClick();
  EXPECT_EQ(f.A->Color(), 0x00FF0000u);
  // An empty optional stands for the cancelled colour dialog.
  prompter.ColourAnswers.push_back(std::nullopt);
  w.W.PanelColorDblClick();
  EXPECT_EQ(f.A->Color(), 0x00FF0000u);
}

TEST(NotePrp, EnterOrSpaceAfterAnAddressCapturesItAsAnAttachment) {
  struct Case {
    const char* Run;
    const char* Location; // nullptr: nothing made
    const char* Caption;
  } cases[] = {
      {"www.jex.org", "www.jex.org", "jex.org"},
      {"WWW.Jex.org", "WWW.Jex.org", "Jex.org"},
      {"http://jex.org/a", "http://jex.org/a", "jex.org/a"},
      {"https://jex.org/b?c=1", "https://jex.org/b?c=1", "jex.org/b?c=1"},
      {"see:www.jex.org", "www.jex.org", "jex.org"},   // the address inside the word
      {"plain", nullptr, ""},
      {"www.", nullptr, ""},
      {"go to www.x.org now", "www.x.org", "x.org"},    // the address alone, not the run
      {"www.qux.org, is nice", "www.qux.org", "qux.org"},
      {"(see http://jex.org/c).", "http://jex.org/c", "jex.org/c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Run);
    Fixture f;
    Window w(f, f.A);
    w.W.CaptureUrl(QString::fromLatin1(c.Run));
    ASSERT_EQ(f.A->Attachments().MemberCount(), c.Location ? 1 : 0);
    if (!c.Location)
      continue;
    auto* a = f.A->Attachments().MemberAs<TAttachItem>(0);
    EXPECT_EQ(a->Caption(), c.Caption);
    EXPECT_EQ(a->Location(), c.Location);
    EXPECT_EQ(a->LocationKind(), 1);
    EXPECT_EQ(w.W.LV_Contents->count(), 1) << "the list shows it at once";
  }
  // Each address once: a later run holding it again (in any case) makes no second attachment.
  Fixture f;
  Window w(f, f.A);
  w.W.CaptureUrl(QStringLiteral("notes"));
  EXPECT_EQ(f.A->Attachments().MemberCount(), 0);
  w.W.CaptureUrl(QStringLiteral("www.a.org"));
  w.W.CaptureUrl(QStringLiteral("more WWW.A.ORG here"));
  EXPECT_EQ(f.A->Attachments().MemberCount(), 1);
  // Typed for real: the address becomes a link and then an attachment.
  w.Edit()->moveCursor(QTextCursor::End);
  QTest::keyClicks(w.Edit(), QStringLiteral(" http://jex.org "));
  ASSERT_EQ(f.A->Attachments().MemberCount(), 2);
  EXPECT_EQ(f.A->Attachments().MemberAs<TAttachItem>(1)->Location(), "http://jex.org");
}

// Pasted text holding an address, then words typed after it in the same run: one attachment of
// the address, not one of every longer run.
TEST(NotePrp, AnAddressPastedWithWordsIsCapturedAloneAndOnce) {
  Fixture f;
  Window w(f, f.A);
  w.Edit()->setFocus();
  w.Edit()->moveCursor(QTextCursor::End);
  QApplication::clipboard()->setText(QStringLiteral("www.qux.org is nice"));
  QTest::keyClick(w.Edit(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(w.Edit()->toPlainText().contains(QStringLiteral("www.qux.org is nice")));
  QTest::keyClicks(w.Edit(), QStringLiteral(" x y z"));
  QTest::keyClick(w.Edit(), Qt::Key_Return);
  ASSERT_EQ(f.A->Attachments().MemberCount(), 1);
  auto* a = f.A->Attachments().MemberAs<TAttachItem>(0);
  EXPECT_EQ(a->Location(), "www.qux.org");
  EXPECT_EQ(a->Caption(), "qux.org");
}

TEST(NotePrp, LinkJumpsLandOnTheLaterOfTwoNotesWithTheName) {
  Fixture f;
  Window w(f, f.A);
  w.W.LV_LinksTo->setCurrentItem(w.W.LV_LinksTo->topLevelItem(0));
  // The row is resolved by name, so it leads to the second B although the link itself ends at the
  // first.
  EXPECT_EQ(w.W.NoteOfRow(w.W.LV_LinksTo->topLevelItem(0)), f.B2) << "what a drag from the row carries";
  ASSERT_TRUE(w.W.JumpFrom(w.W.LV_LinksTo));  // the link goes to B1, the name is B2's too
  EXPECT_EQ(w.W.Note(), f.B2);
  EXPECT_EQ(w.W.JumpTarget, f.B2);
  EXPECT_EQ(w.Edit()->toPlainText(), QStringLiteral("second B"));
  // A name no note has any more goes nowhere.
  w.W.ShowProjectItem(&f.P, f.A);
  // Renamed after the list was filled, so the row still reads B and the lookup finds no such note.
  f.B1->SetCaption("Gone");
  f.B2->SetCaption("Gone too");
  w.W.LV_LinksFrom->setCurrentItem(w.W.LV_LinksFrom->topLevelItem(0));
  EXPECT_FALSE(w.W.JumpFrom(w.W.LV_LinksFrom));
  EXPECT_EQ(w.W.Note(), f.A);
}

TEST(NotePrp, SheetsPageMovesPlaceAndUnplaceTheNote) {
  Fixture f;
  Window w(f, f.A);
  w.W.PC_Note->setCurrentWidget(w.W.TabSheet1);
  for (int i = 0; i < w.W.lst_availablesheets->count(); ++i)
    w.W.lst_availablesheets->item(i)->setSelected(true);
  w.W.MoveToPresent();
  EXPECT_EQ(f.NavRefreshes, 1);
  for (TSheetItem* s : {f.S2, f.S3}) {
    TPosItem* pos = f.P.FindPosition(f.A, s);
    ASSERT_TRUE(pos);
    EXPECT_EQ(pos->X(), -1);
    EXPECT_EQ(pos->Y(), -1);
  }
  EXPECT_EQ(w.W.lst_availablesheets->count(), 0);
  EXPECT_EQ(w.W.lst_presentinsheets->count(), 3);

  const int refreshes = f.Refreshes;
  w.W.lst_presentinsheets->clearSelection();
  w.W.lst_presentinsheets->findItems(QStringLiteral("Plan"), Qt::MatchExactly)[0]->setSelected(true);
  w.W.MoveToAvailable();
  EXPECT_EQ(f.P.FindPosition(f.A, f.S1), nullptr);
  EXPECT_FALSE(f.A->HasPositionOn(f.S1));
  EXPECT_EQ(f.Refreshes, refreshes + 1) << "the sheet loses the note's box";
  EXPECT_EQ(w.Rows(w.W.lst_availablesheets), QStringList{QStringLiteral("Plan")});

  // New Sheet: the dialog's text names it whatever button closed it; the lists show it.
  PropertyServices().AskSheetName = [] { return QStringLiteral("Type Sheet Name"); };
  const int sheets = f.P.SheetCount();
  w.W.NewSheetClick();
  ASSERT_EQ(f.P.SheetCount(), sheets + 1);
  EXPECT_EQ(f.P.Sheet(sheets)->Caption(), "Type Sheet Name");
  EXPECT_TRUE(w.Rows(w.W.lst_availablesheets).contains(QStringLiteral("Type Sheet Name")));
  // A name cannot be empty here either: the new sheet keeps its default name.
  PropertyServices().AskSheetName = [] { return QStringLiteral("  "); };
  w.W.NewSheetClick();
  ASSERT_EQ(f.P.SheetCount(), sheets + 2);
  EXPECT_EQ(f.P.Sheet(sheets + 1)->Caption(), TSheet().Caption);
  EXPECT_FALSE(TSheet().Caption.empty());
}

// Rows dragged between the two lists of the "&Sheets" page, both ways: the drop is handed what
// the drag starts with, as a real drag hands it.
TEST(NotePrp, SheetsAreDraggedBetweenTheTwoListsBothWays) {
  Fixture f;
  Window w(f, f.A);
  w.W.PC_Note->setCurrentWidget(w.W.TabSheet1);
  TNoteSheetList* present = w.W.lst_presentinsheets;
  TNoteSheetList* available = w.W.lst_availablesheets;
  auto select = [&](TNoteSheetList* list, const char* caption) {
    list->clearSelection();
    list->findItems(QString::fromLatin1(caption), Qt::MatchExactly).value(0)->setSelected(true);
  };
  // Enter, move and drop on the list's viewport, where Qt delivers them; true when dropped.
  auto drag = [&](TNoteSheetList* from, TNoteSheetList* onto) {
    // What the view's drag start hands QDrag: its model's data of the selected rows.
    std::unique_ptr<QMimeData> data(from->model()->mimeData(from->selectionModel()->selectedIndexes()));
    if (!data)
      return false;
    const QPoint at = onto->viewport()->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto->viewport(), &enter);
    if (!enter.isAccepted())
      return false;
    QDragMoveEvent move(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto->viewport(), &move);
    if (!move.isAccepted())
      return false;
    QDropEvent drop(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto->viewport(), &drop);
    return drop.isAccepted();
  };
  ASSERT_EQ(w.Rows(present), QStringList{"Plan"});
  select(available, "Zulu");
  EXPECT_FALSE(drag(available, available)) << "a list takes no drop of its own rows";
  EXPECT_TRUE(drag(available, present));
  EXPECT_TRUE(f.A->HasPositionOn(f.S3));
  EXPECT_EQ(w.Rows(present), (QStringList{"Plan", "Zulu"}));
  EXPECT_EQ(w.Rows(available), QStringList{"Alpha"}) << "the dragged row moved, the others stay";

  select(present, "Plan");
  EXPECT_TRUE(drag(present, available));
  EXPECT_FALSE(f.A->HasPositionOn(f.S1));
  EXPECT_EQ(w.Rows(present), QStringList{"Zulu"});
  EXPECT_EQ(w.Rows(available), (QStringList{"Plan", "Alpha"})) << "in the project's order";

  // Anything else dragged over the lists is refused.
  QMimeData text;
  text.setText(QStringLiteral("Alpha"));
  QDragEnterEvent enter(present->viewport()->rect().center(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(present->viewport(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  // A drag from another note window's list is not this window's either.
  Window other(f, f.B1);
  select(other.W.lst_availablesheets, "Alpha");
  EXPECT_FALSE(drag(other.W.lst_availablesheets, present));
  EXPECT_FALSE(f.A->HasPositionOn(f.S2));
}

// The navigator shows its selected note again whenever the project gains an item (a position
// placed from the Sheets page among them): the page's lists are rebuilt under the move.
TEST(NotePrp, MovingSheetsSurvivesTheNavigatorShowingTheNoteAgain) {
  struct TNavigatorLike : TModelUi {
    std::function<void()> Show;
    int Shown = 0;
    void RefreshNavigators(TPoolItem*) override {
      ++Shown;
      if (Show)
        Show();
    }
    void ShowMessage(const std::string&, TMessageKind) override {}
    void SetNodeText(TTreeNodeHandle, const std::string&) override {}
    void SetNodeImage(TTreeNodeHandle, int, int) override {}
    void DeleteNode(TTreeNodeHandle) override {}
  } navigator;
  TScopedModelUi scope(&navigator);
  Fixture f;
  TNotePrp page; // embedded, as the navigator's note page
  page.resize(500, 400);
  page.show();
  page.ShowProjectItem(&f.P, f.A);
  page.PC_Note->setCurrentWidget(page.TabSheet1);
  navigator.Show = [&] { page.ShowProjectItem(&f.P, f.A); };
  for (int i = 0; i < page.lst_availablesheets->count(); ++i)
    page.lst_availablesheets->item(i)->setSelected(true);
  page.MoveToPresent();
  EXPECT_GT(navigator.Shown, 0);
  EXPECT_TRUE(f.A->HasPositionOn(f.S2));
  EXPECT_TRUE(f.A->HasPositionOn(f.S3));
  EXPECT_EQ(page.lst_presentinsheets->count(), 3);
  EXPECT_EQ(page.lst_availablesheets->count(), 0);
  page.lst_presentinsheets->item(1)->setSelected(true);
  page.lst_presentinsheets->item(2)->setSelected(true);
  page.MoveToAvailable();
  EXPECT_EQ(page.lst_presentinsheets->count(), 1);
  EXPECT_EQ(page.lst_availablesheets->count(), 2);
  EXPECT_TRUE(f.A->HasPositionOn(f.S1));
  navigator.Show = nullptr;
}

TEST(NotePrp, TheLogoFollowsADragAndKeepsTheLastCellPassed) {
  Fixture f;
  TScopedTestPrompter prompter;
  prompter.FileAnswers.push_back(MakeImage(f.Path("src-logo.png"), Qt::blue));
  Window w(f, f.A);
  w.W.PC_Note->setCurrentWidget(w.W.TS_NoteProp);
  static_cast<void>(QTest::qWaitForWindowExposed(&w.W)); // only to settle the window
  w.W.LoadLogoClick();
  EXPECT_EQ(f.A->LogoFile(), f.P.Directory() + "src-logo.png") << "copied into the project folder";
  // A newly loaded logo starts in cell 8. LogoPos is the index into Pos, and the logo sits at the
  // corner of that cell.
  EXPECT_EQ(f.A->LogoPos(), 8);
  ASSERT_TRUE(w.W.IM_Logo->isVisible());
  EXPECT_EQ(w.W.IM_Logo->pos(), w.W.Pos[8]->pos());

  QWidget* canvas = w.W.IM_Logo->parentWidget();
  // Takes a point on the canvas. It is mapped to the logo anew for each move, because the logo
  // itself travels and its local coordinates shift with it.
  auto moveTo = [&](QPoint inCanvas) {
    QMouseEvent move(QEvent::MouseMove, w.W.IM_Logo->mapFromParent(inCanvas), canvas->mapToGlobal(inCanvas),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.W.IM_Logo, &move);
  };
  QTest::mousePress(w.W.IM_Logo, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(w.W.LogoDragging);
  EXPECT_NE(w.W.Pos[0]->frameStyle(), int(QFrame::NoFrame)) << "the cells show while dragging";
  moveTo(w.W.Pos[3]->geometry().center());
  // The position changes during the move, before the button is released.
  EXPECT_EQ(f.A->LogoPos(), 3);
  EXPECT_EQ(w.W.IM_Logo->pos(), w.W.Pos[3]->pos()) << "the logo follows live";
  moveTo(w.W.Pos[1]->geometry().center());
  moveTo(QPoint(100, 20));  // between cells: the last one passed stays
  EXPECT_EQ(f.A->LogoPos(), 1);
  const int refreshes = f.Refreshes;
  // Released at the same point between the cells, mapped from where the logo is now, so the drop
  // does not pass over another cell.
  QTest::mouseRelease(w.W.IM_Logo, Qt::LeftButton, {}, w.W.IM_Logo->mapFromParent(QPoint(100, 20)));
  EXPECT_FALSE(w.W.LogoDragging);
  EXPECT_EQ(w.W.Pos[0]->frameStyle(), int(QFrame::NoFrame));
  EXPECT_EQ(f.A->LogoPos(), 1);
  EXPECT_GT(f.Refreshes, refreshes) << "the drop stores and repaints the sheets";

  // Another note whose logo sits in cell 0 shows it there.
  f.B1->SetLogoFile(f.A->LogoFile());
  f.B1->SetLogoPos(0);
  // The logo was last in cell 1, so the window has to move it for the new note.
  w.W.ShowProjectItem(&f.P, f.B1);
  EXPECT_EQ(w.W.IM_Logo->pos(), w.W.Pos[0]->pos());
}

TEST(NotePrp, PictureLoadOverwritesInTheProjectFolderAndClearingAsksFirst) {
  Fixture f;
  TScopedTestPrompter prompter;
  Window w(f, f.A);
  QTemporaryDir elsewhere;
  MakeImage(f.Path("pic.png"), Qt::red);  // already in the project folder under that name
  // Same file name, other folder and other colour: the colour of the pixel read below tells which
  // file ended up in the project.
  prompter.FileAnswers.push_back(MakeImage(elsewhere.filePath(QStringLiteral("pic.png")), Qt::green));
  const int refreshes = f.Refreshes;
  w.W.LoadImageClick();
  EXPECT_EQ(f.A->PictureFile(), f.P.Directory() + "pic.png");
  EXPECT_EQ(QImage(f.Path("pic.png")).pixelColor(0, 0), QColor(Qt::green)) << "overwritten";
  EXPECT_TRUE(w.W.btn_clearimage->isEnabled());
  EXPECT_TRUE(w.W.btn_SwitchPictureMode->isEnabled());
  EXPECT_GT(f.Refreshes, refreshes);
  // Picking the project's own copy again keeps the file.
  prompter.FileAnswers.push_back(f.Path("pic.png"));
  // Source and target are the same file here. Removing the target before copying would destroy the
  // picture.
  w.W.LoadImageClick();
  EXPECT_TRUE(QFile::exists(f.Path("pic.png")));
  w.W.SwitchPictureModeClick();
  // The button names the mode it would switch to next, so its text changes with the mode.
  EXPECT_EQ(w.W.btn_SwitchPictureMode->text(), QStringLiteral("&Original Image"));

  prompter.Answers.push_back(TPrompter::No);
  w.W.ClearImageClick();
  EXPECT_FALSE(f.A->PictureFile().empty());
  ASSERT_FALSE(prompter.Messages.isEmpty());
  EXPECT_EQ(prompter.Messages.last().Text, QStringLiteral("Are you sure ?"));
  EXPECT_EQ(prompter.Messages.last().Caption, QStringLiteral("Clear Image"));
  prompter.Answers.push_back(TPrompter::Yes);
  w.W.ClearImageClick();
  EXPECT_TRUE(f.A->PictureFile().empty());
  EXPECT_FALSE(w.W.IM_Picture->isVisible());
  // Without a picture there is nothing to clear, so the button goes back to disabled.
  EXPECT_FALSE(w.W.btn_clearimage->isEnabled());
  EXPECT_TRUE(QFile::exists(f.Path("pic.png"))) << "the copy stays in the folder";
  // A cancelled dialog changes nothing.
  w.W.LoadImageClick();
  EXPECT_TRUE(f.A->PictureFile().empty());
}

TEST(NotePrp, GeometryIsRememberedAndWrittenOnCloseAndTheHeightFollowsTheMainWindow) {
  Fixture f;
  PropertyServices().MainWindowHeight = [] { return 700; };
  // An empty rectangle means nothing is remembered. The value is static and could otherwise come
  // from a window closed in an earlier test.
  TNotePrp::SetRememberedGeometry(QRect());
  {
    TNotePrp first;
    EXPECT_EQ(first.pos(), QPoint(0, 0));
    EXPECT_EQ(first.width(), 250);
    // Before it is shown, the window takes the main window's full height; showing it brings 700
    // down to 620.
    EXPECT_EQ(first.height(), 700);
    first.show();
    EXPECT_EQ(first.height(), 620) << "once shown: the main window's height less 80";
    first.ShowProjectItem(&f.P, f.A);
    // Moved and resized after showing, since showing sets the height and would override an earlier
    // size.
    first.move(30, 40);
    first.resize(420, 500);
    first.close();
  }
  EXPECT_EQ(TNotePrp::RememberedGeometry(), QRect(30, 40, 420, 500));
  // Reads the stored values back through a new settings object, apart from the static copy checked
  // above.
  TSettings s;
  EXPECT_EQ(s.ReadInteger(QStringLiteral("NoteTop")), 40);
  EXPECT_EQ(s.ReadInteger(QStringLiteral("NoteLeft")), 30);
  EXPECT_EQ(s.ReadInteger(QStringLiteral("NoteHeight")), 500);
  EXPECT_EQ(s.ReadInteger(QStringLiteral("NoteWidth")), 420);
  TNotePrp second;
  // The remembered geometry applies from construction, without showing. The height is 500, so it
  // takes precedence over the main window's 700.
  EXPECT_EQ(second.pos(), QPoint(30, 40));
  EXPECT_EQ(second.size(), QSize(420, 500));
  // Puts the static value back to empty, so that windows in later tests start from the defaults.
  TNotePrp::SetRememberedGeometry(QRect());
}

// A floating note window opens at its remembered width (or the default 250) with every tool
// button on show: none hidden behind a bar's extension, none outside the window.
TEST(NotePrp, AFloatingWindowOpensAtItsSizeWithEveryToolButtonShown) {
  Fixture f;
  PropertyServices().MainWindowHeight = [] { return 700; };
  QWidget owner;
  for (const QRect& remembered : {QRect(), QRect(40, 30, 300, 520), QRect(40, 30, 520, 520)}) {
    SCOPED_TRACE(remembered.width());
    TNotePrp::SetRememberedGeometry(remembered);
    auto* window = new TNotePrp(nullptr);
    window->MakeFloating(&owner, false);
    const int width = remembered.isEmpty() ? 250 : remembered.width();
    window->ShowProjectItem(&f.P, f.A);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();
    window->grab().save(qEnvironmentVariable("JEX_TEST_OUTPUT", "/tmp") +
                        QStringLiteral("/noteprp_floating_%1.png").arg(width));
    EXPECT_EQ(window->width(), width);
    if (width == 250) {
      window->PC_Note->setCurrentIndex(1);
      window->grab().save(qEnvironmentVariable("JEX_TEST_OUTPUT", "/tmp") + QStringLiteral("/noteprp_floating_properties.png"));
      window->PC_Note->setCurrentIndex(2);
      window->grab().save(qEnvironmentVariable("JEX_TEST_OUTPUT", "/tmp") + QStringLiteral("/noteprp_floating_sheets.png"));
      window->PC_Note->setCurrentIndex(0);
      EXPECT_EQ(window->width(), width) << "no page holds the window wider";
    }
    const QRect inside = window->rect();
    for (QToolBar* bar : window->Memo->findChildren<QToolBar*>()) {
      SCOPED_TRACE(bar->objectName().toStdString());
      for (QToolButton* more : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        EXPECT_FALSE(more->isVisible()) << "tool buttons hidden behind the extension";
      for (QAction* action : bar->actions()) {
        QWidget* button = bar->widgetForAction(action);
        if (!button || action->isSeparator())
          continue;
        SCOPED_TRACE(action->objectName().toStdString());
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(inside.contains(QRect(button->mapTo(window, QPoint(0, 0)), button->size())));
      }
    }
    window->close();
    delete window;
  }
  TNotePrp::SetRememberedGeometry(QRect());
}
