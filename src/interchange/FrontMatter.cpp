/*
 * Reads the YAML head of a note into a list of keys with their values, and writes strings in the
 * quoted form that the reader understands. ReadFrontMatter works in two passes: it looks for the
 * closing fence and cuts off the body, then walks the collected lines and picks a reader by how
 * the value begins. A bracketed list goes through FlowList, which hands its items to Scalar, as
 * plain values and "- item" lines do directly. The helpers report trouble through a string they
 * fill; ReadFrontMatter turns a value's trouble into a numbered entry in Problems and reads on.
 */
#include "FrontMatter.h"

#include <algorithm>

namespace {
// Front matter longer than this is not what a note's head holds: the file is read as text.
constexpr int MaxLines = 10'000;

// Trimming lets a trailing blank or carriage return pass, but leading blanks too, so the caller
// also checks Indented: a "  ---" inside a block text must not end the front matter.
bool IsFence(QStringView line) {
  const QStringView t = line.trimmed();
  return t == u"---" || t == u"...";
}

// The value of a double-quoted scalar starting at text[0] == '"'; ok false when it never ends.
QString DoubleQuoted(QStringView text, bool& ok, qsizetype& end) {
  // The loop starts at 1, past the opening quote. `end` is set just past the closing quote and
  // stays untouched when there is none.
  QString out;
  ok = false;
  for (qsizetype i = 1; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('"')) {
      ok = true;
      end = i + 1;
      return out;
    }
    // A backslash as the very last character has nothing to escape and is kept as it is; the loop
    // then ends with ok still false.
    if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    const QChar e = text[++i];
    switch (e.unicode()) {
    case 'n': out += QLatin1Char('\n'); break;
    case 't': out += QLatin1Char('\t'); break;
    case 'r': out += QLatin1Char('\r'); break;
    case '0': out += QChar(0xFFFD); break;  // no NUL in a caption
    case 'x':
    case 'u':
    case 'U': {
      const int digits = e == QLatin1Char('x') ? 2 : e == QLatin1Char('u') ? 4 : 8;
      bool hex = false;
      const uint code = text.mid(i + 1, digits).toUInt(&hex, 16);
      // `i` stands on the letter, so the last digit sits at i + digits and must lie inside the
      // text. With "\x41" the code is 0x41, i moves on by 2 and "A" is added. With bad or too few
      // digits the letter stands for itself and what follows is read as ordinary text.
      if (!hex || i + digits >= text.size()) {
        out += e;
        break;
      }
      i += digits;
      // Surrogate halves and numbers past 0x10FFFF are not characters, and zero is kept out here
      // as it is for \0 above.
      if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        out += QChar(0xFFFD);
      else
        out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
      break;
    }
    default: out += e; // \" \\ \/ and the rest stand for themselves
    }
  }
  return out;
}

QString SingleQuoted(QStringView text, bool& ok, qsizetype& end) {
  QString out;
  ok = false;
  for (qsizetype i = 1; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('\'')) {
      // A doubled quote stands for one, so 'it''s' gives it's. Backslashes have no special meaning
      // in this form.
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\'')) {
        out += QLatin1Char('\'');
        ++i;
        continue;
      }
      ok = true;
      end = i + 1;
      return out;
    }
    out += text[i];
  }
  return out;
}

// A plain, quoted or empty scalar; problem set when a quote never closes.
QString Scalar(QStringView raw, QString& problem) {
  const QStringView text = raw.trimmed();
  if (text.isEmpty())
    return QString();
  qsizetype end = 0;
  bool ok = false;
  if (text[0] == QLatin1Char('"') || text[0] == QLatin1Char('\'')) {
    QString value = text[0] == QLatin1Char('"') ? DoubleQuoted(text, ok, end) : SingleQuoted(text, ok, end);
    // The raw text, opening quote included, is still returned, so the caller keeps a value beside
    // the problem.
    if (!ok) {
      problem = QStringLiteral("the quote is never closed");
      return text.toString();
    }
    return value;
  }
  // A plain scalar ends before " #".
  const qsizetype comment = text.indexOf(QLatin1String(" #"));
  // "blue # sky" gives "blue", while "a#b" stays whole because the mark needs a space before it.
  return (comment >= 0 ? text.left(comment) : text).trimmed().toString();
}

