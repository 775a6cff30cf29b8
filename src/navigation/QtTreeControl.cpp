/*
 * Adapts a QTreeWidget to the tree interface, turning each handle back into the widget item it
 * points to. Top-level nodes added between BeginUpdate and EndUpdate are parked in a pending list,
 * which a flush hands to the widget in one insertion; nodes below them are attached to their
 * parents at once. Counting and indexing place pending nodes after the live ones, while selecting,
 * expanding, collapsing and sorting flush first because they need nodes the widget knows.
 */
#include "QtTreeControl.h"

#include "ImageList.h"
#include "ModelText.h"

#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

// A node that knows what it shows and which navigator image it draws. It keeps no icon of its
// own: the list's image is looked up when painted, so a build does not copy 90,000 icons.
class TQtTreeNode : public QTreeWidgetItem {
public:
  TQtTreeNode(const QString& caption, int image, TNodeData data)
      : QTreeWidgetItem(QTreeWidgetItem::UserType), NodeData(data), ImageIndex(image) {
    setText(0, caption);
  }

  // Only the decoration of column 0 is worked out here, at each request, so an index is resolved
  // against the image list as it stands at that moment.
  QVariant data(int column, int role) const override {
    if (column == 0 && role == Qt::DecorationRole)
      return IL_Nav().Image(ImageIndex);
    return QTreeWidgetItem::data(column, role);
  }

  void SetImage(int image) {
    ImageIndex = image;
    // The image does not pass through setData, so the view has to be told that the item changed.
    emitDataChanged();
  }

  TNodeData NodeData;
  int ImageIndex;
};

// Goes back through QTreeWidgetItem, the type the handle was made from, before the downcast.
// Nothing checks that downcast, so the node must be a TQtTreeNode.
TQtTreeNode* N(TTreeControl::TNode node) {
  return static_cast<TQtTreeNode*>(static_cast<QTreeWidgetItem*>(node));
}

} // namespace

TQtTreeControl::TQtTreeControl(QTreeWidget* tree) : FTree(tree) {}

TQtTreeControl::~TQtTreeControl() {
  // Pending nodes have no widget to own them yet; the live ones stay with the tree widget.
  qDeleteAll(FPending);
}

void TQtTreeControl::BeginUpdate() {
  if (FUpdating++ == 0)
    FTree->setUpdatesEnabled(false);
}

void TQtTreeControl::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the counter cannot go below zero.
  if (FUpdating == 0)
    return;
  if (--FUpdating == 0) {
    Flush();
    FTree->setUpdatesEnabled(true);
  }
}

void TQtTreeControl::Flush() {
  if (FPending.isEmpty())
    return;
  FTree->addTopLevelItems(FPending);
  FPending.clear();
}

void TQtTreeControl::Clear() {
  qDeleteAll(FPending);
  FPending.clear();
  FTree->clear();
}

TTreeControl::TNode TQtTreeControl::AddChild(TNode parent, const std::string& caption, int image,
                                             TNodeData data) {
  auto* node = new TQtTreeNode(jexui::ToQ(caption), image, data);
  if (parent)
    Item(parent)->addChild(node);
  else if (FUpdating > 0)
    FPending.append(node);
  else
    FTree->addTopLevelItem(node);
  return Node(node);
}

void TQtTreeControl::DeleteNode(TNode node) {
  // A pending node must leave the list before it is deleted, or the next flush would insert a
  // dangling pointer. For a node already in the tree this finds nothing.
  FPending.removeOne(Item(node));
  delete Item(node);
}

int TQtTreeControl::TopCount() const {
  return FTree->topLevelItemCount() + static_cast<int>(FPending.size());
}

TTreeControl::TNode TQtTreeControl::Top(int i) const {
  const int live = FTree->topLevelItemCount();
  if (i < live)
    return FTree->topLevelItem(i);
  // With 3 live and 2 pending nodes, index 4 gives pending entry 1 and index 5 gives null.
  return i - live < FPending.size() ? FPending.at(i - live) : nullptr;
}

TTreeControl::TNode TQtTreeControl::Parent(TNode node) const {
  return Item(node)->parent();
}

int TQtTreeControl::ChildCount(TNode node) const {
  return Item(node)->childCount();
}

TTreeControl::TNode TQtTreeControl::Child(TNode node, int i) const {
  return Item(node)->child(i);
}

std::string TQtTreeControl::Caption(TNode node) const {
  return jexui::ToModel(Item(node)->text(0));
}

void TQtTreeControl::SetCaption(TNode node, const std::string& caption) {
  Item(node)->setText(0, jexui::ToQ(caption));
}

int TQtTreeControl::Image(TNode node) const {
  return N(node)->ImageIndex;
}

void TQtTreeControl::SetImage(TNode node, int image) {
  N(node)->SetImage(image);
}

