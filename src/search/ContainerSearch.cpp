/*
 * Finds the notes, sheets and attachments of a container that meet stored terms and colours, and
 * marks them as their pools' subsets. Criteria are set first, and RunSearch then picks a search by
 * the name of its scope. A search prepares its terms once, walks a pool by index, collects one hit
 * flag per item and hands the flags to the pool. Searches of a single pool need all active
 * criteria to hold, while the global one takes an item as soon as one group of criteria does. Note
 * texts and sheet descriptions come through a cache that is pruned after each search.
 */
#include "ContainerSearch.h"

#include "Container.h"
#include "CaseFold.h"
#include "FindWord.h"
#include "Items.h"

#include <unordered_set>

namespace {

using search::Contains;

// The cache's lanes: the pools searches walk in order.
constexpr int NoteLane = 0;
constexpr int SheetLane = 1;

// The words of a term: cut at every single space, empty words dropped (they never match).
std::vector<std::string> Words(std::string_view term) {
  std::vector<std::string> words;
  for (;;) {
    const std::size_t space = term.find(' ');
    // Without a further space this is npos, and substr then takes the whole rest as the last word.
    std::string_view word = term.substr(0, space);
    if (!word.empty()) words.emplace_back(word);
    if (space == std::string_view::npos) break;
    term.remove_prefix(space + 1);
  }
  return words;
}

// A caption-like value in the case a group compares with; folded into a reused buffer.
class TCased {
public:
  // The view returned points either at the value itself or at the shared buffer. In the second
  // case the next folding call overwrites it, so it must be used up before that.
  std::string_view Of(const std::string& value, bool caseSensitive) {
    if (caseSensitive) return value;
    casefold::FoldInto(value, FBuf);
    return FBuf;
  }

private:
  std::string FBuf;
};

}  // namespace

// The cache may be shared with others. Without one the search makes its own, so FTexts can be used
// without a check. The project may be null, which RunSearch and Clear test for.
TContainerSearch::TContainerSearch(TContainer* project, std::shared_ptr<TPlainTextCache> texts)
    : FProject(project), FTexts(texts ? std::move(texts) : std::make_shared<TPlainTextCache>()) {}

// Callers count terms from 1 to 4, the arrays from 0. Any other number is ignored.
void TContainerSearch::SetTerm(TSearchField field, int k, const std::string& term) {
  if (k >= 1 && k <= 4) Group(field).Terms[static_cast<std::size_t>(k - 1)] = term;
}

void TContainerSearch::SetPresent(TSearchField field, int k, bool present) {
  if (k >= 1 && k <= 4) Group(field).Presence[static_cast<std::size_t>(k - 1)] = present;
}

void TContainerSearch::SetCaseSensitive(TSearchField field, bool on) { Group(field).CaseSensitive = on; }

void TContainerSearch::SetColorCheck(TSearchColor which, bool on) { FColors[static_cast<std::size_t>(Idx(which))].Check = on; }

void TContainerSearch::SetColor(TSearchColor which, TColor color) {
  FColors[static_cast<std::size_t>(Idx(which))].Color = color;
}

const std::string& TContainerSearch::Term(TSearchField field, int k) const {
  // Gives the reference something lasting to point at when k is out of range.
  static const std::string none;
  return k >= 1 && k <= 4 ? Group(field).Terms[static_cast<std::size_t>(k - 1)] : none;
}

bool TContainerSearch::Present(TSearchField field, int k) const {
  return k >= 1 && k <= 4 && Group(field).Presence[static_cast<std::size_t>(k - 1)];
}

// True when at least one word of the term occurs in the text. Unlike FieldTest it finds nothing
// for an empty term, because there is no word to look for.
bool TContainerSearch::MatchTerm(std::string_view term, std::string_view text, bool caseSensitive) {
  // Declared outside the branch because term and text become views of these strings and are read
  // after it.
  std::string lowerTerm, lowerText;
  if (!caseSensitive) {
    lowerTerm = casefold::Fold(term);
    lowerText = casefold::Fold(text);
    term = lowerTerm;
    text = lowerText;
  }
  for (const std::string& w : Words(term))
    if (Contains(text, w)) return true;
  return false;
}

