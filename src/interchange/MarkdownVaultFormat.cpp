/*
 * Turns relation links and attachments into Markdown list items, reads such lines back, and splits
 * a note's body into its own text and these two sections. The two patterns decide what is accepted
 * on reading, so a change to a writer has to be matched there. SplitVaultBody cuts off the
 * attachments first and the relations second, because a section counts only when it runs to the
 * end of what is left. NoteLinksIn stands apart and collects the links in running text.
 */
#include "MarkdownVaultFormat.h"

#include <QRegularExpression>
#include <QUrl>

namespace {
// A line break becomes a space because the label has to stay on one line. "a[1]" gives "a\[1\]",
// which Unescape turns back.
QString EscapeBrackets(const QString& text) {
  QString out;
  for (const QChar c : text) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('[') || c == QLatin1Char(']'))
      out += QLatin1Char('\\');
    out += c == QLatin1Char('\n') ? QLatin1Char(' ') : c;
  }
  return out;
}

// Drops a backslash and keeps the character after it, whatever that is; a single backslash at the
// very end stays.
QString Unescape(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
      ++i;
    out += text[i];
  }
  return out;
}

// Inside <...> only the angle brackets and line breaks need a stand-in.
QString AngleTarget(const QString& target) {
  QString t = target;
  t.replace(QLatin1Char('<'), QLatin1String("%3C")).replace(QLatin1Char('>'), QLatin1String("%3E")).replace(QLatin1Char('\n'), QLatin1String("%0A"));
  return QLatin1Char('<') + t + QLatin1Char('>');
}

QString ReadTarget(QString target) {
  if (target.startsWith(QLatin1Char('<')) && target.endsWith(QLatin1Char('>'))) {
    target = target.mid(1, target.size() - 2);
    target.replace(QLatin1String("%3C"), QLatin1String("<"), Qt::CaseInsensitive)
        .replace(QLatin1String("%3E"), QLatin1String(">"), Qt::CaseInsensitive)
        .replace(QLatin1String("%0A"), QLatin1String("\n"), Qt::CaseInsensitive);
    return target;
  }
  return target;
}

// "[[Target#part|alias]]" -> "Target"; "[alias](Target.md)" -> "Target.md" decoded.
QString LinkTarget(const QString& link) {
  if (link.startsWith(QLatin1String("[["))) {
    QString inner = link.mid(2, link.size() - 4);
    inner = inner.section(QLatin1Char('|'), 0, 0);
    return inner.section(QLatin1Char('#'), 0, 0).trimmed();
  }
  const qsizetype open = link.lastIndexOf(QLatin1String("]("));
  // The length leaves out the closing parenthesis: in "[a](B.md)" the "](" is at 2 and the size is
  // 9, so 4 characters from position 4 give "B.md".
  QString target = link.mid(open + 2, link.size() - open - 3).trimmed();
  if (target.startsWith(QLatin1Char('<')))
    target = ReadTarget(target);
  else
    target = QUrl::fromPercentEncoding(target.toUtf8());
  return target.section(QLatin1Char('#'), 0, 0);
}

// Groups: 1 relation, 2 the whole link, 3 sheet, 4 sheet caption, 5 colour, 6 width, 7 style, 8 to
// 11 the handles. ReadRelationLine relies on these numbers. The pattern is anchored at both ends,
// so other text after the link makes the line an ordinary one.
const QRegularExpression& RelationPattern() {
  static const QRegularExpression re(QStringLiteral(
      R"(^[-*+] (.+?) (\[\[[^\[\]\n]+\]\]|\[(?:\\.|[^\]\\\n])*\]\((?:<[^>\n]*>|[^)\s]+)\)))"
      R"((?: on \[\[([^\[\]|\n]+)(?:\|([^\[\]\n]*))?\]\])?)"
      R"((?: <!-- jexLine (#[0-9a-fA-F]{6}) (\d{1,2}) (curve|straight) (-?\d{1,8}),(-?\d{1,8}),(-?\d{1,8}),(-?\d{1,8}) -->)?\s*$)"));
  return re;
}

