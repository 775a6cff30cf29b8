/*
 * Reads worksheet cells out of an xlsx file without using the code that wrote it. The external
 * unzip program delivers one XML member at a time, and a stream reader walks it cell by cell.
 * Texts may stand in the cell itself or in the shared string table, which is fetched on first
 * need; both end up decoded in the same map.
 */
#include "WorkbookReader.h"

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <vector>

namespace {

// False when unzip does not start, crashes, takes over 60 seconds or reports an error, as it does
// for a member that is not in the archive. The output stays untouched then.
bool Unzip(const std::string& xlsx, const QString& member, QByteArray& out) {
  QProcess p;
  p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), QString::fromStdString(xlsx), member});
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return false;
  out = p.readAllStandardOutput();
  return true;
}

std::string Decode(const QString& text) {
  static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
  QString s = text;
  QRegularExpressionMatch m;
  qsizetype from = 0;
  // The search goes on after the character just put in, so a decoded underscore cannot start a new
  // escape: "_x005F_x000D_" becomes the literal text "_x000D_", not a carriage return.
  while ((m = escape.match(s, from)).hasMatch()) {
    const QChar c(char16_t(m.captured(1).toUShort(nullptr, 16)));
    s.replace(m.capturedStart(), m.capturedLength(), c);
    from = m.capturedStart() + 1;
  }
  return s.toStdString();
}

// The text of a <si> or <is> element: every <t> inside it.
QString InlineText(QXmlStreamReader& x, const QString& end) {
  QString text;
  // Expects the reader on the opening tag and leaves it on the matching closing one, so the
  // caller's loop continues with what follows.
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement() && x.name() == QStringLiteral("t"))
      text += x.readElementText();
    else if (x.isEndElement() && x.name() == end)
      break;
  }
  return text;
}

// Keeps the order of the file, since cells refer to these strings by position.
std::vector<QString> SharedStrings(const std::string& xlsx) {
  std::vector<QString> strings;
  QByteArray xml;
  if (!Unzip(xlsx, QStringLiteral("xl/sharedStrings.xml"), xml))
    return strings;
  QXmlStreamReader x(xml);
  while (!x.atEnd())
    if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QStringLiteral("si"))
      strings.push_back(InlineText(x, QStringLiteral("si")));
  return strings;
}

} // namespace

std::map<std::string, std::string> TReadSheet::Texts() const {
  std::map<std::string, std::string> t;
  for (const auto& [ref, cell] : Cells)
    t[ref] = cell.Text;
  return t;
}

TReadSheet ReadWorksheet(const std::string& xlsx, int index) {
  TReadSheet sheet;
  QByteArray xml;
  if (!Unzip(xlsx, QStringLiteral("xl/worksheets/sheet%1.xml").arg(index), xml))
    return sheet;
  sheet.Exists = true;
  std::vector<QString> shared;
  bool sharedRead = false;
  QXmlStreamReader x(xml);
  while (!x.atEnd()) {
    if (x.readNext() != QXmlStreamReader::StartElement || x.name() != QStringLiteral("c"))
      continue;
    const std::string ref = x.attributes().value(QStringLiteral("r")).toString().toStdString();
    TReadCell cell;
    cell.Type = x.attributes().value(QStringLiteral("t")).toString().toStdString();
    QString text;
    while (!x.atEnd()) {
      x.readNext();
      if (x.isEndElement() && x.name() == QStringLiteral("c"))
        break;
      if (!x.isStartElement())
        continue;
      if (x.name() == QStringLiteral("f")) {
        cell.Formula = true;
        x.readElementText();
      } else if (x.name() == QStringLiteral("is")) {
        text = InlineText(x, QStringLiteral("is"));
      } else if (x.name() == QStringLiteral("v")) {
        const QString v = x.readElementText();
        if (cell.Type == "s") {
          // A flag and not an emptiness test, so a workbook with no shared strings is unzipped for
          // them just once.
          if (!sharedRead) {
            shared = SharedStrings(xlsx);
            sharedRead = true;
          }
          // The value is an index counted from 0; one past the end gives an empty text.
          const std::size_t i = v.toULong();
          text = i < shared.size() ? shared[i] : QString();
        } else {
          text = v;
        }
      }
    }
    cell.Text = Decode(text);
    sheet.Cells[ref] = cell;
  }
  return sheet;
}