// "[a, 'b, c', d]" into its items.
QStringList FlowList(QStringView text, QString& problem) {
  QStringList items;
  QStringView inner = text.trimmed();
  if (!inner.endsWith(QLatin1Char(']'))) {
    problem = QStringLiteral("the list is never closed by \"]\"");
    return items;
  }
  inner = inner.mid(1, inner.size() - 2);
  qsizetype start = 0;
  QChar quote;
  // Runs one step past the end, where a made-up comma closes the last item. "[]" therefore gives
  // one blank item, which is dropped like the blank between two commas; a quoted "" is not blank
  // and stays as an empty string.
  for (qsizetype i = 0; i <= inner.size(); ++i) {
    const QChar c = i < inner.size() ? inner[i] : QLatin1Char(',');
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
      continue;
    }
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
    } else if (c == QLatin1Char(',')) {
      const QStringView item = inner.mid(start, i - start).trimmed();
      if (!item.isEmpty())
        items << Scalar(item, problem);
      start = i + 1;
    }
  }
  return items;
}

bool Indented(QStringView line) { return !line.isEmpty() && (line[0] == QLatin1Char(' ') || line[0] == QLatin1Char('\t')); }
} // namespace

const TFrontMatterValue* TFrontMatter::Find(const char* key) const {
  // Keys are compared with regard to case. The pointer leads into Values, so it holds until that
  // vector is changed.
  for (const TFrontMatterValue& v : Values)
    if (v.Key == QLatin1String(key))
      return &v;
  return nullptr;
}