// Does the work that depends only on the terms, folding, cutting and hashing, once per search
// instead of once per item.
TContainerSearch::TPreparedGroup TContainerSearch::Prepare(TSearchField f) const {
  const TGroup& g = Group(f);
  TPreparedGroup p;
  p.CaseSensitive = g.CaseSensitive;
  for (std::size_t k = 0; k < 4; ++k) {
    p.AnyPresent = p.AnyPresent || g.Presence[k];
    // Judged on the raw term. A term of spaces alone is not empty yet has no words, so it matches
    // nothing, while an empty term passes everything.
    p.Terms[k].Empty = g.Terms[k].empty();
    p.Terms[k].Words = Words(g.CaseSensitive ? g.Terms[k] : casefold::Fold(g.Terms[k]));
    // Pairs runs parallel to Words: entry i holds the hashes of word i, and FieldTest relies on
    // that.
    for (const std::string& w : p.Terms[k].Words) p.Terms[k].Pairs.push_back(TPairSet::HashesOf(w));
  }
  return p;
}

namespace {

// Field test k: passes when the term is empty, else when one of its words occurs.
template <class TPrep>
bool FieldTest(const TPrep& term, std::string_view text) {
  if (term.Empty) return true;
  for (const std::string& w : term.Words)
    if (Contains(text, w)) return true;
  return false;
}

// The same on a cached text: words with a pair the text lacks are not looked for.
template <class TPrep>
bool FieldTest(const TPrep& term, const TCachedText& text) {
  if (term.Empty) return true;
  // The pair set can only rule a word out. When it has all the word's pairs, or when the text has
  // no set, the text itself is still searched.
  for (std::size_t i = 0; i < term.Words.size(); ++i)
    if ((!text.Pairs || text.Pairs->HasAll(term.Pairs[i])) && Contains(text.Text, term.Words[i])) return true;
  return false;
}

// All four terms must pass, each by any one of its words. A group of empty terms passes every
// text, so the global search asks for AnyPresent first.
template <class TGroupP, class TText>
bool AllFieldTests(const TGroupP& g, const TText& text) {
  for (const auto& t : g.Terms)
    if (!FieldTest(t, text)) return false;
  return true;
}

// Which placement criteria each sheet meets, by the sheet's position in its pool: bit k for
// placement term k, bit 4 for the placement colour. A note's placement tests then only look at
// its positions' sheets.
template <class TGroupP>
std::vector<unsigned char> SheetPlacementBits(const TContainer& project, const TGroupP& placement, bool colorCheck,
                                              TColor color) {
  // Folds and tests each caption once here, however many notes have positions on the sheet.
  const TSheetPool& sheets = project.SheetPool();
  std::vector<unsigned char> bits(static_cast<std::size_t>(sheets.AllCount()));
  TCased cased;
  for (int i = 0; i < sheets.AllCount(); ++i) {
    const auto* sheet = static_cast<const TSheetItem*>(sheets.AllItems(i));
    const std::string_view caption = cased.Of(sheet->Caption(), placement.CaseSensitive);
    unsigned char b = 0;
    // An empty term sets no bit, since PlacementTest passes it without looking. A sheet that meets
    // terms 0 and 2 and the colour gets 1 + 4 + 16 = 21.
    for (std::size_t k = 0; k < 4; ++k)
      if (!placement.Terms[k].Empty && FieldTest(placement.Terms[k], caption)) b |= static_cast<unsigned char>(1u << k);
    if (colorCheck && sheet->Color() == color) b |= 1u << 4;
    bits[static_cast<std::size_t>(i)] = b;
  }
  return bits;
}

// The bits of all the sheets the note has a position on, OR-ed.
unsigned char NotePlacementBits(const TNoteItem* note, const TSheetPool& sheets, const std::vector<unsigned char>& bits) {
  // Because the bits are OR-ed, the criteria may be met on different sheets: term 0 on one and
  // term 1 on another count together.
  unsigned char b = 0;
  for (TPoolItem* m : note->Positions()) {
    const int i = sheets.IndexOf(static_cast<TPosItem*>(m)->Sheet());
    // A position whose sheet is not found in the pool adds nothing.
    if (i >= 0) b |= bits[static_cast<std::size_t>(i)];
  }
  return b;
}

// Placement test k: passes when term k is empty, else when some sheet of the note matches it.
template <class TGroupP>
bool PlacementTest(const TGroupP& placement, std::size_t k, unsigned char noteBits) {
  // The empty term has to be asked about first, as no sheet carries a bit for it.
  return placement.Terms[k].Empty || (noteBits & (1u << k));
}

}  // namespace

// An unknown scope returns before the pruning and leaves subsets and cache as they were.
void TContainerSearch::RunSearch(std::string_view scope) {
  if (!FProject) return;
  if (scope == "Notes") SearchNotes();
  else if (scope == "Sheets") SearchSheets();
  else if (scope == "Attachments") SearchAttachments();
  else if (scope == "Global") SearchGlobal();
  else return;
  PruneTexts();
}

