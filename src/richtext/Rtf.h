#pragma once
// RTF reading and writing over QTextDocument, and RTF to plain text.
//
// Note texts and sheet descriptions are complete RTF documents held as strings. This library is
// the one place that understands them:
//
//   rtf::Read(rtf, doc)        replaces doc's content by what the RTF shows (never throws; bad
//                              input gives whatever text could be read).
//   rtf::Insert(rtf, cursor)   the same, inserted at a cursor (pasting, dropping).
//   rtf::Write(doc)            the document as RTF: 7-bit ASCII only (so never the bytes 0xFE or
//                              0xFF, which the data files reserve), lines ended by CR LF.
//   rtf::PlainText(rtf)        the text of an RTF document without building a document: one line
//                              per paragraph and per table cell, joined by '\n'; hidden text,
//                              pictures and list numbers left out; a kept field gives its result.
//   rtf::PlainText(doc)        the same for a document (the two agree).
//
// Overloads take and give std::string in UTF-8, the model's string type; RTF is 7-bit, so the
// bytes pass unchanged. Utf8ToQString and QStringToUtf8 convert other model strings. Bytes
// that are not RTF are read as text: UTF-8 when they are well-formed UTF-8, else Windows-1252.
//
// What a QTextDocument cannot show (a WMF or EMF picture, an embedded object, a field other than
// HYPERLINK, a shape, a footnote) is kept: it becomes an image of its size painted as a grey box,
// whose format carries the original group in RawGroupProperty and its text in RawTextProperty; the
// writer puts the group back unchanged. Hyperlinks are anchors whose href is the field's target.
// Hidden text (\v) stays in the document marked with HiddenProperty.
#include <QByteArray>
#include <QString>
#include <QTextFormat>

#include <string>

class QTextCursor;
class QTextDocument;

namespace rtf {

enum : int {
  RawGroupProperty = QTextFormat::UserProperty + 0x5254,  // QByteArray: the kept RTF group
  RawTextProperty,                                         // QString: its text, if any
  HiddenProperty,                                          // bool: hidden text
};

void Read(const QByteArray& rtf, QTextDocument& doc);
void Read(const std::string& rtf, QTextDocument& doc);
void Insert(const QByteArray& rtf, QTextCursor& cursor);

QByteArray Write(const QTextDocument& doc);
std::string WriteString(const QTextDocument& doc);

QString PlainText(const QByteArray& rtf);
QString PlainText(const std::string& rtf);
QString PlainText(const QTextDocument& doc);
// Plain text in UTF-8 for the model.
std::string PlainTextUtf8(const std::string& rtf);

// Model strings (UTF-8) to and from widget text.
QString Utf8ToQString(const std::string& text);
std::string QStringToUtf8(const QString& text);

// Bytes of unknown origin (a file, the clipboard) as text: UTF-8 when they are well-formed UTF-8,
// else Windows-1252.
QString DecodeText(const QByteArray& bytes);
// Windows-1252 bytes as text.
QString DecodeCp1252(const QByteArray& bytes);

// Whether the bytes start like an RTF document ("{\rtf"). Anything else is read as plain text.
bool LooksLikeRtf(const QByteArray& data);

}  // namespace rtf