TFrontMatter ReadFrontMatter(const QString& text, QString& body) {
  TFrontMatter fm;
  // Set before any check, so that the early returns leave the whole text as the body.
  body = text;
  if (!text.startsWith(QLatin1String("---")))
    return fm;
  const qsizetype firstEnd = text.indexOf(QLatin1Char('\n'));
  if (firstEnd < 0 || QStringView(text).left(firstEnd).trimmed() != u"---")
    return fm;

  // Find the closing fence first: without one there is no front matter at all.
  std::vector<QStringView> lines;
  qsizetype pos = firstEnd + 1;
  qsizetype bodyStart = -1;
  while (pos <= text.size() && static_cast<int>(lines.size()) < MaxLines) {
    qsizetype eol = text.indexOf(QLatin1Char('\n'), pos);
    if (eol < 0)
      eol = text.size();
    const QStringView line = QStringView(text).mid(pos, eol - pos);
    if (IsFence(line) && !Indented(line)) {
      // The closing fence may be the last line and lack a line break; eol + 1 would then lie past
      // the end of the text.
      bodyStart = std::min(eol + 1, text.size());
      break;
    }
    lines.push_back(line);
    if (eol == text.size())
      break;
    pos = eol + 1;
  }
  if (bodyStart < 0) {
    fm.Problems << QStringLiteral("line 1: the front matter is never closed by a line \"---\"; the whole file is read as the text");
    return fm;
  }
  fm.Present = true;
  // `lines` still holds views into `text`, so the caller must pass a different string as `body`;
  // otherwise this assignment would pull the text from under them.
  body = text.mid(bodyStart);

  // lines[0] is the second line of the file, hence the 2.
  auto problem = [&](std::size_t i, const QString& what) {
    fm.Problems << QStringLiteral("line %1: %2").arg(static_cast<int>(i) + 2).arg(what);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const QStringView line = lines[i];
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
      continue;
    // Indented lines of a list, a map or a block text are consumed together with their key further
    // down, so one met here has no owner.
    if (Indented(line)) {
      problem(i, QStringLiteral("an indented line belongs to no key; it is passed over"));
      continue;
    }
    qsizetype colon = -1;
    // The colon must end the line or have a blank after it: in "a:b: c" the key is "a:b".
    for (qsizetype k = 0; k < line.size(); ++k)
      if (line[k] == QLatin1Char(':') && (k + 1 == line.size() || line[k + 1] == QLatin1Char(' ') || line[k + 1] == QLatin1Char('\t'))) {
        colon = k;
        break;
      }
    if (colon <= 0) {
      problem(i, QStringLiteral("\"%1\" is not a key and a value; it is passed over").arg(trimmed.left(40).toString()));
      continue;
    }
    TFrontMatterValue v;
    QString keyProblem;
    v.Key = Scalar(line.left(colon), keyProblem);
    v.Line = static_cast<int>(i) + 2;
    const QStringView rest = line.mid(colon + 1).trimmed();
    QString valueProblem;
    if (rest.startsWith(QLatin1Char('['))) {
      v.IsList = true;
      v.List = FlowList(rest, valueProblem);
    } else if (rest == u"|" || rest == u">" || rest.startsWith(u"|-") || rest.startsWith(u">-") ||
               rest.startsWith(u"|+") || rest.startsWith(u">+")) {
      // A block text: its indented lines, joined as the marker says.
      QStringList parts;
      // ++i moves the outer loop's index, so the lines taken here are not read again as keys.
      // Indentation is cut off: "|" above "  a" and "  b" gives two lines, ">" gives "a b".
      while (i + 1 < lines.size() && (Indented(lines[i + 1]) || lines[i + 1].trimmed().isEmpty()))
        parts << lines[++i].trimmed().toString();
      while (!parts.isEmpty() && parts.back().isEmpty())
        parts.removeLast();
      v.Scalar = parts.join(rest.startsWith(QLatin1Char('|')) ? QStringLiteral("\n") : QStringLiteral(" "));
    } else if (rest.isEmpty()) {
      // "key:" then a list of "- item" lines, a nested map (not read), or nothing.
      bool nested = false;
      while (i + 1 < lines.size() && (Indented(lines[i + 1]) || lines[i + 1].trimmed().startsWith(u"- ") ||
                                      lines[i + 1].trimmed() == u"-")) {
        const QStringView item = lines[++i].trimmed();
        if (item.startsWith(u"- ") || item == u"-") {
          v.IsList = true;
          // mid(1) cuts off the dash and Scalar trims the rest; a lone "-" becomes an empty item.
          v.List << Scalar(item.mid(1), valueProblem);
        } else if (!item.isEmpty()) {
          nested = true;
        }
      }
      if (nested && !v.IsList)
        continue;  // another program's map: nothing of ours
    } else {
      v.Scalar = Scalar(rest, valueProblem);
    }
    // `i` may have moved past the value's lines by now, so the key's place is worked out from
    // v.Line.
    if (!valueProblem.isEmpty())
      problem(static_cast<std::size_t>(v.Line - 2), QStringLiteral("\"%1\": %2").arg(v.Key, valueProblem));
    const bool again = std::any_of(fm.Values.begin(), fm.Values.end(), [&](const TFrontMatterValue& o) { return o.Key == v.Key; });
    if (again) {
      problem(static_cast<std::size_t>(v.Line - 2), QStringLiteral("\"%1\" is given again; the first one counts").arg(v.Key));
      continue;
    }
    fm.Values.push_back(std::move(v));
  }
  return fm;
}

// Line breaks and control characters are escaped, so the result fits on one "key: value" line and
// DoubleQuoted can read it back: the character 0x01 goes out as \x01.
QString YamlQuoted(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += QLatin1Char('"');
  for (const QChar c : text) {
    switch (c.unicode()) {
    case '"': out += QLatin1String("\\\""); break;
    case '\\': out += QLatin1String("\\\\"); break;
    case '\n': out += QLatin1String("\\n"); break;
    case '\r': out += QLatin1String("\\r"); break;
    case '\t': out += QLatin1String("\\t"); break;
    default:
      if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
      else
        out += c;
    }
  }
  out += QLatin1Char('"');
  return out;
}
