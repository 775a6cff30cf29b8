#pragma once
// The two orders of the navigator tree. Chronological: the branch chosen by TNavTree::SortMode is
// ordered by the identifiers its items had in the data file of the last saved project, items
// unknown to that file first (key 0); branches keep Attachments, Notes, Sheets; nothing else
// moves. Alphabetical: one branch's children by caption, ignoring case, in the locale's order.
#include "TreeControl.h"

#include <string>
#include <string_view>
#include <unordered_map>

// Caption -> identifier as read from one saved data file: a later line overrides an earlier one;
// a caption whose identifier field is not a number is marked bad.
struct TChronoKeyTable {
  std::unordered_map<std::string, int> Keys;
  std::unordered_map<std::string, std::string> Bad; // caption -> the offending field
};
// sortMode 1 reads an attachment file (one more field before the caption), 3 a sheet file (its
// first line is the header), 2 a note file.
TChronoKeyTable ReadChronoKeys(std::string_view data, int sortMode);
// The data file that holds the identifiers for sortMode, for the project file lastProject.
std::string ChronoDataFile(const std::string& lastProject, int sortMode);

// One chronological sort command: the saved file is read once, every key computed up front.
class TChronoSorter {
public:
  using TNode = TTreeControl::TNode;
  TChronoSorter(const TTreeControl& tree, int sortMode) : FTree(tree), FMode(sortMode) {}

  // Reads the file named by the setting "LastProject" and keys every child of `branch`. False,
  // after showing the error once, when the file cannot be read or a needed identifier is not a
  // number; the caller then leaves the order as it is.
  bool Prepare(TNode branch);
  // The same from a file already in memory (tests, benchmarks). Returns the error text, empty
  // on success.
  std::string PrepareFromData(TNode branch, std::string_view data);

  // -1, 0 or +1 for two sibling nodes.
  int TV_ContainerCompare(TNode a, TNode b) const;
  int Key(TNode node) const;

private:
  bool IsSortedBranch(TNode parent) const;
  const TTreeControl& FTree;
  int FMode;
  std::unordered_map<TNode, int> FKeys;
};

// Case-insensitive, locale-aware order of captions.
class TAlphaSorter {
public:
  explicit TAlphaSorter(const TTreeControl& tree) : FTree(tree) {}
  int Compare(TTreeControl::TNode a, TTreeControl::TNode b);

private:
  const TTreeControl& FTree;
  std::unordered_map<TTreeControl::TNode, std::string> FCaptions;
};
// Negative, zero or positive, like strcmp, for two captions.
int CompareCaptionsIgnoringCase(const std::string& a, const std::string& b);
