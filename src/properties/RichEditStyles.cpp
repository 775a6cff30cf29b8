// The paragraph style commands of TRichEditPane: the style box on the Formatting bar and the
// keys Ctrl+0 (body) and Ctrl+1 to Ctrl+3 (headings).
#include "RichEditPane.h"

#include "ParagraphStyle.h"

#include <QAction>
#include <QComboBox>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>

namespace {

// The style box's order: the way a text is built, from the top.
constexpr rtf::TParaStyle kBoxOrder[] = {rtf::TParaStyle::Title,    rtf::TParaStyle::Heading1, rtf::TParaStyle::Heading2,
                                         rtf::TParaStyle::Heading3, rtf::TParaStyle::Body,     rtf::TParaStyle::Quote,
                                         rtf::TParaStyle::Code};

}  // namespace

void TRichEditPane::CreateStyleCommands() {
  struct TKey {
    const char* name;
    rtf::TParaStyle style;
    Qt::Key key;
  };
  static const TKey keys[] = {{"ActionStyleBody", rtf::TParaStyle::Body, Qt::Key_0},
                              {"ActionStyleHeading1", rtf::TParaStyle::Heading1, Qt::Key_1},
                              {"ActionStyleHeading2", rtf::TParaStyle::Heading2, Qt::Key_2},
                              {"ActionStyleHeading3", rtf::TParaStyle::Heading3, Qt::Key_3}};
  for (const TKey& k : keys) {
    const auto style = k.style;
    QAction* a = NewAction(k.name, rtf::StyleCaption(style), QKeySequence(Qt::CTRL | k.key));
    connect(a, &QAction::triggered, this, [this, style] { ApplyParagraphStyle(static_cast<int>(style)); });
  }
}

void TRichEditPane::CreateStyleBox(QToolBar* bar) {
  FStyleBox = new QComboBox(bar);
  FStyleBox->setObjectName(QStringLiteral("CB_Style"));
  FStyleBox->setToolTip(tr("Paragraph style"));
  FStyleBox->setFocusPolicy(Qt::ClickFocus);
  for (const rtf::TParaStyle s : kBoxOrder)
    FStyleBox->addItem(rtf::StyleCaption(s), static_cast<int>(s));
  FStyleBox->setCurrentIndex(FStyleBox->findData(static_cast<int>(rtf::TParaStyle::Body)));
  connect(FStyleBox, &QComboBox::activated, this, [this](int index) {
    ApplyParagraphStyle(FStyleBox->itemData(index).toInt());
    Editor()->setFocus();
  });
  bar->addWidget(FStyleBox);
}

void TRichEditPane::ApplyParagraphStyle(int style) {
  if (style < 0 || style >= rtf::kParaStyleCount)
    return;
  QTextCursor c = Editor()->textCursor();
  rtf::ApplyStyle(c, static_cast<rtf::TParaStyle>(style), Editor()->document()->defaultFont());
  // typing on goes in the text's new look (the editor's cursor keeps the format it had)
  QTextCursor fresh(Editor()->document());
  fresh.setPosition(Editor()->textCursor().position());
  Editor()->setCurrentCharFormat(fresh.charFormat());
  UpdateFormatActions();
  UpdateStyleBox();
}

int TRichEditPane::ParagraphStyle() const {
  return static_cast<int>(rtf::StyleOf(Editor()->textCursor().blockFormat()));
}

void TRichEditPane::UpdateStyleBox() {
  if (!FStyleBox)
    return;
  const QSignalBlocker quiet(FStyleBox);
  FStyleBox->setCurrentIndex(FStyleBox->findData(ParagraphStyle()));
}
