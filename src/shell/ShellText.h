#pragma once
// Where text meets a widget: model strings are Windows-1252 bytes, file names are the file
// system's own bytes.
#include "Cp1252.h"

#include <QFile>
#include <QString>

#include <string>

inline QString FromModel(const std::string& s) { return QString::fromStdString(cp1252::ToUtf8(s)); }
inline std::string ToModel(const QString& s) { return cp1252::FromUtf8(s.toStdString()); }
inline QString PathFromModel(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }
inline std::string PathToModel(const QString& s) { return QFile::encodeName(s).toStdString(); }
