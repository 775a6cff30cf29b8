#pragma once
// The item classes. Each holds its record (Data()) and its membership lists. An item is built
// by its pool from a record whose references are set; it joins the lists of the items it refers
// to, and its Delete cascades through the lists it owns. Every setter marks the item modified.
// Coordinates, sizes, zooms, pen widths and logo cells are held within what the drawing can
// carry (SheetUnitLimit and the others in Records.h), at construction and in every setter.
#include <cstdint>
#include <string>

#include "PoolItemList.h"
#include "Records.h"

class TSheetItem;
class TPosItem;

class TNoteItem : public TPoolItem {
public:
  TNoteItem(TPoolItemList* pool, TNote record);
  // Deletes the note's attachments, positions, outgoing and incoming links and tree nodes.
  void Delete() override;

  const TNote& Data() const { return FData; }
  int ID() const { return FData.ID; }
  const std::string& Caption() const { return FData.Caption; }
  const std::string& PictureFile() const { return FData.PictureFile; }
  const std::string& LogoFile() const { return FData.LogoFile; }
  int NoteKind() const { return FData.NoteKind; }
  int Width() const { return FData.Width; }
  int Height() const { return FData.Height; }
  TColor Color() const { return FData.Color; }
  int Aux1() const { return FData.Aux1; }
  int LogoPos() const { return FData.LogoPos; }
  TByte Aux2() const { return FData.Aux2; }
  int Aux3() const { return FData.Aux3; }
  const std::string& Text() const { return FData.Text; }
  // Changes whenever Text changes and is never shared by two texts of the process, so a cache
  // of what is derived from the text can tell a stale entry without comparing the text.
  std::uint64_t TextStamp() const { return FTextStamp; }
  // Whether the texts can be written to a Windows-1252 data file unchanged. What is learnt of
  // the long Text is kept until it changes: a save asks every note.
  bool FitsCp1252File() const;
  // Told by a load from a Windows-1252 file: Text came from one, so it fits one.
  void TextFromCp1252File() const { FFitStamp = FTextStamp, FTextFits = true; }
  int AggSheetIndex() const { return FData.AggSheetIndex; }
  TSheetItem* AggSheet() const { return FData.AggSheet; }

  // Also renames every tree node showing the note: its positions' nodes, then its own.
  void SetCaption(const std::string& value);
  void SetPictureFile(const std::string& value);
  void SetLogoFile(const std::string& value);
  void SetWidth(int value);
  void SetHeight(int value);
  void SetColor(TColor value);
  void SetLogoPos(int value);
  void SetText(const std::string& value);
  // Does not mark the note modified.
  void SetAggSheet(TSheetItem* value);
  std::size_t Bytes() const override;

  bool IsAggregation() const { return FData.NoteKind == 0; }
  bool HasPositionOn(const TSheetItem* sheet) const;
  // Has a position on the sheet with X >= 0 and Y >= 0.
  bool IsPlacedOn(const TSheetItem* sheet) const;

  TRelationShip& Attachments() { return FAttachments; }  // TAttachItem members
  TRelationShip& Positions() { return FPositions; }      // TPosItem members
  TRelationShip& LinksOut() { return FLinksOut; }        // TLinkItem members, FromNote == this
  TRelationShip& LinksIn() { return FLinksIn; }          // TLinkItem members, ToNote == this
  TRelationShip& TreeNodes() { return FTreeNodes; }      // TTreeNodeItem members
  const TRelationShip& Attachments() const { return FAttachments; }
  const TRelationShip& Positions() const { return FPositions; }
  const TRelationShip& LinksOut() const { return FLinksOut; }
  const TRelationShip& LinksIn() const { return FLinksIn; }
  const TRelationShip& TreeNodes() const { return FTreeNodes; }

private:
  TNote FData;
  std::uint64_t FTextStamp;
  mutable std::uint64_t FFitStamp = 0;  // the TextStamp FTextFits was learnt at
  mutable bool FTextFits = false;
  TRelationShip FAttachments{this};
  TRelationShip FPositions{this};
  TRelationShip FLinksOut{this};
  TRelationShip FLinksIn{this};
  TRelationShip FTreeNodes{this};
};

class TSheetItem : public TPoolItem {
public:
  TSheetItem(TPoolItemList* pool, TSheet record);
  // Deletes the positions on the sheet, the links drawn on it and its tree nodes. Notes that
  // stand for the sheet stay (SyncAggregationNotes removes them) but lose their AggSheet.
  void Delete() override;

  const TSheet& Data() const { return FData; }
  int ID() const { return FData.ID; }
  const std::string& Caption() const { return FData.Caption; }
  TColor Color() const { return FData.Color; }
  int Width() const { return FData.Width; }
  int Height() const { return FData.Height; }
  int Zoom() const { return FData.Zoom; }
  int Aux1() const { return FData.Aux1; }
  int Aux2() const { return FData.Aux2; }
  const std::string& Description() const { return FData.Description; }
  // As TNoteItem::TextStamp, for the description.
  std::uint64_t DescriptionStamp() const { return FDescriptionStamp; }
  // As TNoteItem's, with the description for the text.
  bool FitsCp1252File() const;
  void DescriptionFromCp1252File() const { FFitStamp = FDescriptionStamp, FDescriptionFits = true; }

  // Also renames the sheet's tree nodes and the aggregation notes standing for the sheet.
  void SetCaption(const std::string& value);
  void SetColor(TColor value);
  void SetWidth(int value);
  void SetHeight(int value);
  void SetZoom(int value);
  void SetDescription(const std::string& value);
  std::size_t Bytes() const override;