// Group 1 is the label with its backslashes still in, group 2 the target with its angle brackets;
// the caller passes them through Unescape and ReadTarget.
const QRegularExpression& AttachmentPattern() {
  static const QRegularExpression re(QStringLiteral(R"(^[-*+] \[((?:\\.|[^\]\\])*)\]\((<[^>\n]*>|[^)\s]*)\)\s*$)"));
  return re;
}

bool IsHeading(const QString& line, const char* title) {
  return line.trimmed() == QLatin1String("## ") + QLatin1String(title);
}
} // namespace

QString WriteRelationLine(const TVaultRelationLine& line) {
  QString relation = line.Relation.simplified();
  // The reader takes the first "[[" that fits as the start of the link, so the relation's own
  // words must not hold one.
  relation.replace(QLatin1String("[["), QLatin1String("[ ["));
  // RelationPattern needs at least one character before the link.
  if (relation.isEmpty())
    relation = QStringLiteral("leads to");
  QString out = QLatin1String("- ") + relation + QLatin1Char(' ') + line.Target;
  if (!line.Sheet.isEmpty()) {
    QString caption = line.SheetCaption.simplified();
    // The reader allows no square brackets in a sheet caption, and "|" is what parts it from the
    // sheet name.
    caption.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')')).replace(QLatin1Char('|'), QLatin1Char('/'));
    out += QLatin1String(" on [[") + line.Sheet + (caption.isEmpty() ? QString() : QLatin1Char('|') + caption) + QLatin1String("]]");
  }
  if (line.HasPen)
    out += QStringLiteral(" <!-- jexLine %1 %2 %3 %4,%5,%6,%7 -->")
               .arg(line.Color)
               .arg(line.Width)
               .arg(line.Style == 0 ? QStringLiteral("curve") : QStringLiteral("straight"))
               .arg(line.Handles[0])
               .arg(line.Handles[1])
               .arg(line.Handles[2])
               .arg(line.Handles[3]);
  return out;
}

// Leaves `line` untouched when the pattern fails. When the pattern fits but the target is empty,
// as in "[[#part]]", `line` is overwritten and the result is still false.
bool ReadRelationLine(const QString& text, TVaultRelationLine& line) {
  const QRegularExpressionMatch m = RelationPattern().match(text);
  if (!m.hasMatch())
    return false;
  line = TVaultRelationLine();
  line.Relation = m.captured(1).trimmed();
  line.Target = LinkTarget(m.captured(2));
  line.Sheet = m.captured(3).trimmed();
  line.SheetCaption = m.captured(4).trimmed();
  // The pen comment matches as a whole or not at all, so a colour means that width, style and
  // handles are there too.
  if (m.capturedLength(5) > 0) {
    line.HasPen = true;
    line.Color = m.captured(5).toLower();
    // Two digits can say 0 to 99; 0 becomes 1 and 99 becomes 10.
    line.Width = std::clamp(m.captured(6).toInt(), 1, 10);
    line.Style = m.captured(7) == QLatin1String("curve") ? 0 : 1;
    for (int i = 0; i < 4; ++i)
      line.Handles[i] = m.captured(8 + i).toInt();
  }
  return !line.Target.isEmpty();
}

QString WriteAttachmentLine(const QString& caption, const QString& target, bool url, const QString& description) {
  // Only a web address without spaces, parentheses or angle brackets can stand bare; a file path
  // is put in angle brackets even when it is simple.
  const bool plain = url && !target.contains(QRegularExpression(QStringLiteral(R"([\s()<>])")));
  QString out = QLatin1String("- [") + EscapeBrackets(caption) + QLatin1String("](") + (plain ? target : AngleTarget(target)) +
                QLatin1String(")\n");
  QString about = description;
  about.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Splitting an empty description would still give one empty line.
  if (!about.isEmpty())
    for (const QString& l : about.split(QLatin1Char('\n')))
      out += QLatin1String("  ") + l + QLatin1Char('\n');
  return out;
}

