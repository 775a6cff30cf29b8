// The writing commands of the rich-text pane driven by keys and controls: paragraph styles.
#include "ParagraphStyle.h"
#include "RichEditPane.h"

#include <QAction>
#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QWidgetAction>
#include <QVBoxLayout>

#include <functional>
#include <gtest/gtest.h>

namespace {

using rtf::TParaStyle;

// A pane inside a host window that has shortcuts of its own on the editor's keys, as the sheet
// window has.
struct Host {
  QWidget W;
  TRichEditPane* P;
  QTextEdit* E;
  QAction* HostZero;
  QAction* HostBold;
  Host() {
    auto* box = new QVBoxLayout(&W);
    P = new TRichEditPane(&W);
    box->addWidget(P);
    E = P->Editor();
    HostZero = new QAction(&W);
    HostZero->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    W.addAction(HostZero);
    HostBold = new QAction(&W);
    HostBold->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    W.addAction(HostBold);
    W.resize(700, 400);
    W.show();
    W.activateWindow();
    // window shortcuts act only in the active window
    EXPECT_TRUE(QTest::qWaitForWindowActive(&W));
    E->setFocus();
  }
  TParaStyle StyleOfBlock(int n) const {
    return rtf::StyleOf(E->document()->findBlockByNumber(n).blockFormat());
  }
};

} // namespace

