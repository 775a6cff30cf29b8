// jexinfo PROJECT.jex --spreadsheet OUT.xlsx: the main window's spreadsheet export, without
// opening the workbook.
#include "Commands.h"

#include "Container.h"
#include "Workbook.h"

#include <exception>
#include <ostream>

int RunSpreadsheetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  (void)out;
  if (args.size() != 3 || args[1] != "--spreadsheet" || args[0].empty() || args[0][0] == '-' || args[2].empty()) {
    err << "usage: jexinfo PROJECT.jex --spreadsheet OUT.xlsx\n";
    return 2;
  }
  try {
    TContainer project;
    project.LoadProject(args[0]);
    const std::size_t slash = args[0].rfind('/');
    // The caption the main window shows for this project.
    const std::string caption = "JEX - " + (slash == std::string::npos ? args[0] : args[0].substr(slash + 1));
    spreadsheet::WriteProjectWorkbook(project, caption, args[2]);
    return 0;
  } catch (const std::exception& e) {
    err << "jexinfo: " << e.what() << '\n';
    return 1;
  }
}
