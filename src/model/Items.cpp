/*
 * Implements the model's items, which link to each other through membership lists that
 * constructors join and Delete leaves. Deleting an item first deletes what depends on it, then
 * calls the base Delete, all within one history step where a step is opened. Setters bound their
 * value where a range applies, store it with Put and, with few exceptions, mark the item modified.
 * Caption changes are also pushed to the navigator nodes through ModelUi(), which may be null, in
 * which case the model works without a display. Stamps on the long texts let results derived from
 * them be cached.
 */
#include "Items.h"

#include "DataFormat.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "History.h"
#include "ModelError.h"
#include "ModelUi.h"
#include "Pools.h"

namespace {

// The static_cast is unchecked, so the list passed in must hold tree node items and nothing else.
void RenameNodes(const TRelationShip& treeNodes, const std::string& text) {
  TModelUi* ui = ModelUi();
  if (!ui) return;
  for (TPoolItem* member : treeNodes) ui->SetNodeText(static_cast<TTreeNodeItem*>(member)->Node(), text);
}

// The range is symmetric because negative values carry meaning: a position with a negative X or Y
// counts as not placed.
int Units(int v) { return std::clamp(v, -SheetUnitLimit, SheetUnitLimit); }

// The Held overloads bound a record before a constructor stores it, so a record with LogoPos 12
// starts as 8, just as SetLogoPos(12) would leave it.
TNote Held(TNote n) {
  n.Width = Units(n.Width);
  n.Height = Units(n.Height);
  n.LogoPos = std::clamp(n.LogoPos, 0, 8);
  return n;
}

TSheet Held(TSheet s) {
  s.Width = Units(s.Width);
  s.Height = Units(s.Height);
  s.Zoom = std::clamp(s.Zoom, 0, MaxSheetZoom);
  return s;
}

TPosition Held(TPosition p) {
  p.X = Units(p.X);
  p.Y = Units(p.Y);
  return p;
}

TLink Held(TLink l) {
  l.Ctrl1X = Units(l.Ctrl1X);
  l.Ctrl1Y = Units(l.Ctrl1Y);
  l.Ctrl2X = Units(l.Ctrl2X);
  l.Ctrl2Y = Units(l.Ctrl2Y);
  l.LineWidth = std::clamp(l.LineWidth, 0, MaxLineWidth);
  return l;
}

// Counting starts at 1 so that the 0 in a new item's FFitStamp matches no stamp and forces the
// first check. Relaxed ordering is enough because the numbers need only be unique; they order no
// other memory.
std::uint64_t NextTextStamp() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// ---------------------------------------------------------------- TNoteItem

TNoteItem::TNoteItem(TPoolItemList* pool, TNote record)
    : TPoolItem(pool), FData(Held(std::move(record))), FTextStamp(NextTextStamp()) {}

// The long text is checked again only when its stamp differs from the one last checked. With
// FTextStamp 7 and FFitStamp 0 the check runs and stores 7; the next call reuses the answer. The
// short fields have no stamp and are not cached.
bool TNoteItem::FitsCp1252File() const {
  if (FFitStamp != FTextStamp) {
    FTextFits = jexdata::FitsCp1252File(FData.Text);
    FFitStamp = FTextStamp;
  }
  return FTextFits && jexdata::FitsCp1252FileShort(FData.Caption) && jexdata::FitsCp1252FileShort(FData.PictureFile) &&
         jexdata::FitsCp1252FileShort(FData.LogoFile);
}

// The base Delete must come last, because the members reach back into this note's lists as they
// leave. A link from the note to itself sits in both link lists; its own Delete takes it out of
// both, so the second pass does not meet it again.
void TNoteItem::Delete() {
  TStepScope edit(History(), "Delete", this);
  FAttachments.DeleteMembers();
  FPositions.DeleteMembers();
  FLinksOut.DeleteMembers();
  FLinksIn.DeleteMembers();
  FTreeNodes.DeleteMembers();
  TPoolItem::Delete();
}

void TNoteItem::SetCaption(const std::string& value) {
  TStepScope edit(History(), "Rename", this);
  Put(FData.Caption, value);
  SetModified(true);
  // Nodes that show the note under a sheet belong to its positions, not to FTreeNodes, so both
  // sets need the new text.
  for (TPoolItem* pos : FPositions) RenameNodes(static_cast<TPosItem*>(pos)->TreeNodes(), value);
  RenameNodes(FTreeNodes, value);
}

void TNoteItem::SetPictureFile(const std::string& value) { Put(FData.PictureFile, value); SetModified(true); }
void TNoteItem::SetLogoFile(const std::string& value) { Put(FData.LogoFile, value); SetModified(true); }
void TNoteItem::SetWidth(int value) { Put(FData.Width, Units(value)); SetModified(true); }
void TNoteItem::SetHeight(int value) { Put(FData.Height, Units(value)); SetModified(true); }
void TNoteItem::SetColor(TColor value) { Put(FData.Color, value); SetModified(true); }
// Out-of-range input is pulled to the nearest end rather than refused: -3 becomes 0 and 12 becomes
// 8.
void TNoteItem::SetLogoPos(int value) { Put(FData.LogoPos, std::clamp(value, 0, 8)); SetModified(true); }
void TNoteItem::SetText(const std::string& value) {
  // An equal text opens no step and keeps its stamp, so caches stay valid, yet the note is still
  // marked modified below.
  if (value != FData.Text) {
    TStepScope edit(History(), "Edit Text of", this);
    Put(FData.Text, value);
    // The old stamp comes back with the old text on undo: it still names exactly that text.
    Put(FTextStamp, NextTextStamp());
  }
  SetModified(true);
}

void TNoteItem::SetAggSheet(TSheetItem* value) { Put(FData.AggSheet, value); }

// Adds up string capacity rather than length, as the reserved memory is what counts. Memory held
// by the membership lists beyond the object itself is not included.
std::size_t TNoteItem::Bytes() const {
  return sizeof(*this) + FData.Caption.capacity() + FData.PictureFile.capacity() + FData.LogoFile.capacity() +
         FData.Text.capacity();
}

// Counts positions that are not placed as well; IsPlacedOn is the stricter test.
bool TNoteItem::HasPositionOn(const TSheetItem* sheet) const {
  for (TPoolItem* m : FPositions)
    if (static_cast<TPosItem*>(m)->Sheet() == sheet) return true;
  return false;
}

bool TNoteItem::IsPlacedOn(const TSheetItem* sheet) const {
  for (TPoolItem* m : FPositions) {
    auto* pos = static_cast<TPosItem*>(m);
    // An unplaced position on the sheet does not end the search, as a later one on the same sheet
    // may be placed.
    if (pos->Sheet() == sheet && pos->IsPlaced()) return true;
  }
  return false;
}

// ---------------------------------------------------------------- TSheetItem

TSheetItem::TSheetItem(TPoolItemList* pool, TSheet record)
    : TPoolItem(pool), FData(Held(std::move(record))), FDescriptionStamp(NextTextStamp()) {}

bool TSheetItem::FitsCp1252File() const {
  // Same scheme as for a note's text: the description is checked once per stamp, the caption on
  // each call.
  if (FFitStamp != FDescriptionStamp) {
    FDescriptionFits = jexdata::FitsCp1252File(FData.Description);
    FFitStamp = FDescriptionStamp;
  }
  return FDescriptionFits && jexdata::FitsCp1252FileShort(FData.Caption);
}

void TSheetItem::Delete() {
  TStepScope edit(History(), "Delete", this);
  FPositions.DeleteMembers();
  FLinks.DeleteMembers();
  FTreeNodes.DeleteMembers();
  // Notes standing for this sheet stay until SyncAggregationNotes; they must not keep a
  // pointer to a freed sheet meanwhile (a save would number it, a drawing would read it).
  if (auto* pool = dynamic_cast<TSheetPool*>(Pool()); pool && pool->NotePool()) {
    const TNotePool& notes = *pool->NotePool();
    // Runs before the base Delete, while the comparison with this still refers to a live sheet.
    // Clearing AggSheet leaves the number of notes alone, so n can be read once.
    for (int i = 0, n = notes.AllCount(); i < n; ++i) {
      auto* note = static_cast<TNoteItem*>(notes.AllItems(i));
      if (note->AggSheet() == this) note->SetAggSheet(nullptr);
    }
  }
  TPoolItem::Delete();
}

void TSheetItem::SetCaption(const std::string& value) {
  TStepScope edit(History(), "Rename", this);
  Put(FData.Caption, value);
  SetModified(true);
  RenameNodes(FTreeNodes, value);
  // The notes standing for this sheet on other sheets carry its name, on screen and on disk.
  if (auto* pool = dynamic_cast<TSheetPool*>(Pool()); pool && pool->NotePool()) {
    const TNotePool& notes = *pool->NotePool();
    for (int i = 0, n = notes.AllCount(); i < n; ++i) {
      auto* note = static_cast<TNoteItem*>(notes.AllItems(i));
      // Skipping notes that already have the name avoids marking them modified and renaming their
      // nodes for nothing. The rest go through TNoteItem::SetCaption so that their own nodes
      // follow.
      if (note->IsAggregation() && note->AggSheet() == this && note->Caption() != value)
        note->SetCaption(value);
    }
  }
}

std::size_t TSheetItem::Bytes() const {
  return sizeof(*this) + FData.Caption.capacity() + FData.Description.capacity();
}

void TSheetItem::SetColor(TColor value) { Put(FData.Color, value); SetModified(true); }
void TSheetItem::SetWidth(int value) { Put(FData.Width, Units(value)); SetModified(true); }
void TSheetItem::SetHeight(int value) { Put(FData.Height, Units(value)); SetModified(true); }
void TSheetItem::SetZoom(int value) { Put(FData.Zoom, std::clamp(value, 0, MaxSheetZoom)); SetModified(true); }
void TSheetItem::SetDescription(const std::string& value) {
  // Text and stamp change inside one step, so that they are undone together; a stamp left behind
  // would vouch for the wrong description.
  if (value != FData.Description) {
    TStepScope edit(History(), "Edit Description of", this);
    Put(FData.Description, value);
    Put(FDescriptionStamp, NextTextStamp());
  }
  SetModified(true);
}

// ---------------------------------------------------------------- TAttachItem

TAttachItem::TAttachItem(TPoolItemList* pool, TAttachment record) : TPoolItem(pool), FData(std::move(record)) {
  // Checked before joining, since the next line goes through the pointer.
  if (!FData.Note) throw TModelError("An attachment needs its note");
  FData.Note->Attachments().AddMember(this);
}

void TAttachItem::Delete() {
  TStepScope edit(History(), "Delete", this);
  // The attachment must leave its note's list before the base Delete, or the note would keep a
  // pointer to a deleted item.
  FData.Note->Attachments().RemoveMember(this);
  FTreeNodes.DeleteMembers();
  TPoolItem::Delete();
}

void TAttachItem::SetCaption(const std::string& value) {
  TStepScope edit(History(), "Rename", this);
  Put(FData.Caption, value);
  SetModified(true);
  RenameNodes(FTreeNodes, value);
}

std::size_t TAttachItem::Bytes() const {
  return sizeof(*this) + FData.Caption.capacity() + FData.Location.capacity() + FData.Description.capacity();
}

void TAttachItem::SetLocation(const std::string& value) { Put(FData.Location, value); SetModified(true); }
void TAttachItem::SetLocationKind(TByte value) { Put(FData.LocationKind, value); SetModified(true); }

// ---------------------------------------------------------------- TPosItem

TPosItem::TPosItem(TPoolItemList* pool, TPosition record) : TPoolItem(pool), FData(Held(std::move(record))) {
  // Both references are checked before either list is joined, so a refused record leaves no entry
  // in the sheet or the note.
  if (!FData.Sheet || !FData.Note) throw TModelError("A position needs its note and sheet");
  FData.Sheet->Positions().AddMember(this);
  FData.Note->Positions().AddMember(this);
}

void TPosItem::Delete() {
  TStepScope edit(History(), "Delete", this);
  FData.Sheet->Positions().RemoveMember(this);
  FData.Note->Positions().RemoveMember(this);
  FTreeNodes.DeleteMembers();
  TPoolItem::Delete();
}

// Looks at the one coordinate just set, and a negative one leaves the image as it is. The
// MemberCount test guards the access to node 0.
void TPosItem::ShowPlacedImage(int value) {
  if (value < 0 || FData.Note->IsAggregation() || FTreeNodes.MemberCount() == 0) return;
  if (TModelUi* ui = ModelUi()) ui->SetNodeImage(FTreeNodes.MemberAs<TTreeNodeItem>(0)->Node(), 4, 4);
}

void TPosItem::SetX(int value) {
  // Bounded first so that the stored coordinate and the one deciding the image are the same
  // number.
  value = Units(value);
  Put(FData.X, value);
  SetModified(true);
  ShowPlacedImage(value);
}

void TPosItem::SetY(int value) {
  value = Units(value);
  Put(FData.Y, value);
  SetModified(true);
  ShowPlacedImage(value);
}

// ---------------------------------------------------------------- TLinkItem

TLinkItem::TLinkItem(TPoolItemList* pool, TLink record) : TPoolItem(pool), FData(Held(std::move(record))) {
  // A link joins four lists, so all four references are tested before the first AddMember; a throw
  // halfway would leave a dangling member behind.
  if (!FData.Sheet || !FData.FromNote || !FData.ToNote || !FData.Relation)
    throw TModelError("A link needs its sheet, both notes and its relation type");
  FData.Sheet->Links().AddMember(this);
  FData.ToNote->LinksIn().AddMember(this);
  FData.FromNote->LinksOut().AddMember(this);
  FData.Relation->Links().AddMember(this);
}

// Whichever owner starts the cascade, the link must leave the other three lists too. Any list
// joined in the constructor needs its counterpart here.
void TLinkItem::Delete() {
  TStepScope edit(History(), "Delete", this);
  FData.Sheet->Links().RemoveMember(this);
  FData.ToNote->LinksIn().RemoveMember(this);
  FData.FromNote->LinksOut().RemoveMember(this);
  FData.Relation->Links().RemoveMember(this);
  TPoolItem::Delete();
}

// Control points may be negative, within the same symmetric limit as positions. Arrow kind, colour
// and style below are stored as given.
void TLinkItem::SetCtrl1X(int value) { Put(FData.Ctrl1X, Units(value)); SetModified(true); }
void TLinkItem::SetCtrl1Y(int value) { Put(FData.Ctrl1Y, Units(value)); SetModified(true); }
void TLinkItem::SetCtrl2X(int value) { Put(FData.Ctrl2X, Units(value)); SetModified(true); }
void TLinkItem::SetCtrl2Y(int value) { Put(FData.Ctrl2Y, Units(value)); SetModified(true); }
void TLinkItem::SetArrowKind(TByte value) { Put(FData.ArrowKind, value); SetModified(true); }
void TLinkItem::SetLineWidth(int value) { Put(FData.LineWidth, std::clamp(value, 0, MaxLineWidth)); SetModified(true); }
void TLinkItem::SetLineColor(TColor value) { Put(FData.LineColor, value); SetModified(true); }
void TLinkItem::SetLineStyle(int value) { Put(FData.LineStyle, value); SetModified(true); }

// ---------------------------------------------------------------- TRelationItem

TRelationItem::TRelationItem(TPoolItemList* pool, TRelation record) : TPoolItem(pool), FData(std::move(record)) {}

void TRelationItem::Delete() {
  TStepScope edit(History(), "Delete", this);
  // Each link also leaves its sheet and both notes through its own Delete, so no link survives
  // without a relation type.
  FLinks.DeleteMembers();
  TPoolItem::Delete();
}

// Relation types have no tree node list, so there is no navigator text to update.
void TRelationItem::SetCaption(const std::string& value) {
  TStepScope edit(History(), "Rename", this);
  Put(FData.Caption, value);
  SetModified(true);
}

// ---------------------------------------------------------------- TTreeNodeItem

TTreeNodeItem::TTreeNodeItem(TPoolItemList* pool, const TTreeNodeInfo& record) : TPoolItem(pool), FData(record) {
  // Finds the list of whichever item the node shows. FJoined stays null for a null item or a kind
  // without such a list, for example a link, and the node is then in no item's list.
  TPoolItem* shown = FData.Item;
  if (auto* sheet = dynamic_cast<TSheetItem*>(shown)) FJoined = &sheet->TreeNodes();
  else if (auto* note = dynamic_cast<TNoteItem*>(shown)) FJoined = &note->TreeNodes();
  else if (auto* att = dynamic_cast<TAttachItem*>(shown)) FJoined = &att->TreeNodes();
  else if (auto* pos = dynamic_cast<TPosItem*>(shown)) FJoined = &pos->TreeNodes();
  if (FJoined) FJoined->AddMember(this);
}

// Opens no history step, unlike the other items' Delete: nodes are display state, and
// ShowItemAgain asks the navigators for them again after undo or redo.
void TTreeNodeItem::Delete() {
  if (FJoined) FJoined->RemoveMember(this);
  if (TModelUi* ui = ModelUi(); ui && FData.Node) ui->DeleteNode(FData.Node);
  TPoolItem::Delete();
}

// ---------------------------------------------------------------- names and nodes

std::string ItemTitle(const TPoolItem* item) {
  // A position has no caption and borrows its note's: Position of "Budget". Null and kinds not
  // tested here, such as tree nodes, end as "Item".
  auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
  if (auto* n = dynamic_cast<const TNoteItem*>(item)) return "Note " + quoted(n->Caption());
  if (auto* s = dynamic_cast<const TSheetItem*>(item)) return "Sheet " + quoted(s->Caption());
  if (auto* a = dynamic_cast<const TAttachItem*>(item)) return "Attachment " + quoted(a->Caption());
  if (auto* p = dynamic_cast<const TPosItem*>(item)) return "Position of " + quoted(p->Note()->Caption());
  if (dynamic_cast<const TLinkItem*>(item)) return "Link";
  if (auto* r = dynamic_cast<const TRelationItem*>(item)) return "Relation Type " + quoted(r->Caption());
  return "Item";
}

// For kinds without tree nodes, such as links, nodes stays null and neither branch does anything.
// The MemberCount test when putting back keeps an item that still has nodes from being offered
// again.
void ShowItemAgain(TPoolItem* item, bool present) {
  TRelationShip* nodes = nullptr;
  if (auto* n = dynamic_cast<TNoteItem*>(item)) nodes = &n->TreeNodes();
  else if (auto* s = dynamic_cast<TSheetItem*>(item)) nodes = &s->TreeNodes();
  else if (auto* a = dynamic_cast<TAttachItem*>(item)) nodes = &a->TreeNodes();
  else if (auto* p = dynamic_cast<TPosItem*>(item)) nodes = &p->TreeNodes();
  if (!present) {
    // As a delete does: the navigator's nodes of an item taken out go with it.
    if (nodes) nodes->DeleteMembers();
    return;
  }
  // As the add operations do; the navigator finds the item's place itself.
  if (TModelUi* ui = ModelUi(); ui && nodes && nodes->MemberCount() == 0) ui->RefreshNavigators(item);
}

// Undo and redo put fields back without going through the setters, so the display work of
// SetCaption, SetX and SetY is repeated here from the item's current values.
void ShowItemChanged(TPoolItem* item) {
  if (auto* n = dynamic_cast<TNoteItem*>(item)) {
    for (TPoolItem* pos : n->Positions()) RenameNodes(static_cast<TPosItem*>(pos)->TreeNodes(), n->Caption());
    RenameNodes(n->TreeNodes(), n->Caption());
  } else if (auto* s = dynamic_cast<TSheetItem*>(item)) {
    RenameNodes(s->TreeNodes(), s->Caption());
  } else if (auto* a = dynamic_cast<TAttachItem*>(item)) {
    RenameNodes(a->TreeNodes(), a->Caption());
  } else if (auto* p = dynamic_cast<TPosItem*>(item)) {
    // Both coordinates must be non-negative here, because this call does not know which one
    // changed: X 10 with Y -1 leaves the image alone.
    if (p->IsPlaced() && !p->Note()->IsAggregation() && p->TreeNodes().MemberCount() > 0)
      if (TModelUi* ui = ModelUi()) ui->SetNodeImage(p->TreeNodes().MemberAs<TTreeNodeItem>(0)->Node(), 4, 4);
  }
}
