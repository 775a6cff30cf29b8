/*
 * Turns the project's data files into items and back, one file for each pool. Load and Import pass
 * the bytes to LoadData, which settles the encoding; Read then cuts lines into records, shifts
 * their numbers for an import, and gives each record to AddRecord or AppendLoaded as the
 * process-wide ID load mode says. Files refer to items by their position in a pool, so the pools
 * must be wired and the referenced ones filled first: sheets before notes, and both before
 * positions and links. Write goes the other way and takes the numbers from the current positions.
 */
#include "Pools.h"

#include <charconv>
#include <string>
#include <utility>

#include "DataFormat.h"
#include "History.h"
#include "ModelError.h"

using jexdata::NextField;

namespace {

// Read picks the way in by this flag: on, records go through AddRecord, which opens a history step
// and marks the pool modified; off, through AppendLoaded. Read does not reset it.
bool gIDLoad = false;

// Walks the lines of a data file held in memory. Lines end in CR LF; a lone LF or CR also ends
// one, so files edited on other systems still read.
class TLineReader {
public:
  // Both arguments are only referred to, and the lines handed out are views into data, so the
  // buffer and the name must outlive the reader.
  TLineReader(std::string_view data, const std::string& where) : FData(data), FWhere(where) {}

  bool AtEnd() const { return FPos >= FData.size(); }
  int LineNo() const { return FLineNo; }

  std::string_view NextLine() {
    if (AtEnd()) Fail("the record is cut off at the end of the file");
    const std::size_t start = FPos;
    std::size_t end = start;
    while (end < FData.size() && FData[end] != '\n' && FData[end] != '\r') ++end;
    FPos = end;
    // Every writer ends each record with CR LF: a last line without one was cut off, and its
    // last field (a number, say) would load shortened.
    if (FPos == FData.size()) {
      // Counted before failing so the message names the cut line itself, as FLineNo otherwise
      // holds the last complete line.
      ++FLineNo;
      Fail("the record is cut off at the end of the file (its line has no end); the file is damaged");
    }
    // Each part is optional: CR LF is taken whole, a lone CR or LF by one of the two tests, and an
    // empty line comes back as an empty view.
    if (FPos < FData.size() && FData[FPos] == '\r') ++FPos;
    if (FPos < FData.size() && FData[FPos] == '\n') ++FPos;
    ++FLineNo;
    return FData.substr(start, end - start);
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw TModelError(FWhere + ", line " + std::to_string(FLineNo) + ": " + what);
  }

  int Int(std::string_view field, const char* name) const {
    int value = 0;
    const char* first = field.data();
    const char* last = first + field.size();
    auto res = std::from_chars(first, last, value);
    // The whole field must be a number in int range: "12x" stops at the x, and "+5" or " 5" does
    // not start, since from_chars takes neither a plus sign nor leading blanks.
    if (field.empty() || res.ec != std::errc() || res.ptr != last) {
      std::string shown(field.substr(0, 40));
      // The bytes are in the file's encoding while messages are UTF-8, so all but printable ASCII
      // is replaced.
      for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
      Fail(std::string(name) + (field.empty() ? " is missing" : " \"" + shown + "\" is not an integer"));
    }
    return value;
  }

  TByte Byte(std::string_view field, const char* name) const {
    const int value = Int(field, name);
    if (value < 0 || value > 255) Fail(std::string(name) + " " + std::to_string(value) + " is out of range 0..255");
    return static_cast<TByte>(value);
  }

  TColor Color(std::string_view field, const char* name) const {
    // Colours are read as signed integers: -1 becomes 0xFFFFFFFF here, while 4294967295 already
    // fails in Int.
    return static_cast<TColor>(static_cast<std::uint32_t>(Int(field, name)));
  }

  // number + offset, failing instead of overflowing.
  int Shift(int value, int offset, const char* name) const {
    int out = 0;
    if (__builtin_add_overflow(value, offset, &out)) Fail(std::string(name) + " is out of range");
    return out;
  }

