// Searching texts outside Windows-1252: a term finds exactly what it says, and letter case is
// ignored for every alphabet, each field by its own case flag.
#include <QChar>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <gtest/gtest.h>

#include "CaseFold.h"
#include "ContainerSearch.h"
#include "ExportProject.h"
#include "Rtf.h"
#include "SearchFixture.h"
#include "Utf8.h"

namespace {

using S = TSearchField;

std::vector<std::string> Captions(const TPoolItemList& pool) {
  std::vector<std::string> out;
  for (int i = 0; i < pool.Count(); ++i) {
    const TPoolItem* item = pool.Items(i);
    if (auto* n = dynamic_cast<const TNoteItem*>(item)) out.push_back(n->Caption());
    else if (auto* s = dynamic_cast<const TSheetItem*>(item)) out.push_back(s->Caption());
    else if (auto* a = dynamic_cast<const TAttachItem*>(item)) out.push_back(a->Caption());
  }
  return out;
}

std::shared_ptr<TPlainTextCache> RtfTexts() {
  return std::make_shared<TPlainTextCache>([](const std::string& rtf) { return rtf::PlainTextUtf8(rtf); });
}

void SetOne(TContainerSearch& e, S field, const std::string& term, bool caseSensitive = false) {
  e.SetTerm(field, 1, term);
  e.SetPresent(field, 1, !term.empty());
  e.SetCaseSensitive(field, caseSensitive);
}

// The characters of a UTF-8 string, each as UTF-8.
std::vector<std::string> Letters(std::string_view s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t start = i;
    utf8::Next(s, i);
    out.emplace_back(s.substr(start, i - start));
  }
  return out;
}

}  // namespace

// "Ω" is found where an Ω is, in every field, and never where a "?" stands (which is what an Ω
// became when texts were Windows-1252).
TEST(UnicodeSearch, AGreekTermFindsExactlyTheTextsThatHoldIt) {
  TContainer p;
  TSheet s;
  s.Caption = "Ω sheet";
  TSheetItem* omegaSheet = p.AddSheet(s);
  s.Caption = "? sheet";
  s.Description = Rtf("d\\u937?scription");  // an RTF escape of Ω
  TSheetItem* askSheet = p.AddSheet(s);
  const auto note = [&p](const std::string& caption, const std::string& text) {
    TNote n;
    n.Caption = caption;
    n.Text = text;
    return p.AddNote(n);
  };
  TNoteItem* inCaption = note("Ωμέγα", Rtf("plain"));
  TNoteItem* asked = note("?mega", Rtf("what?"));
  TNoteItem* inText = note("text", Rtf("alpha to \\u937?"));
  note("omega", Rtf("omega"));
  p.PlaceNote(asked, omegaSheet);
  p.PlaceNote(inText, askSheet);
  TAttachment a;
  a.Note = inCaption;
  a.Caption = "file";
  a.Location = "/home/u/Ω/file.pdf";
  p.AddAttachment(a);
  a.Caption = "other";
  a.Location = "/home/u/?/file.pdf";
  p.AddAttachment(a);

  const struct {
    S Field;
    const char* Scope;
    std::vector<std::string> Notes, Sheets, Attachments;
  } cases[] = {
      {S::NoteCaption, "Notes", {"Ωμέγα"}, {"Ω sheet", "? sheet"}, {"file", "other"}},
      {S::NoteText, "Notes", {"text"}, {"Ω sheet", "? sheet"}, {"file", "other"}},
      {S::PlacementCaption, "Notes", {"?mega"}, {"Ω sheet", "? sheet"}, {"file", "other"}},
      {S::SheetCaption, "Sheets", {"Ωμέγα", "?mega", "text", "omega"}, {"Ω sheet"}, {"file", "other"}},
      {S::AttachmentLocation, "Attachments", {"Ωμέγα", "?mega", "text", "omega"}, {"Ω sheet", "? sheet"}, {"file"}},
  };
  TContainerSearch e(&p, RtfTexts());
  for (const auto& c : cases)
    for (const char* term : {"Ω", "ω"}) {
      SCOPED_TRACE(std::string(c.Scope) + " " + term + " field " + std::to_string(static_cast<int>(c.Field)));
      e.Clear();
      SetOne(e, c.Field, term);
      e.RunSearch(c.Scope);
      EXPECT_EQ(Captions(p.NotePool()), c.Notes);
      EXPECT_EQ(Captions(p.SheetPool()), c.Sheets);
      EXPECT_EQ(Captions(p.AttachPool()), c.Attachments);
      p.ClearSubsetMode();
    }
  // With its case flag a lower-case ω finds none of them; the description counts with its flag.
  e.Clear();
  SetOne(e, S::NoteCaption, "ω", true);
  e.RunSearch("Notes");
  EXPECT_EQ(Captions(p.NotePool()), std::vector<std::string>{});
  p.ClearSubsetMode();
  e.Clear();
  SetOne(e, S::SheetCaption, "DΩ");
  e.SetIncludeDescription(true);
  e.RunSearch("Sheets");
  EXPECT_EQ(Captions(p.SheetPool()), std::vector<std::string>{"? sheet"});
  p.ClearSubsetMode();
}

