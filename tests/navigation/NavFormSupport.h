#pragma once
// A navigator window on the test fixture project, with the model's screen interface wired to it
// the way the main window wires it.
#include "ModelUi.h"
#include "NavFixture.h"
#include "Navigator.h"
#include "QtTreeControl.h"
#include "TestPrompter.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

class TNavFormUi : public TModelUi {
public:
  TNavForm* Nav = nullptr;
  void RefreshNavigators(TPoolItem* item) override {
    if (Nav)
      Nav->ItemChanged(item, false);
  }
  void ShowMessage(const std::string&, TMessageKind) override {}
  void SetNodeText(TTreeNodeHandle node, const std::string& text) override {
    QtTreeNodeSetText(node, text);
  }
  void SetNodeImage(TTreeNodeHandle node, int image, int) override {
    QtTreeNodeSetImage(node, image);
  }
  void DeleteNode(TTreeNodeHandle node) override { QtTreeNodeDelete(node); }
};

class NavFormTest : public ::testing::Test {
protected:
  TNavFixture F;
  TScopedTestPrompter Prompts;
  TNavFormUi Ui;
  TScopedModelUi Scope{&Ui};
  std::unique_ptr<TNavForm> Nav;

  void SetUp() override {
    Nav = std::make_unique<TNavForm>();
    Ui.Nav = Nav.get();
    Nav->AttachProject(&F.P);
  }
  void TearDown() override { Ui.Nav = nullptr; }

  TTreeControl& Tree() { return Nav->Tree(); }
  QTreeWidgetItem* Item(TTreeControl::TNode n) { return TQtTreeControl::Item(n); }
  TTreeControl::TNode NodeOf(const TSheetItem* s) {
    return s->TreeNodes().MemberAs<TTreeNodeItem>(0)->Node();
  }
  TTreeControl::TNode NodeOf(const TNoteItem* n) {
    return n->TreeNodes().MemberAs<TTreeNodeItem>(0)->Node();
  }
  // The node of a note below a sheet.
  TTreeControl::TNode NodeOn(const TNoteItem* n, const TSheetItem* s) {
    return F.P.FindPosition(n, s)->TreeNodes().MemberAs<TTreeNodeItem>(0)->Node();
  }
  // An attachment's node in the "Attachments" branch (belowNote false) or below its note.
  TTreeControl::TNode AttachmentNode(const TAttachItem* a, bool belowNote) {
    for (TPoolItem* member : a->TreeNodes()) {
      TTreeControl::TNode node = static_cast<TTreeNodeItem*>(member)->Node();
      if ((Tree().Data(Tree().Parent(node)).Kind == TNodeKind::Note) == belowNote)
        return node;
    }
    return nullptr;
  }
  // A click on a node.
  void Select(TTreeControl::TNode n) {
    Nav->TV_Container->setCurrentItem(Item(n));
    Nav->TreeClicked();
  }
  std::vector<std::string> Kids(TTreeControl::TNode parent) {
    std::vector<std::string> out;
    for (int i = 0; i < Tree().ChildCount(parent); ++i)
      out.push_back(Tree().Caption(Tree().Child(parent, i)));
    return out;
  }
};
