// The writing commands of the rich-text pane driven by keys and controls: paragraph styles.
#include "ParagraphStyle.h"
#include "RichEditPane.h"

#include <QAction>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>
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
