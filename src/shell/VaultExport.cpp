/*
 * Runs the export and import of a Markdown folder as a dialogue with the user: choose a folder, do
 * the work under a busy sign, report the outcome. The work itself is done by ExportMarkdownVault
 * and ImportMarkdownVault, whose exceptions are caught here and shown as errors. A cancelled
 * folder choice ends either command without a message.
 */
#include "VaultExport.h"

#include "BusyWork.h"
#include "Container.h"
#include "MarkdownVault.h"
#include "Prompter.h"
#include "Rtf.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>

namespace {
QString ProjectFolder(const TContainer& project) {
  const QString dir = rtf::Utf8ToQString(project.Directory());
  return dir.isEmpty() ? QDir::homePath() : dir;
}

// The wait cursor and the status bar's sign while the files are written or read.
struct TBusy : TBusyWork {
  TBusy() : TBusyWork(QStringLiteral("Working...")) {}
};

void ShowError(const QString& text) { Prompter().Message(text, TPrompter::Kind::Error, TPrompter::Ok); }
} // namespace

bool TVaultExporter::Export(QWidget* owner, TContainer& project) {
  (void)owner;
  const QString folder = Prompter().Folder(QStringLiteral("Export as Markdown Folder"), ProjectFolder(project));
  if (folder.isEmpty())
    return false;
  const QString shown = QDir::toNativeSeparators(folder);
  // An empty folder skips the question. No is the preselected answer, and anything but Yes
  // cancels.
  if (VaultFolderHoldsFiles(folder) &&
      Prompter().Message(QStringLiteral("%1 holds files already. Notes and sheets of the same names are replaced; the "
                                        "other files stay. Export there?")
                             .arg(shown),
                         TPrompter::Kind::Confirmation, TPrompter::Yes | TPrompter::No, QString(), TPrompter::No) != TPrompter::Yes)
    return false;
  TVaultExport result;
  try {
    // Lives only inside the try block, so the busy state has ended before either the error or the
    // result is shown.
    TBusy busy;
    result = ExportMarkdownVault(project, folder);
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("The project could not be exported to %1.\n%2").arg(shown, QString::fromStdString(e.what())));
    return false;
  }
  Prompter().Message(result.Message(), result.Missing.isEmpty() ? TPrompter::Kind::Information : TPrompter::Kind::Warning,
                     TPrompter::Ok);
  return true;
}

TSheetItem* TVaultExporter::Import(QWidget* owner, TContainer& project, bool* imported) {
  (void)owner;
  // Cleared first, so that each early return reports no import.
  if (imported)
    *imported = false;
  const QString folder = Prompter().Folder(QStringLiteral("Import Markdown Folder"), ProjectFolder(project));
  if (folder.isEmpty())
    return nullptr;
  // Taken before the import, as the old count is the index of the first sheet added: with 3 sheets
  // before and 5 after, Sheet(3) is returned.
  const int sheets = project.SheetCount();
  TVaultImport result;
  try {
    TBusy busy;
    result = ImportMarkdownVault(project, folder);
  } catch (const std::exception& e) {
    // Nothing has been added: the whole folder is read and checked first.
    ShowError(QStringLiteral("%1 cannot be imported.\n%2").arg(QDir::toNativeSeparators(folder), QString::fromStdString(e.what())));
    return nullptr;
  }
  // Set even when no sheet was added, which lets the caller tell that null result from a cancelled
  // or failed import.
  if (imported)
    *imported = true;
  Prompter().Message(result.Message(), result.Problems.isEmpty() ? TPrompter::Kind::Information : TPrompter::Kind::Warning,
                     TPrompter::Ok);
  return project.SheetCount() > sheets ? project.Sheet(sheets) : nullptr;
}
