#include "Workbook.h"

#include "WorkbookCheck.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace spreadsheet {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& fileName, const std::string& why) {
  throw TWorkbookError(what + " " + fileName + ": " + why);
}

lxw_worksheet* AddWorksheet(lxw_workbook* book, const std::string& fileName) {
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  if (!sheet)
    Fail("Cannot write the workbook", fileName, "out of memory");
  // Room for captions and texts; only the widths, the cells stay as they are.
  for (const auto& [column, width] : {std::pair{1, 30.0}, {2, 60.0}, {3, 40.0}})
    if (const lxw_error e = worksheet_set_column(sheet, column, column, width, nullptr); e != LXW_NO_ERROR)
      Fail("Cannot write the workbook", fileName, lxw_strerror(e));
  return sheet;
}

std::string FolderOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

// The mode a new file gets, or the one of the file it replaces.
mode_t ModeFor(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The temporary beside the target, removed again unless it was renamed over the target.
class TTempWorkbook {
public:
  explicit TTempWorkbook(const std::string& fileName) : Name(fileName + ".jexnew.XXXXXX") {
    const int fd = ::mkstemp(Name.data());
    if (fd < 0)
      Fail("Cannot write", fileName, std::strerror(errno));
    ::close(fd);
  }
  ~TTempWorkbook() {
    if (!Name.empty())
      ::unlink(Name.c_str());
  }
  TTempWorkbook(const TTempWorkbook&) = delete;
  TTempWorkbook& operator=(const TTempWorkbook&) = delete;

  // Gives it the target's mode, flushes it to disk and renames it over the target.
  void Replace(const std::string& fileName) {
    const int fd = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      Fail("Cannot write the workbook", fileName, std::strerror(errno));
    if (::fchmod(fd, ModeFor(fileName)) != 0 || ::fsync(fd) != 0) {
      const int err = errno;
      ::close(fd);
      Fail("Cannot write the workbook", fileName, std::strerror(err));
    }
    ::close(fd);
    if (std::rename(Name.c_str(), fileName.c_str()) != 0)
      Fail("Cannot replace", fileName, std::strerror(errno));
    Name.clear();
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(FolderOf(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }

  std::string Name;
};

} // namespace

void WriteWorkbook(const std::vector<TRow>& rows, const std::string& fileName, int rowsPerWorksheet) {
  if (rowsPerWorksheet <= 0 || rowsPerWorksheet > WorksheetRows)
    rowsPerWorksheet = WorksheetRows;
  TTempWorkbook temp(fileName);
  // The library's scratch files go beside the workbook, on the disk the user chose rather than
  // in a temporary folder that may be small; they are gone once closed.
  std::string scratch = FolderOf(fileName);
  lxw_workbook_options options{};
  // Rows are written in order, so they can stream to disk instead of being held twice.
  options.constant_memory = LXW_TRUE;
  options.tmpdir = scratch.data();
  lxw_workbook* book = workbook_new_opt(temp.Name.c_str(), &options);
  if (!book)
    Fail("Cannot write the workbook", fileName, "out of memory");
  lxw_error failed = LXW_NO_ERROR;
  std::size_t cells = 0;
  try {
    lxw_worksheet* sheet = AddWorksheet(book, fileName);
    lxw_row_t row = 0;
    for (const TRow& line : rows) {
      if (row == static_cast<lxw_row_t>(rowsPerWorksheet)) {
        sheet = AddWorksheet(book, fileName);
        row = 0;
      }
      for (lxw_col_t col = 0; col < line.size() && failed == LXW_NO_ERROR; ++col)
        if (!line[col].empty()) {
          // Always a text cell: a text starting with "=" must never become a formula.
          failed = worksheet_write_string(sheet, row, col, line[col].c_str(), nullptr);
          ++cells;
        }
      if (failed != LXW_NO_ERROR)
        break;
      ++row;
    }
  } catch (...) {
    workbook_close(book);
    throw;
  }
  const lxw_error closed = workbook_close(book);
  if (failed == LXW_NO_ERROR)
    failed = closed;
  if (failed != LXW_NO_ERROR)
    Fail("Cannot write the workbook", fileName, lxw_strerror(failed));
  if (const std::string fault = WorkbookFault(temp.Name, cells); !fault.empty())
    Fail("Cannot write the workbook", fileName, fault + " (is the disk full?)");
  temp.Replace(fileName);
}

void WriteProjectWorkbook(const TContainer& project, const std::string& caption, const std::string& fileName) {
  WriteWorkbook(ProjectCells(project, caption), fileName);
}

} // namespace spreadsheet
