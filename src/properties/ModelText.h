#pragma once
// Where model strings meet widgets: texts are Windows-1252 bytes, file names the file system's.
#include "Cp1252.h"

#include <QFile>
#include <QString>

#include <string>

namespace jexui {
inline QString ToQ(const std::string& s) {
  return QString::fromStdString(cp1252::ToUtf8(s));
}
inline std::string ToModel(const QString& s) {
  return cp1252::FromUtf8(s.toStdString());
}
inline QString PathToQ(const std::string& s) {
  return QFile::decodeName(QByteArray::fromStdString(s));
}
inline std::string PathToModel(const QString& s) {
  return QFile::encodeName(s).toStdString();
}
} // namespace jexui
