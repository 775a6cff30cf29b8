#pragma once
// TNavCommands: the navigator's item commands on the project, its tree and the prompter: new
// sheet, note and attachment, open, delete, rename. What they need of the window around them
// comes through TNavCommandHost, so they run without one in tests.
#include "TreeControl.h"

#include <QPoint>
#include <QString>

#include <optional>

class TNavTree;
class TSheetItem;

class TNavCommandHost {
public:
  using TNode = TTreeControl::TNode;
  virtual ~TNavCommandHost() = default;
  // ItemChanged(nullptr, refreshSheets) of the navigator.
  virtual void Refresh(bool refreshSheets) = 0;
  // Starts in-place editing of the node's caption.
  virtual void StartCaptionEdit(TNode node) = 0;
  // Whether a caption is being edited in the tree now.
  virtual bool Editing() const = 0;
  // Creates a sheet window for the sheet; throws when it cannot.
  virtual void OpenSheetWindow(TSheetItem* sheet) = 0;
  // Brings the window showing the sheet to front; false when no window shows it.
  virtual bool RaiseSheetWindow(const TSheetItem* sheet) = 0;
  // Whether some window's caption contains "New Sheet".
  virtual bool UnnamedSheetWindowOpen() const = 0;
  // The sheet point at the top-left of the visible part of the sheet's window, when one is open.
  virtual std::optional<QPoint> VisibleSheetOrigin(const TSheetItem* sheet) const = 0;
  // Set while a command changes the tree: selection events wait for its end.
  virtual void SetBusy(bool busy) = 0;
  // Shows an error message once the caption edit that led to it has closed: a modal box opened
  // while the tree commits the edit would let the editor be freed under the tree's feet.
  virtual void ErrorAfterEdit(const QString& text) = 0;
};

class TNavCommands {
public:
  using TNode = TTreeControl::TNode;
  TNavCommands(TTreeControl& tree, TNavTree& builder, TNavCommandHost& host)
      : FTree(tree), FBuilder(builder), FHost(host) {}

  TContainer* Project = nullptr;

  void NewSheet();
  // A note made while a sheet (or a note below it) is selected is placed on that sheet where it
  // can be seen: at the top-left of the visible part of the sheet's window, else at 10, 10.
  void NewNote(TNode selected);
  void NewAttachment(TNode selected);
  void Open(TNode selected);
  void Delete(TNode selected);
  // Starts renaming the node (not the root or a branch).
  void Rename(TNode node);
  // The in-place edit of `node` ended with `text`: renames its item, refusing an empty or blank
  // name for a sheet or a note (the old one stays).
  void CaptionEdited(TNode node, const QString& text);
  void OpenSheet(TSheetItem* sheet);

  static constexpr int NewNoteMargin = 10;

private:
  void RemoveFromSheetOnly(TNode node);
  TTreeControl& FTree;
  TNavTree& FBuilder;
  TNavCommandHost& FHost;
};
