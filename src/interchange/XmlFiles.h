#pragma once
// Reading and writing the XML interchange files (mind maps, outlines) safely: a file too large
// is refused before it is read, entity declarations are refused (they are how a few bytes
// expand into gigabytes), every failure names the file and the place, and a file is written
// aside and put in place only when every byte was written.
#include <QFile>
#include <QBuffer>
#include <QString>
#include <QXmlStreamReader>
#include <functional>

class QXmlStreamWriter;

class TXmlInput {
public:
  // Opens the file; throws EInterchange when it cannot be read or is larger than maxBytes.
  TXmlInput(const QString& fileName, qint64 maxBytes);
  // The same over bytes already read; name is what messages call them.
  TXmlInput(const QByteArray& bytes, const QString& name, qint64 maxBytes);
  TXmlInput(const TXmlInput&) = delete;
  TXmlInput& operator=(const TXmlInput&) = delete;

  QXmlStreamReader Xml;

  // The next token; a malformed document or a declared entity throws.
  QXmlStreamReader::TokenType Next();
  // Moves to the first element (the root), throwing when there is none.
  void ReadRoot();
  // "plan.mm: line 4: " + what, as EInterchange.
  [[noreturn]] void Fail(const QString& what) const;
  // The same without a place (after the whole file was read).
  [[noreturn]] void FailFile(const QString& what) const;

private:
  void Start(QIODevice& device, qint64 size, qint64 maxBytes);

  QFile FFile;
  QByteArray FBytes;
  QBuffer FBuffer;
  QString FName;
};

// Writes the file through the function, aside first; throws EInterchange naming the file when
// it cannot be written (the file that was there stays as it was).
// Deep trees are written without indenting, whose spaces would grow with the square of the depth.
inline constexpr int MaxIndentedDepth = 64;
void WriteXmlFile(const QString& fileName, bool indent, const std::function<void(QXmlStreamWriter&)>& write);

// An XHTML fragment (as found inside a mind map's rich content) to a note text, with pictures,
// scripts and style sheets left out so that nothing is loaded from elsewhere. The reader stands
// at the element's start; it is left at its end. Empty text gives "".
std::string ReadHtmlAsRtf(TXmlInput& input, QString* plainText = nullptr);
// Plain text (paragraphs split at line breaks) as a note text; blank text gives "".
std::string PlainTextToRtf(const QString& text);
// A note text as an XHTML body: paragraphs, headings, lists, bold, italic, underline,
// strikethrough and links; pictures and tables' structure left out.
void WriteRtfAsXhtml(QXmlStreamWriter& xml, const std::string& rtf);
