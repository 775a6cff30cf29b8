/*
 * Runs one import or export command from a table that the caller passes in. The second argument
 * picks the entry, the entry's Import flag decides which further arguments are allowed, and a save
 * target is checked before the project is loaded. The entry's function then works on the project
 * in memory, and the result is saved afterwards if a save name was given. Exceptions from loading,
 * running or saving become one message and exit code 1.
 */
#include "InterchangeCommand.h"

#include "Container.h"
#include "GuiApplication.h"
#include "ProjectLock.h"
#include "WriteGuard.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <exception>
#include <memory>
#include <ostream>

namespace {
// The result points into commands, so that vector must outlive it.
const TInterchangeCommand* Find(const std::vector<std::string>& args, const std::vector<TInterchangeCommand>& commands) {
  if (args.size() < 2)
    return nullptr;
  for (const TInterchangeCommand& c : commands)
    if (c.Name == args[1])
      return &c;
  return nullptr;
}
} // namespace

void AddDefaultRelations(TContainer& project) {
  for (const char* caption : {"leads to", "consists of", "assumes"}) {
    TRelation r;
    r.Caption = caption;
    project.AddRelation(r);
  }
}

bool IsInterchangeCommand(const std::vector<std::string>& args, const std::vector<TInterchangeCommand>& commands) {
  return Find(args, commands) != nullptr;
}

int RunInterchangeCommand(const std::vector<std::string>& args, const std::vector<TInterchangeCommand>& commands,
                          const std::string& usage, std::ostream& out, std::ostream& err) {
  const TInterchangeCommand* command = Find(args, commands);
  bool ok = command && args.size() >= 3 && !args[0].empty() && !args[2].empty();
  const bool fresh = ok && args[0] == "--new";
  std::string save;
  bool force = false;
  // Reading args[0][0] relies on ok, which already proved that args[0] is not empty.
  if (ok && !fresh && args[0][0] == '-')
    ok = false;
  if (ok && command->Import) {
    // [--save OUT.jex [--force]]
    if (args.size() >= 5 && args[3] == "--save" && !args[4].empty()) {
      save = args[4];
      // Six arguments are accepted only with --force last. Four, such as --save without a name, go
      // to the branch below and fail there.
      force = args.size() == 6 && args[5] == "--force";
      ok = args.size() == 5 || force;
    } else {
      ok = args.size() == 3;
    }
  } else if (ok) {
    ok = args.size() == 3 && !fresh;
  }
  if (!ok) {
    err << usage;
    return 2;
  }
  // Declared outside the try block so that it lives until the function returns, past SaveProject.
  std::unique_ptr<TProjectLock> hold;
  if (!save.empty() && !MayWriteProject(save, force, err, hold))
    return 1;
  const auto app = MakeGuiApplication();
  try {
    TContainer project;
    if (fresh)
      AddDefaultRelations(project);
    else {
      project.LoadProject(args[0]);
      project.SetFileName(QFile::encodeName(QFileInfo(QFile::decodeName(QByteArray::fromStdString(args[0]))).absoluteFilePath()).toStdString());
    }
    // A throw here skips SaveProject, so a failed import is not saved.
    command->Run(project, QFile::decodeName(QByteArray::fromStdString(args[2])), out);
    if (!save.empty())
      project.SaveProject(save);
    return 0;
  } catch (const std::exception& e) {
    err << "jexinfo: " << e.what() << '\n';
    return 1;
  }
}
