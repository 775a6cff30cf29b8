#include "Markdown.h"

#include "Rtf.h"

#include <QTextDocument>

QString RtfToMarkdown(const std::string& rtf) {
  if (rtf.empty())
    return QString();
  QTextDocument doc;
  rtf::Read(rtf, doc);
  // Only the features plain Markdown has; GitHub tables and task lists are fine too.
  QString md = doc.toMarkdown(QTextDocument::MarkdownDialectGitHub);
  while (md.endsWith(QLatin1Char('\n')))
    md.chop(1);
  return md;
}

std::string MarkdownToRtf(const QString& markdown) {
  if (markdown.trimmed().isEmpty())
    return std::string();
  QTextDocument doc;
  // No HTML: a canvas from elsewhere must not bring in pictures or styles by markup.
  doc.setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
  return rtf::WriteString(doc);
}
