/*
 * Holds a tree as plain nodes linked by raw pointers, while an arena that only grows owns them.
 * The operations pass the node handles they receive through Live, which counts the use of a
 * deleted node and still returns it, so a test can check the counter at the end. Deleting unlinks
 * a node from its parent or the top list and marks its whole subtree. TFakeTreeUi connects the
 * model to such a tree: text, image and delete calls go straight to the control, and new items go
 * to a callback the test sets. It keeps a reference, so the tree must outlive it.
 */
#pragma once
// A tree control in memory for the tree builder tests. Deleted nodes are kept (marked) so that a
// builder or model touching a node after its deletion is counted instead of crashing.
#include "ModelUi.h"
#include "TreeControl.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

struct TFakeNode {
  std::string Caption;
  int Image = -1;
  // Set on its own by SetHasChildren; it can be true while Children is still empty.
  bool HasChildren = false;
  bool Expanded = false;
  bool Deleted = false;
  TNodeData Data;
  TFakeNode* Parent = nullptr;
  std::vector<TFakeNode*> Children;
};

class TFakeTree : public TTreeControl {
public:
  // Counts calls of Live, so one operation can add more than one: AddChild below a deleted parent
  // adds two. Compare it with 0, not with an exact number.
  int StaleAccess = 0; // operations on deleted nodes
  // Nesting depth; it is back at 0 when each BeginUpdate has had its EndUpdate.
  int Updating = 0;

  static TFakeNode* F(TNode n) { return static_cast<TFakeNode*>(n); }
  // Null passes through uncounted, which lets callers use it for "no parent" and "no selection".
  // The const_cast lets the const getters count too.
  TFakeNode* Live(TNode n) const {
    TFakeNode* f = F(n);
    if (f && f->Deleted)
      const_cast<TFakeTree*>(this)->StaleAccess++;
    return f;
  }

  void BeginUpdate() override { ++Updating; }
  void EndUpdate() override { --Updating; }
  void Clear() override {
    for (TFakeNode* t : FTop)
      MarkDeleted(t);
    FTop.clear();
    FSelected = nullptr;
  }
  TNode AddChild(TNode parent, const std::string& caption, int image, TNodeData data) override {
    // The node lives on the heap behind a unique_ptr, so its address, which serves as the handle,
    // stays valid as the arena grows.
    auto& n = FArena.emplace_back(std::make_unique<TFakeNode>());
    n->Caption = caption;
    n->Image = image;
    n->Data = data;
    n->Parent = Live(parent);
    (parent ? Live(parent)->Children : FTop).push_back(n.get());
    return n.get();
  }
  void DeleteNode(TNode node) override {
    TFakeNode* n = Live(node);
    auto& list = n->Parent ? n->Parent->Children : FTop;
    list.erase(std::find(list.begin(), list.end(), n));
    MarkDeleted(n);
    // Has to come after MarkDeleted: the mark reaches all descendants, so the selection is also
    // dropped when it was somewhere below the deleted node.
    if (FSelected && FSelected->Deleted)
      FSelected = nullptr;
  }
  int TopCount() const override { return static_cast<int>(FTop.size()); }
  TNode Top(int i) const override {
    return i < TopCount() ? FTop[static_cast<size_t>(i)] : nullptr;
  }
  TNode Parent(TNode node) const override { return Live(node)->Parent; }
  int ChildCount(TNode node) const override {
    return static_cast<int>(Live(node)->Children.size());
  }
  TNode Child(TNode node, int i) const override {
    auto& c = Live(node)->Children;
    // An index out of range gives null and not an error.
    return i >= 0 && i < static_cast<int>(c.size()) ? c[static_cast<size_t>(i)] : nullptr;
  }
  std::string Caption(TNode node) const override { return Live(node)->Caption; }
  void SetCaption(TNode node, const std::string& caption) override {
    Live(node)->Caption = caption;
  }
  int Image(TNode node) const override { return Live(node)->Image; }
  void SetImage(TNode node, int image) override { Live(node)->Image = image; }
  bool HasChildren(TNode node) const override {
    // True for a node that only claims children, as well as for one that has them.
    return Live(node)->HasChildren || !Live(node)->Children.empty();
  }
  void SetHasChildren(TNode node, bool value) override { Live(node)->HasChildren = value; }
  TNodeData Data(TNode node) const override { return Live(node)->Data; }
  void SetData(TNode node, TNodeData data) override { Live(node)->Data = data; }
  TNode Selected() const override { return FSelected; }
  void Select(TNode node) override { FSelected = Live(node); }
  void Expand(TNode node) override { Live(node)->Expanded = true; }
  void Collapse(TNode node, bool) override { Live(node)->Expanded = false; }
  bool IsExpanded(TNode node) const override { return Live(node)->Expanded; }
  void SortChildren(TNode parent, const TCompare& compare, bool recursive) override {
    auto& list = parent ? Live(parent)->Children : FTop;
    // A negative result of compare puts a before b. The sort is stable, so nodes that compare
    // equal keep the order they were added in.
    std::stable_sort(list.begin(), list.end(),
                     [&](TFakeNode* a, TFakeNode* b) { return compare(a, b) < 0; });
    if (recursive)
      for (TFakeNode* c : list)
        SortChildren(c, compare, true);
  }