  // Runs one record's append, adding the place to a resolution error.
  template <class F>
  void Append(F&& f) const {
    // Errors from Resolve name no file, so their text is thrown again behind the place. Other
    // exceptions, such as std::bad_alloc, pass through unchanged.
    try {
      f();
    } catch (const TModelError& e) {
      Fail(e.what());
    }
  }

private:
  std::string_view FData;
  const std::string& FWhere;
  std::size_t FPos = 0;
  int FLineNo = 0;
};

// Turns a number from a file into the item at that position: a pool of 3 accepts 0 to 2, and -1 or
// 3 throws. The item must already be in the pool, as nothing is looked up later.
template <class Pool>
auto Resolve(const Pool* pool, int number, const char* what) {
  if (!pool) throw TModelError(std::string("no ") + what + " pool to resolve references");
  if (number < 0 || number >= pool->Count())
    throw TModelError(std::string(what) + " number " + std::to_string(number) + " does not exist");
  return pool->Items(number);
}

// The reverse of Resolve; gives -1 for no pool, no item, or an item no longer in the pool.
template <class Pool>
int Number(const Pool* pool, const TPoolItem* item) {
  return pool && item ? pool->IndexOf(item) : -1;
}

}  // namespace

bool IDLoadMode() { return gIDLoad; }
void SetIDLoadMode(bool on) { gIDLoad = on; }

// ---------------------------------------------------------------- TPool

void TPool::Load(const std::string& fileName, TTextEncoding enc) {
  // Read works on views into these bytes, so they must stay alive until LoadData returns.
  const jexdata::TFileBytes bytes(fileName);
  LoadData(bytes.Data(), fileName, nullptr, enc);
}

void TPool::Import(const std::string& fileName, const TImportOffsets& offsets, TTextEncoding enc) {
  const jexdata::TFileBytes bytes(fileName);
  LoadData(bytes.Data(), fileName, &offsets, enc);
}

void TPool::Save(const std::string& fileName, TTextEncoding enc) {
  jexdata::TRecordWriter out(fileName);
  Write(out, enc);
  out.Finish();
  // Comes last, so it is not reached when Write or Finish throws.
  jexdata::CommitTempFile(fileName);
}

void TPool::LoadData(std::string_view data, const std::string& where, const TImportOffsets* offsets,
                     TTextEncoding enc) {
  // Detect is settled once for the whole data, because Read compares enc with Cp1252 to decide
  // what it may note on the items.
  Read(data, where, offsets, enc == TTextEncoding::Detect ? jexdata::DetectEncoding(data) : enc);
}

std::string TPool::SaveData(TTextEncoding enc) const {
  jexdata::TRecordWriter out;
  Write(out, enc);
  return out.Take();
}

namespace {
// Goes over the full list whatever the subset, stops at the first item that does not fit, and
// gives true for an empty pool. The cast is unchecked, so Item must be the pool's own item type.
template <class Item, class Fits>
bool AllFit(const TPoolItemList& pool, Fits fits) {
  for (int i = 0; i < pool.AllCount(); ++i)
    if (!fits(*static_cast<const Item*>(pool.AllItems(i)))) return false;
  return true;
}
}  // namespace

bool TNotePool::TextsFitCp1252() const {
  return AllFit<TNoteItem>(*this, [](const TNoteItem& n) { return n.FitsCp1252File(); });
}
bool TSheetPool::TextsFitCp1252() const {
  return AllFit<TSheetItem>(*this, [](const TSheetItem& s) { return s.FitsCp1252File(); });
}
bool TRelationPool::TextsFitCp1252() const {
  return AllFit<TRelationItem>(*this, [](const TRelationItem& r) { return jexdata::FitsCp1252FileShort(r.Caption()); });
}
bool TAttachPool::TextsFitCp1252() const {
  return AllFit<TAttachItem>(*this, [](const TAttachItem& a) {
    return jexdata::FitsCp1252FileShort(a.Caption()) && jexdata::FitsCp1252FileShort(a.Location()) &&
           jexdata::FitsCp1252FileShort(a.Description());
  });
}

// ---------------------------------------------------------------- notes

