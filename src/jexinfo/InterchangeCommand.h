#pragma once
// The one shape of jexinfo's interchange commands, so that every format reads its arguments,
// opens or makes the project, reports and saves the same way:
//
//   jexinfo PROJECT.jex|--new IMPORT IN [--save OUT.jex [--force]]
//   jexinfo PROJECT.jex EXPORT OUT
//
// --new stands for a new empty project holding the three relation types every new project has.
// Exit status 0 on success; 1 with "jexinfo: " and the message of what went wrong (a bad file,
// a refused target, a project that may not be written); 2 with the usage on a bad call.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class QString;
class TContainer;

struct TInterchangeCommand {
  std::string Name;  // "--markdown-import"
  bool Import = false;
  // Imports from or exports to `path`, printing what it did on `out`. Throws std::exception with
  // the message the user is shown; an import that throws must leave the project as it was.
  std::function<void(TContainer& project, const QString& path, std::ostream& out)> Run;
};

// Whether args[1] names one of the commands.
bool IsInterchangeCommand(const std::vector<std::string>& args, const std::vector<TInterchangeCommand>& commands);

int RunInterchangeCommand(const std::vector<std::string>& args, const std::vector<TInterchangeCommand>& commands,
                          const std::string& usage, std::ostream& out, std::ostream& err);

// The relation types a new project starts with: "leads to", "consists of", "assumes".
void AddDefaultRelations(TContainer& project);