// Switches the criteria off but keeps the terms and colours themselves, so that they can be
// switched on again.
void TContainerSearch::Clear() {
  for (TGroup& g : FGroups) g.Presence.fill(false);
  for (TColorCriterion& c : FColors) c.Check = false;
  if (FProject) FProject->ResetSubsets();
}

// A note must meet every active criterion. The tests run from cheap to costly and stop at the
// first failure, so the text is fetched only for notes that passed everything else.
void TContainerSearch::SearchNotes() {
  FProject->ClearSubsetMode();
  const TPreparedGroup caption = Prepare(TSearchField::NoteCaption);
  const TPreparedGroup text = Prepare(TSearchField::NoteText);
  const TPreparedGroup placement = Prepare(TSearchField::PlacementCaption);
  const TColorCriterion& noteColor = FColors[static_cast<std::size_t>(Idx(TSearchColor::Note))];
  const TColorCriterion& placeColor = FColors[static_cast<std::size_t>(Idx(TSearchColor::Placement))];
  // Only the first placement term counts here, and an empty one sets no condition even when it is
  // switched on.
  const bool placementCaption = placement.Terms[0].Empty ? false : Group(TSearchField::PlacementCaption).Presence[0];
  const bool usePlacement = placeColor.Check || Group(TSearchField::PlacementCaption).Presence[0];
  std::vector<unsigned char> sheetBits;
  if (usePlacement) sheetBits = SheetPlacementBits(*FProject, placement, placeColor.Check, placeColor.Color);
  const auto& textPresence = Group(TSearchField::NoteText).Presence;

  TNotePool& notes = FProject->NotePool();
  const int n = notes.AllCount();
  std::vector<char> hits(static_cast<std::size_t>(n));
  TCased cased;
  for (int i = 0; i < n; ++i) {
    TNoteItem* note = static_cast<TNoteItem*>(notes.AllItems(i));
    // Starts as a hit unless the colour test is on and fails; the later tests can only take the
    // hit away.
    bool hit = !noteColor.Check || note->Color() == noteColor.Color;
    if (hit && Group(TSearchField::NoteCaption).Presence[0])
      hit = FieldTest(caption.Terms[0], cased.Of(note->Caption(), caption.CaseSensitive));
    if (hit && usePlacement) {
      const unsigned char b = NotePlacementBits(note, FProject->SheetPool(), sheetBits);
      // The colour and the caption may come from two different sheets of the note.
      if (placeColor.Check && !(b & (1u << 4))) hit = false;
      if (hit && placementCaption && !(b & 1u)) hit = false;
    }
    // Each text term that is switched on and not empty must match, so several terms narrow the
    // result.
    for (std::size_t k = 0; hit && k < 4; ++k) {
      if (!textPresence[k] || text.Terms[k].Empty) continue;
      // The cached form has to fit the prepared terms, which are folded unless the group is
      // case-sensitive. The stamp goes along with the text, and the lane and index give the item's
      // place in the walk.
      const TCachedText value = text.CaseSensitive ? FTexts->Plain(note, note->TextStamp(), note->Text(), {NoteLane, static_cast<std::size_t>(i)})
                                                    : FTexts->Lower(note, note->TextStamp(), note->Text(), {NoteLane, static_cast<std::size_t>(i)});
      hit = FieldTest(text.Terms[k], value);
    }
    hits[static_cast<std::size_t>(i)] = hit;
  }
  // The flags are in the order of AllItems, one for each item of the pool, hits or not.
  notes.MarkSubset(hits);
  notes.SetSubsetActive(true);
}

