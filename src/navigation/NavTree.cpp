/*
 * Fills the navigator tree from a project's pools: a root, up to three branches, the items below
 * them, and a further level for notes on sheets and attachments of notes. Attach stores project
 * and tree and ends in Rebuild, which empties the tree, drops the old registrations and then fills
 * the branches that are switched on. ExpandNode fills a single emptied node with the same helpers,
 * and the incremental adds append nodes for new items. Item nodes are created and registered in
 * one step, so a tree node and its pool entry stay paired.
 */
#include "NavTree.h"

#include "Container.h"
#include "ImageList.h"
#include "Items.h"
#include "ModelUi.h"

namespace {
// The project's file name as a tree caption.
std::string FileNamePart(const std::string& path) {
  // Both separators count, so "work\old/plan.x" gives "plan.x". A path without either is returned
  // whole.
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Register(TTreeNodePool& pool, TPoolItem* item, TTreeControl::TNode node) {
  TTreeNodeInfo info;
  info.Item = item;
  info.Node = node;
  pool.AddTreeNode(info);
}

// Null when the item has no node, for example a sheet while ShowSheets is off. Notes on sheets are
// registered for their position, so a note's first node is the one below Notes.
template <class T> TTreeControl::TNode FirstNode(const T* item) {
  const TTreeNodeItem* first = item->TreeNodes().template MemberAs<TTreeNodeItem>(0);
  return first ? first->Node() : nullptr;
}
} // namespace

// Placement is tested first: a note not placed on the sheet gets the plain note image, even an
// aggregation.
int TNavTree::PlacedNoteImage(const TNoteItem* note, const TSheetItem* sheet) {
  if (!note->IsPlacedOn(sheet))
    return NavImage::Note;
  return note->IsAggregation() ? NavImage::Sheet : NavImage::PlacedNote;
}

void TNavTree::Attach(TContainer* project, TTreeControl* tree) {
  // Letting go of a project (or of the tree) leaves neither nodes nor registrations behind.
  if (Project && Tree && (project != Project || tree != Tree)) {
    // Works on the old Project and Tree, so it has to run before the two members are overwritten
    // below.
    Tree->Clear();
    DropRegistrations();
  }
  // Rebuild returns early on a null project or tree and would leave these handles pointing at
  // removed nodes.
  Root = SheetsNode = NotesNode = AttachmentsNode = LastAdded = nullptr;
  Project = project;
  Tree = tree;
  Rebuild();
}

// Needs a non-null Project; Attach and Rebuild both check it before calling.
void TNavTree::DropRegistrations() {
  // The tree-node items would otherwise keep handles of deleted nodes and rename them later.
  // The nodes go with the whole tree, so nobody is told about each one.
  TScopedModelUi quiet(nullptr);
  TTreeNodePool* pools[] = {&Project->SheetTreePool(), &Project->NoteTreePool(),
                            &Project->PosTreePool(), &Project->AttachTreePool()};
  // Counting down keeps the indexes still to come valid when Delete shortens the pool.
  for (TTreeNodePool* pool : pools)
    for (int i = pool->AllCount() - 1; i >= 0; --i)
      pool->AllItems(i)->Delete();
}

void TNavTree::Rebuild() {
  if (!Project || !Tree)
    return;
  Tree->BeginUpdate();
  Tree->Clear();
  // A branch that is switched off keeps its null handle, which tells AddSheetNode, AddNoteNode and
  // AddAttachmentNodes to add nothing.
  Root = SheetsNode = NotesNode = AttachmentsNode = LastAdded = nullptr;
  // Has to come before the fill steps, since it would delete their fresh registrations too.
  DropRegistrations();
  CreateRoots();
  if (ShowSheets)
    FillSheets(true);
  if (ShowNotes)
    FillNotes(true);
  if (ShowAttachments)
    FillAttachments();
  Tree->EndUpdate();
  Tree->Select(Root);
}

void TNavTree::RenameRoot() {
  if (Root && Project && Tree)
    Tree->SetCaption(Root, FileNamePart(Project->FileName()));
}

void TNavTree::CreateRoots() {
  Root = Tree->AddChild(nullptr, FileNamePart(Project->FileName()), NavImage::Project,
                        TNodeData::Of(Project));
  // The order of these blocks is the order of the branches on screen. Each gets its expand mark
  // even if its pool is empty; expanding it then adds nothing.
  if (ShowAttachments) {
    AttachmentsNode = Tree->AddChild(Root, "Attachments", NavImage::Attachment,
                                     {TNodeKind::AttachPool, &Project->AttachPool()});
    Tree->SetHasChildren(AttachmentsNode, true);
  }
  if (ShowNotes) {
    NotesNode =
        Tree->AddChild(Root, "Notes", NavImage::Note, {TNodeKind::NotePool, &Project->NotePool()});
    Tree->SetHasChildren(NotesNode, true);
  }
  if (ShowSheets) {
    SheetsNode = Tree->AddChild(Root, "Sheets", NavImage::Sheet,
                                {TNodeKind::SheetPool, &Project->SheetPool()});
    Tree->SetHasChildren(SheetsNode, true);
  }
}

TTreeControl::TNode TNavTree::AddSheet(TSheetItem* sheet) {
  TNode node = Tree->AddChild(SheetsNode, sheet->Caption(), NavImage::Sheet, TNodeData::Of(sheet));
  Register(Project->SheetTreePool(), sheet, node);
  return node;
}

// The node's data is the note, but its registration belongs to the position, so a note on two
// sheets has a separate entry for each.
TTreeControl::TNode TNavTree::AddSheetChild(TNode sheetNode, TPosItem* position, int image) {
  TNoteItem* note = position->Note();
  TNode node = Tree->AddChild(sheetNode, note->Caption(), image, TNodeData::Of(note));
  Register(Project->PosTreePool(), position, node);
  return node;
}

void TNavTree::FillSheetChildren(TNode sheetNode, TSheetItem* sheet) {
  for (TPoolItem* member : sheet->Positions()) {
    auto* position = static_cast<TPosItem*>(member);
    AddSheetChild(sheetNode, position, PlacedNoteImage(position->Note(), sheet));
  }
}

TTreeControl::TNode TNavTree::AddNote(TNoteItem* note) {
  TNode node =
      Tree->AddChild(NotesNode, note->Caption(),
                     note->IsAggregation() ? NavImage::Sheet : NavImage::Note, TNodeData::Of(note));
  Register(Project->NoteTreePool(), note, node);
  return node;
}

TTreeControl::TNode TNavTree::AddAttachment(TNode parent, TAttachItem* attachment) {
  TNode node = Tree->AddChild(parent, attachment->Caption(), NavImage::Attachment,
                              TNodeData::Of(attachment));
  Register(Project->AttachTreePool(), attachment, node);
  return node;
}

void TNavTree::FillNoteChildren(TNode noteNode, TNoteItem* note) {
  for (TPoolItem* member : note->Attachments())
    AddAttachment(noteNode, static_cast<TAttachItem*>(member));
}

// With children, both levels are built at once, as Rebuild wants. Without, a sheet that has
// positions just gets an expand mark, and ExpandNode adds its notes later.
void TNavTree::FillSheets(bool withChildren) {
  const TSheetPool& pool = Project->SheetPool();
  for (int i = 0, n = pool.Count(); i < n; ++i) {
    TSheetItem* sheet = pool.Items(i);
    TNode node = AddSheet(sheet);
    if (withChildren)
      FillSheetChildren(node, sheet);
    else
      Tree->SetHasChildren(node, sheet->Positions().MemberCount() > 0);
  }
}

void TNavTree::FillNotes(bool withChildren) {
  const TNotePool& pool = Project->NotePool();
  for (int i = 0, n = pool.Count(); i < n; ++i) {
    TNoteItem* note = pool.Items(i);
    TNode node = AddNote(note);
    if (withChildren)
      FillNoteChildren(node, note);
    else
      Tree->SetHasChildren(node, !note->IsAggregation() && note->Attachments().MemberCount() > 0);
  }
}

void TNavTree::FillAttachments() {
  const TAttachPool& pool = Project->AttachPool();
  for (int i = 0, n = pool.Count(); i < n; ++i)
    AddAttachment(AttachmentsNode, pool.Items(i));
}

// Runs on each expansion in the tree. The child count test keeps a filled node from getting its
// children twice.
void TNavTree::ExpandNode(TNode node) {
  if (!Project || !Tree || !node || Tree->ChildCount(node) > 0)
    return;
  const TNodeData data = Tree->Data(node);
  switch (data.Kind) {
  case TNodeKind::SheetPool:
    FillSheets(false);
    break;
  case TNodeKind::NotePool:
    FillNotes(false);
    break;
  case TNodeKind::AttachPool:
    FillAttachments();
    break;
  case TNodeKind::Sheet:
    FillSheetChildren(node, data.Sheet());
    break;
  case TNodeKind::Note:
    FillNoteChildren(node, data.Note());
    break;
  default:
    break;
  }
}

// When nothing can be added the result is null and LastAdded keeps its earlier value.
TTreeControl::TNode TNavTree::AddSheetNode(TSheetItem* sheet) {
  if (!Project || !Tree || !SheetsNode)
    return nullptr;
  return LastAdded = AddSheet(sheet);
}

TTreeControl::TNode TNavTree::AddNoteNode(TNoteItem* note) {
  if (!Project || !Tree || !NotesNode)
    return nullptr;
  return LastAdded = AddNote(note);
}

// The sheet's own node must exist first, as it becomes the parent. If it has none, the position
// gets no node.
TTreeControl::TNode TNavTree::AddPositionNode(TPosItem* position) {
  if (!Project || !Tree)
    return nullptr;
  TNode sheetNode = FirstNode(position->Sheet());
  if (!sheetNode)
    return nullptr;
  TNoteItem* note = position->Note();
  // Aggregation is tested before placement, so an aggregation gets the sheet image wherever it
  // stands.
  const int image = note->IsAggregation()                 ? NavImage::Sheet
                    : note->IsPlacedOn(position->Sheet()) ? NavImage::PlacedNote
                                                          : NavImage::Note;
  return LastAdded = AddSheetChild(sheetNode, position, image);
}

TTreeControl::TNode TNavTree::AddAttachmentNodes(TAttachItem* attachment) {
  if (!Project || !Tree || !AttachmentsNode)
    return nullptr;
  // The attachment gets two registrations, one per node. If its note has no node, the one below
  // Attachments stays LastAdded and is returned.
  LastAdded = AddAttachment(AttachmentsNode, attachment);
  if (TNode noteNode = FirstNode(attachment->Note()))
    LastAdded = AddAttachment(noteNode, attachment);
  return LastAdded;
}
