#pragma once
// A sheet as a JSON Canvas and a JSON Canvas as a new sheet.
//
// Out: each placed note is a text node (caption on the first line, then its text as Markdown)
// at its position and size in its colour; each attachment of a placed note a file or link node
// to the right of it, tied to it by an edge without ends; an aggregation note a file node naming
// the canvas of the sheet it stands for; each link of the sheet an edge with the relation's
// caption as label, the line colour and an arrow at the to-note.
//
// In: text nodes become notes, file and link nodes notes with an attachment, group nodes notes
// behind the others; an edge becomes a link of the relation type its label names ("leads to"
// without one), made when the project has none of that name. A file or link node whose only
// edge comes, unlabelled and without arrows, from a text node is that note's attachment, which
// is how attachments go out.
//
// Our own extra fields make a canvas we wrote come back as it was: each note node names its note
// ("jexNote", its place among the project's notes), each link its relation type, pen and curve
// handles, the file its sheet's caption, colour and size and the project it came from. Imported
// into that same project, a node whose note is still there (same place, same caption) places
// that note on the new sheet instead of making a copy; anywhere else the notes are new.
#include "CanvasFile.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

class TContainer;
class TNoteItem;
class TLinkItem;
class TSheetItem;

// How a canvas that sits beside one Markdown file per note names them: every ordinary note a
// file node pointing at NoteFile(note), no attachment nodes (the notes' files list them), the
// aggregation notes file nodes pointing at SheetFile(sheet). Drawn, when set, receives the links
// the canvas shows.
struct TCanvasNaming {
  std::function<QString(const TNoteItem*)> NoteFile;
  std::function<QString(const TSheetItem*)> SheetFile;
  std::vector<const TLinkItem*>* Drawn = nullptr;
};

TCanvasDocument SheetToCanvas(TContainer& project, TSheetItem* sheet, const TCanvasNaming* naming = nullptr);

// The project's file as the canvases name it: its absolute name, or "" for a project never saved.
QString CanvasProjectName(const TContainer& project);

// The file name a sheet's canvas gets when every sheet is exported: its caption with the
// characters file systems refuse replaced, plus ".canvas".
QString CanvasFileNameFor(const TSheetItem* sheet);

// Exports every sheet into the folder, one canvas each. Returns how many were written.
int ExportAllSheetsToCanvas(TContainer& project, const QString& folder);

struct TCanvasImport {
  TSheetItem* Sheet = nullptr;
  int Notes = 0;       // notes made
  int Placed = 0;      // notes of the project placed on the sheet
  int Links = 0;
  int SkippedEdges = 0;  // edges whose end is missing or that join a node to itself
  // "" or what the user is told besides (the skipped edges).
  QString Message() const;
};

// Adds the document as a new sheet with the caption (UTF-8). The document must come
// from ReadCanvas. Positions are moved so that nothing lies left of or above the sheet's origin.
TCanvasImport ImportCanvas(TContainer& project, const TCanvasDocument& doc, const std::string& sheetCaption);

// The canvas file's base name, with " (2)", " (3)"... when a sheet of that caption exists.
std::string ImportedSheetCaption(const TContainer& project, const QString& canvasFileName);