void TNotePool::Wire(TAttachPool* attachments, TPosPool* positions, TLinkPool* links, TNoteTreePool* tree,
                     TSheetPool* sheets) {
  // A null pool is accepted: Resolve then throws when a record needs it, and Number gives -1.
  FAttachments = attachments;
  FPositions = positions;
  FLinks = links;
  FTree = tree;
  FSheets = sheets;
}

// Unlike AppendLoaded, this marks the pool modified and puts the item in an active subset. The
// pool owns the returned item.
TNoteItem* TNotePool::AddRecord(TNote record) {
  // The new item joins its lists and the pool in one step.
  TStepScope step(History(), "Add Note");
  auto* item = new TNoteItem(this, std::move(record));
  Add(item);
  return item;
}

TNoteItem* TNotePool::AppendLoaded(TNote record) {
  // Resolved before the item is made, so a bad number throws with nothing to free. -1 stands for
  // no aggregated sheet and is left alone.
  if (record.AggSheetIndex != -1) record.AggSheet = Resolve(FSheets, record.AggSheetIndex, "sheet");
  auto* item = new TNoteItem(this, std::move(record));
  // Taken before the append, the count is the position the item is about to get: with 3 items held
  // it is 3.
  item->SetIndex(AllCount());
  AppendDirect(item);
  return item;
}

void TNotePool::Read(std::string_view data, const std::string& where, const TImportOffsets* offsets,
                     TTextEncoding enc) {
  TLineReader in(data, where);
  // The old generation ends every text line but the last with 0xFE and a real line break.
  bool old = false;
  if (!in.AtEnd()) {
    TLineReader probe(data, where);
    std::string_view first = probe.NextLine();
    old = !first.empty() && first.back() == jexdata::LineBreak;
  }
  while (!in.AtEnd()) {
    std::string_view line = in.NextLine();
    TNote rec;
    // NextField takes the field off the front of line, so the order of these statements is the
    // order of fields in the file and must not change; the last field is whatever is left.
    rec.ID = in.Int(NextField(line), "note number");
    rec.Caption = jexdata::FieldText(NextField(line), enc);
    rec.PictureFile = jexdata::FieldPath(NextField(line), enc);
    rec.LogoFile = jexdata::FieldPath(NextField(line), enc);
    rec.NoteKind = in.Int(NextField(line), "NoteKind");
    rec.Width = in.Int(NextField(line), "Width");
    rec.Height = in.Int(NextField(line), "Height");
    rec.Color = in.Color(NextField(line), "Color");
    rec.Aux1 = in.Int(NextField(line), "Aux1");
    rec.LogoPos = in.Int(NextField(line), "LogoPos");
    rec.Aux2 = in.Byte(NextField(line), "Aux2");
    rec.Aux3 = in.Int(NextField(line), "Aux3");
    if (old) {
      rec.Text.clear();
      // A closing 0xFE means the text goes on: a text of a, b and c comes from three lines, and
      // after the loop line holds c, 0xFF and the sheet number. If the file ends instead, NextLine
      // throws.
      while (!line.empty() && line.back() == jexdata::LineBreak) {
        rec.Text += jexdata::NextOldTextLine(line);
        line = in.NextLine();
      }
      rec.Text += NextField(line);
      rec.Text = jexdata::FieldText(rec.Text, enc);
    } else {
      rec.Text = jexdata::DecodeText(NextField(line), enc);
    }
    rec.AggSheetIndex = in.Int(line, "aggregated sheet number");
    // Numbers count from the start of the imported file; the offsets move them to places in this
    // project, so note 3 with an offset of 10 becomes 13.
    if (offsets) {
      rec.ID = in.Shift(rec.ID, offsets->Notes, "note number");
      // -1 must stay as it is: shifted by 5 it would name sheet 4.
      if (rec.AggSheetIndex != -1)
        rec.AggSheetIndex = in.Shift(rec.AggSheetIndex, offsets->Sheets, "aggregated sheet number");
    }
    in.Append([&] {
      const TNoteItem* item = IDLoadMode() ? AddRecord(std::move(rec)) : AppendLoaded(std::move(rec));
      // A text of a current Windows-1252 file holds no 0xFE or 0xFF (line breaks and separators
      // there): it fits one.
      if (enc == TTextEncoding::Cp1252 && !old) item->TextFromCp1252File();
    });
  }
}

