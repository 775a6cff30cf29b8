// Feeds arbitrary bytes to the data-file readers. The first byte picks the reader, load or import,
// the IDLoad mode and the file's encoding; the rest is the file. Any outcome but success or TModelError is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Container.h"
#include "ModelError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  TContainer p;
  // A few items so that references can resolve, and the reader's own items can be reached.
  TSheetItem* sheet = p.SheetPool().AddRecord(TSheet{});
  p.SheetPool().AddRecord(TSheet{});
  TNoteItem* note = p.NotePool().AddRecord(TNote{});
  p.NotePool().AddRecord(TNote{});
  TRelationItem* relation = p.RelationPool().AddRecord(TRelation{});
  TPosition pos;
  pos.Note = note;
  pos.Sheet = sheet;
  p.PosPool().AddRecord(pos);
  TLink link;
  link.FromNote = note;
  link.ToNote = note;
  link.Sheet = sheet;
  link.Relation = relation;
  p.LinkPool().AddRecord(link);

  TPool* pools[] = {&p.SheetPool(), &p.NotePool(), &p.RelationPool(), &p.PosPool(), &p.AttachPool(), &p.LinkPool()};
  TPool& pool = *pools[control % 6];
  const TImportOffsets offsets{1, 1, 0, 1, 1, 1};
  const TTextEncoding encodings[] = {TTextEncoding::Cp1252, TTextEncoding::Utf8, TTextEncoding::Detect,
                                     TTextEncoding::Cp1252};
  SetIDLoadMode((control & 0x80) != 0);
  try {
    pool.LoadData(bytes, "fuzz.dat", (control & 0x40) ? &offsets : nullptr, encodings[(control >> 4) & 3]);
  } catch (const TModelError&) {
  }
  SetIDLoadMode(false);
  // Whatever was read must write out (in the encoding a save would choose) and cascade away cleanly.
  (void)pool.SaveData(pool.TextsFitCp1252() ? TTextEncoding::Cp1252 : TTextEncoding::Utf8);
  while (p.SheetCount() > 0) p.Sheet(0)->Delete();
  while (p.NoteCount() > 0) p.Note(0)->Delete();
  return 0;
}