// Each capital of Latin-1, Latin Extended-A, Greek, Cyrillic and Armenian finds its small letter
// and the small letter its capital, without case sensitivity only; the next letter is not found.
TEST(UnicodeSearch, EveryLetterOfTheAlphabetsMatchesItsOtherCase) {
  const struct {
    const char* Name;
    const char* Upper;
    const char* Lower;
  } alphabets[] = {
      {"Latin", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
      {"Latin-1", "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞŠŒŽŸ", "àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþšœžÿ"},
      {"Latin Extended-A", "ĀĂĄĆĈĊČĎĐĒĔĖĘĚĜĞĠĢĤĦĨĪĬĮĲĴĶĹĻĽĿŁŃŅŇŊŌŎŐŔŖŘŚŜŞŢŤŦŨŪŬŮŰŲŴŶŹŻ",
       "āăąćĉċčďđēĕėęěĝğġģĥħĩīĭįĳĵķĺļľŀłńņňŋōŏőŕŗřśŝşţťŧũūŭůűųŵŷźż"},
      {"Greek", "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩΆΈΉΊΌΎΏΪΫ", "αβγδεζηθικλμνξοπρστυφχψωάέήίόύώϊϋ"},
      {"Cyrillic", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏҐ",
       "абвгдежзийклмнопрстуфхцчшщъыьэюяѐёђѓєѕіїјљњћќѝўџґ"},
      {"Armenian", "ԱԲԳԴԵԶԷԸԹԺԻԼԽԾԿՀՁՂՃՄՅՆՇՈՉՊՋՌՍՎՏՐՑՒՓՔՕՖ", "աբգդեզէըթժիլխծկհձղճմյնշոչպջռսվտրցւփքօֆ"},
  };
  for (const auto& a : alphabets) {
    const std::vector<std::string> upper = Letters(a.Upper), lower = Letters(a.Lower);
    ASSERT_EQ(upper.size(), lower.size()) << a.Name;
    for (std::size_t i = 0; i < upper.size(); ++i) {
      const std::string& u = upper[i];
      const std::string& l = lower[i];
      SCOPED_TRACE(std::string(a.Name) + " " + u + " " + l);
      EXPECT_TRUE(TContainerSearch::MatchTerm(u, "#" + l + "#", false));
      EXPECT_TRUE(TContainerSearch::MatchTerm(l, "#" + u + "#", false));
      EXPECT_FALSE(TContainerSearch::MatchTerm(u, "#" + l + "#", true));
      EXPECT_FALSE(TContainerSearch::MatchTerm(l, "#" + u + "#", true));
      EXPECT_TRUE(TContainerSearch::MatchTerm(u, "#" + u + "#", true));
      const std::string& next = lower[(i + 1) % lower.size()];
      EXPECT_FALSE(TContainerSearch::MatchTerm(u, "#" + next + "#", false)) << next;
    }
  }
  // The final sigma is a sigma, the sharp s stays itself and × has no other case.
  EXPECT_TRUE(TContainerSearch::MatchTerm("ΟΔΟΣ", "οδος", false));
  EXPECT_FALSE(TContainerSearch::MatchTerm("ß", "ss", false));
  EXPECT_FALSE(TContainerSearch::MatchTerm("×", "÷", false));
}

// The folding agrees with the toolkit's own for every code point (a second, independent source
// of the Unicode tables), and a folded text is the folding of its characters one by one.
TEST(UnicodeSearch, FoldingAgreesWithTheToolkitForEveryCharacter) {
  int differ = 0;
  std::string all;
  std::string folded;
  for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const char32_t expected = QChar::toCaseFolded(cp);
    if (casefold::Fold(cp) != expected && ++differ <= 10)
      ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(cp) << " folds to U+"
                    << static_cast<unsigned>(casefold::Fold(cp)) << ", expected U+" << static_cast<unsigned>(expected);
    utf8::Append(all, cp);
    utf8::Append(folded, expected);
  }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(casefold::Fold(all), folded);
  // Bytes that are not UTF-8 stay as they are.
  EXPECT_EQ(casefold::Fold("A\xC3(\xFF" "B"), "a\xC3(\xFF" "b");
}

