// Takes a project's lock the way a second running copy of the program does and holds it until
// its standard input closes. Prints what TryLock gave: "locked", "held" or "unavailable".
#include "ProjectLock.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: jex_lock_holder PROJECT.jex\n";
    return 2;
  }
  TProjectLock lock(QString::fromLocal8Bit(argv[1]));
  switch (lock.TryLock()) {
  case TProjectLock::TResult::Locked:
    std::cout << "locked" << std::endl;
    break;
  case TProjectLock::TResult::HeldElsewhere:
    std::cout << "held" << std::endl;
    break;
  case TProjectLock::TResult::Unavailable:
    std::cout << "unavailable" << std::endl;
    break;
  }
  for (std::string line; std::getline(std::cin, line);) {
  }
  return 0;
}
