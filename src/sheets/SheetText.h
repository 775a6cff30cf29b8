#pragma once
// Stored strings are UTF-8; text meets the painter as QString.
#include <QString>
#include <string>

inline QString FromCp1252(const std::string& bytes) {
  return QString::fromStdString(bytes);
}
