#pragma once
// Stored strings are UTF-8; text meets the painter as QString.
#include <QString>
#include <string>

inline QString FromModelText(const std::string& bytes) {
  return QString::fromStdString(bytes);
}