// Ctrl+1 to Ctrl+3 and Ctrl+0 style the caret's paragraph in the editor, never the host window's
// commands on the same keys; the style box follows the caret, and the styles survive save and
// reopen.
TEST(RichEditCommands, StyleKeysActInTheEditorAndTheBoxFollows) {
  Host h;
  QSignalSpy zero(h.HostZero, &QAction::triggered);
  QSignalSpy bold(h.HostBold, &QAction::triggered);
  auto* styleBox = h.P->findChild<QComboBox*>(QStringLiteral("CB_Style"));
  ASSERT_NE(styleBox, nullptr);
  QTest::keyClicks(h.E, QStringLiteral("Top"));
  QTest::keyClick(h.E, Qt::Key_1, Qt::ControlModifier);
  QTest::keyClick(h.E, Qt::Key_Return);
  QTest::keyClicks(h.E, QStringLiteral("Mid"));
  QTest::keyClick(h.E, Qt::Key_3, Qt::ControlModifier);
  QTest::keyClick(h.E, Qt::Key_Return);
  QTest::keyClicks(h.E, QStringLiteral("Low"));
  QTest::keyClick(h.E, Qt::Key_2, Qt::ControlModifier);
  QTest::keyClick(h.E, Qt::Key_0, Qt::ControlModifier);
  QTest::keyClick(h.E, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClicks(h.E, QStringLiteral("!"));
  EXPECT_EQ(h.StyleOfBlock(0), TParaStyle::Heading1);
  EXPECT_EQ(h.StyleOfBlock(1), TParaStyle::Heading3);
  EXPECT_EQ(h.StyleOfBlock(2), TParaStyle::Body);
  EXPECT_EQ(zero.count(), 0);
  EXPECT_EQ(bold.count(), 0);
  EXPECT_TRUE(h.E->textCursor().charFormat().fontWeight() >= QFont::Bold) << "Ctrl+B made the editor bold";
  EXPECT_EQ(styleBox->currentText(), QStringLiteral("Body"));
  h.E->moveCursor(QTextCursor::Start);
  EXPECT_EQ(styleBox->currentText(), QStringLiteral("Heading 1"));

  // the box gives the caret's paragraph its style
  QTextCursor c = h.E->textCursor();
  c.setPosition(h.E->document()->findBlockByNumber(2).position());
  h.E->setTextCursor(c);
  styleBox->setCurrentIndex(styleBox->findText(QStringLiteral("Quote")));
  emit styleBox->activated(styleBox->currentIndex());
  EXPECT_EQ(h.StyleOfBlock(2), TParaStyle::Quote);
  EXPECT_TRUE(h.E->hasFocus() || !h.W.isActiveWindow()) << "the focus goes back to the text";

  const std::string saved = h.P->Rtf();
  h.P->LoadRtf(std::string("{\\rtf1 other\\par}"));
  h.P->LoadRtf(saved);
  EXPECT_EQ(h.StyleOfBlock(0), TParaStyle::Heading1);
  EXPECT_EQ(h.StyleOfBlock(1), TParaStyle::Heading3);
  EXPECT_EQ(h.StyleOfBlock(2), TParaStyle::Quote);
  EXPECT_EQ(styleBox->currentText(), QStringLiteral("Heading 1"));
}

// Every style the box offers, in its order.
TEST(RichEditCommands, StyleBoxOffersEveryStyle) {
  TRichEditPane p;
  auto* styleBox = p.findChild<QComboBox*>(QStringLiteral("CB_Style"));
  ASSERT_NE(styleBox, nullptr);
  QStringList items;
  for (int i = 0; i < styleBox->count(); ++i)
    items << styleBox->itemText(i);
  EXPECT_EQ(items, (QStringList{"Title", "Heading 1", "Heading 2", "Heading 3", "Body", "Quote", "Code"}));
}

namespace {

struct TCharCase {
  const char* action;
  std::function<bool(const QTextCharFormat&)> shows;
};

QTextCharFormat FormatOf(QTextEdit* e, const QString& word) {
  QTextCursor c = e->document()->find(word);
  c.setPosition(c.selectionStart() + 1);
  return c.charFormat();
}

// "one two three" with "two" selected.
void SelectTwo(QTextEdit* e) {
  QTextCursor c = e->document()->find(QStringLiteral("two"));
  e->setTextCursor(c);
}

} // namespace

// Each character command changes the selected word alone, and the change survives save and reopen.
TEST(RichEditCommands, CharacterCommandsChangeTheSelectionAndSurviveReopening) {
  TRichEditPane::TDialogs dialogs;
  dialogs.Color = [](QColor& color, bool highlight) {
    color = highlight ? QColor(255, 255, 0) : QColor(200, 0, 0);
    return true;
  };
  TRichEditPane::SetDialogs(dialogs);
  const TCharCase cases[] = {
      {"ActionStrikeOut", [](const QTextCharFormat& f) { return f.fontStrikeOut(); }},
      {"ActionSuperscript",
       [](const QTextCharFormat& f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; }},
      {"ActionSubscript",
       [](const QTextCharFormat& f) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; }},
      {"ActionTextColor", [](const QTextCharFormat& f) { return f.foreground().color() == QColor(200, 0, 0); }},
      {"ActionHighlight", [](const QTextCharFormat& f) { return f.background().color() == QColor(255, 255, 0); }},
      {"rvActionFontBold1", [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; }},
  };
  for (const TCharCase& c : cases) {
    TRichEditPane p;
    p.LoadRtf("{\\rtf1\\ansi one two three\\par}");
    SelectTwo(p.Editor());
    p.Action(QString::fromLatin1(c.action))->trigger();
    EXPECT_TRUE(c.shows(FormatOf(p.Editor(), QStringLiteral("two")))) << c.action;
    EXPECT_FALSE(c.shows(FormatOf(p.Editor(), QStringLiteral("one")))) << c.action;
    EXPECT_TRUE(p.Action(QString::fromLatin1(c.action))->isCheckable() == false ||
                p.Action(QString::fromLatin1(c.action))->isChecked())
        << c.action << ": the button shows the selection's state";
    p.LoadRtf(p.Rtf());
    EXPECT_TRUE(c.shows(FormatOf(p.Editor(), QStringLiteral("two")))) << c.action << " after reopening";
    EXPECT_FALSE(c.shows(FormatOf(p.Editor(), QStringLiteral("three")))) << c.action << " after reopening";
  }
  TRichEditPane::SetDialogs({});
}

// A second superscript takes the text back to the line; subscript replaces superscript.
TEST(RichEditCommands, SuperscriptAndSubscriptToggle) {
  TRichEditPane p;
  p.LoadRtf("{\\rtf1\\ansi one two three\\par}");
  SelectTwo(p.Editor());
  QAction* super = p.Action(QStringLiteral("ActionSuperscript"));
  super->trigger();
  p.Action(QStringLiteral("ActionSubscript"))->trigger();
  EXPECT_EQ(FormatOf(p.Editor(), QStringLiteral("two")).verticalAlignment(), QTextCharFormat::AlignSubScript);
  p.Action(QStringLiteral("ActionSubscript"))->trigger();
  EXPECT_EQ(FormatOf(p.Editor(), QStringLiteral("two")).verticalAlignment(), QTextCharFormat::AlignNormal);
}

