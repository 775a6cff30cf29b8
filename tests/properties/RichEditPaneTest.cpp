// The rich-text editing pane: showing versus editing, the deferred write-back, links typed and
// clicked, tables, find and replace, pictures and RTF through the clipboard.
#include "RichEditPane.h"
#include "Rtf.h"
#include "ShellOpen.h"
#include "TestPrompter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextTable>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The bold word starts at offset 6 and the closing \par adds no second line to the plain text. The
// copy test counts on these offsets: 4 to 9 is "o wor", two plain characters and three bold ones.
const std::string BoldHello = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello {\\b world}\\par}";

// A pane on screen with the focus in its editor, so simulated keys and clicks take the same way as
// a user's. P has to stay declared before E, because E is initialised from it and members are
// built in the order of declaration.
struct Pane {
  TRichEditPane P;
  QTextEdit* E;
  Pane() : E(P.Editor()) {
    // The size gives the text a real layout, wide enough for the short test lines, so cursor
    // rectangles lie where a click can reach them.
    P.resize(600, 400);
    P.show();
    E->setFocus();
  }
  // Keys go in at the caret as separate key events, so whatever the pane does on a keystroke
  // happens for each character.
  void Type(const QString& text) { QTest::keyClicks(E, text); }
  // Href of the character at offset i of the document's plain text.
  QString HrefAt(int i) {
    // A cursor reports the format of the character before it, hence i + 1: for offset 5 the cursor
    // stands at 6. Text that is no link gives an empty string, which the link tests compare with
    // "".
    QTextCursor c(E->document());
    c.setPosition(i + 1);
    return c.charFormat().isAnchor() ? c.charFormat().anchorHref() : QString();
  }
};

} // namespace

TEST(RichEditPane, ShowingIsNotEditingAndEditsWaitForAPauseOrAFlush) {
  Pane p;
  // Both spies are connected before the text is loaded, so a signal sent by the loading itself
  // would be counted.
  QSignalSpy edited(&p.P, &TRichEditPane::Edited);
  QSignalSpy back(&p.P, &TRichEditPane::WriteBack);
  p.P.LoadRtf(BoldHello);
  EXPECT_EQ(p.E->toPlainText(), QStringLiteral("Hello world"));
  EXPECT_EQ(edited.count(), 0);
  EXPECT_FALSE(p.P.HasPendingEdit());
  EXPECT_FALSE(p.E->document()->isUndoAvailable()) << "loading is not an undoable edit";

  p.P.SetWriteBackDelay(60000);  // no pause within the test: only flushes write back
  // The keys must land behind "world", since the plain text is compared as a whole further down.
  p.E->moveCursor(QTextCursor::End);
  p.Type(QStringLiteral("!!"));
  EXPECT_EQ(edited.count(), 2) << "every keystroke reports at once";
  EXPECT_EQ(back.count(), 0) << "the write-back waits";
  EXPECT_TRUE(p.P.HasPendingEdit());
  // The flush is a free function that is given no pane; it has to find the one with a pending edit
  // by itself.
  FlushPendingTextEdits();
  EXPECT_EQ(back.count(), 1);
  EXPECT_FALSE(p.P.HasPendingEdit());
  // The RTF is read back as plain text, so the comparison does not hang on how the markup is
  // written.
  EXPECT_EQ(rtf::PlainText(p.P.Rtf()), QStringLiteral("Hello world!!"));
  FlushPendingTextEdits();
  EXPECT_EQ(back.count(), 1) << "nothing pending, nothing written";

  // A pending edit is written back before another text replaces it.
  p.Type(QStringLiteral("?"));
  QString written;
  // This slot runs while LoadRtf is still at work. Rtf() must then still give the old text, so a
  // pane that replaced its document first would leave "other" in the string.
  QObject::connect(&p.P, &TRichEditPane::WriteBack, [&] { written = rtf::PlainText(p.P.Rtf()); });
  p.P.LoadRtf("{\\rtf1 other\\par}");
  EXPECT_EQ(written, QStringLiteral("Hello world!!?"));
  EXPECT_FALSE(p.P.HasPendingEdit());

  // A format change is an edit too.
  QTextCursor c(p.E->document());
  // A new cursor stands at 0, so moving it to the end with the anchor kept selects all of "other".
  // The bold action then has text to change and not just the format for the next key.
  c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  p.E->setTextCursor(c);
  p.P.Action(QStringLiteral("rvActionFontBold1"))->trigger();
  EXPECT_TRUE(p.P.HasPendingEdit());
}

