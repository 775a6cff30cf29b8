#include <exception>
#include <ostream>

#include "Commands.h"
#include "Container.h"
#include "ModelError.h"
#include "ProjectLock.h"
#include "WriteGuard.h"

// jexinfo PROJECT.jex [--import OTHER.jex] [--save OUT.jex [--force]]
// Loads the project, optionally appends another one as the main window's Import does and writes
// the result under a new name, then prints the six item counts. A project that a running copy
// has open, or the data files of another project, are written only with --force.
int RunProjectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string project, importName, saveName;
  bool force = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--force" && !force) {
      force = true;
    } else if ((a == "--import" || a == "--save") && i + 1 < args.size()) {
      (a == "--import" ? importName : saveName) = args[++i];
    } else if (!a.empty() && a[0] != '-' && project.empty()) {
      project = a;
    } else {
      project.clear();
      break;
    }
  }
  if (project.empty() || (force && saveName.empty())) {
    err << "usage: jexinfo PROJECT.jex [--import OTHER.jex] [--save OUT.jex [--force]]\n";
    return 2;
  }
  std::unique_ptr<TProjectLock> hold;
  if (!saveName.empty() && !MayWriteProject(saveName, force, err, hold))
    return 1;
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
