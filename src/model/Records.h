#pragma once
// The stored data of each kind of item. A record is also what callers pass to the add
// operations of TContainer; every field starts at the value a new item of the kind gets.
// Strings hold UTF-8 text; colours are 0x00BBGGRR.
#include <cstdint>
#include <string>

class TPoolItem;
class TNoteItem;
class TSheetItem;
class TRelationItem;

using TColor = std::uint32_t;

// What the drawing can carry. Positions, sizes and curve offsets in sheet units are held within
// plus or minus SheetUnitLimit, a sheet's zoom within 0..MaxSheetZoom percent (a factor of at
// most 100), a link's pen within 0..MaxLineWidth units and a logo's cell within the 3 x 3 grid,
// wherever an item gets them: from a data file, a record it is built from or a setter. The
// drawing adds a few such values (a position, half a size, a curve offset; at most four of
// them), scales the sum by the zoom and adds the scroll offset (a scaled sheet size): with a
// million that stays below 5 * 10^8 device pixels, well inside an int and exact in a double,
// where the extremes an int holds overflowed.
constexpr int SheetUnitLimit = 1'000'000;
constexpr int MaxSheetZoom = 10'000;
constexpr int MaxLineWidth = 100;
using TByte = std::uint8_t;

// Opaque handle of a node in a window layer's tree control; the model never looks inside.
using TTreeNodeHandle = void*;

struct TNote {
  int ID = -1;
  std::string Caption = "New Note";
  std::string PictureFile;
  std::string LogoFile;
  int NoteKind = -1;  // 0 = aggregation note standing for AggSheet
  int Width = 80;
  int Height = 50;
  TColor Color = 0x0000FFFF;
  int Aux1 = 16;
  int LogoPos = 0;  // cell in a 3 x 3 grid: row = LogoPos / 3, column = LogoPos % 3
  TByte Aux2 = 1;
  int Aux3 = 10;
  std::string Text;  // RTF document
  int AggSheetIndex = 1;
  TSheetItem* AggSheet = nullptr;
};

struct TSheet {
  int ID = -1;
  std::string Caption = "New Sheet";
  TColor Color = 0x00FFFFFF;
  int Width = 9999;
  int Height = 9999;
  int Zoom = 80;
  int Aux1 = 10;
  int Aux2 = 1;
  std::string Description;  // RTF document
};

struct TAttachment {
  int ID = -1;
  int NoteIndex = -1;
  TNoteItem* Note = nullptr;
  std::string Caption = "New Attachment";
  std::string Location;
  std::string Description;
  TByte LocationKind = 0;  // 0 = file path, 1 = URL
};

struct TRelation {
  int ID = -1;
  std::string Caption = "New Relation";
  int Aux = -1;
};

struct TPosition {
  int ID = -1;
  int NoteIndex = -1;
  TNoteItem* Note = nullptr;
  int SheetIndex = -1;
  TSheetItem* Sheet = nullptr;
  int X = -1;  // negative X or Y: the note belongs to the sheet but is not placed
  int Y = -1;
};

struct TLink {
  int ID = -1;
  int SheetIndex = -1;
  TSheetItem* Sheet = nullptr;
  int FromIndex = -1;
  TNoteItem* FromNote = nullptr;
  int ToIndex = -1;
  TNoteItem* ToNote = nullptr;
  int RelationIndex = -1;
  TRelationItem* Relation = nullptr;
  int Ctrl1X = 50;  // handle at the ToNote end
  int Ctrl1Y = 50;
  int Ctrl2X = 50;  // handle at the FromNote end
  int Ctrl2Y = 50;
  TByte ArrowKind = 2;
  int LineWidth = 1;
  TColor LineColor = 0;
  int LineStyle = 1;  // 0 = curve through the handles, 1 = straight
  int Aux = 1;
};

struct TTreeNodeInfo {
  int Int1 = -1;  // carried without use
  int Int2 = -1;
  TPoolItem* Item = nullptr;         // the item the node shows
  TTreeNodeHandle Node = nullptr;    // the node, owned by the window layer
};

// Boxes one integer where an integer must live in a list of objects.
struct TLongInt {
  int Value = 0;
};
