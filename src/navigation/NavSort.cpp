/*
 * Compares sibling nodes by saved identifier or by caption. For the chronological order,
 * ReadChronoKeys turns the text of a data file into a table by caption, PrepareFromData copies the
 * identifiers from there onto the child nodes, and TV_ContainerCompare then looks only at those
 * stored numbers. Prepare therefore has to run before the sort; a node without a key counts as 0.
 * The alphabetical order needs no preparation, since TAlphaSorter fetches each caption on first
 * use and keeps it.
 */
#include "NavSort.h"

#include "Container.h"
#include "DataFormat.h"
#include "ModelError.h"
#include "ModelText.h"
#include "Prompter.h"
#include "Settings.h"

#include <QCollator>

#include <charconv>

namespace {
// Cuts the first field off the front of line. With | standing for the separator, "12|Plan|x"
// returns "12" and leaves "Plan|x"; after the last field line is empty, and further calls return
// empty fields.
std::string_view Field(std::string_view& line) {
  const auto sep = line.find(jexdata::FieldSep);
  std::string_view field = line.substr(0, sep);
  line = sep == std::string_view::npos ? std::string_view() : line.substr(sep + 1);
  return field;
}

// from_chars takes neither leading spaces nor a plus sign, so both are removed first. The number
// must use up the whole text: " +12 " gives 12, while "12a", an empty field and a number too large
// for int are refused.
bool ParseInt(std::string_view text, int& value) {
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ')
    t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ')
    t.remove_suffix(1);
  if (!t.empty() && t.front() == '+')
    t.remove_prefix(1);
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  return !t.empty() && ec == std::errc() && end == t.data() + t.size();
}
} // namespace

TChronoKeyTable ReadChronoKeys(std::string_view data, int sortMode) {
  TChronoKeyTable table;
  bool first = true;
  while (!data.empty()) {
    const auto eol = data.find('\n');
    std::string_view line = data.substr(0, eol);
    data = eol == std::string_view::npos ? std::string_view() : data.substr(eol + 1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    const bool header = first && sortMode == 3;
    first = false;
    if (header || line.empty())
      continue;
    const std::string_view id = Field(line);
    if (sortMode == 1)
      Field(line);
    const std::string caption(Field(line));
    int value = 0;
    if (!ParseInt(id, value)) {
      // Once bad, a caption stays bad, with its first offending field. In a note file the
      // identifiers 7, x, 9 for the same caption leave 7 in Keys and x in Bad, so readers of the
      // table must look in Bad first.
      table.Bad.emplace(caption, std::string(id));
      continue;
    }
    if (!table.Bad.count(caption))
      table.Keys[caption] = value;
  }
  return table;
}

std::string ChronoDataFile(const std::string& lastProject, int sortMode) {
  const TDataFileNames names = TContainer::DataFileNames(lastProject);
  switch (sortMode) {
  case 1:
    return names.Attachments;
  case 2:
    return names.Notes;
  default:
    return names.Sheets;
  }
}

std::string TChronoSorter::PrepareFromData(TNode branch, std::string_view data) {
  FKeys.clear();
  const TChronoKeyTable table = ReadChronoKeys(data, FMode);
  for (int i = 0, n = FTree.ChildCount(branch); i < n; ++i) {
    TNode child = FTree.Child(branch, i);
    const std::string caption = FTree.Caption(child);
    // Only captions found below the branch count: a bad line for an item that has no node here
    // does no harm. Clearing the keys drops those already set for earlier children, so no
    // half-filled set is left to sort by.
    if (auto bad = table.Bad.find(caption); bad != table.Bad.end()) {
      FKeys.clear();
      return "'" + bad->second + "' is not a valid integer value";
    }
    const auto key = table.Keys.find(caption);
    FKeys[child] = key == table.Keys.end() ? 0 : key->second;
  }
  return {};
}

bool TChronoSorter::Prepare(TNode branch) {
  std::string error;
  try {
    const std::string lastProject =
        jexui::PathToModel(TSettings().ReadString(SettingNames::LastProject));
    const std::string data = jexdata::ReadFile(ChronoDataFile(lastProject, FMode));
    error = PrepareFromData(branch, data);
  } catch (const std::exception& e) {
    // When reading the file throws, PrepareFromData is not reached and FKeys stays as it was,
    // which is empty in a new sorter.
    error = e.what();
  }
  if (error.empty())
    return true;
  Prompter().Message(jexui::ToQ(error), TPrompter::Kind::Information, TPrompter::Ok);
  return false;
}

int TChronoSorter::Key(TNode node) const {
  const auto it = FKeys.find(node);
  return it == FKeys.end() ? 0 : it->second;
}

bool TChronoSorter::IsSortedBranch(TNode parent) const {
  const TNodeKind kind = FTree.Data(parent).Kind;
  return (FMode == 1 && kind == TNodeKind::AttachPool) ||
         (FMode == 2 && kind == TNodeKind::NotePool) ||
         (FMode == 3 && kind == TNodeKind::SheetPool);
}

// Only the parent of a is looked at, so both nodes must be siblings. Level 1 holds the branches,
// ordered by caption; level 2 holds their items, where keys 12, 0, 7 end up as 0, 7, 12. Other
// pairs compare equal.
int TChronoSorter::TV_ContainerCompare(TNode a, TNode b) const {
  const int level = FTree.Level(a);
  if (level == 1 && FTree.Level(b) == 1) {
    const std::string ca = FTree.Caption(a), cb = FTree.Caption(b);
    return ca == cb ? 0 : (ca < cb ? -1 : 1);
  }
  if (FMode == 0 || level != 2 || !IsSortedBranch(FTree.Parent(a)))
    return 0;
  const int ka = Key(a), kb = Key(b);
  return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

int CompareCaptionsIgnoringCase(const std::string& a, const std::string& b) {
  // Built once, on the first call, because a sort calls this function for every pair it compares.
  static const QCollator collator = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collator.compare(jexui::ToQ(a), jexui::ToQ(b));
}

// The first reference must stay valid while the second caption is inserted; unordered_map
// guarantees that even when it rehashes. A caption changed later is not seen, so a sorter should
// live for one command only.
int TAlphaSorter::Compare(TTreeControl::TNode a, TTreeControl::TNode b) {
  auto caption = [this](TTreeControl::TNode n) -> const std::string& {
    auto it = FCaptions.find(n);
    if (it == FCaptions.end())
      it = FCaptions.emplace(n, FTree.Caption(n)).first;
    return it->second;
  };
  return CompareCaptionsIgnoringCase(caption(a), caption(b));
}
