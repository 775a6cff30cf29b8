#include "Workbook.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace spreadsheet {

namespace {

constexpr char TempSuffix[] = ".jexnew";

[[noreturn]] void Fail(const std::string& what, const std::string& fileName, const std::string& why) {
  throw TWorkbookError(what + " " + fileName + ": " + why);
}

lxw_worksheet* AddWorksheet(lxw_workbook* book, const std::string& temp) {
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  if (!sheet)
    Fail("Cannot write the workbook", temp, "out of memory");
  // Room for captions and texts; only the widths, the cells stay as they are.
  worksheet_set_column(sheet, 1, 1, 30, nullptr);
  worksheet_set_column(sheet, 2, 2, 60, nullptr);
  worksheet_set_column(sheet, 3, 3, 40, nullptr);
  return sheet;
}

} // namespace

void WriteWorkbook(const std::vector<TRow>& rows, const std::string& fileName, int rowsPerWorksheet) {
  if (rowsPerWorksheet <= 0 || rowsPerWorksheet > WorksheetRows)
    rowsPerWorksheet = WorksheetRows;
  const std::string temp = fileName + TempSuffix;
  // The library only says "cannot create" at the very end; trying first tells the user why.
  if (std::FILE* probe = std::fopen(temp.c_str(), "wb")) {
    std::fclose(probe);
  } else {
    Fail("Cannot write", fileName, std::strerror(errno));
  }

  lxw_workbook_options options{};
  // Rows are written in order, so they can stream to disk instead of being held twice.
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(temp.c_str(), &options);
  if (!book) {
    std::remove(temp.c_str());
    Fail("Cannot write the workbook", fileName, "out of memory");
  }
  lxw_error failed = LXW_NO_ERROR;
  try {
    lxw_worksheet* sheet = AddWorksheet(book, temp);
    lxw_row_t row = 0;
    for (const TRow& cells : rows) {
      if (row == static_cast<lxw_row_t>(rowsPerWorksheet)) {
        sheet = AddWorksheet(book, temp);
        row = 0;
      }
      for (lxw_col_t col = 0; col < cells.size() && failed == LXW_NO_ERROR; ++col)
        if (!cells[col].empty())
          // Always a text cell: a text starting with "=" must never become a formula.
          failed = worksheet_write_string(sheet, row, col, cells[col].c_str(), nullptr);
      if (failed != LXW_NO_ERROR)
        break;
      ++row;
    }
  } catch (...) {
    workbook_close(book);
    std::remove(temp.c_str());
    throw;
  }
  const lxw_error closed = workbook_close(book);
  if (failed == LXW_NO_ERROR)
    failed = closed;
  if (failed != LXW_NO_ERROR) {
    std::remove(temp.c_str());
    Fail("Cannot write the workbook", fileName, lxw_strerror(failed));
  }
  if (std::rename(temp.c_str(), fileName.c_str()) != 0) {
    const int err = errno;
    std::remove(temp.c_str());
    Fail("Cannot replace", fileName, std::strerror(err));
  }
}

void WriteProjectWorkbook(const TContainer& project, const std::string& caption, const std::string& fileName) {
  WriteWorkbook(ProjectCells(project, caption), fileName);
}

} // namespace spreadsheet