void TContainerSearch::SearchSheets() {
  FProject->ClearSubsetMode();
  const TPreparedGroup caption = Prepare(TSearchField::SheetCaption);
  const TColorCriterion& color = FColors[static_cast<std::size_t>(Idx(TSearchColor::Sheet))];
  const bool captionPresent = Group(TSearchField::SheetCaption).Presence[0];

  TSheetPool& sheets = FProject->SheetPool();
  const int n = sheets.AllCount();
  std::vector<char> hits(static_cast<std::size_t>(n));
  TCased cased;
  for (int i = 0; i < n; ++i) {
    TSheetItem* sheet = static_cast<TSheetItem*>(sheets.AllItems(i));
    bool hit = true;
    if (captionPresent) {
      hit = FieldTest(caption.Terms[0], cased.Of(sheet->Caption(), caption.CaseSensitive));
      // The description is looked at only when the option is on and the caption has missed, which
      // saves fetching it for sheets already found.
      if (!hit && FIncludeDescription) {
        const TCachedText d = caption.CaseSensitive
                                   ? FTexts->Plain(sheet, sheet->DescriptionStamp(), sheet->Description(), {SheetLane, static_cast<std::size_t>(i)})
                                   : FTexts->Lower(sheet, sheet->DescriptionStamp(), sheet->Description(), {SheetLane, static_cast<std::size_t>(i)});
        hit = FieldTest(caption.Terms[0], d);
      }
    }
    if (color.Check) hit = hit && sheet->Color() == color.Color;
    hits[static_cast<std::size_t>(i)] = hit;
  }
  sheets.MarkSubset(hits);
  sheets.SetSubsetActive(true);
}

void TContainerSearch::SearchAttachments() {
  FProject->ClearSubsetMode();
  const TPreparedGroup caption = Prepare(TSearchField::AttachmentCaption);
  const TPreparedGroup location = Prepare(TSearchField::AttachmentLocation);
  const bool captionPresent = Group(TSearchField::AttachmentCaption).Presence[0];
  const bool locationPresent = Group(TSearchField::AttachmentLocation).Presence[0];

  TAttachPool& attachments = FProject->AttachPool();
  const int n = attachments.AllCount();
  std::vector<char> hits(static_cast<std::size_t>(n));
  TCased cased;
  for (int i = 0; i < n; ++i) {
    TAttachItem* a = static_cast<TAttachItem*>(attachments.AllItems(i));
    bool hit = true;
    if (captionPresent) hit = FieldTest(caption.Terms[0], cased.Of(a->Caption(), caption.CaseSensitive));
    // Reusing the buffer is possible because the caption's test is finished before the location is
    // folded into it.
    if (hit && locationPresent) hit = FieldTest(location.Terms[0], cased.Of(a->Location(), location.CaseSensitive));
    hits[static_cast<std::size_t>(i)] = hit;
  }
  attachments.MarkSubset(hits);
  attachments.SetSubsetActive(true);
}

