#pragma once
// Note texts (RTF documents, 7-bit) to Markdown and back, through
// QTextDocument: paragraphs, bold, italic, lists and links survive both ways.
#include <QString>
#include <string>

QString RtfToMarkdown(const std::string& rtf);
// An empty or blank text gives an empty string (a note without text).
std::string MarkdownToRtf(const QString& markdown);