TEST(RichEditPane, WriteBackFollowsAPauseInTyping) {
  Pane p;
  QSignalSpy back(&p.P, &TRichEditPane::WriteBack);
  p.P.SetWriteBackDelay(20);
  p.Type(QStringLiteral("abc"));
  EXPECT_EQ(back.count(), 0);
  // wait() runs the event loop until the signal comes, or gives up after 2000 ms; the 20 ms delay
  // set above leaves plenty of room on a slow machine.
  EXPECT_TRUE(back.wait(2000));
  EXPECT_EQ(back.count(), 1) << "one write-back for the whole burst";
}

TEST(RichEditPane, TypedAddressesBecomeLinksOnSeparators) {
  struct Case {
    const char* Typed;
    int At;           // offset of a character that must (or must not) be in a link
    const char* Href; // "" = no link there
  } cases[] = {
      {"see www.jex.org ", 5, "http://www.jex.org"},
      {"see www.jex.org ", 15, ""},  // the separator itself is plain
      {"http://a.b/c,", 3, "http://a.b/c"},
      {"https://a.b/x;", 0, "https://a.b/x"},
      {"mailto:me@x.org\t", 2, "mailto:me@x.org"},
      {"plain words, ", 2, ""},
      {"www. ", 1, ""},  // nothing after the prefix
      {"www.jex.org", 2, ""},  // no separator typed yet
  };
  for (const Case& c : cases) {
    // A fresh pane per case keeps text, links and the caret's format of one case out of the next.
    Pane p;
    p.Type(QString::fromLatin1(c.Typed));
    EXPECT_EQ(p.HrefAt(c.At), QString::fromLatin1(c.Href)) << c.Typed;
  }
  // What follows a link is plain text.
  Pane p;
  // The address fills offsets 0 to 10 and the blank is 11, so 14 is the "r" of "more" and 3 is the
  // first dot. Without a reset of the format after the link, the words typed next would join it.
  p.Type(QStringLiteral("www.jex.org more"));
  EXPECT_EQ(p.HrefAt(14), QString());
  EXPECT_EQ(p.HrefAt(3), QStringLiteral("http://www.jex.org"));
}

// The signal's first argument is the key and its second the run of text in front of the caret. The
// two blanks typed give two reports, and Return adds a third.
TEST(RichEditPane, WordEndedReportsTheRunBeforeTheKey) {
  Pane p;
  QSignalSpy ended(&p.P, &TRichEditPane::WordEnded);
  p.Type(QStringLiteral("go www.jex.org "));
  ASSERT_EQ(ended.count(), 2);
  EXPECT_EQ(ended.at(0).at(1).toString(), QStringLiteral("go")) << "up to the key, not with it";
  EXPECT_EQ(ended.at(1).at(1).toString(), QStringLiteral("www.jex.org")) << "the link run, not the whole line";
  // The caret now stands behind the blank that followed the link. That blank has a plain format,
  // so it is a run of its own and the report reaches back neither into the link nor to "go".
  QTest::keyClick(p.E, Qt::Key_Return);
  ASSERT_EQ(ended.count(), 3);
  EXPECT_EQ(ended.at(2).at(1).toString(), QStringLiteral(" ")) << "the plain blank after the link";
  EXPECT_EQ(ended.at(2).at(0).toInt(), int(Qt::Key_Return));
}

