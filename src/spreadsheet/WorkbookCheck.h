#pragma once
// A written workbook read back before it replaces anything. The library writing it keeps its
// data in scratch files whose write errors it never sees: on a full disk it can close a workbook
// without complaint whose parts are cut short. Here every part must inflate to its recorded size
// and checksum, every XML part must end with its root element, and the worksheets must hold
// every cell written.
#include <cstddef>
#include <string>

namespace spreadsheet {

// What is wrong with the workbook file, or "" when it is whole and its worksheets hold `cells`
// cells in all.
std::string WorkbookFault(const std::string& fileName, std::size_t cells);

} // namespace spreadsheet