void TNotePool::Write(jexdata::TRecordWriter& w, TTextEncoding enc) const {
  std::string& out = w.Out();
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const TNoteItem* note = Items(i);
    const TSheetItem* agg = note->AggSheet();
    // The line is given its place i and the sheet's current place, so numbers close up after
    // removals; a note without an aggregated sheet gets -1, which Read takes as none.
    jexdata::AppendNoteLine(out, i, note->Data(), Number(FSheets, agg), enc);
    w.EndRecord();
  }
}

// ---------------------------------------------------------------- sheets

void TSheetPool::Wire(TPosPool* positions, TLinkPool* links, TSheetTreePool* tree, TNotePool* notes) {
  FPositions = positions;
  FLinks = links;
  FTree = tree;
  FNotes = notes;
}

TSheetItem* TSheetPool::AddRecord(TSheet record) {
  TStepScope step(History(), "Add Sheet");
  auto* item = new TSheetItem(this, std::move(record));
  Add(item);
  return item;
}

// A sheet names no other item by number, so this resolves nothing, and sheets can be loaded before
// the notes, positions and links that refer to them.
TSheetItem* TSheetPool::AppendLoaded(TSheet record) {
  auto* item = new TSheetItem(this, std::move(record));
  item->SetIndex(AllCount());
  AppendDirect(item);
  return item;
}

void TSheetPool::Read(std::string_view data, const std::string& where, const TImportOffsets* offsets,
                     TTextEncoding enc) {
  TLineReader in(data, where);
  bool current = false;
  if (!in.AtEnd()) {
    TLineReader probe(data, where);
    // Only a first line equal to the marker means the current generation. The real reader skips it
    // only then, since in an old file that line is already the first sheet.
    current = probe.NextLine() == jexdata::SheetMarker;
    if (current) in.NextLine();
  }
  while (!in.AtEnd()) {
    std::string_view line = in.NextLine();
    TSheet rec;
    rec.ID = in.Int(NextField(line), "sheet number");
    rec.Caption = jexdata::FieldText(NextField(line), enc);
    rec.Color = in.Color(NextField(line), "Color");
    rec.Width = in.Int(NextField(line), "Width");
    rec.Height = in.Int(NextField(line), "Height");
    rec.Zoom = in.Int(NextField(line), "Zoom");
    if (current) {
      rec.Aux1 = in.Int(NextField(line), "Aux1");
      rec.Aux2 = in.Int(NextField(line), "Aux2");
      // The description closes with 0xFF; a line cut before it keeps what is there.
      const std::size_t end = line.find(jexdata::FieldSep);
      rec.Description = jexdata::DecodeText(line.substr(0, end), enc);
    } else {
      // The old generation has no Aux1 (it keeps its default) and a multi-line description.
      rec.Aux2 = in.Int(NextField(line), "Aux2");
      // The description is the last field, so it ends with the first line that does not close with
      // 0xFE; no separator is looked for.
      while (!line.empty() && line.back() == jexdata::LineBreak) {
        rec.Description += jexdata::NextOldTextLine(line);
        line = in.NextLine();
      }
      rec.Description += line;
      // Added to a one-line or empty description as well, before decoding: "Plan" goes into
      // FieldText as "Plan\r\n".
      rec.Description += "\r\n";
      rec.Description = jexdata::FieldText(rec.Description, enc);
    }
    if (offsets) rec.ID = in.Shift(rec.ID, offsets->Sheets, "sheet number");
    in.Append([&] {
      const TSheetItem* item = IDLoadMode() ? AddRecord(std::move(rec)) : AppendLoaded(std::move(rec));
      if (enc == TTextEncoding::Cp1252 && current) item->DescriptionFromCp1252File();
    });
  }
}