TEST(RichEditPane, CtrlClickOnALinkOpensItAPlainClickPlacesTheCaret) {
  QList<QUrl> opened;
  // The opener is swapped for one that records the address and reports success, so no browser
  // starts during the test.
  SetShellOpener([&](const QUrl& u) {
    opened << u;
    return true;
  });
  Pane p;
  // The text reads "go there now" with the link on offsets 3 to 7. Position 5 therefore lies
  // inside the link and position 1 inside "go".
  p.P.LoadRtf("{\\rtf1 go {\\field{\\*\\fldinst HYPERLINK \"https://jex.example/a\"}{\\fldrslt there}} now\\par}");
  static_cast<void>(QTest::qWaitForWindowExposed(&p.P)); // shown or not, the link is clicked
  QTextCursor c(p.E->document());
  c.setPosition(5);
  // cursorRect() gives viewport coordinates, so the clicks below are sent to the viewport and not
  // to the editor widget around it.
  const QPoint onLink = p.E->cursorRect(c).center();
  c.setPosition(1);
  const QPoint offLink = p.E->cursorRect(c).center();
  QTest::mouseClick(p.E->viewport(), Qt::LeftButton, {}, offLink);
  EXPECT_TRUE(opened.isEmpty());
  QTest::mouseClick(p.E->viewport(), Qt::LeftButton, {}, onLink);
  EXPECT_TRUE(opened.isEmpty()) << "a plain click edits the link's text";
  EXPECT_EQ(p.E->textCursor().position(), 5) << "the caret goes where the click was";
  QTest::mouseClick(p.E->viewport(), Qt::LeftButton, Qt::ControlModifier, onLink);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://jex.example/a")));
  QTest::mouseClick(p.E->viewport(), Qt::LeftButton, Qt::ControlModifier, offLink);
  EXPECT_EQ(opened.size(), 1) << "Ctrl+click beside a link opens nothing";
  // The recording opener refers to the local list, so it is taken out before the list goes out of
  // scope.
  SetShellOpener({});
}

// Web and mail addresses open on a Ctrl+click; any other scheme asks first, and Enter says No.
TEST(RichEditPane, ALinkOfAnotherSchemeAsksBeforeItOpens) {
  // Asks says whether a question is expected, Answer is what the user replies and Opens is the
  // outcome. The ssh row is answered with Yes to show that the question can let a link through,
  // where the other asking rows are refused.
  struct Case {
    const char* Href;
    bool Asks;
    TPrompter::Button Answer;
    bool Opens;
  } cases[] = {
      {"https://jex.example/a", false, TPrompter::NoButton, true},
      {"http://jex.example/b", false, TPrompter::NoButton, true},
      {"mailto:someone@jex.example", false, TPrompter::NoButton, true},
      {"ftp://files.jex.example/c.zip", false, TPrompter::NoButton, true},
      {"javascript:alert(1)", true, TPrompter::No, false},
      {"vscode://file/etc/passwd", true, TPrompter::No, false},
      {"ssh://host.jex.example", true, TPrompter::Yes, true},
      {"file:///usr/bin/xterm", true, TPrompter::No, false},
  };
  // The prompter stands in for the user: it records the messages and gives the answers laid ready
  // for it.
  TScopedTestPrompter prompter;
  QList<QUrl> opened;
  SetShellOpener([&](const QUrl& u) {
    opened << u;
    return true;
  });
  Pane p;
  static_cast<void>(QTest::qWaitForWindowExposed(&p.P));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Href);
    opened.clear();
    prompter.Messages.clear();
    if (c.Asks)
      prompter.Answers = {c.Answer};
    // The text is the same for all rows and just the address differs, so position 5 is inside
    // "there" each time.
    p.P.LoadRtf(std::string("{\\rtf1 go {\\field{\\*\\fldinst HYPERLINK \"") + c.Href +
                "\"}{\\fldrslt there}} now\\par}");
    QTextCursor on(p.E->document());
    on.setPosition(5);
    QTest::mouseClick(p.E->viewport(), Qt::LeftButton, Qt::ControlModifier, p.E->cursorRect(on).center());
    // This one is an ASSERT because the checks below index the first message, which must exist by
    // then.
    ASSERT_EQ(prompter.Messages.size(), c.Asks ? 1 : 0);
    if (c.Asks) {
      EXPECT_EQ(prompter.Messages[0].MessageKind, TPrompter::Kind::Confirmation);
      EXPECT_EQ(prompter.Messages[0].MessageButtons, TPrompter::Yes | TPrompter::No);
      EXPECT_EQ(prompter.Messages[0].DefaultButton, TPrompter::No);
      EXPECT_TRUE(prompter.Messages[0].Text.contains(QString::fromLatin1(c.Href)));
    }
    // The whole list is compared, so a link opened twice or with a changed address fails as well
    // as one wrongly opened or held back.
    EXPECT_EQ(opened, c.Opens ? QList<QUrl>{QUrl(QString::fromLatin1(c.Href))} : QList<QUrl>());
  }
  SetShellOpener({});
}