  TRelationShip& Positions() { return FPositions; }  // TPosItem members
  TRelationShip& Links() { return FLinks; }          // TLinkItem members
  TRelationShip& TreeNodes() { return FTreeNodes; }
  const TRelationShip& Positions() const { return FPositions; }
  const TRelationShip& Links() const { return FLinks; }
  const TRelationShip& TreeNodes() const { return FTreeNodes; }

private:
  TSheet FData;
  std::uint64_t FDescriptionStamp;
  mutable std::uint64_t FFitStamp = 0;
  mutable bool FDescriptionFits = false;
  TRelationShip FPositions{this};
  TRelationShip FLinks{this};
  TRelationShip FTreeNodes{this};
};

class TAttachItem : public TPoolItem {
public:
  // record.Note must be set.
  TAttachItem(TPoolItemList* pool, TAttachment record);
  void Delete() override;

  const TAttachment& Data() const { return FData; }
  int ID() const { return FData.ID; }
  int NoteIndex() const { return FData.NoteIndex; }
  TNoteItem* Note() const { return FData.Note; }
  const std::string& Caption() const { return FData.Caption; }
  const std::string& Location() const { return FData.Location; }
  const std::string& Description() const { return FData.Description; }
  TByte LocationKind() const { return FData.LocationKind; }

  // Also renames the attachment's tree nodes.
  void SetCaption(const std::string& value);
  void SetLocation(const std::string& value);
  void SetLocationKind(TByte value);
  std::size_t Bytes() const override;

  TRelationShip& TreeNodes() { return FTreeNodes; }
  const TRelationShip& TreeNodes() const { return FTreeNodes; }

private:
  TAttachment FData;
  TRelationShip FTreeNodes{this};
};

class TPosItem : public TPoolItem {
public:
  // record.Note and record.Sheet must be set.
  TPosItem(TPoolItemList* pool, TPosition record);
  void Delete() override;

  const TPosition& Data() const { return FData; }
  int ID() const { return FData.ID; }
  int NoteIndex() const { return FData.NoteIndex; }
  int SheetIndex() const { return FData.SheetIndex; }
  TNoteItem* Note() const { return FData.Note; }
  TSheetItem* Sheet() const { return FData.Sheet; }
  int X() const { return FData.X; }
  int Y() const { return FData.Y; }
  bool IsPlaced() const { return FData.X >= 0 && FData.Y >= 0; }

  // With v >= 0, an ordinary note and a tree node, the first node gets the "placed" image 4.
  void SetX(int value);
  void SetY(int value);

  TRelationShip& TreeNodes() { return FTreeNodes; }
  const TRelationShip& TreeNodes() const { return FTreeNodes; }

private:
  void ShowPlacedImage(int value);
  TPosition FData;
  TRelationShip FTreeNodes{this};
};

class TLinkItem : public TPoolItem {
public:
  // record.Sheet, FromNote, ToNote and Relation must be set.
  TLinkItem(TPoolItemList* pool, TLink record);
  void Delete() override;

  const TLink& Data() const { return FData; }
  int ID() const { return FData.ID; }
  TSheetItem* Sheet() const { return FData.Sheet; }
  TNoteItem* FromNote() const { return FData.FromNote; }
  TNoteItem* ToNote() const { return FData.ToNote; }
  TRelationItem* Relation() const { return FData.Relation; }
  int Ctrl1X() const { return FData.Ctrl1X; }
  int Ctrl1Y() const { return FData.Ctrl1Y; }
  int Ctrl2X() const { return FData.Ctrl2X; }
  int Ctrl2Y() const { return FData.Ctrl2Y; }
  TByte ArrowKind() const { return FData.ArrowKind; }
  int LineWidth() const { return FData.LineWidth; }
  TColor LineColor() const { return FData.LineColor; }
  int LineStyle() const { return FData.LineStyle; }
  int Aux() const { return FData.Aux; }

  void SetCtrl1X(int value);
  void SetCtrl1Y(int value);
  void SetCtrl2X(int value);
  void SetCtrl2Y(int value);
  void SetArrowKind(TByte value);
  void SetLineWidth(int value);
  void SetLineColor(TColor value);
  void SetLineStyle(int value);

private:
  TLink FData;
};

class TRelationItem : public TPoolItem {
public:
  TRelationItem(TPoolItemList* pool, TRelation record);
  // Deletes every link of the type.
  void Delete() override;

  const TRelation& Data() const { return FData; }
  int ID() const { return FData.ID; }
  const std::string& Caption() const { return FData.Caption; }
  int Aux() const { return FData.Aux; }
  void SetCaption(const std::string& value);

  TRelationShip& Links() { return FLinks; }  // TLinkItem members
  const TRelationShip& Links() const { return FLinks; }

private:
  TRelation FData;
  TRelationShip FLinks{this};
};

// A navigator node registered for an item. Deleting it removes the node from its tree control
// (through ModelUi()).
class TTreeNodeItem : public TPoolItem {
public:
  TTreeNodeItem(TPoolItemList* pool, const TTreeNodeInfo& record);
  void Delete() override;

  const TTreeNodeInfo& Data() const { return FData; }
  TPoolItem* Item() const { return FData.Item; }
  TTreeNodeHandle Node() const { return FData.Node; }

private:
  TTreeNodeInfo FData;
  TRelationShip* FJoined = nullptr;  // the shown item's TreeNodes, when it has one
};

// "Note "Budget"", "Sheet "Plan"", "Link": how a step names the item it changes.
std::string ItemTitle(const TPoolItem* item);
// After undo or redo: an item taken out loses its navigator nodes; one put back is offered to the
// navigators (ModelUi()->RefreshNavigators), as an add does.
void ShowItemAgain(TPoolItem* item, bool present);
// After undo or redo changed an item's fields: its nodes get their texts and image again.
void ShowItemChanged(TPoolItem* item);