bool TQtTreeControl::HasChildren(TNode node) const {
  // The mark lets a node claim children before it has been given one; clearing the mark does not
  // hide real children, as their count is tested too.
  return Item(node)->childCount() > 0 ||
         Item(node)->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

void TQtTreeControl::SetHasChildren(TNode node, bool value) {
  Item(node)->setChildIndicatorPolicy(value ? QTreeWidgetItem::ShowIndicator
                                            : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

TNodeData TQtTreeControl::Data(TNode node) const {
  return N(node)->NodeData;
}

void TQtTreeControl::SetData(TNode node, TNodeData data) {
  N(node)->NodeData = data;
}

TTreeControl::TNode TQtTreeControl::Selected() const {
  QTreeWidgetItem* current = FTree->currentItem();
  // Qt can have a current item that is not selected; that counts as no selection here.
  return current && current->isSelected() ? current : nullptr;
}

void TQtTreeControl::Select(TNode node) {
  Flush();
  if (node)
    FTree->setCurrentItem(Item(node));
  else
    FTree->setCurrentItem(nullptr);
}

void TQtTreeControl::Expand(TNode node) {
  Flush();
  Item(node)->setExpanded(true);
}

void TQtTreeControl::Collapse(TNode node, bool recursive) {
  Flush();
  QTreeWidgetItem* item = Item(node);
  item->setExpanded(false);
  if (!recursive)
    return;
  // Walks the subtree with its own stack instead of recursion. Childless nodes are skipped, since
  // they have nothing to fold.
  std::vector<QTreeWidgetItem*> stack{item};
  while (!stack.empty()) {
    QTreeWidgetItem* it = stack.back();
    stack.pop_back();
    for (int i = 0; i < it->childCount(); ++i) {
      QTreeWidgetItem* c = it->child(i);
      if (c->childCount() > 0) {
        c->setExpanded(false);
        stack.push_back(c);
      }
    }
  }
}

bool TQtTreeControl::IsExpanded(TNode node) const {
  return Item(node)->isExpanded();
}

void TQtTreeControl::SortLevel(QTreeWidgetItem* parent, const TCompare& compare, bool recursive) {
  const int n = parent->childCount();
  if (n >= 2) {
    std::vector<QTreeWidgetItem*> children(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
      children[static_cast<size_t>(i)] = parent->child(i);
    // A level already in order is left untouched, which spares taking its nodes out and putting
    // them back.
    const bool sorted =
        std::is_sorted(children.begin(), children.end(),
                       [&](QTreeWidgetItem* a, QTreeWidgetItem* b) { return compare(a, b) < 0; });
    if (!sorted) {
      std::stable_sort(children.begin(), children.end(),
                       [&](QTreeWidgetItem* a, QTreeWidgetItem* b) { return compare(a, b) < 0; });
      // Reinserting keeps each node's own expansion; the view forgets it for taken items.
      std::vector<char> expanded(children.size());
      for (size_t i = 0; i < children.size(); ++i)
        expanded[i] = children[i]->isExpanded();
      // Taking the children out can move the widget's current item, so it is noted here and set
      // again afterwards.
      QTreeWidgetItem* current = FTree->currentItem();
      const bool updates = FTree->updatesEnabled();
      FTree->setUpdatesEnabled(false);
      parent->takeChildren();
      parent->addChildren(QList<QTreeWidgetItem*>(children.begin(), children.end()));
      for (size_t i = 0; i < children.size(); ++i)
        if (expanded[i])
          children[i]->setExpanded(true);
      if (current && FTree->currentItem() != current)
        FTree->setCurrentItem(current);
      FTree->setUpdatesEnabled(updates);
    }
  }
  if (recursive)
    for (int i = 0; i < n; ++i)
      if (parent->child(i)->childCount() > 0)
        SortLevel(parent->child(i), compare, true);
}

void TQtTreeControl::SortChildren(TNode parent, const TCompare& compare, bool recursive) {
  Flush();
  SortLevel(parent ? Item(parent) : FTree->invisibleRootItem(), compare, recursive);
}

void QtTreeNodeSetText(TTreeNodeHandle node, const std::string& text) {
  if (node)
    static_cast<QTreeWidgetItem*>(node)->setText(0, jexui::ToQ(text));
}

void QtTreeNodeSetImage(TTreeNodeHandle node, int image) {
  // The type test comes before the downcast: a plain QTreeWidgetItem has no image index to set and
  // is passed over.
  if (node && static_cast<QTreeWidgetItem*>(node)->type() == QTreeWidgetItem::UserType)
    N(node)->SetImage(image);
}

void QtTreeNodeDelete(TTreeNodeHandle node) {
  delete static_cast<QTreeWidgetItem*>(node);
}