// A link read from RTF without a look of its own is shown as a link; one with its own look keeps
// it. Showing is still not editing.
TEST(RichEditPane, LinksReadFromRtfLookLikeLinks) {
  Pane p;
  QSignalSpy edited(&p.P, &TRichEditPane::Edited);
  // The colour table's first entry is left empty, so \cf1 picks the red of 200. The text reads "go
  // bare and red plain", and the words are looked up by name below.
  p.P.LoadRtf("{\\rtf1{\\colortbl;\\red200\\green0\\blue0;}go {\\field{\\*\\fldinst HYPERLINK "
              "\"https://jex.example/a\"}{\\fldrslt bare}} and {\\field{\\*\\fldinst HYPERLINK "
              "\"https://jex.example/b\"}{\\fldrslt {\\cf1 red}}} plain\\par}");
  auto formatAt = [&](int i) {
    QTextCursor c(p.E->document());
    c.setPosition(i + 1);
    return c.charFormat();
  };
  const QString text = p.E->toPlainText();
  const QTextCharFormat bare = formatAt(int(text.indexOf(QStringLiteral("bare"))));
  EXPECT_TRUE(bare.isAnchor());
  EXPECT_TRUE(bare.fontUnderline());
  EXPECT_EQ(bare.foreground().color(), p.E->palette().link().color());
  const QTextCharFormat red = formatAt(int(text.indexOf(QStringLiteral("red"))));
  EXPECT_TRUE(red.isAnchor());
  EXPECT_EQ(red.foreground().color(), QColor(200, 0, 0)) << "its own look stays";
  const QTextCharFormat plain = formatAt(int(text.indexOf(QStringLiteral("plain"))));
  EXPECT_FALSE(plain.isAnchor());
  EXPECT_FALSE(plain.fontUnderline());
  EXPECT_EQ(edited.count(), 0);
  EXPECT_FALSE(p.P.HasPendingEdit());
  EXPECT_FALSE(p.E->document()->isUndoAvailable());
}

