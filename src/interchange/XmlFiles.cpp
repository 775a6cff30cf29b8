/*
 * Reads and writes XML files through Qt's stream classes and converts note texts between RTF and
 * HTML, with a QTextDocument in the middle. TXmlInput checks the size before parsing, and its Next
 * is the checked step through the file: malformed XML and declared entities end in an EInterchange
 * that names file and line. Code that moves the reader in another way, as ReadHtmlAsRtf does to
 * skip elements, has to check for errors itself. WriteXmlFile replaces a file only when the whole
 * new content could be written.
 */
#include "XmlFiles.h"

#include "InterchangeError.h"
#include "Rtf.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QXmlStreamWriter>
#include <vector>

namespace {
// Enough for any text a note holds, far below what would take long to lay out.
constexpr qsizetype MaxRichContentChars = 16 * 1024 * 1024;

// Rounds to whole megabytes: 20971520 bytes give "20".
QString Megabytes(qint64 bytes) { return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 0); }
} // namespace

TXmlInput::TXmlInput(const QString& fileName, qint64 maxBytes)
    : FFile(fileName), FName(QFileInfo(fileName).fileName()) {
  if (!FFile.open(QIODevice::ReadOnly))
    throw EInterchange(QStringLiteral("%1: cannot be read (%2).").arg(FName, FFile.errorString()).toStdString());
  Start(FFile, FFile.size(), maxBytes);
}

// The bytes are kept in a member because the buffer reads from them for as long as the parsing
// goes on.
TXmlInput::TXmlInput(const QByteArray& bytes, const QString& name, qint64 maxBytes) : FBytes(bytes), FName(name) {
  FBuffer.setBuffer(&FBytes);
  FBuffer.open(QIODevice::ReadOnly);
  Start(FBuffer, FBytes.size(), maxBytes);
}

// A size equal to the limit is still read. Nothing has been parsed at this point, so the messages
// carry no line number.
void TXmlInput::Start(QIODevice& device, qint64 size, qint64 maxBytes) {
  if (size == 0)
    FailFile(QStringLiteral("the file is empty."));
  if (size > maxBytes)
    FailFile(QStringLiteral("the file holds %1 MB; at most %2 MB are read.").arg(Megabytes(size), Megabytes(maxBytes)));
  Xml.setDevice(&device);
  // Undeclared entities are errors anyway; this also bounds what a declared one could become.
  Xml.setEntityExpansionLimit(1024);
}

// Always throws; callers rely on it not to return and go on without a check. Needs a reader that
// has started, since the message gives its current line.
void TXmlInput::Fail(const QString& what) const {
  throw EInterchange(QStringLiteral("%1: line %2: %3").arg(FName).arg(Xml.lineNumber()).arg(what).toStdString());
}

void TXmlInput::FailFile(const QString& what) const {
  throw EInterchange(QStringLiteral("%1: %2").arg(FName, what).toStdString());
}

QXmlStreamReader::TokenType TXmlInput::Next() {
  const QXmlStreamReader::TokenType token = Xml.readNext();
  // A document type without entity declarations passes; only declared entities are refused.
  if (token == QXmlStreamReader::DTD && !Xml.entityDeclarations().isEmpty())
    Fail(QStringLiteral("the file declares entities, which are not read."));
  if (token == QXmlStreamReader::Invalid || Xml.hasError())
    Fail(QStringLiteral("the file is not well-formed XML (%1).").arg(Xml.errorString()));
  return token;
}

// Passes over the XML declaration, comments and a document type, and leaves the reader on the
// root's start tag, where its name and attributes can be read.
void TXmlInput::ReadRoot() {
  while (Next() != QXmlStreamReader::StartElement)
    if (Xml.atEnd())
      FailFile(QStringLiteral("the file is empty."));
}

