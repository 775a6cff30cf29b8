#pragma once
// The JSON Canvas 1.0 file format: a JSON object with "nodes" (text, file, link and group boxes)
// and "edges" (lines between nodes). ReadCanvas checks the whole file before anything is used,
// so an import either has a complete, consistent document or a message naming what is wrong.
#include <QByteArray>
#include <QString>
#include <vector>

struct TCanvasNode {
  QString Id;
  QString Type; // "text", "file", "link" or "group"
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  QString Color;   // "" or as in the file: "1".."6" or "#rrggbb"
  QString Text;    // text
  QString File;    // file
  QString Subpath; // file, optional
  QString Url;     // link
  QString Label;   // group, optional
  // Our own field: the note the node shows (its place in the project's notes), so that a canvas
  // we wrote finds its notes again. Empty in other programs' files.
  QString JexNote;
  // Our own fields of an attachment's node: its name and description.
  QString JexCaption;
  QString JexDescription;
  // Our own fields of a note's node: its picture and logo files and the logo's cell (-1 none).
  QString JexPicture;
  QString JexLogo;
  int JexLogoPosition = -1;
  bool operator==(const TCanvasNode&) const = default;
};

struct TCanvasEdge {
  QString Id;
  QString FromNode;
  QString ToNode;
  QString FromSide; // "" or top, right, bottom, left
  QString ToSide;
  QString FromEnd;  // "" (none) or none, arrow
  QString ToEnd;    // "" (arrow) or none, arrow
  QString Color;
  QString Label;
  // Our own fields: the relation type (the label may be edited elsewhere), the pen and the curve
  // handles. JexLine tells whether the file had them.
  QString JexRelation;
  bool JexLine = false;
  int JexStyle = 1;  // 0 curve, 1 straight
  int JexWidth = 1;
  int JexHandles[4] = {50, 50, 50, 50};  // Ctrl1X, Ctrl1Y (at the to-note), Ctrl2X, Ctrl2Y
  bool operator==(const TCanvasEdge&) const = default;
};

// Our own top-level fields: the sheet the canvas was made from and the project file it belongs
// to. Absent (Present false, empty project) in other programs' files.
struct TCanvasSheetInfo {
  bool Present = false;
  QString Caption;
  QString Color;  // "#rrggbb"
  int Width = 9999;
  int Height = 9999;
  int Zoom = 80;
  int Index = -1;  // the sheet's place among the project's sheets
  QString Description;  // Markdown
  bool operator==(const TCanvasSheetInfo&) const = default;
};

struct TCanvasDocument {
  std::vector<TCanvasNode> Nodes; // bottom to top
  std::vector<TCanvasEdge> Edges;
  TCanvasSheetInfo JexSheet;
  QString JexProject;  // the project file's absolute name
};

// Limits of what is read: beyond them a file is refused as damaged or not meant for a sheet.
constexpr int CanvasMaxCoordinate = 10'000'000;
constexpr int CanvasMaxSize = 100'000;
constexpr int CanvasMaxItems = 200'000;
constexpr qint64 CanvasMaxFileBytes = 256LL * 1024 * 1024;

// Throws EInterchange with a message naming the first fault: not JSON, a wrong type, a missing
// or duplicate id, an unknown node type, a size out of range, a colour that is not one, one of
// our own fields out of shape.
TCanvasDocument ReadCanvas(const QByteArray& json);
// Reads the file; also refuses files larger than CanvasMaxFileBytes.
TCanvasDocument ReadCanvasFile(const QString& fileName);

// Indented JSON with the keys in a fixed order (id, type, position and size first), so that a
// file reads well and compares line by line.
QByteArray WriteCanvas(const TCanvasDocument& doc);
void WriteCanvasFile(const TCanvasDocument& doc, const QString& fileName);

// "#rrggbb" for a colour stored as 0x00BBGGRR, and back; the presets "1".."6" give red,
// orange, yellow, green, cyan and purple. False for anything else.
QString CanvasColor(unsigned bgr);
bool ParseCanvasColor(const QString& text, unsigned& bgr);
