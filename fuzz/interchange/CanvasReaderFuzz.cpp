// Reads arbitrary bytes as a JSON Canvas; what the reader accepts must import into a project
// without fault, and what the writer makes of it must read back the same.
#include "CanvasFile.h"
#include "CanvasSheet.h"
#include "Container.h"
#include "InterchangeError.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_canvas_reader";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  TCanvasDocument doc;
  try {
    doc = ReadCanvas(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  } catch (const EInterchange&) {
    return 0;
  }
  const TCanvasDocument again = ReadCanvas(WriteCanvas(doc));
  if (again.Nodes != doc.Nodes || again.Edges != doc.Edges)
    std::abort();
  TContainer project;
  const TCanvasImport result = ImportCanvas(project, doc, "Fuzz");
  if (!result.Sheet || result.Notes + result.Links > static_cast<int>(doc.Nodes.size() + doc.Edges.size()))
    std::abort();
  return 0;
}
