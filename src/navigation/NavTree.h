#pragma once
// TNavTree builds the navigator tree of a project and keeps it current: the root, the branches
// Attachments, Notes and Sheets, one node per sheet, note, attachment and note on a sheet. Every
// node showing an item is registered in one of the project's tree pools, so that the item can
// rename and delete its own nodes later.
#include "TreeControl.h"

class TContainer;
class TPosItem;

class TNavTree {
public:
  using TNode = TTreeControl::TNode;

  TNavTree() = default;

  // Stores both and rebuilds. A null project or tree detaches: the tree is emptied and nothing
  // of the old project is touched again.
  void Attach(TContainer* project, TTreeControl* tree);
  void Rebuild();
  // Fills the children of a node that has none (after its children were deleted).
  void ExpandNode(TNode node);
  // The root's caption from the project's file name, which Save As changes.
  void RenameRoot();

  // Incremental adds; each returns the new node and makes it LastAdded.
  TNode AddSheetNode(TSheetItem* sheet);
  TNode AddNoteNode(TNoteItem* note);
  TNode AddPositionNode(TPosItem* position);
  // Below "Attachments" and below the owning note; returns the second.
  TNode AddAttachmentNodes(TAttachItem* attachment);

  TTreeControl* Tree = nullptr;
  TContainer* Project = nullptr;
  TNode Root = nullptr;
  TNode SheetsNode = nullptr;
  TNode NotesNode = nullptr;
  TNode AttachmentsNode = nullptr;
  bool ShowSheets = true;
  bool ShowNotes = true;
  bool ShowAttachments = true;
  // The node made by the latest incremental add; the commands that select it clear it first.
  TNode LastAdded = nullptr;

  // The branch that chronological order applies to: 0 none, 1 Attachments, 2 Notes, 3 Sheets.
  static inline int SortMode = 0;

  // The image of a note shown below a sheet.
  static int PlacedNoteImage(const TNoteItem* note, const TSheetItem* sheet);

private:
  void CreateRoots();
  void FillSheets(bool withChildren);
  void FillNotes(bool withChildren);
  void FillAttachments();
  TNode AddSheet(TSheetItem* sheet);
  TNode AddSheetChild(TNode sheetNode, TPosItem* position, int image);
  TNode AddNote(TNoteItem* note);
  TNode AddAttachment(TNode parent, TAttachItem* attachment);
  void FillSheetChildren(TNode sheetNode, TSheetItem* sheet);
  void FillNoteChildren(TNode noteNode, TNoteItem* note);
  // Drops the project's registrations of nodes that a rebuild is about to remove.
  void DropRegistrations();
};
