// The project's header file: what a save writes into it.
#include "Container.h"
#include "IniFile.h"

std::vector<THeaderKey> TContainer::HeaderKeys(TTextEncoding enc) const {
  std::vector<THeaderKey> keys = {
      {"JEX", "Version", "7.0"},
      {"DEFAULTS", "Grid", "No"},
  };
  if (enc == TTextEncoding::Utf8)
    keys.push_back({std::string(jexdata::EncodingSection), std::string(jexdata::EncodingKey), std::string(jexdata::Utf8Name)});
  return keys;
}

std::string TContainer::HeaderText(const std::string& fileName, TTextEncoding enc) const {
  TIniFile header(fileName);
  // A project saved in UTF-8 before and in Windows-1252 now: without the key its files read right.
  if (enc != TTextEncoding::Utf8) header.DeleteKey(std::string(jexdata::EncodingSection), std::string(jexdata::EncodingKey));
  for (const THeaderKey& k : HeaderKeys(enc)) header.WriteString(k.Section, k.Key, k.Value);
  return header.Text();
}