// Clearing the formatting leaves plain text in the paragraph's style, keeps links, and takes
// the highlight away rather than painting it transparent.
TEST(RichEditCommands, ClearFormattingKeepsLinksAndTheParagraphStyle) {
  TRichEditPane p;
  p.LoadRtf("{\\rtf1\\ansi{\\colortbl;\\red200\\green0\\blue0;}\\b\\i\\strike\\cf1\\highlight1 one "
            "{\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}{\\fldrslt two}}\\plain  three\\par"
            "\\pard\\b\\i head\\par}");
  p.Editor()->selectAll();
  p.ClearFormatting();
  const QTextCharFormat one = FormatOf(p.Editor(), QStringLiteral("one"));
  EXPECT_FALSE(one.fontWeight() >= QFont::Bold);
  EXPECT_FALSE(one.fontItalic());
  EXPECT_FALSE(one.fontStrikeOut());
  EXPECT_FALSE(one.hasProperty(QTextFormat::BackgroundBrush));
  EXPECT_FALSE(one.hasProperty(QTextFormat::ForegroundBrush));
  EXPECT_EQ(FormatOf(p.Editor(), QStringLiteral("two")).anchorHref(), QStringLiteral("http://example.com/"));

  // a heading's text goes back to the heading's look, not to body text
  QTextCursor c(p.Editor()->document()->findBlockByNumber(1));
  p.Editor()->setTextCursor(c);
  p.ApplyParagraphStyle(static_cast<int>(TParaStyle::Heading2));
  c.select(QTextCursor::BlockUnderCursor);
  p.Editor()->setTextCursor(c);
  p.ClearFormatting();
  const QTextCharFormat head = FormatOf(p.Editor(), QStringLiteral("head"));
  EXPECT_TRUE(head.fontWeight() >= QFont::Bold);
  EXPECT_FALSE(head.fontItalic());
}

// Alignment keys and buttons align the caret's paragraph, the buttons show it, and it is kept.
TEST(RichEditCommands, AlignmentByKeyIsShownAndKept) {
  Host h;
  h.P->LoadRtf("{\\rtf1\\ansi first\\par second\\par}");
  const struct {
    Qt::Key key;
    const char* action;
    Qt::Alignment align;
  } cases[] = {{Qt::Key_E, "ActionAlignCenter", Qt::AlignHCenter},
               {Qt::Key_R, "ActionAlignRight", Qt::AlignRight},
               {Qt::Key_J, "ActionAlignJustify", Qt::AlignJustify},
               {Qt::Key_L, "ActionAlignLeft", Qt::AlignLeft}};
  for (const auto& c : cases) {
    h.E->moveCursor(QTextCursor::Start);
    QTest::keyClick(h.E, c.key, Qt::ControlModifier);
    const QTextBlock first = h.E->document()->begin();
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, c.align) << c.action;
    EXPECT_TRUE(h.P->Action(QString::fromLatin1(c.action))->isChecked()) << c.action;
    h.P->LoadRtf(h.P->Rtf());
    EXPECT_EQ(h.E->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              c.align == Qt::AlignLeft ? Qt::Alignment() | Qt::AlignLeft : c.align)
        << c.action << " after reopening";
    EXPECT_EQ(h.E->document()->begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::Alignment(Qt::AlignLeft))
        << "the second paragraph keeps its own";
  }
}

