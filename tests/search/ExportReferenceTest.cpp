// The export against a plain transcription of the file-by-file algorithm it replaces (map files
// read from their first line for every lookup, every written note compared for each candidate).
// Notes are told apart by identity: a caption held by two notes exports both.
// On a loaded project the two must write the same bytes; only the attachment file differs, by
// design: owners go through the note map there.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "ContainerSearch.h"
#include "DataFormat.h"
#include "ExportProject.h"
#include "SearchFixture.h"

namespace fs = std::filesystem;

namespace {

// Splits at CRLF and drops it: "a\r\nb\r\n" gives a and b, an empty file gives no lines. The text
// must end in CRLF, because the loop steps past the one it finds.
std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t end = file.find("\r\n", at);
    out.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// The first field of the first map line whose second field is `key`, or nullptr.
const std::string* Lookup(const std::string& map, const std::string& key, std::string& found) {
  for (const std::string& l : Lines(map)) {
    const std::size_t a = l.find('\xFF');
    const std::size_t b = l.find('\xFF', a + 1);
    if (l.substr(a + 1, b - a - 1) == key) {
      found = l.substr(0, a);
      return &found;
    }
  }
  return nullptr;
}

std::string Pair(const std::string& a, const std::string& b) { return a + "\xFF" + b + "\xFF\r\n"; }

// One string for each file the export writes beside the .jex, except the attachments.
struct TReference {
  std::string Sheets, SheetMap, Candidates, Notes, NoteMap, Positions, Relations, LinkSheets, LinkSheetsOnce, Links;
};

// Builds the files in the order in which they depend on each other: the sheet and note maps come
// before the positions and links that look numbers up in them. Call it while the search's subsets
// are active, since it takes whatever the pools show as the hits. With `big` false, sheets,
// positions and links stay empty apart from the sheet file's first line.
TReference Reference(TContainer& p, bool big) {
  TReference r;
  r.Sheets = "New0123456789\r\n";
  std::vector<TSheetItem*> sheets;
  for (int i = 0; i < p.SheetCount(); ++i) sheets.push_back(p.Sheet(i));
  if (big)
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      // The sheet line carries the old number; the map pairs the new one with it. If the sheet
      // with Index() 1 is the only hit, the map line is 0, 1.
      jexdata::AppendSheetLine(r.Sheets, sheets[i]->Index(), sheets[i]->Data(), jexdata::TTextEncoding::Cp1252);
      r.SheetMap += Pair(std::to_string(i), std::to_string(sheets[i]->Index()));
    }
  // Runs parallel to the lines of r.Candidates: entry c is the note of line c. Each appended line
  // therefore needs its push_back.
  std::vector<const TNoteItem*> candidates;
  for (int i = 0; i < p.PositionCount(); ++i)
    for (TSheetItem* s : sheets)
      if (s->Index() == p.Position(i)->SheetIndex()) {
        jexdata::AppendNoteLine(r.Candidates, p.Position(i)->Note()->Index(), p.Position(i)->Note()->Data(), -1, jexdata::TTextEncoding::Cp1252);
        candidates.push_back(p.Position(i)->Note());
      }
  for (int i = 0; i < p.NoteCount(); ++i) {
    // Notes hit by the search follow the placed ones, with -1 for their old number. Nothing later
    // has to look them up by number, because a note on an exported sheet already has a line with
    // its real number.
    jexdata::AppendNoteLine(r.Candidates, -1, p.Note(i)->Data(), -1, jexdata::TTextEncoding::Cp1252);
    candidates.push_back(p.Note(i));
  }
  // Each note once, at its first candidate: notes are told apart by identity, not by caption.
  int n = 0;
  std::vector<const TNoteItem*> written;
  const std::vector<std::string> lines = Lines(r.Candidates);
  for (std::size_t c = 0; c < lines.size(); ++c) {
    std::string_view rest = lines[c];
    // NextField takes one field off the front of `rest`, so the old number must be read before the
    // caption; what remains is copied unchanged.
    const std::string old(jexdata::NextField(rest));
    const std::string caption(jexdata::NextField(rest));
    bool seen = false;
    for (const TNoteItem* w : written)
      if (w == candidates[c]) seen = true;
    if (seen) continue;
    written.push_back(candidates[c]);
    r.Notes += std::to_string(n) + "\xFF" + caption + "\xFF" + std::string(rest) + "\r\n";
    r.NoteMap += Pair(std::to_string(n), old);
    ++n;
  }
  std::string a, b;
  if (big) {
    int k = 0;
    for (int i = 0; i < p.PositionCount(); ++i) {
      TPosItem* pos = p.Position(i);
      for (TSheetItem* s : sheets) {
        if (s->Index() != pos->SheetIndex()) continue;
        if (!Lookup(r.NoteMap, std::to_string(pos->Note()->Index()), a)) continue;
        Lookup(r.SheetMap, std::to_string(s->Index()), b);
        // k advances with written lines only, so position numbers have no gaps.
        jexdata::AppendPositionLine(r.Positions, k++, std::stoi(a), std::stoi(b), pos->X(), pos->Y());
      }
    }
  }
  for (int i = 0; i < p.RelationCount(); ++i) jexdata::AppendRelationLine(r.Relations, i, p.Relation(i)->Data(), jexdata::TTextEncoding::Cp1252);
  if (big) {
    for (std::size_t i = 0; i < sheets.size(); ++i)
      for (int j = 0; j < p.LinkCount(); ++j)
        if (p.Link(j)->Sheet()->Index() == sheets[i]->Index())
          r.LinkSheets += Pair(std::to_string(sheets[i]->Index()), std::to_string(i));
    // Comparing with the line before is enough, since the lines of one sheet stand together: three
    // links on a sheet give three equal lines, reduced to one.
    std::string last;
    for (const std::string& l : Lines(r.LinkSheets)) {
      const std::string first = l.substr(0, l.find('\xFF'));
      if (first != last) r.LinkSheetsOnce += l + "\r\n";
      last = first;
    }
    int k = 0;
    for (const std::string& l : Lines(r.LinkSheetsOnce)) {
      std::string_view rest = l;
      const int S = std::stoi(std::string(jexdata::NextField(rest)));
      const int s = std::stoi(std::string(jexdata::NextField(rest)));
      for (int j = 0; j < p.LinkCount(); ++j) {
        const TLink& L = p.Link(j)->Data();
        if (L.SheetIndex != S) continue;
        // Both ends must be exported notes; a link that lacks one is skipped and uses up no
        // number.
        if (!Lookup(r.NoteMap, std::to_string(L.FromIndex), a) || !Lookup(r.NoteMap, std::to_string(L.ToIndex), b))
          continue;
        jexdata::AppendLinkLine(r.Links, k++, s, std::stoi(a), std::stoi(b), p.Link(j)->Relation()->Index(), L);
      }
    }
  }
  return r;
}

