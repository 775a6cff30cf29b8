/*
 * Carries out the sort commands and acts on the state they leave behind. SortChronologically
 * stores the branch in the shared TNavTree::SortMode, which ResortAround reads later to place a
 * changed node; SortAlphabetically leaves that mode alone. Both switch on AutoExpand, without
 * which ApplyAutoExpand does nothing. Reordering goes through Sort, so that SetBusy brackets it.
 */
#include "NavSortControl.h"

#include "NavSort.h"
#include "NavTree.h"

#include <unordered_set>
#include <vector>

namespace {
// Indexed by branch - 1. The texts must equal the captions TNavTree::CreateRoots gives the
// branches, since NodesCaptioned searches for them.
const char* const BranchNames[] = {"Attachments", "Notes", "Sheets"};
}

void TNavSortControl::Sort(TNode parent, const TTreeControl::TCompare& compare, bool recursive) {
  if (SetBusy)
    SetBusy(true);
  FTree.SortChildren(parent, compare, recursive);
  if (SetBusy)
    SetBusy(false);
}

// Walks the tree with its own stack. Children are pushed last to first, so the first one is popped
// next and the result comes out in tree order.
std::vector<TNavSortControl::TNode> TNavSortControl::NodesCaptioned(const std::string& name) const {
  std::vector<TNode> out;
  std::vector<TNode> stack;
  for (int i = FTree.TopCount() - 1; i >= 0; --i)
    stack.push_back(FTree.Top(i));
  while (!stack.empty()) {
    TNode node = stack.back();
    stack.pop_back();
    if (FTree.Caption(node) == name)
      out.push_back(node);
    for (int i = FTree.ChildCount(node) - 1; i >= 0; --i)
      stack.push_back(FTree.Child(node, i));
  }
  return out;
}

void TNavSortControl::ResortAround(TNode node) {
  if (!AutoSort || !node)
    return;
  TNode parent = FTree.Parent(node);
  if (!parent)
    return;
  TChronoSorter sorter(FTree, TNavTree::SortMode);
  const TNodeKind kind = FTree.Data(parent).Kind;
  const bool sortedBranch = (TNavTree::SortMode == 1 && kind == TNodeKind::AttachPool) ||
                            (TNavTree::SortMode == 2 && kind == TNodeKind::NotePool) ||
                            (TNavTree::SortMode == 3 && kind == TNodeKind::SheetPool);
  // A level 1 node is a branch itself: it is placed by caption and needs no keys, so Prepare is
  // skipped for it below.
  if (!sortedBranch && FTree.Level(node) != 1)
    return; // nothing else has an order to keep
  // The keys come from the last saved file. An item added since then, with a caption unknown to
  // that file, gets key 0 and moves ahead of the items with positive identifiers.
  if (sortedBranch)
    sorter.Prepare(parent);
  Sort(parent, [&](TNode a, TNode b) { return sorter.TV_ContainerCompare(a, b); }, false);
}

void TNavSortControl::SortChronologically(int branch) {
  if (branch < 1 || branch > 3)
    return;
  TNavTree::SortMode = branch;
  // Sorting one of the other two branches leaves AutoSort as it is, on or off.
  if (branch == 3)
    AutoSort = true;
  TNode branchNode = branch == 1   ? FBuilder.AttachmentsNode
                     : branch == 2 ? FBuilder.NotesNode
                                   : FBuilder.SheetsNode;
  TChronoSorter sorter(FTree, branch);
  // A file that cannot be used leaves every key 0: the branch keeps its order.
  if (branchNode)
    sorter.Prepare(branchNode);
  // Starts at the top and goes down, because the branches at level 1 are put in order along with
  // the items of the chosen one.
  Sort(nullptr, [&](TNode a, TNode b) { return sorter.TV_ContainerCompare(a, b); }, true);
  AutoExpand = true;
  for (TNode node : NodesCaptioned(BranchNames[branch - 1])) {
    FTree.Select(node);
    FTree.Expand(node);
  }
}

void TNavSortControl::SortAlphabetically(int branch) {
  if (branch < 1 || branch > 3)
    return;
  AutoExpand = true;
  TAlphaSorter sorter(FTree);
  for (TNode node : NodesCaptioned(BranchNames[branch - 1])) {
    Sort(node, [&](TNode a, TNode b) { return sorter.Compare(a, b); }, false);
    FTree.Select(node);
    FTree.Expand(node);
  }
}

void TNavSortControl::ApplyAutoExpand(TNode node) {
  if (!AutoExpand || !node)
    return;
  // The node and all its ancestors. With sheet A selected below Sheets, the root and Sheets stay
  // open while an open Notes branch is closed.
  std::unordered_set<TNode> keep;
  for (TNode n = node; n; n = FTree.Parent(n))
    keep.insert(n);
  std::vector<TNode> stack;
  for (int i = 0; i < FTree.TopCount(); ++i)
    stack.push_back(FTree.Top(i));
  while (!stack.empty()) {
    TNode n = stack.back();
    stack.pop_back();
    // Nothing below a closed node is visited, so nodes left open inside it keep their state.
    if (!FTree.IsExpanded(n))
      continue;
    if (!keep.count(n)) {
      FTree.Collapse(n, false);
      continue;
    }
    for (int i = 0; i < FTree.ChildCount(n); ++i)
      stack.push_back(FTree.Child(n, i));
  }
  FTree.Expand(node);
}
