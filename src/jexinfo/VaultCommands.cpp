// jexinfo PROJECT.jex --markdown-export FOLDER
// jexinfo PROJECT.jex|--new --markdown-import FOLDER [--save OUT.jex [--force]]
// A project as a folder of Markdown notes and canvases, and such a folder into a project.
#include "Commands.h"

#include "InterchangeCommand.h"
#include "InterchangeError.h"
#include "MarkdownVault.h"

#include <QDir>
#include <QFile>
#include <ostream>

namespace {
// File names go back to the bytes the file system uses, so that a printed path can be used again
// in the shell.
std::string Local(const QString& s) { return QFile::encodeName(s).toStdString(); }

const char* const kUsage =
    "usage: jexinfo PROJECT.jex --markdown-export FOLDER\n"
    "       jexinfo PROJECT.jex|--new --markdown-import FOLDER [--save OUT.jex [--force]]\n";

// Builds the table anew on each call. The functions only do their own work and print; loading,
// saving and exit codes are left to RunInterchangeCommand.
std::vector<TInterchangeCommand> VaultCommands() {
  return {
      {"--markdown-export", false,
       [](TContainer& project, const QString& folder, std::ostream& out) {
         // Without anyone to ask, files already there are never replaced.
         if (VaultFolderHoldsFiles(folder))
           throw EInterchange(Local(QDir::toNativeSeparators(folder)) +
                              " is not empty; choose a new or empty folder for the export.");
         // Reached only if the check above did not throw. That exception ends in
         // RunInterchangeCommand as a "jexinfo: " message with exit code 1.
         const TVaultExport result = ExportMarkdownVault(project, folder);
         out << "notes " << result.Notes << '\n'
             << "sheets " << result.Sheets << '\n'
             << "files " << result.Files << '\n';
         // Missing files are listed one per line after the counts and do not change the exit code.
         for (const QString& missing : result.Missing)
           out << "missing " << Local(missing) << '\n';
       }},
      {"--markdown-import", true,
       [](TContainer& project, const QString& folder, std::ostream& out) {
         // Changes the project in memory; the file is written by the caller, and only with --save.
         const TVaultImport result = ImportMarkdownVault(project, folder);
         out << "notes " << result.Notes << '\n'
             << "sheets " << result.Sheets << '\n'
             << "links " << result.Links << '\n'
             << "attachments " << result.Attachments << '\n';
         // Entries passed over are reported but do not fail the command, so it still returns 0 and
         // saves if asked.
         for (const QString& p : result.Problems)
           out << "passed over " << p.toStdString() << '\n';
       }},
  };
}
} // namespace

bool IsVaultCommand(const std::vector<std::string>& args) { return IsInterchangeCommand(args, VaultCommands()); }

int RunVaultCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The temporary table lives until this full expression ends, so the entry found in it stays
  // valid for the whole run.
  return RunInterchangeCommand(args, VaultCommands(), kUsage, out, err);
}