// Each field's case flag governs that field alone: with the flag of one field set, a term in the
// other case still finds in every other field.
TEST(UnicodeSearch, EachFieldHasItsOwnCaseFlag) {
  TContainer p;
  TSheet s;
  s.Caption = "ДОМ sheet";
  TSheetItem* sheet = p.AddSheet(s);
  TNote n;
  n.Caption = "ДОМ caption";
  TNoteItem* byCaption = p.AddNote(n);
  n.Caption = "text";
  n.Text = Rtf("\\u1044?\\u1054?\\u1052?");  // ДОМ
  p.AddNote(n);
  n.Caption = "placed";
  n.Text.clear();
  p.PlaceNote(p.AddNote(n), sheet);
  TAttachment a;
  a.Note = byCaption;
  a.Caption = "ДОМ attachment";
  p.AddAttachment(a);
  a.Caption = "located";
  a.Location = "/ДОМ/file";
  p.AddAttachment(a);

  const S fields[] = {S::NoteCaption, S::NoteText, S::PlacementCaption, S::SheetCaption, S::AttachmentCaption,
                      S::AttachmentLocation};
  const auto hitsOf = [](S field) {
    switch (field) {
    case S::NoteCaption: return std::vector<std::string>{"ДОМ caption"};
    case S::NoteText: return std::vector<std::string>{"text"};
    case S::PlacementCaption: return std::vector<std::string>{"placed"};
    case S::SheetCaption: return std::vector<std::string>{"ДОМ sheet"};
    case S::AttachmentCaption: return std::vector<std::string>{"ДОМ attachment"};
    case S::AttachmentLocation: return std::vector<std::string>{"located"};
    }
    return std::vector<std::string>{};
  };
  TContainerSearch e(&p, RtfTexts());
  for (S flagged : fields)
    for (S searched : fields) {
      SCOPED_TRACE("flag on field " + std::to_string(static_cast<int>(flagged)) + ", searching field " +
                   std::to_string(static_cast<int>(searched)));
      e.Clear();
      for (S f : fields) e.SetCaseSensitive(f, f == flagged);
      e.SetTerm(searched, 1, "дом");
      e.SetPresent(searched, 1, true);
      e.RunSearch("Global");
      std::vector<std::string> got = Captions(p.NotePool());
      for (const std::string& c : Captions(p.SheetPool())) got.push_back(c);
      for (const std::string& c : Captions(p.AttachPool())) got.push_back(c);
      EXPECT_EQ(got, searched == flagged ? std::vector<std::string>{} : hitsOf(searched));
      p.ClearSubsetMode();
    }
}

// The export of search results is a project like any other: in Windows-1252 while its texts fit,
// else in UTF-8 with the header saying so, and it loads back with every character.
TEST(UnicodeSearch, ExportedResultsKeepTheirCharacters) {
  std::string templ = (std::filesystem::temp_directory_path() / "jexsearch-XXXXXX").string();
  ASSERT_TRUE(::mkdtemp(templ.data()));
  const std::filesystem::path dir = templ;
  const auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const std::string caption : {"Café", "日本 Ωμέγα"}) {
    SCOPED_TRACE(caption);
    TSearchFixture f;
    f.Apple->SetCaption(caption);
    TContainerSearch e(&f.P, RtfTexts());
    SetOne(e, S::NoteCaption, caption);
    ExportProject(e, "Notes", TExportMode::Small, (dir / "x").string());
    const bool fits = caption == "Café";
    EXPECT_EQ(read(dir / "x.jex"), fits ? "[JEX]\r\nVersion=6.0\r\n[DEFAULTS]\r\nGrid=No\r\n"
                                        : "[JEX]\r\nVersion=6.0\r\nEncoding=UTF-8\r\n[DEFAULTS]\r\nGrid=No\r\n");
    EXPECT_NE(read(dir / "x_Not.dat").find(fits ? "Caf\xE9" : caption), std::string::npos);
    TContainer back;
    back.LoadProject((dir / "x.jex").string());
    const std::vector<std::string> notes = Captions(back.NotePool());
    EXPECT_NE(std::find(notes.begin(), notes.end(), caption), notes.end());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
  }
  std::filesystem::remove_all(dir);
}