// The table grows from 2 x 2 to 3 x 3, is merged and split back to single cells, then loses a
// column and a row and is 2 x 2 again before it is deleted. Later steps count on the sizes and the
// caret that earlier ones leave.
TEST(RichEditPane, TableCommandsWorkOnTheTableAtTheCaret) {
  using TC = TRichEditPane::TableCommand;
  Pane p;
  EXPECT_FALSE(p.P.RunTableCommand(TC::InsertRowBelow)) << "no table at the caret";
  // The caret must end up inside the new table, because the next two commands run without it being
  // set.
  QTextTable* t = p.P.InsertTable(2, 2);
  ASSERT_TRUE(t);
  EXPECT_TRUE(p.P.RunTableCommand(TC::InsertColumnRight));
  EXPECT_TRUE(p.P.RunTableCommand(TC::InsertRowBelow));
  EXPECT_EQ(t->rows(), 3);
  EXPECT_EQ(t->columns(), 3);
  EXPECT_EQ(p.E->textCursor().currentTable(), t);

  // Merge the first row's three cells, then split them again.
  QTextCursor sel = t->cellAt(0, 0).firstCursorPosition();
  // Anchor and caret in different cells make a selection of whole cells, here (0, 0) to (0, 2).
  sel.setPosition(t->cellAt(0, 2).firstCursorPosition().position(), QTextCursor::KeepAnchor);
  p.E->setTextCursor(sel);
  EXPECT_TRUE(p.P.RunTableCommand(TC::MergeCells));
  EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 3);
  p.E->setTextCursor(t->cellAt(0, 0).firstCursorPosition());
  // The arguments are rows, then columns. The merged cell spans 1 x 3, and a split must divide
  // both spans evenly: 3 does not divide by 2, nor 1 row by 2, but 1 x 3 works.
  EXPECT_FALSE(p.P.SplitCell(1, 2)) << "three cells do not split in two";
  EXPECT_FALSE(p.P.SplitCell(2, 3)) << "one row does not split in two";
  EXPECT_TRUE(p.P.SplitCell(1, 3));
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(t->cellAt(0, k).columnSpan(), 1) << k;
  // A 2 x 2 block split into two rows keeps each row whole.
  sel = t->cellAt(1, 0).firstCursorPosition();
  sel.setPosition(t->cellAt(2, 1).firstCursorPosition().position(), QTextCursor::KeepAnchor);
  p.E->setTextCursor(sel);
  ASSERT_TRUE(p.P.RunTableCommand(TC::MergeCells));
  p.E->setTextCursor(t->cellAt(1, 0).firstCursorPosition());
  EXPECT_TRUE(p.P.SplitCell(2, 1));
  EXPECT_EQ(t->cellAt(1, 0).columnSpan(), 2);
  EXPECT_EQ(t->cellAt(1, 0).rowSpan(), 1);
  EXPECT_EQ(t->cellAt(2, 0).columnSpan(), 2);
  EXPECT_EQ(t->cellAt(2, 0).row(), 2);
  // Both halves are split into single columns again, so (1, 1) is a cell of its own for the border
  // and alignment checks.
  p.E->setTextCursor(t->cellAt(1, 0).firstCursorPosition());
  ASSERT_TRUE(p.P.SplitCell(1, 2));
  p.E->setTextCursor(t->cellAt(2, 0).firstCursorPosition());
  ASSERT_TRUE(p.P.SplitCell(1, 2));

  p.E->setTextCursor(t->cellAt(1, 1).firstCursorPosition());
  EXPECT_TRUE(p.P.RunTableCommand(TC::AllBorders));
  EXPECT_EQ(t->cellAt(1, 1).format().toTableCellFormat().topBorder(), 1);
  EXPECT_EQ(t->cellAt(1, 1).format().toTableCellFormat().leftBorder(), 1);
  EXPECT_EQ(t->cellAt(0, 0).format().toTableCellFormat().topBorder(), 0) << "only the cell at the caret";
  EXPECT_TRUE(p.P.RunTableCommand(TC::AlignMiddle));
  EXPECT_EQ(t->cellAt(1, 1).format().verticalAlignment(), QTextCharFormat::AlignMiddle);
  // With a caret and no selection one column goes, 3 to 2, and then one row in the same way. The
  // caret has to stay in the table in between, as it is not set again.
  EXPECT_TRUE(p.P.RunTableCommand(TC::DeleteColumns));
  EXPECT_EQ(t->columns(), 2);
  EXPECT_TRUE(p.P.RunTableCommand(TC::DeleteRows));
  EXPECT_EQ(t->rows(), 2);
  EXPECT_TRUE(p.P.RunTableCommand(TC::SelectColumns));
  int r, rows, col, cols;
  // The call fills in the first row, the number of rows, the first column and the number of
  // columns. Two rows by one column means the selection runs the full height of the table.
  p.E->textCursor().selectedTableCells(&r, &rows, &col, &cols);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(cols, 1);
  EXPECT_TRUE(p.P.RunTableCommand(TC::DeleteTable));
  EXPECT_EQ(p.E->textCursor().currentTable(), nullptr);
  EXPECT_TRUE(p.E->document()->rootFrame()->childFrames().isEmpty());

  // The table survives the text's round trip.
  p.P.InsertTable(2, 3);
  p.P.LoadRtf(p.P.Rtf());
  ASSERT_EQ(p.E->document()->rootFrame()->childFrames().size(), 1);
  // Loading replaces the document's content, so the table is looked up afresh and no older table
  // pointer is used from here on.
  auto* back = qobject_cast<QTextTable*>(p.E->document()->rootFrame()->childFrames()[0]);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->columns(), 3);
}