void TSheetPool::Write(jexdata::TRecordWriter& w, TTextEncoding enc) const {
  std::string& out = w.Out();
  // Written even when there are no sheets, so the next Read takes the current branch and expects
  // Aux1.
  out += jexdata::SheetMarker;
  out += "\r\n";
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    jexdata::AppendSheetLine(out, i, Items(i)->Data(), enc);
    w.EndRecord();
  }
}

// ---------------------------------------------------------------- relation types

void TRelationPool::Wire(TLinkPool* links) { FLinks = links; }

TRelationItem* TRelationPool::AddRecord(TRelation record) {
  TStepScope step(History(), "Add Relation Type");
  auto* item = new TRelationItem(this, std::move(record));
  Add(item);
  return item;
}

// Relation types refer to nothing by number, but must be in their pool before links are read.
TRelationItem* TRelationPool::AppendLoaded(TRelation record) {
  auto* item = new TRelationItem(this, std::move(record));
  item->SetIndex(AllCount());
  AppendDirect(item);
  return item;
}

void TRelationPool::Read(std::string_view data, const std::string& where, const TImportOffsets* offsets,
                     TTextEncoding enc) {
  TLineReader in(data, where);
  while (!in.AtEnd()) {
    std::string_view line = in.NextLine();
    TRelation rec;
    rec.ID = in.Int(NextField(line), "relation number");
    rec.Caption = jexdata::FieldText(NextField(line), enc);
    // The last field is the whole rest of the line, so an extra separator or field behind it makes
    // Int fail.
    rec.Aux = in.Int(line, "Aux");
    if (offsets) rec.ID = in.Shift(rec.ID, offsets->Relations, "relation number");
    in.Append([&] {
      if (IDLoadMode()) AddRecord(std::move(rec));
      else AppendLoaded(std::move(rec));
    });
  }
}

void TRelationPool::Write(jexdata::TRecordWriter& w, TTextEncoding enc) const {
  std::string& out = w.Out();
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    jexdata::AppendRelationLine(out, i, Items(i)->Data(), enc);
    w.EndRecord();
  }
}

// ---------------------------------------------------------------- positions

void TPosPool::Wire(TSheetPool* sheets, TNotePool* notes, TPosTreePool* tree) {
  FSheets = sheets;
  FNotes = notes;
  FTree = tree;
}

// Looks up no numbers: the caller sets record.Sheet and record.Note first, as Read does in ID load
// mode.
TPosItem* TPosPool::AddRecord(TPosition record) {
  TStepScope step(History(), "Place Note");
  auto* item = new TPosItem(this, std::move(record));
  Add(item);
  return item;
}

TPosItem* TPosPool::AppendLoaded(TPosition record) {
  // Unlike a note's aggregated sheet, neither reference may be -1; both are resolved before the
  // item is made.
  record.Sheet = Resolve(FSheets, record.SheetIndex, "sheet");
  record.Note = Resolve(FNotes, record.NoteIndex, "note");
  auto* item = new TPosItem(this, std::move(record));
  item->SetIndex(AllCount());
  AppendDirect(item);
  return item;
}

void TPosPool::Read(std::string_view data, const std::string& where, const TImportOffsets* offsets,
                     TTextEncoding) {
  TLineReader in(data, where);
  while (!in.AtEnd()) {
    std::string_view line = in.NextLine();
    TPosition rec;
    rec.ID = in.Int(NextField(line), "position number");
    rec.NoteIndex = in.Int(NextField(line), "note number");
    rec.SheetIndex = in.Int(NextField(line), "sheet number");
    rec.X = in.Int(NextField(line), "X");
    rec.Y = in.Int(line, "Y");
    if (offsets) {
      // Each number has its own offset: with offsets of 10 notes and 2 sheets, a placement of note
      // 0 on sheet 0 becomes note 10 on sheet 2.
      rec.ID = in.Shift(rec.ID, offsets->Positions, "position number");
      rec.NoteIndex = in.Shift(rec.NoteIndex, offsets->Notes, "note number");
      rec.SheetIndex = in.Shift(rec.SheetIndex, offsets->Sheets, "sheet number");
    }
    in.Append([&] {
      if (IDLoadMode()) {
        // A position cannot exist without its note and sheet: resolve them by number.
        rec.Sheet = Resolve(FSheets, rec.SheetIndex, "sheet");
        rec.Note = Resolve(FNotes, rec.NoteIndex, "note");
        AddRecord(std::move(rec));
      } else {
        AppendLoaded(std::move(rec));
      }
    });
  }
}