void WriteXmlFile(const QString& fileName, bool indent, const std::function<void(QXmlStreamWriter&)>& write) {
  const QString name = QFileInfo(fileName).fileName();
  // Writes to a temporary file that takes the real name only at commit. If `write` throws, the
  // commit is not reached and an existing file keeps its content.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EInterchange(QStringLiteral("%1: cannot be written (%2).").arg(name, file.errorString()).toStdString());
  QXmlStreamWriter xml(&file);
  xml.setAutoFormatting(indent);
  xml.setAutoFormattingIndent(1);
  xml.writeStartDocument();
  write(xml);
  xml.writeEndDocument();
  // The order matters: after a writer error the commit is not tried, so incomplete XML cannot
  // replace the file.
  if (xml.hasError() || !file.commit())
    throw EInterchange(QStringLiteral("%1: cannot be written (%2).").arg(name, file.errorString()).toStdString());
}

// Blank text gives an empty string and not an RTF document without words, so callers can test for
// empty.
std::string PlainTextToRtf(const QString& text) {
  if (text.trimmed().isEmpty())
    return std::string();
  QTextDocument doc;
  doc.setPlainText(text);
  return rtf::WriteString(doc);
}

// Starts with the reader on the start tag of the element that holds the text and leaves it on that
// element's end tag. What lies between is rebuilt as an HTML string, filtered on the way, and then
// laid out by QTextDocument. `plainText` may be null.
std::string ReadHtmlAsRtf(TXmlInput& input, QString* plainText) {
  QXmlStreamReader& xml = input.Xml;
  QString html;
  QXmlStreamWriter out(&html);
  bool hasElements = false;
  QString characters;
  int depth = 0;
  // Elements whose text children are only the file's indenting: a space there would become a
  // paragraph of its own or trail the paragraph before.
  std::vector<bool> blockContainer;
  for (;;) {
    const QXmlStreamReader::TokenType token = input.Next();
    if (token == QXmlStreamReader::EndDocument)
      input.Fail(QStringLiteral("the file ends inside rich content."));
    if (token == QXmlStreamReader::StartElement) {
      // The name comes without its namespace prefix and in lower case, so the comparisons below
      // match any spelling.
      const QString name = xml.name().toString().toLower();
      // Nothing that loads from elsewhere or runs.
      if (name == QLatin1String("img") || name == QLatin1String("script") || name == QLatin1String("style") ||
          name == QLatin1String("link") || name == QLatin1String("object") || name == QLatin1String("iframe")) {
        // Skips to the matching end tag without going through Next. The depth therefore stays as
        // it was, and the error check has to be made here.
        xml.skipCurrentElement();
        if (xml.hasError())
          input.Fail(QStringLiteral("the file is not well-formed XML (%1).").arg(xml.errorString()));
        continue;
      }
      hasElements = true;
      ++depth;
      static const QStringList containers = {QStringLiteral("html"), QStringLiteral("head"), QStringLiteral("body"),
                                             QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("dl"),
                                             QStringLiteral("table"), QStringLiteral("thead"), QStringLiteral("tbody"),
                                             QStringLiteral("tr"), QStringLiteral("div")};
      blockContainer.push_back(containers.contains(name));
      out.writeStartElement(name);
      for (const QXmlStreamAttribute& a : xml.attributes())
        if (!a.name().startsWith(QLatin1String("on"), Qt::CaseInsensitive))
          out.writeAttribute(a.name().toString(), a.value().toString());
    } else if (token == QXmlStreamReader::EndElement) {
      // An end tag at depth 0 belongs to the element the caller stood on, so the content is
      // complete.
      if (depth == 0)
        break;
      --depth;
      blockContainer.pop_back();
      out.writeEndElement();
    } else if (token == QXmlStreamReader::Characters) {
      // White space inside a paragraph is kept, as it may be the only space between a bold word
      // and an italic one.
      if (xml.isWhitespace() && (depth == 0 || blockContainer.back()))
        continue;
      // Top-level text goes to both results, because an element may still follow and make the HTML
      // the one that counts.
      out.writeCharacters(xml.text().toString());
      if (depth == 0)
        characters += xml.text();
    }
    // Checked after each token, so a huge text is refused while it is read. The count includes the
    // markup.
    if (html.size() > MaxRichContentChars)
      input.Fail(QStringLiteral("a rich text is larger than %1 MB.").arg(MaxRichContentChars / (1024 * 1024)));
  }
  QTextDocument doc;
  // Text without elements is taken as plain text, which keeps line breaks that HTML would fold
  // into spaces.
  if (hasElements)
    doc.setHtml(html);
  else
    doc.setPlainText(characters.trimmed());
  const QString plain = doc.toPlainText();
  if (plainText)
    *plainText = plain;
  if (plain.trimmed().isEmpty())
    return std::string();
  return rtf::WriteString(doc);
}