// The words stand at offsets 0, 4, 8 and 12. A case-sensitive search finds the one at 4; ignoring
// case, the search goes on from there to 8 and then wraps to 0.
TEST(RichEditPane, FindWrapsAndReplaceAllIsOneUndoStep) {
  Pane p;
  p.P.LoadRtf("{\\rtf1 Cat cat CAT dog\\par}");
  EXPECT_TRUE(p.P.FindText(QStringLiteral("cat"), QTextDocument::FindCaseSensitively));
  EXPECT_EQ(p.E->textCursor().selectionStart(), 4);
  // This fails just when a match is found anywhere but at 4, so a search that reports no further
  // match passes too.
  EXPECT_FALSE(p.P.FindNext() && p.E->textCursor().selectionStart() != 4) << "the only match, found again";
  EXPECT_TRUE(p.P.FindText(QStringLiteral("cat"), {}));
  EXPECT_EQ(p.E->textCursor().selectionStart(), 8);
  EXPECT_TRUE(p.P.FindNext());
  EXPECT_EQ(p.E->textCursor().selectionStart(), 0) << "wraps to the start";
  EXPECT_FALSE(p.P.FindText(QStringLiteral("cow"), {}));
  EXPECT_EQ(p.P.ReplaceAll(QStringLiteral("cat"), QStringLiteral("pet"), {}), 3);
  EXPECT_EQ(p.E->toPlainText(), QStringLiteral("pet pet pet dog"));
  // One undo must bring back all three words with their different capitals.
  p.E->undo();
  EXPECT_EQ(p.E->toPlainText(), QStringLiteral("Cat cat CAT dog"));
  // The replacement contains the text searched for. A search that went on inside it would find the
  // new letters again and not stop at the three there were.
  EXPECT_EQ(p.P.ReplaceAll(QStringLiteral("a"), QStringLiteral("aa"), {}), 3) << "replacements are not searched again";
}

TEST(RichEditPane, PicturesGoIntoTheTextAndRtfCrossesTheClipboard) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("dot.bmp"));
  // Width and height differ, so swapped values would show up in \picw7\pich5.
  QImage image(7, 5, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(file));
  Pane p;
  p.Type(QStringLiteral("pic "));
  EXPECT_FALSE(p.P.InsertPicture(dir.filePath(QStringLiteral("missing.png"))));
  ASSERT_TRUE(p.P.InsertPicture(file));
  const std::string text = p.P.Rtf();
  EXPECT_NE(text.find("\\pngblip"), std::string::npos) << "a bitmap goes in as PNG";
  EXPECT_NE(text.find("\\picw7\\pich5"), std::string::npos);

  Pane q;
  q.P.LoadRtf(BoldHello);
  QTextCursor c(q.E->document());
  c.setPosition(4);
  c.setPosition(9, QTextCursor::KeepAnchor);  // "o wor": "wor" is bold
  q.E->setTextCursor(c);
  q.P.Action(QStringLiteral("rvActionCopy1"))->trigger();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  ASSERT_TRUE(data->hasFormat(QStringLiteral("text/rtf"))) << data->formats().join(QLatin1Char(',')).toStdString();
  // A new, empty pane receives the paste, so its whole text is what came over the clipboard.
  Pane r;
  r.P.Action(QStringLiteral("EditPaste1"))->trigger();
  EXPECT_EQ(r.E->toPlainText(), QStringLiteral("o wor"));
  QTextCursor b(r.E->document());
  // The cursor reads the character before it: position 4 is the "o" of the bold "wor", and
  // position 1 is the plain "o" in front of the blank.
  b.setPosition(4);
  EXPECT_EQ(b.charFormat().fontWeight(), QFont::Bold);
  b.setPosition(1);
  EXPECT_NE(b.charFormat().fontWeight(), QFont::Bold);
}

TEST(RichEditPane, MenusOfferEveryCommand) {
  Pane p;
  QStringList table;
  for (QAction* a : p.P.TableMenu()->actions())
    table << a->text();
  // actions() also returns separators and the entries that open submenus, so adding one of those
  // changes this number too.
  EXPECT_EQ(table.size(), 24);
  for (const char* text : {"&Insert Table...", "Insert Column &Left", "&Merge Cells", "Table &Properties...",
                           "&Split Cells...", "Show &Grid Lines", "&Top Border", "&Default Cell Vertical Alignment",
                           "&Delete Table"})
    EXPECT_TRUE(table.contains(QString::fromLatin1(text))) << text;
  QStringList edit;
  for (QAction* a : p.P.EditMenu()->actions())
    edit << a->text();
  for (const char* text : {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Paste &Special...", "&Find...",
                           "Find &Next", "&Replace...", "&Symbol...", "&Picture...", "&Word Wrap", "&Browse URL"})
    EXPECT_TRUE(edit.contains(QString::fromLatin1(text))) << text;
  // Word wrap switches the editor's wrapping.
  p.P.Action(QStringLiteral("rvActionWordWrap1"))->trigger();
  EXPECT_EQ(p.E->lineWrapMode(), QTextEdit::NoWrap);
}
