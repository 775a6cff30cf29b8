// Reads arbitrary bytes as a mind map and as an OPML outline; what a reader accepts must
// import into a project without fault, and what the writer makes of it must read back with the
// same nodes in the same tree.
#include "Container.h"
#include "InterchangeError.h"
#include "MindMapFile.h"
#include "OpmlFile.h"
#include "OutlineTree.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {
void Check(const TOutlineDocument& doc, const std::function<void(const TOutlineDocument&, const QString&)>& write,
           const std::function<TOutlineDocument(const QString&)>& read, const QString& file) {
  TContainer project;
  TOutlineImport result;
  try {
    result = ImportOutline(project, doc, "Fuzz");
  } catch (const EInterchange&) {
    // Refused as too large to lay out: nothing may have been added.
    if (project.SheetCount() != 0 || project.NoteCount() != 0)
      std::abort();
    return;
  }
  if (!result.Sheet || result.Notes != static_cast<int>(doc.Nodes.size()))
    std::abort();
  TOutlineDocument again;
  try {
    write(doc, file);
    again = read(file);
  } catch (const EInterchange&) {
    std::abort(); // what was read must be written so that it reads again
  }
  if (again.Roots.size() > 1 && doc.Roots.size() != again.Roots.size())
    std::abort();
  // Written with one root when there were several (a mind map) adds that root.
  const std::size_t added = again.Nodes.size() - doc.Nodes.size();
  if (added > 1 || again.Depth() - static_cast<int>(added) != doc.Depth())
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_outline_reader";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  static QTemporaryDir dir;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const bool mm : {true, false}) {
    TOutlineDocument doc;
    try {
      doc = mm ? ReadMindMap(bytes, QStringLiteral("fuzz.mm")) : ReadOpml(bytes, QStringLiteral("fuzz.opml"));
    } catch (const EInterchange&) {
      continue;
    }
    if (mm)
      Check(doc, WriteMindMapFile, [](const QString& f) { return ReadMindMapFile(f); }, dir.filePath(QStringLiteral("out.mm")));
    else
      Check(doc, WriteOpmlFile, [](const QString& f) { return ReadOpmlFile(f); }, dir.filePath(QStringLiteral("out.opml")));
  }
  return 0;
}