std::string ReadBytes(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Saves a project, then for each search and mode loads it afresh, builds the reference from the
// hits and compares it with the export's files. Loading matters because the old numbers written
// into the files are those the items got from the load.
TEST(ExportReference, SameBytesAsTheFileByFileAlgorithm) {
  const char* base = std::getenv("JEX_TEST_OUTPUT");
  fs::path root = base ? base : fs::temp_directory_path();
  fs::create_directories(root);
  std::string templ = (root / "export-ref-XXXXXX").string();
  // mkdtemp replaces the six X in the string itself, so `dir` may be taken from it only after this
  // call.
  ASSERT_TRUE(::mkdtemp(templ.data()));
  const fs::path dir = templ;
  {
    // A richer project: a caption held by two notes, a note on two sheets, links across, a second relation type.
    TSearchFixture f;
    TNote twin;
    twin.Caption = "Rose bed";
    TNoteItem* t = f.P.AddNote(twin);
    f.P.PlaceNoteAt(t, f.Garden, 500, 500);
    f.P.PlaceNoteAt(f.Rose, f.Garden, 40, 40);
    TRelation r;
    r.Caption = "needs";
    TRelationItem* needs = f.P.AddRelation(r);
    f.P.AddLink(f.Rose, f.Apple, needs, f.Garden);
    f.P.AddLink(t, f.House, needs, f.Garden);
    f.P.AddLink(f.House, f.Rose, f.LeadsTo, f.Kitchen);
    std::ofstream((dir / "src.jex").string()) << "[JEX]\r\n";
    f.P.SaveProject((dir / "src.jex").string());
  }
  struct {
    const char* Scope;
    std::vector<std::string> Texts;
  } searches[] = {{"Global", {"e"}}, {"Global", {"rose"}}, {"Notes", {"tree"}}, {"Sheets", {"kitchen"}},
                  {"Attachments", {"guide"}}};
  for (const auto& s : searches) {
    for (const bool big : {true, false}) {
      TContainer p;
      p.LoadProject((dir / "src.jex").string());
      TContainerSearch e(&p);
      using F = TSearchField;
      for (F field : {F::NoteCaption, F::NoteText, F::PlacementCaption, F::SheetCaption, F::AttachmentCaption,
                      F::AttachmentLocation}) {
        e.SetTerm(field, 1, s.Texts[0]);
        e.SetPresent(field, 1, true);
      }
      e.RunSearch(s.Scope);
      const TReference want = Reference(p, big);
      // The reference needed the hits; the export runs the search itself and starts from the whole
      // project.
      p.ClearSubsetMode();
      const std::string out = (dir / "out").string();
      fs::remove(out + ".jex");
      ExportProject(e, s.Scope, big ? TExportMode::Big : TExportMode::Small, out);
      const TExportFiles files = ExportFileNames(out);
      const std::string what = std::string(s.Scope) + " " + s.Texts[0] + (big ? " big" : " small");
      EXPECT_EQ(ReadBytes(files.Sheets), want.Sheets) << what;
      EXPECT_EQ(ReadBytes(files.SheetMap), want.SheetMap) << what;
      EXPECT_EQ(ReadBytes(files.Candidates), want.Candidates) << what;
      EXPECT_EQ(ReadBytes(files.Notes), want.Notes) << what;
      EXPECT_EQ(ReadBytes(files.NoteMap), want.NoteMap) << what;
      EXPECT_EQ(ReadBytes(files.Positions), want.Positions) << what;
      EXPECT_EQ(ReadBytes(files.Relations), want.Relations) << what;
      EXPECT_EQ(ReadBytes(files.LinkSheets), want.LinkSheets) << what;
      EXPECT_EQ(ReadBytes(files.LinkSheetsOnce), want.LinkSheetsOnce) << what;
      EXPECT_EQ(ReadBytes(files.Links), want.Links) << what;
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
