#pragma once
// The paragraph styles of note texts: Body, Title, Heading 1 to 3, Quote and Code.
//
// A block's style is kept in its format (StyleProperty, with Qt's own heading level, quote level
// and code fence beside it, so that HTML and Markdown see headings, quotes and code too). Blocks
// from HTML or Markdown that carry only Qt's properties have the style those properties say.
// In RTF each style is a style-sheet entry with the names word processors use for their own,
// so that they show our headings as theirs and theirs come back as ours.
#include <QString>
#include <QTextFormat>

#include <cstdint>

class QFont;
class QTextCursor;

namespace rtf {

enum class TParaStyle : std::uint8_t { Body, Title, Heading1, Heading2, Heading3, Quote, Code };
constexpr int kParaStyleCount = 7;

enum : int { StyleProperty = QTextFormat::UserProperty + 0x5260 };  // int: a TParaStyle

// The style a block format shows.
TParaStyle StyleOf(const QTextBlockFormat& format);
// What the style box shows ("Heading 1").
QString StyleCaption(TParaStyle style);
// The name in an RTF style sheet ("heading 1"); its number there is the style's value.
QString StyleRtfName(TParaStyle style);
// A word processor's style by its name (in a few languages) and outline level (-1 none).
TParaStyle StyleFromRtf(const QString& name, int outlineLevel);

// The format properties of a style laid over a block format (the block's own alignment and
// spacing are kept unless the style sets them).
QTextBlockFormat StyledBlock(QTextBlockFormat format, TParaStyle style);
// The character look of a style's text over the document's font: size, weight, slant, family.
QTextCharFormat StyleCharFormat(TParaStyle style, const QFont& bodyFont);

// Gives the blocks of the cursor's selection (or the caret's block) a style: their block format
// and the character look of all their text. One undo step.
void ApplyStyle(QTextCursor& cursor, TParaStyle style, const QFont& bodyFont);

}  // namespace rtf
