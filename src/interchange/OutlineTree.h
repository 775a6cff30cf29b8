#pragma once
// What mind maps and outlines have in common: a tree of captioned nodes with texts, plus links
// across the tree. The file formats (MindMapFile, OpmlFile) read and write this; the functions
// here turn it into notes on a new sheet and a sheet or project into it.
//
// Out: a sheet becomes the "consists of" trees of the notes on it (placed or not), from the
// notes no other note of the sheet consists of; a "consists of" cycle without such a note is
// entered at its first note in the sheet's order. A note reached a second time (by a second
// parent, from another sheet, through a cycle) is written once: the other parents reach it by a
// cross link labelled "consists of", and what it consists of on this sheet hangs below its one
// node. Every other link of the sheet is a cross link labelled with its relation type. The whole
// project is one node per sheet (its caption and description) holding that sheet's trees, and a
// node "Notes on no sheet" for the notes no sheet holds; its title is the project's name.
//
// In: every node becomes a note placed on a new sheet, the tree laid out from left to right
// (children in a column right of their parent, a parent centred beside its children); each
// parent-child edge a "consists of" link and each cross link a link of the relation type its
// label names ("leads to" without one); a node's link an attachment (a web address or a file).
#include <QString>
#include <string>
#include <vector>

class TContainer;
class TSheetItem;

struct TOutlineNode {
  QString Caption;
  std::string Text;       // an RTF document in the model's code page; empty for none
  QString Link;           // a web address or file path; empty for none
  int Parent = -1;        // index into Nodes; -1 for a root
  std::vector<int> Children;
};

struct TOutlineArrow {
  int From = -1;
  int To = -1;
  QString Label;          // a relation type's caption; empty means "leads to"
};

struct TOutlineDocument {
  QString Title;
  std::vector<TOutlineNode> Nodes;  // a parent always comes before its children
  std::vector<int> Roots;
  std::vector<TOutlineArrow> Arrows;
  int SkippedArrows = 0;            // cross links the file named but whose end was missing

  // Appends a node below parent (-1: a new root) and returns its index.
  int Add(int parent, const QString& caption);
  // Levels below the roots of the deepest node (0 for roots only).
  int Depth() const;
};

// Files larger than this, or with more nodes, are refused rather than read for minutes.
inline constexpr qint64 MaxOutlineFileBytes = 256LL * 1024 * 1024;
inline constexpr int MaxOutlineNodes = 250'000;

// The sheet's trees (sheet set) or the whole project's (sheet null), as described above.
TOutlineDocument SheetToOutline(TContainer& project, TSheetItem* sheet);
TOutlineDocument ProjectToOutline(TContainer& project);

struct TOutlineImport {
  TSheetItem* Sheet = nullptr;
  int Notes = 0;
  int Links = 0;
  int Attachments = 0;
  int SkippedArrows = 0;
  QString Message() const;  // "" or what the user is told besides
};

// Adds the document as a new sheet with the caption (Windows-1252). Needs a GUI application
// (captions are measured to size the boxes). A tree wider or taller than a sheet can be is cut
// into pieces set beside one another; one that would not fit even so throws EInterchange and
// adds nothing. The import is one step of the project's history, named stepName.
TOutlineImport ImportOutline(TContainer& project, const TOutlineDocument& doc, const std::string& sheetCaption,
                             const std::string& stepName = "Import Outline");
