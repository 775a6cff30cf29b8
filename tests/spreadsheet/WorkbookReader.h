#pragma once
// Reads the cells of a written workbook back: the worksheet XML taken out with unzip.
#include <map>
#include <string>

struct TReadCell {
  std::string Text;  // UTF-8, escapes such as _x000D_ decoded
  std::string Type;  // the cell's t attribute ("inlineStr", "s", "str", "n"...)
  bool Formula = false;
};

struct TReadSheet {
  bool Exists = false;
  std::map<std::string, TReadCell> Cells;  // by reference, "A1"
  // Reference -> text, for comparing whole sheets.
  std::map<std::string, std::string> Texts() const;
};

// Worksheet `index` (1 for the first) of the workbook.
TReadSheet ReadWorksheet(const std::string& xlsx, int index = 1);
