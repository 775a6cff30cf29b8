#include <exception>
#include <ostream>

#include "Commands.h"
#include "Container.h"
#include "ModelError.h"

// jexinfo PROJECT.jex [--import OTHER.jex] [--save OUT.jex]
// Loads the project, optionally appends another one as the main window's Import does and writes
// the result under a new name, then prints the six item counts.
int RunProjectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string project, importName, saveName;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--import" || a == "--save") && i + 1 < args.size()) {
      (a == "--import" ? importName : saveName) = args[++i];
    } else if (!a.empty() && a[0] != '-' && project.empty()) {
      project = a;
    } else {
      project.clear();
      break;
    }
  }
  if (project.empty()) {
    err << "usage: jexinfo PROJECT.jex [--import OTHER.jex] [--save OUT.jex]\n";
    return 2;
  }
  try {
    TContainer container;
    container.LoadProject(project);
    if (!importName.empty()) container.ImportProject(importName, container.CurrentCounts());
    if (!saveName.empty()) {
      container.SaveProject(saveName);
    }
    out << "sheets " << container.SheetCount() << '\n'
        << "notes " << container.NoteCount() << '\n'
        << "relations " << container.RelationCount() << '\n'
        << "positions " << container.PositionCount() << '\n'
        << "attachments " << container.AttachmentCount() << '\n'
        << "links " << container.LinkCount() << '\n';
    return 0;
  } catch (const std::exception& e) {
    err << e.what() << '\n';
    return 1;
  }
}