// Indenting a paragraph moves it by steps and never past the margin; it survives reopening.
TEST(RichEditCommands, IndentAndOutdentMoveTheParagraph) {
  TRichEditPane p;
  p.LoadRtf("{\\rtf1\\ansi first\\par second\\par}");
  p.Action(QStringLiteral("ActionIndent"))->trigger();
  p.Action(QStringLiteral("ActionIndent"))->trigger();
  const qreal twice = p.Editor()->document()->begin().blockFormat().leftMargin();
  EXPECT_GT(twice, 0);
  p.LoadRtf(p.Rtf());
  EXPECT_DOUBLE_EQ(p.Editor()->document()->begin().blockFormat().leftMargin(), twice);
  for (int i = 0; i < 3; ++i)
    p.Action(QStringLiteral("ActionOutdent"))->trigger();
  EXPECT_EQ(p.Editor()->document()->begin().blockFormat().leftMargin(), 0);
  EXPECT_EQ(p.Editor()->document()->begin().next().blockFormat().leftMargin(), 0);
}

// Every tool button shows an icon (the theme's or our own) and names its command in its tip.
TEST(RichEditCommands, ToolButtonsShowIconsAndTheirCaptionsAsTips) {
  TRichEditPane p;
  p.resize(900, 300);
  p.show();
  for (QToolBar* bar : {p.FormattingBar(), p.MainBar()}) {
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    for (QAction* a : bar->actions()) {
      if (a->isSeparator() || qobject_cast<QWidgetAction*>(a))
        continue;
      SCOPED_TRACE(a->objectName().toStdString());
      EXPECT_FALSE(a->icon().isNull());
      EXPECT_FALSE(a->icon().pixmap(16, 16).isNull());
      EXPECT_TRUE(a->toolTip().startsWith(QString(a->text()).remove(QLatin1Char('&'))));
    }
  }
  EXPECT_TRUE(p.Action(QStringLiteral("rvActionFontBold1"))->toolTip().contains(QStringLiteral("Ctrl+B")));
}

