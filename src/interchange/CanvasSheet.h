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
#include "CanvasFile.h"

#include <QString>
#include <string>

class TContainer;
class TSheetItem;

TCanvasDocument SheetToCanvas(TContainer& project, TSheetItem* sheet);

// The file name a sheet's canvas gets when every sheet is exported: its caption with the
// characters file systems refuse replaced, plus ".canvas".
QString CanvasFileNameFor(const TSheetItem* sheet);

// Exports every sheet into the folder, one canvas each. Returns how many were written.
int ExportAllSheetsToCanvas(TContainer& project, const QString& folder);

struct TCanvasImport {
  TSheetItem* Sheet = nullptr;
  int Notes = 0;
  int Links = 0;
  int SkippedEdges = 0;  // edges whose end is missing or that join a node to itself
  // "" or what the user is told besides (the skipped edges).
  QString Message() const;
};

// Adds the document as a new sheet with the caption (Windows-1252). The document must come
// from ReadCanvas. Positions are moved so that nothing lies left of or above the sheet's origin.
TCanvasImport ImportCanvas(TContainer& project, const TCanvasDocument& doc, const std::string& sheetCaption);

// The canvas file's base name, with " (2)", " (3)"... when a sheet of that caption exists.
std::string ImportedSheetCaption(const TContainer& project, const QString& canvasFileName);
