#pragma once
// A small INI file: reads the file when constructed, changes keys in memory and writes the
// whole file back on Save, keeping every other section, key, comment and line as it was.
// Section names are given without brackets; section and key names match case-insensitively.
#include <string>
#include <vector>

class TIniFile {
public:
  // A missing file starts empty.
  explicit TIniFile(std::string fileName);

  const std::string& FileName() const { return FFileName; }
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue = {}) const;
  bool HasKey(const std::string& section, const std::string& key) const;
  // Sets the key; a missing section is appended at the end, a missing key at its section's end.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  // Removes the key's line when it is there.
  void DeleteKey(const std::string& section, const std::string& key);
  // Writes the file (CR LF lines); throws TModelError when it cannot be written.
  void Save() const;
  std::string Text() const;

private:
  int FindSection(const std::string& section) const;
  int FindKey(int sectionLine, const std::string& key) const;

  std::string FFileName;
  std::vector<std::string> FLines;
};
