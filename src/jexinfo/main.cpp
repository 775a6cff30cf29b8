/*
 * Picks one command from the arguments and returns its exit code. The first matching test wins;
 * RunProjectCommand takes whatever is left, including an empty command line, for which it prints
 * its usage.
 */
#include "Commands.h"

#include <iostream>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0].rfind("--rtf-", 0) == 0)
    return RunRtfCommand(args, std::cout, std::cerr);
  if (args.size() > 1 && args[1] == "--spreadsheet")
    return RunSpreadsheetCommand(args, std::cout, std::cerr);
#ifdef JEX_SHEET_COMMANDS
  if (args.size() > 1 && (args[1] == "--sheet" || args[1] == "--canvas-export" || args[1] == "--canvas-import"))
    return RunSheetCommand(args, std::cout, std::cerr);
#endif
  for (const std::string& a : args)
    if (a == "--search" || a == "--export" || a == "--case") return RunSearchCommand(args, std::cout, std::cerr);
  return RunProjectCommand(args, std::cout, std::cerr);
}
