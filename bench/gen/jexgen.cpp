// jexgen OUT.jex [small|medium|large]: writes a synthetic project (header and six data files).
#include <exception>
#include <iostream>
#include <string>

#include "Container.h"
#include "SyntheticProject.h"

int main(int argc, char** argv) {
  const std::string usage = "usage: jexgen OUT.jex [small|medium|large]\n";
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << usage;
    return 0;
  }
  // An option where the output belongs would become a project named after it.
  if (argc < 2 || argc > 3 || argv[1][0] == '-') {
    std::cerr << usage;
    return 2;
  }
  const std::string kind = argc == 3 ? argv[2] : "medium";
  TSyntheticSize size;
  if (kind == "small") size = TSyntheticSize::Small();
  else if (kind == "medium") size = TSyntheticSize::Medium();
  else if (kind == "large") size = TSyntheticSize::Large();
  else {
    std::cerr << "jexgen: unknown size " << kind << "\n";
    return 2;
  }
  try {
    TContainer project;
    GenerateProject(project, size, 1);
    project.SaveProject(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
