#pragma once
// Writing the export's rows to an .xlsx workbook.
#include "ProjectCells.h"

#include <stdexcept>
#include <string>
#include <vector>

class TContainer;

namespace spreadsheet {

// Rows a worksheet can hold; rows beyond it continue on the next worksheet.
inline constexpr int WorksheetRows = 1048576;

class TWorkbookError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Writes the rows (every cell a text cell, never a formula) to fileName. The workbook is built
// beside it under a temporary name of its own, read back whole, flushed to disk and only then
// renamed over it, so a failure (a full disk included) leaves an existing file as it was and
// nothing beside it. Throws TWorkbookError saying why.
void WriteWorkbook(const std::vector<TRow>& rows, const std::string& fileName, int rowsPerWorksheet = WorksheetRows);

// ProjectCells written to fileName.
void WriteProjectWorkbook(const TContainer& project, const std::string& caption, const std::string& fileName);

} // namespace spreadsheet