// Ctrl+K makes the selection a link, edits the address of the link at the caret, takes the link
// away with an empty address, and with nothing selected puts a new link in; typing after it is
// plain text. Every link survives reopening.
TEST(RichEditCommands, CtrlKMakesAndEditsLinks) {
  QString answer, answerText;
  int asked = 0;
  QString shownAddress;
  TRichEditPane::TDialogs dialogs;
  dialogs.Link = [&](QString& address, QString& text) {
    ++asked;
    shownAddress = address;
    address = answer;
    text = answerText;
    return true;
  };
  TRichEditPane::SetDialogs(dialogs);
  Host h;
  h.P->LoadRtf("{\\rtf1\\ansi one two three\\par}");
  SelectTwo(h.E);
  answer = QStringLiteral("https://example.org/two");
  QTest::keyClick(h.E, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(FormatOf(h.E, QStringLiteral("two")).anchorHref(), answer);
  EXPECT_FALSE(FormatOf(h.E, QStringLiteral("one")).isAnchor());
  EXPECT_FALSE(FormatOf(h.E, QStringLiteral("three")).isAnchor());

  // the caret inside the link: its address is shown and changed for the whole link
  QTextCursor c(h.E->document());
  c.setPosition(5);
  h.E->setTextCursor(c);
  answer = QStringLiteral("https://example.org/2");
  QTest::keyClick(h.E, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(shownAddress, QStringLiteral("https://example.org/two"));
  for (const QString& part : {QStringLiteral("two"), QStringLiteral("wo")})
    EXPECT_EQ(FormatOf(h.E, part).anchorHref(), answer) << part.toStdString();
  h.P->LoadRtf(h.P->Rtf());
  EXPECT_EQ(FormatOf(h.E, QStringLiteral("two")).anchorHref(), answer) << "after reopening";

  // an empty address takes the link away, the text stays
  c = QTextCursor(h.E->document());
  c.setPosition(6);
  h.E->setTextCursor(c);
  answer.clear();
  QTest::keyClick(h.E, Qt::Key_K, Qt::ControlModifier);
  EXPECT_FALSE(FormatOf(h.E, QStringLiteral("two")).isAnchor());
  EXPECT_EQ(h.E->toPlainText(), QStringLiteral("one two three"));

  // nothing selected, no link: a new one goes in at the caret
  h.E->moveCursor(QTextCursor::End);
  answer = QStringLiteral("mailto:me@example.org");
  answerText = QStringLiteral(" mail");
  QTest::keyClick(h.E, Qt::Key_K, Qt::ControlModifier);
  QTest::keyClicks(h.E, QStringLiteral(" after"));
  EXPECT_EQ(h.E->toPlainText(), QStringLiteral("one two three mail after"));
  EXPECT_EQ(FormatOf(h.E, QStringLiteral("mail")).anchorHref(), answer);
  EXPECT_FALSE(FormatOf(h.E, QStringLiteral("after")).isAnchor());
  TRichEditPane::SetDialogs({});
}

// The link under the mouse shows its address; leaving it clears that.
TEST(RichEditCommands, TheLinkUnderTheMouseShowsItsAddress) {
  Host h;
  h.P->LoadRtf("{\\rtf1 go {\\field{\\*\\fldinst HYPERLINK \"https://jex.example/a\"}{\\fldrslt there}} now\\par}");
  QSignalSpy hovered(h.P, &TRichEditPane::LinkHovered);
  QTextCursor c(h.E->document());
  c.setPosition(5);
  const QPoint onLink = h.E->cursorRect(c).center();
  c.setPosition(1);
  const QPoint offLink = h.E->cursorRect(c).center();
  QTest::mouseMove(h.E->viewport(), onLink);
  EXPECT_TRUE(h.E->viewport()->toolTip().startsWith(QStringLiteral("https://jex.example/a")));
  QTest::mouseMove(h.E->viewport(), offLink);
  EXPECT_TRUE(h.E->viewport()->toolTip().isEmpty());
  ASSERT_EQ(hovered.count(), 2);
  EXPECT_EQ(hovered[0][0].toString(), QStringLiteral("https://jex.example/a"));
  EXPECT_EQ(hovered[1][0].toString(), QString());
}

// Links stay readable on a dark background: the light palette's blue, written into a note, is
// shown in a colour that stands out there, and new links get it too.
TEST(RichEditCommands, LinksAreReadableInADarkPalette) {
  QPalette dark;
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::Text, QColor(220, 220, 220));
  dark.setColor(QPalette::Link, QColor(0, 0, 255));
  QPalette light;
  light.setColor(QPalette::Base, Qt::white);
  light.setColor(QPalette::Link, QColor(0, 0, 255));
  EXPECT_GE(TRichEditPane::Contrast(TRichEditPane::LinkColor(dark), dark.color(QPalette::Base)), 4.5);
  EXPECT_EQ(TRichEditPane::LinkColor(light), QColor(0, 0, 255)) << "a readable link colour is the palette's own";

  TRichEditPane p;
  p.Editor()->setPalette(dark);
  p.LoadRtf("{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}go {\\field{\\*\\fldinst HYPERLINK \"https://a.example/\"}"
            "{\\fldrslt\\cf1\\ul there}} and {\\field{\\*\\fldinst HYPERLINK \"https://b.example/\"}{\\fldrslt bare}}\\par}");
  for (const QString& word : {QStringLiteral("there"), QStringLiteral("bare")}) {
    const QColor shown = FormatOf(p.Editor(), word).foreground().color();
    EXPECT_GE(TRichEditPane::Contrast(shown, dark.color(QPalette::Base)), 3.0) << word.toStdString();
  }
  p.SetLink(QStringLiteral("https://c.example/"), QStringLiteral("new"));
  EXPECT_GE(TRichEditPane::Contrast(FormatOf(p.Editor(), QStringLiteral("new")).foreground().color(),
                                    dark.color(QPalette::Base)),
            4.5);
}

// Text in a dark palette's light colour on a light highlight gets dark ink, read or marked.
TEST(RichEditCommands, HighlightedTextStaysReadableInADarkPalette) {
  QPalette dark;
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::Text, QColor(220, 220, 220));
  TRichEditPane p;
  p.Editor()->setPalette(dark);
  p.LoadRtf("{\\rtf1{\\colortbl;\\red255\\green240\\blue0;\\red0\\green0\\blue128;}read {\\highlight1 marked} "
            "{\\highlight2 navy} two three\\par}");
  EXPECT_GE(TRichEditPane::Contrast(FormatOf(p.Editor(), QStringLiteral("marked")).foreground().color(),
                                    QColor(255, 240, 0)),
            4.5);
  EXPECT_FALSE(FormatOf(p.Editor(), QStringLiteral("navy")).hasProperty(QTextFormat::ForegroundBrush))
      << "light text reads well on navy as it is";
  SelectTwo(p.Editor());
  p.SetHighlightColor(QColor(255, 255, 0));
  EXPECT_GE(TRichEditPane::Contrast(FormatOf(p.Editor(), QStringLiteral("two")).foreground().color(),
                                    QColor(255, 255, 0)),
            4.5);
  EXPECT_FALSE(FormatOf(p.Editor(), QStringLiteral("three")).hasProperty(QTextFormat::BackgroundBrush));
}

