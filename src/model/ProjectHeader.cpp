// The project's header file: what a save writes into it.
#include "Container.h"
#include "IniFile.h"

std::vector<THeaderKey> TContainer::HeaderKeys() const {
  return {
      {"JEX", "Version", "7.0"},
      {"DEFAULTS", "Grid", "No"},
  };
}

std::string TContainer::HeaderText(const std::string& fileName) const {
  TIniFile header(fileName);
  for (const THeaderKey& k : HeaderKeys()) header.WriteString(k.Section, k.Key, k.Value);
  return header.Text();
}
