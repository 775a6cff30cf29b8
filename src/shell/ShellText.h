#pragma once
// Where text meets a widget: model strings are UTF-8, file names are the file system's own
// bytes.
#include "Cp1252.h"

#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <string>

inline QString FromModel(const std::string& s) { return QString::fromStdString(s); }
inline std::string ToModel(const QString& s) { return s.toStdString(); }
inline QString PathFromModel(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }
inline std::string PathToModel(const QString& s) { return QFile::encodeName(s).toStdString(); }

// The text of a model error. It names files as the file system spells them (UTF-8 here) and may
// quote bytes of a damaged file: valid UTF-8 is taken as such, anything else as Windows-1252.
inline QString ErrorText(const char* what) {
  const QByteArray bytes(what);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  return utf8.hasError() ? QString::fromStdString(cp1252::ToUtf8(bytes.toStdString())) : text;
}
