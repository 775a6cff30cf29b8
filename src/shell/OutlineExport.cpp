/*
 * Exports a project as a mind map, an OPML outline or a folder of web pages, and imports the first
 * two. Export and Import ask for a file and convert between the project and a TOutlineDocument,
 * which the file readers and writers work on; web pages are made from the project directly. The
 * format string picks the path and doubles as the default file extension. A std::exception becomes
 * an error message, and a cancelled dialog ends the command quietly.
 */
#include "OutlineExport.h"

#include "BusyWork.h"
#include "CanvasSheet.h"
#include "Container.h"
#include "MindMapFile.h"
#include "OpmlFile.h"
#include "OutlineTree.h"
#include "Prompter.h"
#include "Rtf.h"
#include "WebExport.h"

#include <QDir>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>

namespace {
QString ProjectFolder(const TContainer& project) {
  const QString dir = rtf::Utf8ToQString(project.Directory());
  return dir.isEmpty() ? QDir::homePath() : dir;
}

QString ProjectName(const TContainer& project) {
  const QString name = rtf::Utf8ToQString(TContainer::BaseName(project.FileName()));
  return name.isEmpty() ? QStringLiteral("Project") : name;
}

// The wait cursor and the status bar's sign while the files are written or read.
struct TBusy : TBusyWork {
  TBusy() : TBusyWork(QStringLiteral("Working...")) {}
};

void ShowError(const QString& text) { Prompter().Message(text, TPrompter::Kind::Error, TPrompter::Ok); }

// Anything but "mm" is handled as OPML, so Export splits off "web" before asking this.
bool IsMindMap(const QString& format) { return format == QLatin1String("mm"); }

QString Filter(const QString& format) {
  return IsMindMap(format) ? QStringLiteral("Mind map (*.mm)|*.mm|All Files (*.*)|*.*")
                           : QStringLiteral("OPML outline (*.opml)|*.opml|All Files (*.*)|*.*");
}
} // namespace

bool TOutlineExporter::Export(QWidget* owner, TContainer& project, const QString& format) {
  (void)owner;
  if (format == QLatin1String("web"))
    return ExportWeb(project);
  TPrompter::FileRequest request;
  request.Title = IsMindMap(format) ? QStringLiteral("Export as Mind Map") : QStringLiteral("Export as OPML Outline");
  request.InitialDir = ProjectFolder(project);
  request.FileName = ProjectName(project) + QLatin1Char('.') + format;
  request.Filter = Filter(format);
  request.DefaultExt = format;
  request.OverwritePrompt = true;
  request.PathMustExist = true;
  const QString file = Prompter().SaveFile(request);
  if (file.isEmpty())
    return false;
  try {
    // Declared inside the try block so that unwinding ends it before the handler shows its error.
    TBusy busy;
    // The outline is complete before a writer gets the file name, so a failed conversion leaves an
    // existing file untouched.
    const TOutlineDocument doc = ProjectToOutline(project);
    if (IsMindMap(format))
      WriteMindMapFile(doc, file);
    else
      WriteOpmlFile(doc, file);
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()));
    return false;
  }
  return true;
}

bool TOutlineExporter::ExportWeb(TContainer& project) {
  const QString folder = Prompter().Folder(QStringLiteral("Export as Web Pages"), ProjectFolder(project));
  if (folder.isEmpty())
    return false;
  const QString shown = QDir::toNativeSeparators(folder);
  const TWebFolderState state = WebFolderState(folder);
  // Foreign files are refused, earlier web pages need a Yes with No as the default, and any other
  // state goes ahead without a question.
  if (state == TWebFolderState::Other) {
    ShowError(QStringLiteral("%1 holds files that are not web pages of a project. Choose an empty folder or a new one.").arg(shown));
    return false;
  }
  if (state == TWebFolderState::WebExport &&
      Prompter().Message(QStringLiteral("%1 holds web pages already. Replace them?").arg(shown), TPrompter::Kind::Confirmation,
                         TPrompter::Yes | TPrompter::No, QString(), TPrompter::No) != TPrompter::Yes)
    return false;
  TWebExportResult result;
  try {
    TBusy busy;
    result = ExportWebPages(project, folder, true);
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()));
    return false;
  }
  // One page is counted beyond those of the sheets and notes: 3 sheets and 12 notes are reported
  // as 16 pages.
  Prompter().Message(QStringLiteral("%1 pages written to %2; open index.html there.").arg(1 + result.Sheets + result.Notes).arg(shown),
                     TPrompter::Kind::Information, TPrompter::Ok);
  return true;
}

TSheetItem* TOutlineExporter::Import(QWidget* owner, TContainer& project, const QString& format) {
  (void)owner;
  TPrompter::FileRequest request;
  request.Title = IsMindMap(format) ? QStringLiteral("Import Mind Map") : QStringLiteral("Import OPML Outline");
  request.InitialDir = ProjectFolder(project);
  request.Filter = Filter(format);
  request.DefaultExt = format;
  request.FileMustExist = true;
  const QString file = Prompter().OpenFile(request);
  if (file.isEmpty())
    return nullptr;
  // Outlives the try block because its warning is shown after the busy sign has gone and its sheet
  // is returned.
  TOutlineImport result;
  try {
    TBusy busy;
    // The whole file is read and checked before the first note is made.
    const TOutlineDocument doc = IsMindMap(format) ? ReadMindMapFile(file) : ReadOpmlFile(file);
    result = ImportOutline(project, doc, ImportedSheetCaption(project, file),
                           IsMindMap(format) ? "Import Mind Map" : "Import OPML Outline");
  } catch (const std::exception& e) {
    // Both texts go into one arg call, which fills them in a single pass; chained calls would also
    // replace a "%2" occurring in the file name.
    ShowError(QStringLiteral("%1 cannot be imported.\n%2").arg(QFileInfo(file).fileName(), QString::fromStdString(e.what())));
    return nullptr;
  }
  if (!result.Message().isEmpty())
    Prompter().Message(result.Message(), TPrompter::Kind::Warning, TPrompter::Ok);
  return result.Sheet;
}
