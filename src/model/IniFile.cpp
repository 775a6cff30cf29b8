/*
 * Parses INI text into a vector of lines and answers each lookup by scanning those lines again, so
 * no index has to be kept in step with edits. Reads and writes first find the section's line, then
 * search from there to the next section header. Names compare without regard to ASCII case, and
 * the first match wins when a section or key occurs twice. Line numbers from the finders hold only
 * until a line is inserted or erased.
 */
#include "IniFile.h"

#include <cerrno>
#include <sys/stat.h>

#include "DataFormat.h"
#include "ModelError.h"

namespace {

// The result is a view into the caller's text, so that text must outlive it.
std::string_view Trim(std::string_view s) {
  const auto notSpace = [](char c) { return c != ' ' && c != '\t'; };
  while (!s.empty() && !notSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && !notSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The section name of a "[name]" line, or nullopt-like empty view with ok = false.
bool SectionName(std::string_view line, std::string_view& name) {
  // Text after the bracket is ignored: "[ Main ] x" gives "Main". Since the trimmed line starts
  // with '[', close is at least 1 and close - 1 cannot wrap; "[]" gives an empty name.
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(line.substr(1, close - 1));
  return true;
}

bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value) {
  const std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return false;
  // Splitting at the first '=' keeps later ones in the value: "a = b=c" gives key "a" and value
  // "b=c".
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return true;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {
  struct stat st {};
  if (::stat(FFileName.c_str(), &st) != 0) return;
  const std::string data = jexdata::ReadFile(FFileName);
  std::size_t pos = 0;
  // Accepts LF and CR LF endings. A last line without a newline is kept, and a final newline adds
  // no empty line: "a\n" has size 2, and pos is 2 after the first pass.
  while (pos < data.size()) {
    std::size_t end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    FLines.push_back(std::move(line));
    pos = end + 1;
  }
}

int TIniFile::FindSection(const std::string& section) const {
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    std::string_view name;
    if (SectionName(FLines[i], name) && SameName(name, section)) return static_cast<int>(i);
  }
  return -1;
}

int TIniFile::FindKey(int sectionLine, const std::string& key) const {
  for (std::size_t i = static_cast<std::size_t>(sectionLine) + 1; i < FLines.size(); ++i) {
    std::string_view name, k, v;
    if (SectionName(FLines[i], name)) break;
    if (KeyOf(FLines[i], k, v) && SameName(k, key)) return static_cast<int>(i);
  }
  return -1;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  const int s = FindSection(section);
  if (s < 0) return defaultValue;
  const int k = FindKey(s, key);
  if (k < 0) return defaultValue;
  std::string_view name, value;
  // FindKey accepted this line through KeyOf, so the result needs no check here.
  KeyOf(FLines[static_cast<std::size_t>(k)], name, value);
  return std::string(value);
}

bool TIniFile::HasKey(const std::string& section, const std::string& key) const {
  const int s = FindSection(section);
  return s >= 0 && FindKey(s, key) >= 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  std::string line = key + "=" + value;
  // A line break inside a value would become extra lines on the next load, so each CR or LF turns
  // into a space.
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  const int s = FindSection(section);
  if (s < 0) {
    FLines.push_back("[" + section + "]");
    FLines.push_back(std::move(line));
    return;
  }
  const int k = FindKey(s, key);
  if (k >= 0) {
    FLines[static_cast<std::size_t>(k)] = std::move(line);
    return;
  }
  // After the section's last non-blank line, so a blank line before the next section stays.
  std::size_t insert = static_cast<std::size_t>(s) + 1;
  // With lines "[A]", "x=1", "", "[B]" and s = 0, insert goes from 1 to 2, and the new key lands
  // between "x=1" and the blank line.
  for (std::size_t i = insert; i < FLines.size(); ++i) {
    std::string_view name;
    if (SectionName(FLines[i], name)) break;
    if (!Trim(FLines[i]).empty()) insert = i + 1;
  }
  FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(insert), std::move(line));
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  const int s = FindSection(section);
  if (s < 0) return;
  const int k = FindKey(s, key);
  // Erases just the first match; a later duplicate in the section is what the next lookup finds.
  if (k >= 0) FLines.erase(FLines.begin() + k);
}

std::string TIniFile::Text() const {
  std::string out;
  for (const std::string& line : FLines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

void TIniFile::Save() const { jexdata::WriteFileReplacing(FFileName, Text()); }
