#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// Each returns the process exit code.
int RunProjectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunSpreadsheetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunSearchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunRtfCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
#ifdef JEX_SHEET_COMMANDS
// --sheet, --canvas-export, --canvas-import (built with the window layers' drawing code).
int RunSheetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// --mm-import, --opml-import, --mm-export, --opml-export, --web-export.
int RunOutlineCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
bool IsOutlineCommand(const std::vector<std::string>& args);
// --markdown-export, --markdown-import.
bool IsVaultCommand(const std::vector<std::string>& args);
int RunVaultCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
#endif