namespace {
// Writes one paragraph's runs of equal formatting. Pictures and text marked hidden are left out.
void WriteFragments(QXmlStreamWriter& xml, const QTextBlock& block) {
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.isValid())
      continue;
    const QTextCharFormat f = fragment.charFormat();
    if (f.isImageFormat() || f.hasProperty(rtf::HiddenProperty))
      continue;
    QString text = fragment.text();
    // Qt's placeholder for an embedded object; it has no meaning as text.
    text.remove(QChar::ObjectReplacementCharacter);
    if (text.isEmpty())
      continue;
    // Counts the elements opened for this run, so that the loop at the end closes just as many. A
    // link is opened first and so encloses bold, italic and the rest.
    int open = 0;
    auto element = [&](const char* name) {
      xml.writeStartElement(QLatin1String(name));
      ++open;
    };
    if (f.isAnchor() && !f.anchorHref().isEmpty()) {
      element("a");
      xml.writeAttribute(QStringLiteral("href"), f.anchorHref());
    }
    if (f.fontWeight() >= QFont::Bold)
      element("b");
    if (f.fontItalic())
      element("i");
    if (f.fontUnderline() && !f.isAnchor())
      element("u");
    if (f.fontStrikeOut())
      element("s");
    // Line breaks inside a paragraph.
    const QStringList lines = text.split(QChar::LineSeparator);
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0)
        xml.writeEmptyElement(QStringLiteral("br"));
      xml.writeCharacters(lines[i]);
    }
    while (open-- > 0)
      xml.writeEndElement();
  }
}
} // namespace

void WriteRtfAsXhtml(QXmlStreamWriter& xml, const std::string& rtf) {
  QTextDocument doc;
  rtf::Read(rtf, doc);
  xml.writeStartElement(QStringLiteral("html"));
  xml.writeEmptyElement(QStringLiteral("head"));
  xml.writeStartElement(QStringLiteral("body"));
  // Open lists, outermost first.
  std::vector<QTextList*> lists;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    QTextList* list = block.textList();
    const int indent = list ? list->format().indent() : 0;
    // Closes lists that this paragraph is not in. After an item of a list with indent 2 inside one
    // with indent 1, an item of the outer list closes the inner one and stops there, since the
    // outer is its own. A deeper list closes nothing and opens inside, and a paragraph without a
    // list closes them all.
    while (!lists.empty() && (list == nullptr || (lists.back() != list && lists.back()->format().indent() >= indent))) {
      xml.writeEndElement(); // ul or ol
      lists.pop_back();
    }
    if (list && (lists.empty() || lists.back() != list)) {
      const int style = list->format().style();
      const bool ordered = style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
                           style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
                           style == QTextListFormat::ListUpperRoman;
      xml.writeStartElement(QLatin1String(ordered ? "ol" : "ul"));
      lists.push_back(list);
    }
    const int heading = block.blockFormat().headingLevel();
    // Being in a list goes before being a heading. Levels outside 1 to 6, among them 0 for
    // ordinary text, become a paragraph.
    const QString tag = list ? QStringLiteral("li")
                             : heading >= 1 && heading <= 6 ? QStringLiteral("h%1").arg(heading) : QStringLiteral("p");
    xml.writeStartElement(tag);
    WriteFragments(xml, block);
    xml.writeEndElement();
  }
  // A text that ends with a list leaves it open here; it has to be closed before the body is.
  while (!lists.empty()) {
    xml.writeEndElement();
    lists.pop_back();
  }
  xml.writeEndElement(); // body
  xml.writeEndElement(); // html
}
