#pragma once
// Stored strings are Windows-1252 bytes; text meets the painter as QString.
#include "Cp1252.h"

#include <QString>
#include <string>

inline QString FromCp1252(const std::string& bytes) {
  return QString::fromUtf8(cp1252::ToUtf8(bytes));
}
