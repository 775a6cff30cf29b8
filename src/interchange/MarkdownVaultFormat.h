#pragma once
// The lines of a Markdown note's own sections, written and read in one place so that export and
// import agree:
//
//   ## Relations
//   - leads to [[Beta]]
//   - assumes [[Beta (2)|Beta]] on [[Plan.canvas|Plan]] <!-- jexLine #ff0000 2 curve 10,20,-5,-30 -->
//
//   ## Attachments
//   - [Route card](<attachments/route card.pdf>)
//     Distances and ascent of each day.
//
// A relation line names the sheet and the pen only for a link its sheet's canvas does not draw;
// the comment is hidden where the Markdown is shown.
#include <QString>
#include <QStringList>
#include <vector>

constexpr const char* VaultAttachmentFolder = "attachments";

struct TVaultRelationLine {
  QString Relation;
  QString Target;  // written: the whole link ("[[Beta|B]]"); read: the target ("Beta", "x/Beta.md")
  QString Sheet;   // "Plan.canvas", or empty
  QString SheetCaption;
  bool HasPen = false;
  QString Color;   // "#rrggbb"
  int Width = 1;
  int Style = 1;   // 0 curve, 1 straight
  int Handles[4] = {50, 50, 50, 50};
};

QString WriteRelationLine(const TVaultRelationLine& line);
bool ReadRelationLine(const QString& text, TVaultRelationLine& line);

// One attachment item with its description's lines below it, ending in '\n'.
QString WriteAttachmentLine(const QString& caption, const QString& target, bool url, const QString& description);

struct TVaultAttachmentLine {
  QString Caption;
  QString Target;
  QString Description;
};

// The text after the front matter split into the note's own text and its two sections. A
// section is ours only when every line after its heading is one of its items (or blank), so a
// heading "Relations" of the user's own stays in the text.
struct TVaultBody {
  QString Text;
  std::vector<TVaultRelationLine> Relations;
  std::vector<TVaultAttachmentLine> Attachments;
};
TVaultBody SplitVaultBody(const QString& body);

// The notes a text links to: [[wiki links]] (not ![[embeds]]) and [text](relative.md) links,
// as written (without #heading or |alias; relative links percent-decoded).
QStringList NoteLinksIn(const QString& text);
