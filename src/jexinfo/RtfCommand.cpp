#include "Commands.h"

#include <ostream>

// Being written; see the issue tracker.
int RunRtfCommand(const std::vector<std::string>&, std::ostream&, std::ostream& err) {
  err << "jexinfo: not built yet\n";
  return 2;
}
