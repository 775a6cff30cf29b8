#pragma once
// Where text meets a widget: model strings are Windows-1252 bytes, file names are the file
// system's own bytes.
#include "Cp1252.h"

#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <string>

inline QString FromModel(const std::string& s) { return QString::fromStdString(cp1252::ToUtf8(s)); }
inline std::string ToModel(const QString& s) { return cp1252::FromUtf8(s.toStdString()); }
inline QString PathFromModel(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }
inline std::string PathToModel(const QString& s) { return QFile::encodeName(s).toStdString(); }

// The text of a model error. It names files as the file system spells them (UTF-8 here) and may
// quote data of the files (Windows-1252): valid UTF-8 is taken as such, anything else as
// Windows-1252.
inline QString ErrorText(const char* what) {
  const QByteArray bytes(what);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  return utf8.hasError() ? FromModel(bytes.toStdString()) : text;
}
