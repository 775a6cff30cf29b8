// jexinfo PROJECT.jex --sheet NAME --image OUT.png|OUT.svg|OUT.pdf [--zoom PERCENT]
// jexinfo PROJECT.jex --canvas-export SHEET OUT.canvas
// jexinfo PROJECT.jex --canvas-import IN.canvas [--save OUT.jex [--force]]
// The sheet window's picture export and the JSON Canvas export and import, without windows.
#include "Commands.h"

#include "CanvasSheet.h"
#include "Container.h"
#include "GuiApplication.h"
#include "Items.h"
#include "ProjectLock.h"
#include "Rtf.h"
#include "SheetPicture.h"
#include "WriteGuard.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#include <memory>
#include <ostream>

namespace {
// Compares captions exactly, case included, and returns the first match when several sheets share
// one. Without a match it lists the captions on err and returns null, so the caller needs no
// message of its own.
TSheetItem* FindSheet(TContainer& project, const std::string& caption, std::ostream& err) {
  for (int i = 0; i < project.SheetCount(); ++i)
    if (project.Sheet(i)->Caption() == caption)
      return project.Sheet(i);
  err << "jexinfo: there is no sheet \"" << rtf::Utf8ToQString(caption).toStdString() << "\". The sheets are:\n";
  for (int i = 0; i < project.SheetCount(); ++i)
    err << "  " << rtf::Utf8ToQString(project.Sheet(i)->Caption()).toStdString() << '\n';
  return nullptr;
}

// Accepts a number only if it fills the whole text: for "50%" stoi uses 2 of 3 characters, so the
// result is false. Text without a number and values too large for int make stoi throw, which also
// gives false.
bool ParseZoom(const std::string& text, int& zoom) {
  try {
    std::size_t used = 0;
    zoom = std::stoi(text, &used);
    return used == text.size();
  } catch (const std::exception&) {
    return false;
  }
}
} // namespace

// Sorts the arguments into names first, then checks the save target, loads the project and does
// the import, the picture or the canvas export. Bad calls return 2 before anything is opened;
// later failures return 1.
int RunSheetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::string usage =
      "usage: jexinfo PROJECT.jex --sheet NAME --image OUT.png|OUT.svg|OUT.pdf [--zoom PERCENT]\n"
      "       jexinfo PROJECT.jex --canvas-export SHEET OUT.canvas\n"
      "       jexinfo PROJECT.jex --canvas-import IN.canvas [--save OUT.jex [--force]]\n";
  // Three arguments are the least that any form has, so args[1] and args[2] can be read below
  // without further checks.
  if (args.size() < 3 || args[0].empty() || args[0][0] == '-') {
    err << usage;
    return 2;
  }
  const std::string& command = args[1];
  std::string sheetName, image, canvasOut, canvasIn, save;
  int zoom = 100;
  bool ok = true;
  bool force = false;
  if (command == "--sheet") {
    sheetName = args[2];
    // --image and --zoom may come in either order, and a repeated one overrides the earlier. An
    // option without its value fails the length test and ends in the last branch.
    for (std::size_t i = 3; ok && i < args.size(); ++i) {
      if (args[i] == "--image" && i + 1 < args.size())
        image = args[++i];
      else if (args[i] == "--zoom" && i + 1 < args.size())
        ok = ParseZoom(args[++i], zoom);
      else
        ok = false;
    }
    // --zoom alone is not enough; a picture name is required.
    ok = ok && !image.empty();
  } else if (command == "--canvas-export") {
    ok = args.size() == 4;
    if (ok) {
      sheetName = args[2];
      canvasOut = args[3];
    }
  } else if (command == "--canvas-import") {
    canvasIn = args[2];
    force = args.size() == 6 && args[5] == "--force";
    // Five arguments save without force, six only with --force last. Anything else must be the
    // plain three-argument form, so four arguments are refused.
    if ((args.size() == 5 || force) && args[3] == "--save")
      save = args[4];
    else
      ok = args.size() == 3;
  } else {
    ok = false;
  }
  if (!ok) {
    err << usage;
    return 2;
  }
  // Declared at function level so that it is still held when SaveProject runs inside the try
  // block.
  std::unique_ptr<TProjectLock> hold;
  if (!save.empty() && !MayWriteProject(save, force, err, hold))
    return 1;
  // Created before the project and the drawing code, and destroyed after them.
  const auto app = MakeGuiApplication();
  try {
    TContainer project;
    project.LoadProject(args[0]);
    // Canvases name the project they come from, so that one comes back to its own notes.
    project.SetFileName(QFile::encodeName(QFileInfo(QFile::decodeName(QByteArray::fromStdString(args[0]))).absoluteFilePath()).toStdString());
    if (!canvasIn.empty()) {
      const QString file = QString::fromLocal8Bit(canvasIn.c_str());
      const TCanvasDocument doc = ReadCanvasFile(file);
      const TCanvasImport result = ImportCanvas(project, doc, ImportedSheetCaption(project, file));
      out << "sheet " << rtf::Utf8ToQString(result.Sheet->Caption()).toStdString() << '\n'
          << "notes " << result.Notes << '\n'
          << "placed " << result.Placed << '\n'
          << "links " << result.Links << '\n'
          << "skipped " << result.SkippedEdges << '\n';
      // Without --save the import changes the project in memory only, and the counts above are the
      // whole result.
      if (!save.empty()) {
        project.SaveProject(save);
      }
      return 0;
    }
    // The name is converted from the local encoding to UTF-8, because FindSheet compares it with
    // captions as they are stored.
    TSheetItem* sheet = FindSheet(project, rtf::QStringToUtf8(QString::fromLocal8Bit(sheetName.c_str())), err);
    if (!sheet)
      return 1;
    // --sheet is accepted only with a picture name, so an empty one here means that no picture was
    // asked for.
    if (!image.empty()) {
      TSheetPictureOptions options;
      options.Zoom = zoom;
      ExportSheetPicture(project, sheet, QString::fromLocal8Bit(image.c_str()), options);
    } else {
      WriteCanvasFile(SheetToCanvas(project, sheet), QString::fromLocal8Bit(canvasOut.c_str()));
    }
    return 0;
  } catch (const std::exception& e) {
    err << "jexinfo: " << e.what() << '\n';
    return 1;
  }
}