TVaultBody SplitVaultBody(const QString& body) {
  TVaultBody out;
  QStringList lines = body.split(QLatin1Char('\n'));

  // The attachments section: its items, their descriptions indented below them.
  for (qsizetype h = lines.size() - 1; h >= 0; --h) {
    // The search runs upwards and stops at the last such heading, whether or not its section is
    // accepted.
    if (!IsHeading(lines[h], "Attachments"))
      continue;
    std::vector<TVaultAttachmentLine> items;
    // Runs parallel to `items`: entry k holds the description lines of item k.
    std::vector<QStringList> about;
    int blanks = 0;
    bool ok = true;
    for (qsizetype i = h + 1; i < lines.size() && ok; ++i) {
      const QString& l = lines[i];
      const QRegularExpressionMatch m = AttachmentPattern().match(l);
      if (m.hasMatch()) {
        items.push_back({Unescape(m.captured(1)), ReadTarget(m.captured(2)), QString()});
        about.emplace_back();
        blanks = 0;
      } else if (l.trimmed().isEmpty()) {
        // Blank lines are only counted until an indented line follows: "  a", "", "  b" gives "a",
        // "", "b", while blanks before the first or after the last description line are dropped.
        ++blanks;
      } else if (l.startsWith(QLatin1String("  ")) && !items.empty()) {
        // A blank line an editor trimmed away is still a line of the description.
        for (; blanks > 0 && !about.back().isEmpty(); --blanks)
          about.back() << QString();
        blanks = 0;
        about.back() << l.mid(2);
      } else {
        ok = false;
      }
    }
    for (std::size_t k = 0; k < items.size(); ++k)
      items[k].Description = about[k].join(QLatin1Char('\n'));
    // A refused section keeps its heading and lines in the text, and the items gathered so far are
    // thrown away.
    if (ok) {
      out.Attachments = std::move(items);
      lines = lines.mid(0, h);
    }
    break;
  }
  for (qsizetype h = lines.size() - 1; h >= 0; --h) {
    if (!IsHeading(lines[h], "Relations"))
      continue;
    std::vector<TVaultRelationLine> items;
    bool ok = true;
    for (qsizetype i = h + 1; i < lines.size() && ok; ++i) {
      TVaultRelationLine r;
      if (ReadRelationLine(lines[i], r))
        items.push_back(r);
      else
        ok = lines[i].trimmed().isEmpty();
    }
    if (ok) {
      out.Relations = std::move(items);
      lines = lines.mid(0, h);
    }
    break;
  }
  // Only blank lines at the two ends go; those between paragraphs stay.
  while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
    lines.removeLast();
  while (!lines.isEmpty() && lines.front().trimmed().isEmpty())
    lines.removeFirst();
  out.Text = lines.join(QLatin1Char('\n'));
  return out;
}

// Wiki links come first and relative links after them, so the order is not that of the text, and a
// target named twice is listed twice.
QStringList NoteLinksIn(const QString& text) {
  static const QRegularExpression wiki(QStringLiteral(R"((!?)\[\[([^\[\]\n]+)\]\])"));
  static const QRegularExpression relative(QStringLiteral(R"((!?)\[(?:\\.|[^\]\\\n])*\]\((<[^>\n]*>|[^)\s]+)\))"));
  QStringList out;
  for (auto it = wiki.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    // The optional "!" is captured so that an embed is recognised and skipped instead of matching
    // from its brackets on.
    if (m.capturedLength(1) == 0) {
      const QString target = LinkTarget(m.captured(0).mid(m.capturedLength(1)));
      if (!target.isEmpty())
        out << target;
    }
  }
  for (auto it = relative.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.capturedLength(1) != 0)
      continue;
    const QString target = LinkTarget(m.captured(0));
    if (target.contains(QLatin1String("://")) || target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
      continue;
    // LinkTarget has already cut off the heading, so "[a](B.md#part)" passes as "B.md".
    if (target.endsWith(QLatin1String(".md"), Qt::CaseInsensitive))
      out << target;
  }
  return out;
}
