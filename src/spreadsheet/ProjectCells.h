#pragma once
// The cells of the spreadsheet export: the project's attachments, notes, sheets and which notes
// are placed on which sheet, in columns A to D under four headings named after the caption.
#include <array>
#include <string>
#include <string_view>
#include <vector>

class TContainer;

namespace spreadsheet {

// One worksheet row, columns A to D; UTF-8 texts, "" for an empty cell.
using TRow = std::array<std::string, 4>;

// The most characters a spreadsheet cell holds (counted in UTF-16 units, as spreadsheet programs do).
inline constexpr int MaxCellChars = 32767;

// A text as a cell can take it: characters XML cannot carry dropped, and cut to MaxCellChars
// ending in "..." when longer.
std::string CellText(std::string_view utf8);

// Row 1 of the result is worksheet row 1. `caption` is UTF-8 (the main window's caption).
// Reads the pools as they are, so it must not run while a search has its subset switched on.
std::vector<TRow> ProjectCells(const TContainer& project, const std::string& caption);

} // namespace spreadsheet