// Searches all three pools. Here an item is a hit as soon as one group of criteria accepts it, and
// within a group all non-empty terms must match.
void TContainerSearch::SearchGlobal() {
  // Notes.
  FProject->ClearSubsetMode();
  {
    const TPreparedGroup caption = Prepare(TSearchField::NoteCaption);
    const TPreparedGroup text = Prepare(TSearchField::NoteText);
    const TPreparedGroup placement = Prepare(TSearchField::PlacementCaption);
    const TColorCriterion& noteColor = FColors[static_cast<std::size_t>(Idx(TSearchColor::Note))];
    const TColorCriterion& placeColor = FColors[static_cast<std::size_t>(Idx(TSearchColor::Placement))];
    // Whether a note whose sheets give these bits is a hit through its placements.
    const auto placementHit = [&](unsigned char b) {
      // The placement colour is enough by itself. Otherwise all four placement terms must pass,
      // though they may do so on different sheets.
      return (placeColor.Check && (b & (1u << 4))) ||
             (placement.AnyPresent && PlacementTest(placement, 0, b) && PlacementTest(placement, 1, b) &&
              PlacementTest(placement, 2, b) && PlacementTest(placement, 3, b));
    };
    bool usePlacement = placeColor.Check || placement.AnyPresent;
    std::vector<unsigned char> sheetBits;
    if (usePlacement) {
      sheetBits = SheetPlacementBits(*FProject, placement, placeColor.Check, placeColor.Color);
      // A note's bits are some sheets' bits OR-ed and the test only gains from more bits: when
      // all sheets together fail it, no note passes, and the notes' positions need no visit.
      unsigned char all = 0;
      for (unsigned char b : sheetBits) all |= b;
      // If terms 0 and 1 are set and no sheet has bit 1, the combined bits lack it too and the
      // placement test is dropped for all notes.
      usePlacement = placementHit(all);
    }

    TNotePool& notes = FProject->NotePool();
    const int n = notes.AllCount();
    std::vector<char> hits(static_cast<std::size_t>(n));
    TCased cased;
    for (int i = 0; i < n; ++i) {
      TNoteItem* note = static_cast<TNoteItem*>(notes.AllItems(i));
      // Starts as a miss unless the colour matches, and each later test runs only while there is
      // no hit. The text, the costliest, comes last.
      bool hit = noteColor.Check && note->Color() == noteColor.Color;
      if (!hit && caption.AnyPresent) hit = AllFieldTests(caption, cased.Of(note->Caption(), caption.CaseSensitive));
      if (!hit && usePlacement) hit = placementHit(NotePlacementBits(note, FProject->SheetPool(), sheetBits));
      if (!hit && text.AnyPresent) {
        const TCachedText value = text.CaseSensitive ? FTexts->Plain(note, note->TextStamp(), note->Text(), {NoteLane, static_cast<std::size_t>(i)})
                                                      : FTexts->Lower(note, note->TextStamp(), note->Text(), {NoteLane, static_cast<std::size_t>(i)});
        hit = AllFieldTests(text, value);
      }
      hits[static_cast<std::size_t>(i)] = hit;
    }
    notes.MarkSubset(hits);
  }
  // Sheets: the description is always searched here.
  FProject->ClearSubsetMode();
  {
    const TPreparedGroup caption = Prepare(TSearchField::SheetCaption);
    const TColorCriterion& color = FColors[static_cast<std::size_t>(Idx(TSearchColor::Sheet))];
    TSheetPool& sheets = FProject->SheetPool();
    const int n = sheets.AllCount();
    std::vector<char> hits(static_cast<std::size_t>(n));
    TCased cased;
    for (int i = 0; i < n; ++i) {
      TSheetItem* sheet = static_cast<TSheetItem*>(sheets.AllItems(i));
      bool hit = color.Check && sheet->Color() == color.Color;
      if (!hit && caption.AnyPresent) {
        hit = AllFieldTests(caption, cased.Of(sheet->Caption(), caption.CaseSensitive));
        // The description has to meet all the terms by itself; a caption that meets some of them
        // does not count towards it.
        if (!hit) {
          const TCachedText d = caption.CaseSensitive
                                     ? FTexts->Plain(sheet, sheet->DescriptionStamp(), sheet->Description(), {SheetLane, static_cast<std::size_t>(i)})
                                     : FTexts->Lower(sheet, sheet->DescriptionStamp(), sheet->Description(), {SheetLane, static_cast<std::size_t>(i)});
          hit = AllFieldTests(caption, d);
        }
      }
      hits[static_cast<std::size_t>(i)] = hit;
    }
    sheets.MarkSubset(hits);
  }
  // Attachments.
  FProject->ClearSubsetMode();
  {
    const TPreparedGroup caption = Prepare(TSearchField::AttachmentCaption);
    const TPreparedGroup location = Prepare(TSearchField::AttachmentLocation);
    TAttachPool& attachments = FProject->AttachPool();
    const int n = attachments.AllCount();
    std::vector<char> hits(static_cast<std::size_t>(n));
    TCased cased;
    for (int i = 0; i < n; ++i) {
      TAttachItem* a = static_cast<TAttachItem*>(attachments.AllItems(i));
      bool hit = caption.AnyPresent && AllFieldTests(caption, cased.Of(a->Caption(), caption.CaseSensitive));
      if (!hit && location.AnyPresent)
        hit = AllFieldTests(location, cased.Of(a->Location(), location.CaseSensitive));
      hits[static_cast<std::size_t>(i)] = hit;
    }
    attachments.MarkSubset(hits);
  }
  // The subsets are switched on together, after the last of the ClearSubsetMode calls above and
  // once all three pools are marked.
  FProject->NotePool().SetSubsetActive(true);
  FProject->SheetPool().SetSubsetActive(true);
  FProject->AttachPool().SetSubsetActive(true);
}

// Removes cached texts of items that are no longer in the pools. Both notes and sheets must be
// collected, since both serve as keys in the cache.
void TContainerSearch::PruneTexts() {
  const TNotePool& notes = FProject->NotePool();
  const TSheetPool& sheets = FProject->SheetPool();
  const std::size_t live = static_cast<std::size_t>(notes.AllCount() + sheets.AllCount());
  // Collecting the live items costs a walk through both pools, so it waits until the cache has
  // clearly outgrown them: with 500 items, until it holds more than 2024 entries.
  if (FTexts->Size() <= 2 * live + 1024) return;
  std::unordered_set<const void*> items;
  items.reserve(live);
  for (int i = 0; i < notes.AllCount(); ++i) items.insert(notes.AllItems(i));
  for (int i = 0; i < sheets.AllCount(); ++i) items.insert(sheets.AllItems(i));
  // Items are compared by address only and never read through it, so entries of items that are
  // gone can be tested too.
  FTexts->Retain([&items](const void* p) { return items.count(p) > 0; });
}
