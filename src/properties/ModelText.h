#pragma once
// Where model strings meet widgets: texts are UTF-8, file names the file system's.
#include <QFile>
#include <QString>

#include <string>

namespace jexui {
inline QString ToQ(const std::string& s) {
  return QString::fromStdString(s);
}
inline std::string ToModel(const QString& s) {
  return s.toStdString();
}
inline QString PathToQ(const std::string& s) {
  return QFile::decodeName(QByteArray::fromStdString(s));
}
inline std::string PathToModel(const QString& s) {
  return QFile::encodeName(s).toStdString();
}
} // namespace jexui
