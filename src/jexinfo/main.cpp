/*
 * Chooses one command from the arguments and returns that command's result as the exit status. The
 * tests run from the most particular to the most general, and the first match wins, so their order
 * decides what a mixed command line means. Sheet, outline and vault commands take part only when
 * JEX_SHEET_COMMANDS is defined, and the usage text follows the same switch.
 */
#include "Commands.h"

#include <iostream>

namespace {
const char* const kUsage =
    "usage: jexinfo PROJECT.jex [--import OTHER.jex] [--save OUT.jex [--force]]\n"
    "       jexinfo --rtf-text FILE.rtf | --rtf-rewrite FILE.rtf\n"
    "       jexinfo PROJECT.jex --spreadsheet OUT.xlsx\n"
#ifdef JEX_SHEET_COMMANDS
    "       jexinfo PROJECT.jex --sheet NAME --image OUT.png|OUT.svg|OUT.pdf [--zoom PERCENT]\n"
    "       jexinfo PROJECT.jex --canvas-export SHEET OUT.canvas\n"
    "       jexinfo PROJECT.jex --canvas-import IN.canvas [--save OUT.jex [--force]]\n"
    "       jexinfo PROJECT.jex|--new --mm-import FILE.mm [--save OUT.jex [--force]]\n"
    "       jexinfo PROJECT.jex|--new --opml-import FILE.opml [--save OUT.jex [--force]]\n"
    "       jexinfo PROJECT.jex --mm-export FILE.mm | --opml-export FILE.opml | --web-export FOLDER\n"
    "       jexinfo PROJECT.jex --markdown-export FOLDER\n"
    "       jexinfo PROJECT.jex|--new --markdown-import FOLDER [--save OUT.jex [--force]]\n"
#endif
    "       jexinfo PROJECT.jex --search TEXT [TEXT [TEXT [TEXT]]] [--case] [--export small|big OUT.jex [--force]]\n"
    "A project that a running jexdesk has open, or the data files of another project in that folder\n"
    "(P.v2.jex writes those of P.jex), are written only with --force; without it the command ends\n"
    "with exit status 1.\n";
} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Asked-for help goes to standard output with status 0; a call without arguments gets the same
  // text on standard error with status 2.
  if (args.empty() || args[0] == "--help") {
    (args.empty() ? std::cerr : std::cout) << kUsage;
    return args.empty() ? 2 : 0;
  }
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  if (!args.empty() && args[0].rfind("--rtf-", 0) == 0)
    return RunRtfCommand(args, std::cout, std::cerr);
  if (args.size() > 1 && args[1] == "--spreadsheet")
    return RunSpreadsheetCommand(args, std::cout, std::cerr);
#ifdef JEX_SHEET_COMMANDS
  if (args.size() > 1 && (args[1] == "--sheet" || args[1] == "--canvas-export" || args[1] == "--canvas-import"))
    return RunSheetCommand(args, std::cout, std::cerr);
  if (IsOutlineCommand(args))
    return RunOutlineCommand(args, std::cout, std::cerr);
  if (IsVaultCommand(args))
    return RunVaultCommand(args, std::cout, std::cerr);
#endif
  // Search options may stand anywhere, so all arguments are looked through. This comes after the
  // tests above: "P.jex --spreadsheet --case" is a spreadsheet command.
  for (const std::string& a : args)
    if (a == "--search" || a == "--export" || a == "--case") return RunSearchCommand(args, std::cout, std::cerr);
  return RunProjectCommand(args, std::cout, std::cerr);
}
