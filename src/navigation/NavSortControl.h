#pragma once
// TNavSortControl: the navigator's sort commands and the state they leave behind: automatic
// sorting (after a chronological sort of the sheets, until a rename) and auto-expand (after the
// first sort command: the selected node's path stays open, the rest closes).
#include "TreeControl.h"

#include <functional>

class TNavTree;

class TNavSortControl {
public:
  using TNode = TTreeControl::TNode;
  TNavSortControl(TTreeControl& tree, TNavTree& builder) : FTree(tree), FBuilder(builder) {}

  // branch: 1 Attachments, 2 Notes, 3 Sheets.
  void SortChronologically(int branch);
  void SortAlphabetically(int branch);
  // Puts a node that was added or renamed where the automatic sort wants it.
  void ResortAround(TNode node);
  // With auto-expand on: collapses every open node off the path to `node`, expands `node`.
  void ApplyAutoExpand(TNode node);

  bool AutoSort = false;
  bool AutoExpand = false;
  // Wrapped around every reordering, so that selection events during it can be told apart.
  std::function<void(bool)> SetBusy;

private:
  void Sort(TNode parent, const TTreeControl::TCompare& compare, bool recursive);
  // Every node captioned `name`, in tree order.
  std::vector<TNode> NodesCaptioned(const std::string& name) const;
  TTreeControl& FTree;
  TNavTree& FBuilder;
};