  // Test helpers.
  std::vector<std::string> Captions(TNode parent) const {
    std::vector<std::string> out;
    for (TFakeNode* c : parent ? Live(parent)->Children : FTop)
      out.push_back(c->Caption);
    return out;
  }
  std::vector<int> Images(TNode parent) const {
    // Needs a real node; unlike Captions, it does not take null for the top level.
    std::vector<int> out;
    for (TFakeNode* c : Live(parent)->Children)
      out.push_back(c->Image);
    return out;
  }
  // Every live node below (and including) `root` showing `data`.
  std::vector<TFakeNode*> NodesShowing(const void* ptr) const {
    // Searches the whole tree from the top nodes and compares only the data pointer, not the kind.
    // Deleted nodes are unlinked and so not found. The stack is emptied from its end, so matches
    // do not come in display order.
    std::vector<TFakeNode*> out;
    std::vector<TFakeNode*> stack(FTop.begin(), FTop.end());
    while (!stack.empty()) {
      TFakeNode* n = stack.back();
      stack.pop_back();
      if (n->Data.Ptr == ptr)
        out.push_back(n);
      stack.insert(stack.end(), n->Children.begin(), n->Children.end());
    }
    return out;
  }

private:
  // Children stay linked to their deleted parent, so the subtree can still be read after the
  // deletion.
  void MarkDeleted(TFakeNode* n) {
    n->Deleted = true;
    for (TFakeNode* c : n->Children)
      MarkDeleted(c);
  }
  std::deque<std::unique_ptr<TFakeNode>> FArena;
  std::vector<TFakeNode*> FTop;
  TFakeNode* FSelected = nullptr;
};

// The model's screen interface for a fake tree: node renames, images and deletions reach it,
// new items go to `OnAdd`.
class TFakeTreeUi : public TModelUi {
public:
  explicit TFakeTreeUi(TTreeControl& tree) : FTree(tree) {}
  std::function<void(TPoolItem*)> OnAdd;
  void RefreshNavigators(TPoolItem* item) override {
    if (OnAdd)
      OnAdd(item);
  }
  void ShowMessage(const std::string&, TMessageKind) override {}
  void SetNodeText(TTreeNodeHandle node, const std::string& text) override {
    FTree.SetCaption(node, text);
  }
  // The separate image for the selected state is dropped, as the fake keeps one image per node.
  void SetNodeImage(TTreeNodeHandle node, int image, int) override { FTree.SetImage(node, image); }
  void DeleteNode(TTreeNodeHandle node) override { FTree.DeleteNode(node); }

private:
  TTreeControl& FTree;
};
