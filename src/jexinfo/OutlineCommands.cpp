// jexinfo PROJECT.jex|--new --mm-import FILE.mm [--save OUT.jex [--force]]
// jexinfo PROJECT.jex|--new --opml-import FILE.opml [--save OUT.jex [--force]]
// jexinfo PROJECT.jex --mm-export FILE.mm
// jexinfo PROJECT.jex --opml-export FILE.opml
// jexinfo PROJECT.jex --web-export FOLDER
// Mind maps, outlines and web pages without windows. An import adds a new sheet to the project
// (or to a new empty one) and writes the result only with --save; an export covers the whole
// project; a web export never replaces an existing folder.
#include "Commands.h"

#include "CanvasSheet.h"
#include "Container.h"
#include "InterchangeCommand.h"
#include "Items.h"
#include "MindMapFile.h"
#include "OpmlFile.h"
#include "OutlineTree.h"
#include "Rtf.h"
#include "WebExport.h"

#include <QFileInfo>
#include <ostream>

namespace {
const char* const Usage =
    "usage: jexinfo PROJECT.jex|--new --mm-import FILE.mm [--save OUT.jex [--force]]\n"
    "       jexinfo PROJECT.jex|--new --opml-import FILE.opml [--save OUT.jex [--force]]\n"
    "       jexinfo PROJECT.jex --mm-export FILE.mm\n"
    "       jexinfo PROJECT.jex --opml-export FILE.opml\n"
    "       jexinfo PROJECT.jex --web-export FOLDER\n";

void Import(TContainer& project, const QString& file, const TOutlineDocument& doc, std::ostream& out) {
  const TOutlineImport result = ImportOutline(project, doc, ImportedSheetCaption(project, file));
  out << "sheet " << rtf::Utf8ToQString(result.Sheet->Caption()).toStdString() << '\n'
      << "notes " << result.Notes << '\n'
      << "links " << result.Links << '\n'
      << "attachments " << result.Attachments << '\n'
      << "skipped " << result.SkippedArrows << '\n';
  if (!result.Message().isEmpty())
    out << QFileInfo(file).fileName().toStdString() << ": " << result.Message().toStdString() << '\n';
}

void Exported(const TOutlineDocument& doc, std::ostream& out) {
  out << "nodes " << doc.Nodes.size() << '\n' << "cross links " << doc.Arrows.size() << '\n';
}

const std::vector<TInterchangeCommand>& OutlineCommands() {
  static const std::vector<TInterchangeCommand> commands = {
      {"--mm-import", true,
       [](TContainer& project, const QString& path, std::ostream& out) { Import(project, path, ReadMindMapFile(path), out); }},
      {"--opml-import", true,
       [](TContainer& project, const QString& path, std::ostream& out) { Import(project, path, ReadOpmlFile(path), out); }},
      {"--mm-export", false,
       [](TContainer& project, const QString& path, std::ostream& out) {
         const TOutlineDocument doc = ProjectToOutline(project);
         WriteMindMapFile(doc, path);
         Exported(doc, out);
       }},
      {"--opml-export", false,
       [](TContainer& project, const QString& path, std::ostream& out) {
         const TOutlineDocument doc = ProjectToOutline(project);
         WriteOpmlFile(doc, path);
         Exported(doc, out);
       }},
      {"--web-export", false,
       [](TContainer& project, const QString& path, std::ostream& out) {
         const TWebExportResult result = ExportWebPages(project, path, false);
         out << "sheets " << result.Sheets << '\n' << "notes " << result.Notes << '\n' << "files " << result.Files << '\n';
       }},
  };
  return commands;
}
} // namespace

bool IsOutlineCommand(const std::vector<std::string>& args) { return IsInterchangeCommand(args, OutlineCommands()); }

int RunOutlineCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunInterchangeCommand(args, OutlineCommands(), Usage, out, err);
}