namespace {

int LevelOf(QTextEdit* e, int blockNumber) {
  const QTextBlock b = e->document()->findBlockByNumber(blockNumber);
  return b.textList() ? b.textList()->format().indent() : 0;
}

} // namespace

// Tab at the start of a list item takes it a level deeper, Shift+Tab back and at the first level
// out of the list; Tab elsewhere is a tab character. The levels survive reopening.
TEST(RichEditCommands, TabAtTheStartOfAListItemChangesItsLevel) {
  Host h;
  h.P->LoadRtf("{\\rtf1\\ansi one\\par two\\par three\\par}");
  h.E->selectAll();
  h.P->Action(QStringLiteral("ActionBulletList"))->trigger();
  ASSERT_EQ(LevelOf(h.E, 0), 1);
  ASSERT_EQ(LevelOf(h.E, 2), 1);
  EXPECT_TRUE(h.P->Action(QStringLiteral("ActionBulletList"))->isChecked());
  QTextCursor c(h.E->document()->findBlockByNumber(1));
  h.E->setTextCursor(c);
  QTest::keyClick(h.E, Qt::Key_Tab);
  EXPECT_EQ(LevelOf(h.E, 1), 2);
  EXPECT_EQ(h.E->document()->findBlockByNumber(1).text(), QStringLiteral("two")) << "no tab character";
  EXPECT_NE(h.E->document()->findBlockByNumber(1).textList()->format().style(), QTextListFormat::ListDisc)
      << "a deeper level has a mark of its own";
  // the next item, indented as well, joins the same second-level list
  c = QTextCursor(h.E->document()->findBlockByNumber(2));
  h.E->setTextCursor(c);
  QTest::keyClick(h.E, Qt::Key_Tab);
  EXPECT_EQ(h.E->document()->findBlockByNumber(1).textList(), h.E->document()->findBlockByNumber(2).textList());
  QTest::keyClick(h.E, Qt::Key_Tab);
  EXPECT_EQ(LevelOf(h.E, 2), 3);

  h.P->LoadRtf(h.P->Rtf());
  EXPECT_EQ(LevelOf(h.E, 0), 1);
  EXPECT_EQ(LevelOf(h.E, 1), 2);
  EXPECT_EQ(LevelOf(h.E, 2), 3);

  c = QTextCursor(h.E->document()->findBlockByNumber(2));
  h.E->setTextCursor(c);
  QTest::keyClick(h.E, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(LevelOf(h.E, 2), 2);
  // inside the text, Tab is a tab
  c.movePosition(QTextCursor::EndOfBlock);
  h.E->setTextCursor(c);
  QTest::keyClick(h.E, Qt::Key_Tab);
  EXPECT_EQ(h.E->document()->findBlockByNumber(2).text(), QStringLiteral("three\t"));
  EXPECT_EQ(LevelOf(h.E, 2), 2);
  // out of the first level, out of the list
  c = QTextCursor(h.E->document()->findBlockByNumber(0));
  h.E->setTextCursor(c);
  QTest::keyClick(h.E, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(LevelOf(h.E, 0), 0);
  EXPECT_EQ(h.E->document()->findBlockByNumber(0).blockFormat().indent(), 0);
}

// The list commands make lists of each kind and, given again, plain paragraphs; a numbered list
// numbers on from one.
TEST(RichEditCommands, ListCommandsToggleEachKind) {
  TRichEditPane p;
  p.LoadRtf("{\\rtf1\\ansi one\\par two\\par}");
  const struct {
    const char* action;
    int kind;
  } cases[] = {{"ActionBulletList", 0}, {"ActionNumberList", 1}, {"ActionCheckList", 2}};
  for (const auto& c : cases) {
    p.Editor()->selectAll();
    p.Action(QString::fromLatin1(c.action))->trigger();
    const QTextBlock second = p.Editor()->document()->findBlockByNumber(1);
    EXPECT_EQ(TRichEditPane::ListKindAt(p.Editor()->document()->begin()), c.kind) << c.action;
    EXPECT_EQ(TRichEditPane::ListKindAt(second), c.kind) << c.action;
    EXPECT_EQ(p.Editor()->document()->begin().textList(), second.textList()) << c.action << ": one list";
    if (c.kind == 1) {
      EXPECT_EQ(second.textList()->itemText(second), QStringLiteral("2.")) << c.action;
    }
    p.LoadRtf(p.Rtf());
    EXPECT_EQ(TRichEditPane::ListKindAt(p.Editor()->document()->findBlockByNumber(1)), c.kind)
        << c.action << " after reopening";
  }
  p.Editor()->selectAll();
  p.Action(QStringLiteral("ActionCheckList"))->trigger();
  EXPECT_EQ(TRichEditPane::ListKindAt(p.Editor()->document()->begin()), -1);
  EXPECT_EQ(p.Editor()->document()->begin().blockFormat().marker(), QTextBlockFormat::MarkerType::NoMarker);
}

// A click on a checklist item's box ticks it and a second click clears it; a click in its text
// places the caret; Enter after a ticked item gives an open one.
TEST(RichEditCommands, AClickTicksAChecklistBox) {
  Host h;
  h.P->LoadRtf("{\\rtf1\\ansi buy milk\\par}");
  h.P->Action(QStringLiteral("ActionCheckList"))->trigger();
  const QTextBlock item = h.E->document()->begin();
  ASSERT_EQ(item.blockFormat().marker(), QTextBlockFormat::MarkerType::Unchecked);
  QTextCursor start(item);
  const QRect caret = h.E->cursorRect(start);
  const QPoint box(caret.left() - caret.height() / 2 - 2, caret.center().y());
  QTest::mouseClick(h.E->viewport(), Qt::LeftButton, {}, box);
  EXPECT_EQ(h.E->document()->begin().blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
  QTest::mouseClick(h.E->viewport(), Qt::LeftButton, {}, box);
  EXPECT_EQ(h.E->document()->begin().blockFormat().marker(), QTextBlockFormat::MarkerType::Unchecked);
  QTextCursor inText(h.E->document());
  inText.setPosition(4);
  QTest::mouseClick(h.E->viewport(), Qt::LeftButton, {}, h.E->cursorRect(inText).center());
  EXPECT_EQ(h.E->document()->begin().blockFormat().marker(), QTextBlockFormat::MarkerType::Unchecked);
  EXPECT_EQ(h.E->textCursor().position(), 4);

  QTest::mouseClick(h.E->viewport(), Qt::LeftButton, {}, box);
  h.E->moveCursor(QTextCursor::End);
  QTest::keyClick(h.E, Qt::Key_Return);
  QTest::keyClicks(h.E, QStringLiteral("bread"));
  EXPECT_EQ(h.E->document()->begin().blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
  EXPECT_EQ(h.E->document()->findBlockByNumber(1).blockFormat().marker(), QTextBlockFormat::MarkerType::Unchecked);
  EXPECT_EQ(h.E->document()->findBlockByNumber(1).textList(), h.E->document()->begin().textList());
}

// Ctrl++ and Ctrl+-, Ctrl+= and Ctrl+wheel zoom the text without changing it; the zoom stays
// for the next text shown and for the next window of the same kind, not for another kind.
TEST(RichEditCommands, ZoomKeysAndWheelZoomTheTextAlone) {
  auto* h = new Host;
  h->P->SetZoomSetting(QStringLiteral("TestKindZoom"));
  h->P->LoadRtf("{\\rtf1\\ansi\\fs24 some text to zoom\\par second line\\par}");
  const std::string before = h->P->Rtf();
  QCoreApplication::processEvents();
  const qreal height = h->E->document()->documentLayout()->documentSize().height();
  QTest::keyClick(h->E, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(h->E, Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(h->P->Zoom(), 120);
  QWheelEvent wheel(QPointF(20, 20), h->E->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(h->E->viewport(), &wheel);
  EXPECT_EQ(h->P->Zoom(), 130);
  const qreal zoomed = h->E->document()->documentLayout()->documentSize().height();
  EXPECT_GT(zoomed, height * 1.2);
  EXPECT_EQ(h->P->Rtf(), before) << "zooming leaves the text as it is";
  EXPECT_FALSE(h->P->HasPendingEdit());
  QTest::keyClick(h->E, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(h->P->Zoom(), 120);
  for (int i = 0; i < 40; ++i)
    QTest::keyClick(h->E, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(h->P->Zoom(), 50) << "never smaller than half";
  h->P->SetZoom(150);
  h->P->LoadRtf("{\\rtf1\\ansi another text\\par}");
  EXPECT_EQ(h->P->Zoom(), 150);
  QCoreApplication::processEvents();
  EXPECT_GT(h->E->document()->documentLayout()->documentSize().height(), 1.3 * height / 2)
      << "the next text shown is zoomed too";
  delete h;

  TRichEditPane same;
  same.SetZoomSetting(QStringLiteral("TestKindZoom"));
  EXPECT_EQ(same.Zoom(), 150);
  TRichEditPane other;
  other.SetZoomSetting(QStringLiteral("OtherKindZoom"));
  EXPECT_EQ(other.Zoom(), 100);
}

// Markdown pasted as formatted text keeps headings (with our heading look), emphasis, links,
// checklists and nested lists through save and reopen; a selection copied as Markdown reads as
// Markdown again.
TEST(RichEditCommands, MarkdownPastesAsFormattedTextAndCopiesBack) {
  TRichEditPane p;
  QFont body(QStringLiteral("Liberation Sans"));
  body.setPointSize(10);
  p.Editor()->document()->setDefaultFont(body);
  p.PasteMarkdown(QStringLiteral("# Plan\n\nSome **bold** and [a link](https://x.example/)\n\n"
                                 "- [ ] open\n- [x] done\n\n1. one\n2. two\n    - nested\n"));
  p.LoadRtf(p.Rtf());
  QTextEdit* e = p.Editor();
  auto block = [e](const QString& text) {
    for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next())
      if (b.text() == text)
        return b;
    return QTextBlock();
  };
  EXPECT_EQ(rtf::StyleOf(block(QStringLiteral("Plan")).blockFormat()), TParaStyle::Heading1);
  EXPECT_GT(FormatOf(e, QStringLiteral("Plan")).fontPointSize(), 12);
  EXPECT_TRUE(FormatOf(e, QStringLiteral("bold")).fontWeight() >= QFont::Bold);
  EXPECT_EQ(FormatOf(e, QStringLiteral("a link")).anchorHref(), QStringLiteral("https://x.example/"));
  EXPECT_EQ(block(QStringLiteral("open")).blockFormat().marker(), QTextBlockFormat::MarkerType::Unchecked);
  EXPECT_EQ(block(QStringLiteral("done")).blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
  EXPECT_EQ(TRichEditPane::ListKindAt(block(QStringLiteral("two"))), 1);
  ASSERT_TRUE(block(QStringLiteral("nested")).textList());
  EXPECT_EQ(block(QStringLiteral("nested")).textList()->format().indent(), 2);

  e->selectAll();
  const QString md = p.SelectionAsMarkdown();
  EXPECT_TRUE(md.contains(QStringLiteral("# Plan"))) << md.toStdString();
  EXPECT_TRUE(md.contains(QStringLiteral("**bold**"))) << md.toStdString();
  EXPECT_TRUE(md.contains(QStringLiteral("[a link](https://x.example/)"))) << md.toStdString();
  EXPECT_TRUE(md.contains(QStringLiteral("- [x] done"))) << md.toStdString();
  EXPECT_TRUE(md.contains(QRegularExpression(QStringLiteral("2\\.\\s+two")))) << md.toStdString();
}
