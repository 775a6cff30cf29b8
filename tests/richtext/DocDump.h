#pragma once
// Test helpers: a canonical description of a document, fixtures, and format look-ups.
#include <QByteArray>
#include <QString>
#include <QTextCharFormat>

#include <ostream>

class QTextDocument;

// Structure and effective formatting of every block, run, picture, list and table.
QString Dump(const QTextDocument& doc);
QByteArray Fixture(const char* name);
// The character format of the first occurrence of `text`.
QTextCharFormat FormatAt(const QTextDocument& doc, const QString& text);

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