void TPosPool::Write(jexdata::TRecordWriter& w, TTextEncoding) const {
  std::string& out = w.Out();
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const TPosItem* pos = Items(i);
    // The numbers come from the linked items, not from NoteIndex and SheetIndex, which go out of
    // date: once an earlier note is removed, note 5 is written as 4.
    jexdata::AppendPositionLine(out, i, Number(FNotes, pos->Note()), Number(FSheets, pos->Sheet()), pos->X(),
                                pos->Y());
    w.EndRecord();
  }
}

// ---------------------------------------------------------------- attachments

void TAttachPool::Wire(TNotePool* notes, TAttachTreePool* tree) {
  FNotes = notes;
  FTree = tree;
}

TAttachItem* TAttachPool::AddRecord(TAttachment record) {
  TStepScope step(History(), "Add Attachment");
  auto* item = new TAttachItem(this, std::move(record));
  Add(item);
  return item;
}

TAttachItem* TAttachPool::AppendLoaded(TAttachment record) {
  // Notes must be loaded before attachments; an attachment has to have a note, so -1 throws as
  // well.
  record.Note = Resolve(FNotes, record.NoteIndex, "note");
  auto* item = new TAttachItem(this, std::move(record));
  item->SetIndex(AllCount());
  AppendDirect(item);
  return item;
}

void TAttachPool::Read(std::string_view data, const std::string& where, const TImportOffsets* offsets,
                     TTextEncoding enc) {
  TLineReader in(data, where);
  while (!in.AtEnd()) {
    std::string_view line = in.NextLine();
    TAttachment rec;
    rec.ID = in.Int(NextField(line), "attachment number");
    rec.NoteIndex = in.Int(NextField(line), "note number");
    rec.Caption = jexdata::FieldText(NextField(line), enc);
    // Kept raw for now: how to decode it depends on LocationKind, the last field of the line.
    const std::string_view location = NextField(line);
    rec.Description = jexdata::DecodeText(NextField(line), enc);
    rec.LocationKind = in.Byte(line, "LocationKind");
    // Kind 0 is decoded as a path, the kinds 1 to 255 as text.
    rec.Location = rec.LocationKind == 0 ? jexdata::FieldPath(location, enc) : jexdata::FieldText(location, enc);
    if (offsets) {
      rec.ID = in.Shift(rec.ID, offsets->Attachments, "attachment number");
      rec.NoteIndex = in.Shift(rec.NoteIndex, offsets->Notes, "note number");
    }
    in.Append([&] {
      if (IDLoadMode()) {
        rec.Note = Resolve(FNotes, rec.NoteIndex, "note");
        AddRecord(std::move(rec));
      } else {
        AppendLoaded(std::move(rec));
      }
    });
  }
}

void TAttachPool::Write(jexdata::TRecordWriter& w, TTextEncoding enc) const {
  std::string& out = w.Out();
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const TAttachItem* att = Items(i);
    // The note is looked up by its present position, so the reference stays right when earlier
    // notes are gone.
    jexdata::AppendAttachmentLine(out, i, Number(FNotes, att->Note()), att->Data(), enc);
    w.EndRecord();
  }
}

// ---------------------------------------------------------------- links

void TLinkPool::Wire(TSheetPool* sheets, TNotePool* notes, TRelationPool* relations) {
  FSheets = sheets;
  FNotes = notes;
  FRelations = relations;
}

TLinkItem* TLinkPool::AddRecord(TLink record) {
  TStepScope step(History(), "Add Link");
  auto* item = new TLinkItem(this, std::move(record));
  Add(item);
  return item;
}

