#pragma once
// The tree control over a QTreeWidget. Node handles are the widget's QTreeWidgetItems, so a
// handle held by a tree-node item of the model can be renamed, re-imaged or deleted by anyone
// who knows it is a QTreeWidgetItem. Images are indices into the navigator image list IL_Nav;
// a node keeps its index and draws the list's image.
#include "TreeControl.h"

#include <QList>

class QTreeWidget;
class QTreeWidgetItem;

class TQtTreeControl : public TTreeControl {
public:
  explicit TQtTreeControl(QTreeWidget* tree);
  ~TQtTreeControl() override;

  QTreeWidget* Widget() const { return FTree; }
  static QTreeWidgetItem* Item(TNode node) { return static_cast<QTreeWidgetItem*>(node); }
  static TNode Node(QTreeWidgetItem* item) { return item; }

  void BeginUpdate() override;
  void EndUpdate() override;
  void Clear() override;
  TNode AddChild(TNode parent, const std::string& caption, int image, TNodeData data) override;
  void DeleteNode(TNode node) override;
  int TopCount() const override;
  TNode Top(int i) const override;
  TNode Parent(TNode node) const override;
  int ChildCount(TNode node) const override;
  TNode Child(TNode node, int i) const override;
  std::string Caption(TNode node) const override;
  void SetCaption(TNode node, const std::string& caption) override;
  int Image(TNode node) const override;
  void SetImage(TNode node, int image) override;
  bool HasChildren(TNode node) const override;
  void SetHasChildren(TNode node, bool value) override;
  TNodeData Data(TNode node) const override;
  void SetData(TNode node, TNodeData data) override;
  TNode Selected() const override;
  void Select(TNode node) override;
  void Expand(TNode node) override;
  void Collapse(TNode node, bool recursive) override;
  bool IsExpanded(TNode node) const override;
  void SortChildren(TNode parent, const TCompare& compare, bool recursive) override;

private:
  // Top-level nodes built while redrawing is suspended wait outside the widget and join it in
  // one insertion.
  void Flush();
  void SortLevel(QTreeWidgetItem* parent, const TCompare& compare, bool recursive);

  QTreeWidget* FTree;
  int FUpdating = 0;
  QList<QTreeWidgetItem*> FPending;
};

// What the program's model interface does with a node handle of a Qt tree (a
// QTreeWidgetItem made by TQtTreeControl): rename it, give it a navigator image, delete it.
void QtTreeNodeSetText(TTreeNodeHandle node, const std::string& text);
void QtTreeNodeSetImage(TTreeNodeHandle node, int image);
void QtTreeNodeDelete(TTreeNodeHandle node);
