/*
 * Writes a project to an .xlsx workbook at a path the user picks, then tries to open it.
 * Button1Click hands the main window's project and caption to Export, which has ChooseTarget ask
 * for the path, proposing the one WorkbookFileName derives from the project file. Pending edits
 * are stored before the question is asked, and an empty answer ends the command with nothing
 * written.
 */
#include "JexToExcl.h"

#include "BusyWork.h"
#include "Container.h"
#include "JEXMain.h"
#include "Prompter.h"
#include "ShellOpen.h"
#include "ShellText.h"
#include "Workbook.h"

#include <memory>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// The main window is also the QObject parent and deletes this object; Main is a plain reference
// that owns nothing.
TJexToExcl::TJexToExcl(TJEXMain& main) : QObject(&main), Main(main) { setObjectName(QStringLiteral("JexToExcl")); }

void TJexToExcl::Button1Click() { Export(Main.Project(), Main.ProjectCaption()); }

QString TJexToExcl::WorkbookFileName(const QString& projectFile) {
  const QFileInfo info(QDir::fromNativeSeparators(projectFile));
  // Only the last suffix goes: plan.v2.abc gives plan.v2.xlsx, while a name without one is kept
  // whole.
  const QString name = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
  return QDir(info.absolutePath()).filePath(name + QStringLiteral(".xlsx"));
}

QString TJexToExcl::ChooseTarget(const QString& projectFile) {
  const QString beside = WorkbookFileName(projectFile);
  TPrompter::FileRequest r;
  r.Title = QStringLiteral("Export to Spreadsheet");
  // A project never saved has no folder of its own yet.
  r.InitialDir = QFileInfo(projectFile).isFile() ? QFileInfo(beside).absolutePath()
                                                 : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The name alone, since the folder travels in InitialDir and may differ from the one in beside.
  r.FileName = QFileInfo(beside).fileName();
  r.Filter = QStringLiteral("Spreadsheets (*.xlsx)|*.xlsx");
  r.DefaultExt = QStringLiteral("xlsx");
  r.OverwritePrompt = true;
  r.PathMustExist = true;
  return Prompter().SaveFile(r);
}

bool TJexToExcl::Export(TContainer& project, const QString& caption) {
  // The note editor and the property panels write their pending texts back first.
  Main.StorePropertyPages();
  const QString target = ChooseTarget(PathFromModel(project.FileName()));
  if (target.isEmpty())
    return false;
  // Held by pointer so that it can end before a message box opens, on failure as on success; a
  // plain local would last until Export returns.
  auto busy = std::make_unique<TBusyWork>(QStringLiteral("Exporting to the spreadsheet..."));
  try {
    spreadsheet::WriteProjectWorkbook(project, caption.toStdString(), PathToModel(target));
  } catch (const std::exception& e) {
    busy.reset();
    Prompter().Message(QStringLiteral("An error occurred while exporting to the spreadsheet!\nDetailInfo: ") +
                           QString::fromLocal8Bit(e.what()),
                       TPrompter::Kind::Error, TPrompter::Ok);
    return false;
  }
  busy.reset();
  const QString where = QDir::toNativeSeparators(target);
  // Said below in this command's own words when no program opens it.
  if (ShellOpenQuietly(target))
    Prompter().Message(QStringLiteral("The spreadsheet has been saved as\n%1").arg(where), TPrompter::Kind::Information,
                       TPrompter::Ok);
  else
    Prompter().Message(QStringLiteral("The spreadsheet has been saved as\n%1\nbut no spreadsheet program could be "
                                      "started to open it.")
                           .arg(where),
                       TPrompter::Kind::Information, TPrompter::Ok);
  return true;
}
