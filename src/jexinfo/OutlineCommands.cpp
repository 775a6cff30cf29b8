// jexinfo PROJECT.jex|--new --mm-import FILE.mm [--save OUT.jex]
// jexinfo PROJECT.jex|--new --opml-import FILE.opml [--save OUT.jex]
// jexinfo PROJECT.jex --mm-export FILE.mm [--sheet NAME]
// jexinfo PROJECT.jex --opml-export FILE.opml [--sheet NAME]
// jexinfo PROJECT.jex --web-export FOLDER
// Mind maps, outlines and web pages without windows. An import adds a new sheet to the project
// (or to a new empty one) and writes the result only with --save; a web export never replaces
// an existing folder.
#include "Commands.h"

#include "CanvasSheet.h"
#include "Container.h"
#include "Items.h"
#include "MindMapFile.h"
#include "OpmlFile.h"
#include "OutlineTree.h"
#include "Rtf.h"
#include "WebExport.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <exception>
#include <memory>
#include <ostream>

namespace {
std::unique_ptr<QGuiApplication> MakeApplication() {
  if (QGuiApplication::instance())
    return nullptr;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "jexinfo";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

QString Arg(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }
std::string Shown(const std::string& cp1252) { return rtf::Cp1252ToQString(cp1252).toStdString(); }

// The project named, or a new empty one for "--new".
std::unique_ptr<TContainer> OpenProjectOrNew(const std::string& projectArg) {
  auto project = std::make_unique<TContainer>();
  if (projectArg != "--new") {
    project->LoadProject(projectArg);
    // Exports are titled by the project's name.
    project->SetFileName(projectArg);
  }
  return project;
}
} // namespace

bool IsOutlineCommand(const std::string& arg) {
  return arg == "--mm-import" || arg == "--opml-import" || arg == "--mm-export" || arg == "--opml-export" ||
         arg == "--web-export";
}

int RunOutlineCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::string usage =
      "usage: jexinfo PROJECT.jex|--new --mm-import FILE.mm [--save OUT.jex]\n"
      "       jexinfo PROJECT.jex|--new --opml-import FILE.opml [--save OUT.jex]\n"
      "       jexinfo PROJECT.jex --mm-export FILE.mm [--sheet NAME]\n"
      "       jexinfo PROJECT.jex --opml-export FILE.opml [--sheet NAME]\n"
      "       jexinfo PROJECT.jex --web-export FOLDER\n";
  if (args.size() < 3 || args[0].empty() || (args[0][0] == '-' && args[0] != "--new")) {
    err << usage;
    return 2;
  }
  const std::string& command = args[1];
  const std::string& file = args[2];
  const bool import = command == "--mm-import" || command == "--opml-import";
  const bool outline = command == "--mm-export" || command == "--opml-export";
  std::string save, sheetName;
  bool ok = import || outline || command == "--web-export";
  ok = ok && !file.empty() && (args[0] != "--new" || import);
  for (std::size_t i = 3; ok && i < args.size(); ++i) {
    if (import && args[i] == "--save" && i + 1 < args.size() && save.empty())
      save = args[++i];
    else if (outline && args[i] == "--sheet" && i + 1 < args.size() && sheetName.empty())
      sheetName = args[++i];
    else
      ok = false;
  }
  if (!ok) {
    err << usage;
    return 2;
  }
  const auto app = MakeApplication();
  try {
    const auto project = OpenProjectOrNew(args[0]);
    if (import) {
      const QString name = Arg(file);
      const TOutlineDocument doc = command == "--mm-import" ? ReadMindMapFile(name) : ReadOpmlFile(name);
      const TOutlineImport result = ImportOutline(*project, doc, ImportedSheetCaption(*project, name));
      out << "sheet " << Shown(result.Sheet->Caption()) << '\n'
          << "notes " << result.Notes << '\n'
          << "links " << result.Links << '\n'
          << "attachments " << result.Attachments << '\n'
          << "skipped " << result.SkippedArrows << '\n';
      if (!result.Message().isEmpty())
        err << "jexinfo: " << QFileInfo(name).fileName().toStdString() << ": " << result.Message().toStdString() << '\n';
      if (!save.empty())
        project->SaveProject(save);
      return 0;
    }
    if (outline) {
      TSheetItem* sheet = nullptr;
      if (!sheetName.empty()) {
        const std::string caption = rtf::QStringToCp1252(Arg(sheetName));
        for (int i = 0; i < project->SheetCount() && !sheet; ++i)
          if (project->Sheet(i)->Caption() == caption)
            sheet = project->Sheet(i);
        if (!sheet) {
          err << "jexinfo: there is no sheet \"" << Arg(sheetName).toStdString() << "\".\n";
          return 1;
        }
      }
      const TOutlineDocument doc = sheet ? SheetToOutline(*project, sheet) : ProjectToOutline(*project);
      if (command == "--mm-export")
        WriteMindMapFile(doc, Arg(file));
      else
        WriteOpmlFile(doc, Arg(file));
      out << "nodes " << doc.Nodes.size() << '\n' << "cross links " << doc.Arrows.size() << '\n';
      return 0;
    }
    const TWebExportResult result = ExportWebPages(*project, Arg(file), false);
    out << "sheets " << result.Sheets << '\n' << "notes " << result.Notes << '\n' << "files " << result.Files << '\n';
    return 0;
  } catch (const std::exception& e) {
    err << "jexinfo: " << e.what() << '\n';
    return 1;
  }
}
