/*
 * Brings the navigator tree in line with the project by reusing its nodes instead of rebuilding
 * them. Refresh creates the root and the enabled branches once, when the tree is empty; after that
 * it adjusts the number of nodes and gives each its item, restores the selection, and only then
 * has Decorate write captions and images from that item data. The order matters, since Decorate
 * also reads the data of a node's parent. FIcons carries the image index of each attachment
 * through one refresh.
 */
#include "TVEngine.h"

#include "Container.h"
#include "FileIcon.h"
#include "ImageList.h"
#include "Items.h"
#include "NavTree.h"

#include <vector>

namespace {
// The project's file name as a tree caption.
std::string FileNamePart(const std::string& path) {
  // Both separators count on every platform: "a\b/plan.x" gives "plan.x", and a path without
  // either comes back whole.
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

// Adds or removes at the end only, so going from 5 children to 3 deletes the nodes at 4 and 3 and
// leaves 0 to 2 in place. New nodes stay blank until Refresh sets their data and Decorate their
// caption.
void TTVEngine::SetChildCount(TNode parent, int count) {
  while (Tree->ChildCount(parent) < count)
    Tree->AddChild(parent, std::string(), NavImage::Note, {});
  while (Tree->ChildCount(parent) > count)
    Tree->DeleteNode(Tree->Child(parent, Tree->ChildCount(parent) - 1));
}

void TTVEngine::Refresh() {
  if (!Project || !Tree)
    return;
  TNode root = nullptr;
  // The selection is remembered by what its nodes show, from the root down, with each one's
  // place among its siblings: the refresh reuses and deletes nodes, so no node handle survives.
  std::vector<std::pair<TNodeData, int>> keepPath;
  if (Tree->TopCount() == 0) {
    root = Tree->AddChild(nullptr, FileNamePart(Project->FileName()), NavImage::Project,
                          TNodeData::Of(Project));
    if (ShowSheets)
      Tree->AddChild(root, "Sheets", NavImage::Sheet,
                     {TNodeKind::SheetPool, &Project->SheetPool()});
    if (ShowNotes)
      Tree->AddChild(root, "Notes", NavImage::Note, {TNodeKind::NotePool, &Project->NotePool()});
    if (ShowAttachments)
      Tree->AddChild(root, "Attachments", NavImage::Attachment,
                     {TNodeKind::AttachPool, &Project->AttachPool()});
  } else {
    root = Tree->Top(0);
    // Walks up from the selected node and inserts at the front. For the third note of the second
    // sheet, with all branches shown, the path holds the Sheets branch with 0, the sheet with 1
    // and the note with 2. The root is left out; with nothing selected the path stays empty and
    // the root gets selected.
    for (TNode n = Tree->Selected(); n && n != root && Tree->Parent(n); n = Tree->Parent(n)) {
      TNode parent = Tree->Parent(n);
      int index = 0;
      for (int i = 0, count = Tree->ChildCount(parent); i < count; ++i)
        if (Tree->Child(parent, i) == n)
          index = i;
      keepPath.insert(keepPath.begin(), {Tree->Data(n), index});
    }
  }

  Tree->BeginUpdate();
  // Counts only enabled branches, so with sheets hidden the notes are child 0. The calls below
  // must keep the order in which the branches were created above, and the Show flags must be those
  // the tree was built with.
  int branch = 0;
  auto fillBranch = [&](bool enabled, auto count, auto item, auto fillChildren) {
    if (!enabled)
      return;
    if (branch >= Tree->ChildCount(root))
      return;
    TNode b = Tree->Child(root, branch++);
    const int n = count();
    SetChildCount(b, n);
    // Node i takes item i, so after a refresh the nodes stand in the project's order, whatever
    // order they had before.
    for (int i = 0; i < n; ++i) {
      TNode c = Tree->Child(b, i);
      fillChildren(c, item(i));
    }
  };
  fillBranch(
      ShowSheets, [&] { return Project->SheetCount(); }, [&](int i) { return Project->Sheet(i); },
      [&](TNode c, TSheetItem* sheet) {
        Tree->SetData(c, TNodeData::Of(sheet));
        const int n = sheet->Positions().MemberCount();
        SetChildCount(c, n);
        // A sheet has one child per position, but the child carries the position's note, which is
        // why Decorate can treat it as a note.
        for (int k = 0; k < n; ++k)
          Tree->SetData(Tree->Child(c, k),
                        TNodeData::Of(sheet->Positions().MemberAs<TPosItem>(k)->Note()));
      });
  fillBranch(
      ShowNotes, [&] { return Project->NoteCount(); }, [&](int i) { return Project->Note(i); },
      [&](TNode c, TNoteItem* note) {
        Tree->SetData(c, TNodeData::Of(note));
        const int n = note->Attachments().MemberCount();
        SetChildCount(c, n);
        for (int k = 0; k < n; ++k)
          Tree->SetData(Tree->Child(c, k),
                        TNodeData::Of(note->Attachments().MemberAs<TAttachItem>(k)));
      });
  fillBranch(
      ShowAttachments, [&] { return Project->AttachmentCount(); },
      [&](int i) { return Project->Attachment(i); },
      [&](TNode c, TAttachItem* a) {
        Tree->SetData(c, TNodeData::Of(a));
        // The single child of an attachment is the note it belongs to.
        SetChildCount(c, 1);
        Tree->SetData(Tree->Child(c, 0), TNodeData::Of(a->Note()));
      });

  // The selection goes back to the node showing the same item, or, where that item is gone,
  // to the node now in its place (the last one when fewer are left), or to its parent.
  TNode select = root;
  for (const auto& [data, index] : keepPath) {
    const int count = Tree->ChildCount(select);
    TNode found = nullptr;
    for (int i = 0; i < count && !found; ++i)
      if (Tree->Data(Tree->Child(select, i)) == data)
        found = Tree->Child(select, i);
    if (!found) {
      // With index 2 and two children left, min(2, 1) picks the last one. With no children the
      // parent stays selected. The rest of the path lay below the missing item, so the search ends
      // here.
      if (count > 0)
        select = Tree->Child(select, std::min(index, count - 1));
      break;
    }
    select = found;
  }
  Tree->Select(select);

  // Every node is expanded, then captions and images are written in one pass in tree order.
  IL_Nav().CutBackTo(NavImage::FixedCount);
  // Decorate adds file icons behind the fixed images on each refresh. Once the list is cut back,
  // indices remembered from before no longer hold.
  FIcons.clear();
  std::vector<TNode> stack{root};
  while (!stack.empty()) {
    TNode node = stack.back();
    stack.pop_back();
    if (Tree->ChildCount(node) > 0)
      Tree->Expand(node);
    Decorate(node);
    // Pushed last to first, so that the first child is popped first and the walk runs in tree
    // order.
    for (int i = Tree->ChildCount(node) - 1; i >= 0; --i)
      stack.push_back(Tree->Child(node, i));
  }
  Tree->EndUpdate();
  // The keys are item addresses, which must not outlive the refresh: a later item could get the
  // address of a deleted one.
  FIcons.clear();
}

void TTVEngine::Decorate(TNode node) {
  const TNodeData data = Tree->Data(node);
  switch (data.Kind) {
  case TNodeKind::Project:
    Tree->SetCaption(node, FileNamePart(data.Project()->FileName()));
    Tree->SetImage(node, NavImage::Project);
    break;
  case TNodeKind::Sheet:
    Tree->SetCaption(node, data.Sheet()->Caption());
    Tree->SetImage(node, NavImage::Sheet);
    break;
  case TNodeKind::Note: {
    TNoteItem* note = data.Note();
    Tree->SetCaption(node, note->Caption());
    TNode parent = Tree->Parent(node);
    const TSheetItem* sheet = parent ? Tree->Data(parent).Sheet() : nullptr;
    // Aggregation wins over placement. The placed image needs a sheet as parent, so the same note
    // can look different below a sheet and in the Notes branch.
    if (note->IsAggregation())
      Tree->SetImage(node, NavImage::Sheet);
    else if (sheet && note->IsPlacedOn(sheet))
      Tree->SetImage(node, NavImage::PlacedNote);
    else
      Tree->SetImage(node, NavImage::Note);
    break;
  }
  case TNodeKind::Attachment: {
    TAttachItem* a = data.Attachment();
    Tree->SetCaption(node, a->Caption());
    auto known = FIcons.find(a);
    // An attachment can appear both below its note and in its own branch; the cache makes both
    // nodes share one lookup and one image. A file without an icon is remembered too, with the
    // general attachment image.
    if (known == FIcons.end()) {
      const std::optional<QIcon> icon = AssociatedFileIcon(a->Location());
      known = FIcons.emplace(a, icon ? IL_Nav().Add(*icon) : int(NavImage::Attachment)).first;
    }
    Tree->SetImage(node, known->second);
    break;
  }
  // Branch nodes keep the caption and image they were created with.
  default:
    break;
  }
}
