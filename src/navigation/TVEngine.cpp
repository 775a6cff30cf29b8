#include "TVEngine.h"

#include "Container.h"
#include "Cp1252.h"
#include "FileIcon.h"
#include "ImageList.h"
#include "Items.h"
#include "NavTree.h"

#include <vector>

namespace {
// The project's file name as a tree caption: file names are the file system's UTF-8, captions
// Windows-1252.
std::string FileNamePart(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return cp1252::FromUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
}
} // namespace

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
  TNode keepParent = nullptr;
  int keepIndex = -1;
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
    TNode selected = Tree->Selected();
    if (selected && selected != root && Tree->Parent(selected)) {
      keepParent = Tree->Parent(selected);
      for (int i = 0, n = Tree->ChildCount(keepParent); i < n; ++i)
        if (Tree->Child(keepParent, i) == selected)
          keepIndex = i;
    }
  }

  Tree->BeginUpdate();
  int branch = 0;
  auto fillBranch = [&](bool enabled, auto count, auto item, auto fillChildren) {
    if (!enabled)
      return;
    if (branch >= Tree->ChildCount(root))
      return;
    TNode b = Tree->Child(root, branch++);
    const int n = count();
    SetChildCount(b, n);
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
        SetChildCount(c, 1);
        Tree->SetData(Tree->Child(c, 0), TNodeData::Of(a->Note()));
      });

  // The selection goes back where it was, or to the nearest node that is left.
  if (!keepParent) {
    Tree->Select(root);
  } else if (keepIndex >= 0 && keepIndex < Tree->ChildCount(keepParent)) {
    Tree->Select(Tree->Child(keepParent, keepIndex));
  } else if (Tree->ChildCount(keepParent) > 0) {
    Tree->Select(Tree->Child(keepParent, Tree->ChildCount(keepParent) - 1));
  }

  // Every node is expanded, then captions and images are written in one pass in tree order.
  IL_Nav().CutBackTo(NavImage::FixedCount);
  FIcons.clear();
  std::vector<TNode> stack{root};
  while (!stack.empty()) {
    TNode node = stack.back();
    stack.pop_back();
    if (Tree->ChildCount(node) > 0)
      Tree->Expand(node);
    Decorate(node);
    for (int i = Tree->ChildCount(node) - 1; i >= 0; --i)
      stack.push_back(Tree->Child(node, i));
  }
  Tree->EndUpdate();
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
    if (known == FIcons.end()) {
      const std::optional<QIcon> icon = AssociatedFileIcon(a->Location());
      known = FIcons.emplace(a, icon ? IL_Nav().Add(*icon) : int(NavImage::Attachment)).first;
    }
    Tree->SetImage(node, known->second);
    break;
  }
  default:
    break;
  }
}