namespace {
// Shared by both ways in, so they accept the same numbers. All four items must exist, with no -1
// for none; a link whose two ends are the same note passes.
void ResolveLink(TLink& rec, const TSheetPool* sheets, const TNotePool* notes, const TRelationPool* relations) {
  rec.Sheet = Resolve(sheets, rec.SheetIndex, "sheet");
  rec.FromNote = Resolve(notes, rec.FromIndex, "note");
  rec.ToNote = Resolve(notes, rec.ToIndex, "note");
  rec.Relation = Resolve(relations, rec.RelationIndex, "relation type");
}
}  // namespace

TLinkItem* TLinkPool::AppendLoaded(TLink record) {
  ResolveLink(record, FSheets, FNotes, FRelations);
  auto* item = new TLinkItem(this, std::move(record));
  item->SetIndex(AllCount());
  AppendDirect(item);
  return item;
}

void TLinkPool::Read(std::string_view data, const std::string& where, const TImportOffsets* offsets,
                     TTextEncoding) {
  TLineReader in(data, where);
  while (!in.AtEnd()) {
    std::string_view line = in.NextLine();
    TLink rec;
    rec.ID = in.Int(NextField(line), "link number");
    rec.SheetIndex = in.Int(NextField(line), "sheet number");
    rec.FromIndex = in.Int(NextField(line), "from-note number");
    rec.ToIndex = in.Int(NextField(line), "to-note number");
    rec.RelationIndex = in.Int(NextField(line), "relation number");
    rec.Ctrl1X = in.Int(NextField(line), "Ctrl1X");
    rec.Ctrl1Y = in.Int(NextField(line), "Ctrl1Y");
    rec.Ctrl2X = in.Int(NextField(line), "Ctrl2X");
    rec.Ctrl2Y = in.Int(NextField(line), "Ctrl2Y");
    rec.ArrowKind = in.Byte(NextField(line), "ArrowKind");
    rec.LineWidth = in.Int(NextField(line), "LineWidth");
    rec.LineColor = in.Color(NextField(line), "LineColor");
    rec.LineStyle = in.Int(NextField(line), "LineStyle");
    rec.Aux = in.Int(line, "Aux");
    // Only the link's own number and its four references move; control points, width and the rest
    // are not item numbers.
    if (offsets) {
      rec.ID = in.Shift(rec.ID, offsets->Links, "link number");
      rec.SheetIndex = in.Shift(rec.SheetIndex, offsets->Sheets, "sheet number");
      rec.FromIndex = in.Shift(rec.FromIndex, offsets->Notes, "from-note number");
      rec.ToIndex = in.Shift(rec.ToIndex, offsets->Notes, "to-note number");
      rec.RelationIndex = in.Shift(rec.RelationIndex, offsets->Relations, "relation number");
    }
    in.Append([&] {
      if (IDLoadMode()) {
        // Must come before the move: the lambda holds rec by reference, and AddRecord takes its
        // contents over.
        ResolveLink(rec, FSheets, FNotes, FRelations);
        AddRecord(std::move(rec));
      } else {
        AppendLoaded(std::move(rec));
      }
    });
  }
}

void TLinkPool::Write(jexdata::TRecordWriter& w, TTextEncoding) const {
  std::string& out = w.Out();
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const TLinkItem* link = Items(i);
    // All four numbers are looked up anew, each in the pool Read resolves it from; an item missing
    // from its pool would give -1, which Read refuses.
    jexdata::AppendLinkLine(out, i, Number(FSheets, link->Sheet()), Number(FNotes, link->FromNote()),
                            Number(FNotes, link->ToNote()), Number(FRelations, link->Relation()), link->Data());
    w.EndRecord();
  }
}

// ---------------------------------------------------------------- tree nodes

TTreeNodeItem* TTreeNodePool::AddTreeNode(const TTreeNodeInfo& info) {
  // No step scope, unlike the AddRecord methods: tree pools have no history, so a removed node is
  // freed at once instead of being kept.
  auto* item = new TTreeNodeItem(this, info);
  Add(item);
  return item;
}
