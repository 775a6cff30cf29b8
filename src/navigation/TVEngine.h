#pragma once
// TTVEngine builds the search result tree from a project while its result subsets are on: the
// root, the enabled branches Sheets, Notes, Attachments with exactly the pools' (subset) items,
// and below them the positions' notes, the attachments, and each attachment's note. A refresh
// reuses the nodes it has and only adds or removes the difference. Nothing is registered.
#include "TreeControl.h"

#include <unordered_map>

class TTVEngine {
public:
  TTVEngine(TContainer* project, TTreeControl* tree) : Project(project), Tree(tree) {}

  void Refresh();

  TContainer* Project;
  TTreeControl* Tree;
  bool ShowSheets = true;
  bool ShowNotes = true;
  bool ShowAttachments = true;

private:
  using TNode = TTreeControl::TNode;
  void SetChildCount(TNode parent, int count);
  void Decorate(TNode node);
  // An attachment shown twice (below its note and in its branch) gets one icon per refresh.
  std::unordered_map<const TAttachItem*, int> FIcons;
};
