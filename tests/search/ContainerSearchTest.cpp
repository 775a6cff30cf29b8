/*
 * Runs the container search over a small garden project and checks what the pools show afterwards.
 * A test puts terms, case flags and colours into the engine, calls RunSearch with a scope name and
 * reads the captions back through the pools, which then list the hits. A pool stays restricted
 * until ClearSubsetMode, and a later search keeps the order an earlier one left, so tests either
 * start from a new project or sort before comparing. The word finder and the cache of converted
 * texts, on which the search rests, are also tested on their own.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContainerSearch.h"
#include "FindWord.h"
#include "Rtf.h"
#include "SearchFixture.h"

namespace {

using S = TSearchField;

// With this cache the engine matches readable text instead of RTF source. An engine built without
// one compares the stored strings, which is enough where texts hold no markup.
std::shared_ptr<TPlainTextCache> RtfTexts() {
  return std::make_shared<TPlainTextCache>([](const std::string& rtf) { return rtf::PlainTextUtf8(rtf); });
}

// Goes through Count and Items, so it lists the hits in subset order while the pool's subset is
// active and the whole pool otherwise.
template <class Pool>
std::vector<std::string> Captions(const Pool& pool) {
  std::vector<std::string> out;
  for (int i = 0; i < pool.Count(); ++i) out.push_back(pool.Items(i)->Caption());
  return out;
}

// What the window's "Global" page sets: every group gets the four texts and one case flag.
void SetGlobal(TContainerSearch& e, std::vector<std::string> texts, bool caseSensitive = false) {
  // Pads the list to the four slots, all of which are written below: {"garden"} becomes garden
  // plus three empty texts with their Present flag off. A second call therefore leaves nothing of
  // a longer first one behind.
  texts.resize(4);
  for (S f : {S::NoteCaption, S::NoteText, S::PlacementCaption, S::SheetCaption, S::AttachmentCaption,
              S::AttachmentLocation}) {
    for (int k = 1; k <= 4; ++k) {
      e.SetTerm(f, k, texts[static_cast<std::size_t>(k - 1)]);
      e.SetPresent(f, k, !texts[static_cast<std::size_t>(k - 1)].empty());
    }
    e.SetCaseSensitive(f, caseSensitive);
  }
  for (TSearchColor c : {TSearchColor::Note, TSearchColor::Placement, TSearchColor::Sheet}) e.SetColorCheck(c, false);
}

// Writes slot 1 and leaves slots 2 to 4 alone, so after Clear this is the field's single
// condition. An empty term switches the slot off.
void SetOne(TContainerSearch& e, S field, const std::string& term, bool caseSensitive = false) {
  e.SetTerm(field, 1, term);
  e.SetPresent(field, 1, !term.empty());
  e.SetCaseSensitive(field, caseSensitive);
}

const std::vector<std::string> kAllNotes{"Apple tree", "Rose bed", "Herbs", "Tree house"};
const std::vector<std::string> kAllSheets{"Garden plan", "Kitchen"};
const std::vector<std::string> kAllAttachments{"Pruning guide", "Basil recipe"};

struct TCase {
  const char* Name;
  std::function<void(TContainerSearch&)> Run;
  std::vector<std::string> Notes, Sheets, Attachments;
};

// Every case starts from a fresh engine after Clear; unrestricted pools read all their items.
const std::vector<TCase> kCases = {
    {"second word of two, other case, insensitive",
     [](auto& e) { SetOne(e, S::NoteCaption, "pear Tree"); e.RunSearch("Notes"); },
     {"Apple tree", "Tree house"}, kAllSheets, kAllAttachments},
    {"second word of two, other case, sensitive",
     [](auto& e) { SetOne(e, S::NoteCaption, "pear Tree", true); e.RunSearch("Notes"); },
     {"Tree house"}, kAllSheets, kAllAttachments},
    {"two spaces between words match as one",
     [](auto& e) { SetOne(e, S::NoteCaption, "pear  Tree", true); e.RunSearch("Notes"); },
     {"Tree house"}, kAllSheets, kAllAttachments},
    {"leading space and a lone space give empty words only",
     [](auto& e) { SetOne(e, S::NoteCaption, " "); e.RunSearch("Notes"); },
     {}, kAllSheets, kAllAttachments},
    {"notes: nothing filled in, every note",
     [](auto& e) { e.RunSearch("Notes"); }, kAllNotes, kAllSheets, kAllAttachments},
    {"global: nothing filled in, nothing",
     [](auto& e) { SetGlobal(e, {}); e.RunSearch("Global"); }, {}, {}, {}},
    {"global: two texts must both be in one field",
     [](auto& e) { SetGlobal(e, {"apple", "basil"}); e.RunSearch("Global"); }, {"Herbs"}, {}, {}},
    {"global: a note on a sheet whose caption holds the text",
     [](auto& e) { SetGlobal(e, {"garden"}); e.RunSearch("Global"); },
     {"Apple tree", "Tree house"}, {"Garden plan"}, {}},
    {"global: case-sensitive misses the other case",
     [](auto& e) { SetGlobal(e, {"garden"}, true); e.RunSearch("Global"); }, {}, {}, {}},
    {"global: sheet description is always searched",
     [](auto& e) { e.SetIncludeDescription(false); SetGlobal(e, {"lilies"}); e.RunSearch("Global"); },
     {}, {"Garden plan"}, {}},
    {"global: attachment location",
     [](auto& e) { SetGlobal(e, {"example.org"}); e.RunSearch("Global"); }, {}, {}, {"Basil recipe"}},
    {"sheets: description left out",
     [](auto& e) { SetOne(e, S::SheetCaption, "lilies"); e.SetIncludeDescription(false); e.RunSearch("Sheets"); },
     kAllNotes, {}, kAllAttachments},
    {"sheets: description included",
     [](auto& e) { SetOne(e, S::SheetCaption, "lilies"); e.SetIncludeDescription(true); e.RunSearch("Sheets"); },
     kAllNotes, {"Garden plan"}, kAllAttachments},
    {"sheets: caption and colour",
     [](auto& e) {
       // Both sheet captions, "Garden plan" and "Kitchen", contain an e, so the caption alone
       // would hit both and the colour has to decide.
       SetOne(e, S::SheetCaption, "e");
       e.SetColorCheck(TSearchColor::Sheet, true);
       e.SetColor(TSearchColor::Sheet, 0x00FFFFFF);
       e.RunSearch("Sheets");
     },
     kAllNotes, {"Kitchen"}, kAllAttachments},
    {"each case flag governs its own field",
     [](auto& e) {
       // The flag raised for placement captions must not reach note captions: "APPLE" still has to
       // find "Apple tree", since its own field was set to ignore case.
       SetOne(e, S::NoteCaption, "APPLE", false);
       e.SetCaseSensitive(S::PlacementCaption, true);
       e.RunSearch("Notes");
     },
     {"Apple tree"}, kAllSheets, kAllAttachments},
    {"notes: colour",
     [](auto& e) { e.SetColorCheck(TSearchColor::Note, true); e.SetColor(TSearchColor::Note, 0x000000FF); e.RunSearch("Notes"); },
     {"Rose bed"}, kAllSheets, kAllAttachments},
    {"notes: colour check with a colour no note has",
     [](auto& e) { e.SetColorCheck(TSearchColor::Note, true); e.SetColor(TSearchColor::Note, 0x80000005); e.RunSearch("Notes"); },
     {}, kAllSheets, kAllAttachments},
    {"notes: placement colour, placed or not",
     [](auto& e) {
       // No term is set, so the colour of the sheet a note lies on decides alone. Kitchen is the
       // sheet of this colour, and Rose bed and Tree house are placed there; Herbs lies on no
       // sheet and cannot match.
       e.SetColorCheck(TSearchColor::Placement, true);
       e.SetColor(TSearchColor::Placement, 0x00FFFFFF);
       e.RunSearch("Notes");
     },
     {"Rose bed", "Tree house"}, kAllSheets, kAllAttachments},
    {"notes: placement caption and caption together",
     [](auto& e) { SetOne(e, S::PlacementCaption, "kitchen"); SetOne(e, S::NoteCaption, "tree"); e.RunSearch("Notes"); },
     {"Tree house"}, kAllSheets, kAllAttachments},
    {"notes: text as read, not its markup",
     [](auto& e) { SetOne(e, S::NoteText, "par fonttbl ansicpg1252 Arial"); e.RunSearch("Notes"); },
     {}, kAllSheets, kAllAttachments},
    {"notes: an escaped letter, both cases",
     [](auto& e) { SetOne(e, S::NoteText, "BÄR"); e.RunSearch("Notes"); },
     {"Rose bed"}, kAllSheets, kAllAttachments},
    {"notes: text terms 1 and 2 must both match",
     [](auto& e) {
       // Words within one term are alternatives, but filled slots of a field must all match.
       // SetOne fills slot 1, so the second slot needs both its term and its Present flag set by
       // hand.
       SetOne(e, S::NoteText, "apple");
       e.SetTerm(S::NoteText, 2, "march");
       e.SetPresent(S::NoteText, 2, true);
       e.RunSearch("Notes");
     },
     {}, kAllSheets, kAllAttachments},
    {"attachments: caption other case, location",
     [](auto& e) {
       SetOne(e, S::AttachmentCaption, "PRUNING");
       SetOne(e, S::AttachmentLocation, ".pdf");
       e.SetCaseSensitive(S::NoteCaption, true);
       e.RunSearch("Attachments");
     },
     kAllNotes, kAllSheets, {"Pruning guide"}},
    {"attachments: location case-sensitive",
     [](auto& e) { SetOne(e, S::AttachmentLocation, "pruning", true); e.RunSearch("Attachments"); },
     kAllNotes, kAllSheets, {}},
    {"a narrower then a wider search: new hits follow the survivors",
     [](auto& e) {
       // The first search leaves Rose bed alone in the subset. The wider one keeps it in front and
       // appends Apple tree and Herbs in pool order, so the result is not plain pool order.
       SetOne(e, S::NoteCaption, "Rose");
       e.RunSearch("Notes");
       SetOne(e, S::NoteCaption, "Herbs Rose Apple");
       e.RunSearch("Notes");
     },
     {"Rose bed", "Apple tree", "Herbs"}, kAllSheets, kAllAttachments},
    {"an unknown scope changes nothing",
     [](auto& e) { SetOne(e, S::NoteCaption, "Rose"); e.RunSearch("Everything"); },
     kAllNotes, kAllSheets, kAllAttachments},
};

void PrintTo(const TCase& c, std::ostream* os) { *os << c.Name; }

class SearchTable : public ::testing::TestWithParam<TCase> {};

// The order matters: the hits are read while the subsets are still active, then ClearSubsetMode is
// called and the same pools must show their full lists again.
TEST_P(SearchTable, HitsAndSubsets) {
  const TCase& c = GetParam();
  TSearchFixture f;
  TContainerSearch e(&f.P, RtfTexts());
  e.Clear();
  c.Run(e);
  EXPECT_EQ(Captions(f.P.NotePool()), c.Notes);
  EXPECT_EQ(Captions(f.P.SheetPool()), c.Sheets);
  EXPECT_EQ(Captions(f.P.AttachPool()), c.Attachments);
  // Positions, links and relation types are never restricted.
  EXPECT_EQ(f.P.PositionCount(), 4);
  EXPECT_EQ(f.P.LinkCount(), 1);
  // Whoever reads after the caller's ClearSubsetMode sees every item again.
  f.P.ClearSubsetMode();
  EXPECT_EQ(Captions(f.P.NotePool()), kAllNotes);
  EXPECT_EQ(Captions(f.P.SheetPool()), kAllSheets);
  EXPECT_EQ(Captions(f.P.AttachPool()), kAllAttachments);
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchTable, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  // The framework takes letters, digits and underscores in a test name and wants names unique, so
  // "notes: colour" becomes notes__colour and two cases must differ in more than punctuation. The
  // cast is needed because isalnum is undefined for negative char values.
  for (const char* p = info.param.Name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

// All three pools are switched on beforehand, so a false in the table proves that RunSearch turns
// that pool off and does not merely leave it alone.
TEST(ContainerSearch, ScopesSwitchOnOnlyTheirPools) {
  struct {
    const char* Scope;
    bool Notes, Sheets, Attachments;
  } rows[] = {{"Notes", true, false, false}, {"Sheets", false, true, false}, {"Attachments", false, false, true},
              {"Global", true, true, true}};
  for (const auto& r : rows) {
    TSearchFixture f;
    TContainerSearch e(&f.P);
    f.P.NotePool().SetSubsetActive(true);  // left on by an earlier reader
    f.P.SheetPool().SetSubsetActive(true);
    f.P.AttachPool().SetSubsetActive(true);
    e.RunSearch(r.Scope);
    EXPECT_EQ(f.P.NotePool().SubsetActive(), r.Notes) << r.Scope;
    EXPECT_EQ(f.P.SheetPool().SubsetActive(), r.Sheets) << r.Scope;
    EXPECT_EQ(f.P.AttachPool().SubsetActive(), r.Attachments) << r.Scope;
    EXPECT_FALSE(f.P.PosPool().SubsetActive());
  }
}

TEST(ContainerSearch, ClearDropsFlagsButKeepsTermsAndRestoresSubsets) {
  TSearchFixture f;
  TContainerSearch e(&f.P);
  SetOne(e, S::NoteCaption, "Rose", true);
  e.SetColorCheck(TSearchColor::Sheet, true);
  e.SetColor(TSearchColor::Sheet, 0x123456);
  e.SetIncludeDescription(true);
  e.RunSearch("Notes");
  // Stops the test here unless the pool really was narrowed; otherwise the restored subset below
  // would prove nothing.
  ASSERT_EQ(f.P.NoteCount(), 1);
  e.Clear();
  EXPECT_FALSE(e.Present(S::NoteCaption, 1));
  EXPECT_FALSE(e.ColorCheck(TSearchColor::Sheet));
  EXPECT_EQ(e.Term(S::NoteCaption, 1), "Rose");
  EXPECT_TRUE(e.CaseSensitive(S::NoteCaption));
  EXPECT_EQ(e.Color(TSearchColor::Sheet), 0x123456u);
  EXPECT_TRUE(e.IncludeDescription());
  // The subsets hold every item in pool order again, so the next search keeps pool order.
  EXPECT_EQ(f.P.NotePool().Subset().size(), 4u);
  // The same words as in the table's narrower-then-wider case, but with Clear in between: Apple
  // tree now comes before Rose bed. SetOne also lowers the case flag that Clear had kept.
  SetOne(e, S::NoteCaption, "Herbs Rose Apple");
  e.RunSearch("Notes");
  EXPECT_EQ(Captions(f.P.NotePool()), (std::vector<std::string>{"Apple tree", "Rose bed", "Herbs"}));
}

// A term is split at spaces and one word found anywhere in the text is a hit, so "x y" matches
// "says y" through y alone. Empty words do not count: an empty term or one of spaces hits nothing,
// although the word finder itself finds an empty word in an empty text.
TEST(ContainerSearch, MatchTerm) {
  struct {
    const char* Term;
    const char* Text;
    bool Case;
    bool Hit;
  } rows[] = {
      {"", "anything", false, false},
      {"  ", "a  b", false, false},
      {"x y", "says y", true, true},
      {"x Y", "says y", true, false},
      {"ÉTÉ", "été", false, true},
      {"ŠŒŽŸ", "šœžÿ", false, true},
      {"×", "÷", false, false},  // × is no capital of ÷
      {"ß", "SS", false, false},  // ß stays itself
  };
  for (const auto& r : rows)
    EXPECT_EQ(TContainerSearch::MatchTerm(r.Term, r.Text, r.Case), r.Hit) << r.Term << " in " << r.Text;
}

// The word finder compares many starts at once and finishes the text's tail another way: a word
// must be found, and a near miss refused, wherever it sits relative to those blocks.
TEST(FindWord, AgreesWithAPlainScanAtEveryPlace) {
  // Lengths 1, 2, 3, 5 and 20. None of the words contains a dot or a hash, so the filler and the
  // spoiling byte cannot produce a match by accident.
  const std::string words[] = {"z", "zq", "zeb", "zebra", "zebra crossing ahead"};
  for (const std::string& word : words)
    for (std::size_t length = 0; length <= 70; ++length)
      for (std::size_t at = 0; at + word.size() <= length; ++at) {
        std::string text(length, '.');
        text.replace(at, word.size(), word);
        EXPECT_TRUE(search::Contains(text, word)) << word << " at " << at << " of " << length;
        // First and last bytes in place, a middle byte (or the last) wrong.
        std::string miss = text;
        miss[at + word.size() - 1] = '#';
        // From three bytes on the last byte is put back and the second one spoilt: "zebra" becomes
        // "z#bra", which deceives a check of first and last byte only. "zq" keeps its spoilt end,
        // "z#".
        if (word.size() >= 3) miss[at + word.size() - 1] = word.back(), miss[at + 1] = '#';
        EXPECT_FALSE(search::Contains(miss, word)) << word << " spoilt at " << at << " of " << length;
      }
  EXPECT_TRUE(search::Contains("", ""));
  EXPECT_FALSE(search::Contains("zebr", "zebra"));
  EXPECT_TRUE(search::Contains(std::string(40, 'a') + "\xE9t\xE9", "\xE9t\xE9"));
}

// Texts are passed over when they lack a pair of neighbouring bytes of the word. That must never
// hide a hit: random texts and words over a few letters in both cases (also ones of several
// bytes, whose folding changes the bytes they end in or their length) are searched both ways and
// compared with a plain scan of each text.
TEST(ContainerSearch, PairFilterNeverHidesAHit) {
  const std::string letters[] = {"a", "A", "b", "B", " ", "É", "é", "x", "Ω", "ω", "Ⱥ", "ⱥ"};
  unsigned seed = 12345;
  const auto next = [&seed](unsigned n) {
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same texts in
    // every run. The result is taken from the upper bits because the low bits of such a generator
    // repeat quickly.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  const auto random = [&](std::size_t length) {
    std::string s;
    for (std::size_t i = 0; i < length; ++i) s += letters[next(std::size(letters))];
    return s;
  };
  TContainer p;
  std::vector<std::string> texts;
  for (int i = 0; i < 60; ++i) {
    TNote n;
    n.Caption = "n" + std::to_string(i);
    n.Text = random(next(12));
    texts.push_back(n.Text);
    p.AddNote(n);
  }
  TContainerSearch e(&p);  // texts searched as stored
  int hits = 0;
  for (int round = 0; round < 80; ++round) {
    std::string word = random(1 + next(3));
    // A space would split the word into alternatives, and a lone one would leave no word at all.
    // Replacing single bytes is sound here, as a space byte is not part of any longer UTF-8
    // character.
    std::replace(word.begin(), word.end(), ' ', 'b');
    for (bool caseSensitive : {false, true}) {
      SetOne(e, S::NoteText, word);
      // Must come after SetOne, which without its last argument sets the flag to false.
      e.SetCaseSensitive(S::NoteText, caseSensitive);
      e.RunSearch("Notes");
      std::vector<std::string> want;
      for (std::size_t i = 0; i < texts.size(); ++i)
        if (TContainerSearch::MatchTerm(word, texts[i], caseSensitive)) want.push_back("n" + std::to_string(i));
      // The subset keeps the order of earlier searches: compare as sets.
      std::vector<std::string> got = Captions(p.NotePool());
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(got, want) << "\"" << word << "\" case " << caseSensitive;
      hits += static_cast<int>(want.size());
      p.ClearSubsetMode();
    }
  }
  EXPECT_GT(hits, 100);  // the words do occur, so hits are there to be missed
}

TEST(PlainTextCache, ConvertsOnceAndAgainAfterAnEdit) {
  TSearchFixture f;
  auto texts = RtfTexts();
  TContainerSearch e(&f.P, texts);
  SetGlobal(e, {"roses"});
  e.RunSearch("Global");
  const auto first = texts->Conversions();
  EXPECT_EQ(first, 6u);  // four note texts, two sheet descriptions
  e.RunSearch("Global");
  EXPECT_EQ(texts->Conversions(), first);
  // A changed text is read anew: the old words are gone, the new ones found.
  f.Rose->SetText(Rtf("Tulips only"));
  e.RunSearch("Global");
  EXPECT_EQ(texts->Conversions(), first + 1);
  EXPECT_EQ(f.P.NoteCount(), 0);
  SetGlobal(e, {"tulips"});
  e.RunSearch("Global");
  EXPECT_EQ(Captions(f.P.NotePool()), std::vector<std::string>{"Rose bed"});
  // Seven conversions but six entries: the edited note's new text took the place of its old one.
  EXPECT_EQ(texts->Size(), 6u);
}

// Searches remember which text each pool position held; after notes are deleted and added the
// positions hold other notes, and each must still be searched by its own text.
TEST(PlainTextCache, NotesMovedInTheirPoolKeepTheirOwnTexts) {
  TSearchFixture f;
  TContainerSearch e(&f.P, RtfTexts());
  SetGlobal(e, {"basil"});
  e.RunSearch("Global");
  EXPECT_EQ(Captions(f.P.NotePool()), std::vector<std::string>{"Herbs"});
  f.P.ClearSubsetMode();
  // Two notes go and two come, so the pool counts four again and its size alone would not reveal
  // that its positions hold other notes.
  f.Apple->Delete();
  f.Rose->Delete();
  f.AddNote("Pesto", 0, Rtf("Pine nuts"));
  f.AddNote("Window box", 0, Rtf("Basil on the sill"));
  e.RunSearch("Global");
  EXPECT_EQ(Captions(f.P.NotePool()), (std::vector<std::string>{"Herbs", "Window box"}));
  f.P.ClearSubsetMode();
  // "roses" stood in the text of the deleted Rose bed. A remembered text still tied to a pool
  // position would bring up a wrong note here.
  SetGlobal(e, {"pine roses"});
  e.RunSearch("Global");
  EXPECT_EQ(Captions(f.P.NotePool()), std::vector<std::string>{"Pesto"});
}

TEST(PlainTextCache, ANewItemAtAFreedAddressIsConvertedAfresh) {
  TPlainTextCache cache([](const std::string& s) { return "plain:" + s; });
  int slot;
  // An entry is found by address and number. With both unchanged the text passed in is not looked
  // at, as the next line shows, so the number has to change whenever the text does; 8 instead of 7
  // converts anew.
  EXPECT_EQ(cache.Plain(&slot, 7, "a"), "plain:a");
  EXPECT_EQ(cache.Plain(&slot, 7, "ignored"), "plain:a");
  EXPECT_EQ(cache.Lower(&slot, 8, "B"), "plain:b");
  // The predicate says which addresses stay. Dropping the entries of deleted items keeps a new
  // item at the same address from being given the old text.
  cache.Retain([](const void*) { return false; });
  EXPECT_EQ(cache.Size(), 0u);
}

}  // namespace
