#pragma once
// The tree control the tree builders work on: nodes with a caption, an image (the selected image
// is always the same), a has-children mark, one data reference and an ordered child list. The Qt
// adapter (QtTreeControl.h) is the one on screen; tests use a fake. Node handles are what the
// model's tree-node items hold.
#include "Records.h"

#include <cstdint>
#include <functional>
#include <string>

class TContainer;
class TPool;
class TSheetItem;
class TNoteItem;
class TAttachItem;

enum class TNodeKind : std::uint8_t {
  None,
  Project,
  SheetPool,
  NotePool,
  AttachPool,
  Sheet,
  Note,
  Attachment
};

// What a node shows.
struct TNodeData {
  TNodeKind Kind = TNodeKind::None;
  void* Ptr = nullptr;

  static TNodeData Of(TContainer* p) { return {TNodeKind::Project, p}; }
  static TNodeData Of(TSheetItem* s) { return {TNodeKind::Sheet, s}; }
  static TNodeData Of(TNoteItem* n) { return {TNodeKind::Note, n}; }
  static TNodeData Of(TAttachItem* a) { return {TNodeKind::Attachment, a}; }

  bool IsPool() const {
    return Kind == TNodeKind::SheetPool || Kind == TNodeKind::NotePool ||
           Kind == TNodeKind::AttachPool;
  }
  bool IsItem() const {
    return Kind == TNodeKind::Sheet || Kind == TNodeKind::Note || Kind == TNodeKind::Attachment;
  }
  TContainer* Project() const {
    return Kind == TNodeKind::Project ? static_cast<TContainer*>(Ptr) : nullptr;
  }
  TSheetItem* Sheet() const {
    return Kind == TNodeKind::Sheet ? static_cast<TSheetItem*>(Ptr) : nullptr;
  }
  TNoteItem* Note() const {
    return Kind == TNodeKind::Note ? static_cast<TNoteItem*>(Ptr) : nullptr;
  }
  TAttachItem* Attachment() const {
    return Kind == TNodeKind::Attachment ? static_cast<TAttachItem*>(Ptr) : nullptr;
  }
  bool operator==(const TNodeData&) const = default;
};

class TTreeControl {
public:
  using TNode = TTreeNodeHandle;
  // Negative when a sorts before b, 0 when equal, positive after.
  using TCompare = std::function<int(TNode a, TNode b)>;

  virtual ~TTreeControl() = default;

  // Suspend and resume redrawing; nestable.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void Clear() = 0;

  // Appends a child (parent nullptr: a top-level node). Captions are UTF-8.
  virtual TNode AddChild(TNode parent, const std::string& caption, int image, TNodeData data) = 0;
  // Deletes the node with its children.
  virtual void DeleteNode(TNode node) = 0;

  virtual int TopCount() const = 0;
  virtual TNode Top(int i) const = 0;
  virtual TNode Parent(TNode node) const = 0;
  virtual int ChildCount(TNode node) const = 0;
  virtual TNode Child(TNode node, int i) const = 0;

  virtual std::string Caption(TNode node) const = 0;
  virtual void SetCaption(TNode node, const std::string& caption) = 0;
  virtual int Image(TNode node) const = 0;
  virtual void SetImage(TNode node, int image) = 0;
  virtual bool HasChildren(TNode node) const = 0;
  virtual void SetHasChildren(TNode node, bool value) = 0;
  virtual TNodeData Data(TNode node) const = 0;
  virtual void SetData(TNode node, TNodeData data) = 0;

  virtual TNode Selected() const = 0;
  virtual void Select(TNode node) = 0;
  virtual void Expand(TNode node) = 0;
  virtual void Collapse(TNode node, bool recursive) = 0;
  virtual bool IsExpanded(TNode node) const = 0;

  // Sorts the children of `parent` (nullptr: the top-level nodes), and with `recursive` every
  // level below it too. Equal nodes keep their order.
  virtual void SortChildren(TNode parent, const TCompare& compare, bool recursive) = 0;

  // Depth of a node: 0 for a top-level node.
  int Level(TNode node) const {
    int level = 0;
    for (TNode p = Parent(node); p; p = Parent(p))
      ++level;
    return level;
  }
};
