/*
 * Exports search hits from a garden project into a new project and checks the result, mostly by
 * loading it back and comparing readable descriptions of both sides. Big mode carries sheets,
 * positions and links along, Small mode leaves them out, so many tests run in both. The source is
 * saved and loaded first, because the export's map files record the numbers a load gives.
 * ExportProject runs the search itself and afterwards the pools show everything again, so
 * expectations taken from the hits have to be collected before it. The last tests make the export
 * fail and check that an earlier one survives untouched.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "../common/FileSizeLimit.h"
#include "ContainerSearch.h"
#include "ExportProject.h"
#include "ModelError.h"
#include "SearchFixture.h"

namespace fs = std::filesystem;

namespace {

// Owns a new folder and deletes it with its contents when destroyed, so whatever a test wants to
// read from it must be read while the object lives.
class TTempDir {
public:
  TTempDir() {
    const char* base = std::getenv("JEX_TEST_OUTPUT");
    fs::path root = base ? base : fs::temp_directory_path();
    fs::create_directories(root);
    std::string templ = (root / "export-XXXXXX").string();
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    FPath = templ;
  }
  ~TTempDir() {
    std::error_code ec;
    // Entries can be deleted only from a folder that is writable, so the owner's rights are
    // restored first. The error_code forms keep the destructor from throwing, which would end the
    // program during another exception.
    fs::permissions(FPath, fs::perms::owner_all, ec);
    fs::remove_all(FPath, ec);
  }
  const fs::path& Path() const { return FPath; }
  std::string operator/(const std::string& name) const { return (FPath / name).string(); }

private:
  fs::path FPath;
};

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fixture saved and loaded again, so that its items carry the numbers of a load.
struct TLoadedFixture {
  // Declared before P and therefore destroyed after it, so the files outlast the container loaded
  // from them.
  TTempDir Dir;
  TContainer P;
  TLoadedFixture() {
    TSearchFixture f;
    f.P.SaveProject(Dir / "garden.jex");
    // The temporary stream is closed at the end of this statement, so the load below reads the
    // finished file. Its version differs from the one expected in out.jex, which shows that the
    // export writes its own header.
    std::ofstream(Dir / "garden.jex") << "[JEX]\r\nVersion=7.0\r\n";
    P.LoadProject(Dir / "garden.jex");
  }
  // Looks through the pool as it stands, so with an active subset it finds hits only. Of several
  // notes with one caption the first is returned, and nullptr if there is none.
  TNoteItem* Note(const std::string& caption) {
    for (int i = 0; i < P.NoteCount(); ++i)
      if (P.Note(i)->Caption() == caption) return P.Note(i);
    return nullptr;
  }
  TSheetItem* Sheet(const std::string& caption) {
    for (int i = 0; i < P.SheetCount(); ++i)
      if (P.Sheet(i)->Caption() == caption) return P.Sheet(i);
    return nullptr;
  }
};

void SetGlobal(TContainerSearch& e, const std::vector<std::string>& texts) {
  using S = TSearchField;
  for (S f : {S::NoteCaption, S::NoteText, S::PlacementCaption, S::SheetCaption, S::AttachmentCaption,
              S::AttachmentLocation})
    for (int k = 1; k <= 4; ++k) {
      // Slots beyond the given texts are emptied and switched off, so a second call with fewer
      // texts leaves nothing of the first. Case flags and colour checks are not touched.
      const std::string t = k <= static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(k - 1)] : "";
      e.SetTerm(f, k, t);
      e.SetPresent(f, k, !t.empty());
    }
}

// One line per item, the fields a user sees, references by caption: what must survive an export.
std::vector<std::string> Describe(TContainer& p) {
  // Item numbers are left out on purpose, as an export assigns new ones. The lists come from the
  // pools as they stand: after a search they hold the hits, after ClearSubsetMode the whole
  // project. Lines keep pool order, so comparing two results also compares the order of the items.
  std::vector<std::string> out;
  for (int i = 0; i < p.SheetCount(); ++i) {
    const TSheet& s = p.Sheet(i)->Data();
    out.push_back("sheet " + s.Caption + " " + std::to_string(s.Color) + " " + std::to_string(s.Width) + "x" +
                  std::to_string(s.Height) + " zoom " + std::to_string(s.Zoom) + " " + s.Description);
  }
  for (int i = 0; i < p.NoteCount(); ++i) {
    const TNote& n = p.Note(i)->Data();
    out.push_back("note " + n.Caption + " kind " + std::to_string(n.NoteKind) + " " + std::to_string(n.Color) + " " +
                  std::to_string(n.Width) + "x" + std::to_string(n.Height) + " " + n.Text);
  }
  for (int i = 0; i < p.PositionCount(); ++i) {
    const TPosItem* pos = p.Position(i);
    out.push_back("position " + pos->Note()->Caption() + " on " + pos->Sheet()->Caption() + " at " +
                  std::to_string(pos->X()) + "," + std::to_string(pos->Y()));
  }
  for (int i = 0; i < p.LinkCount(); ++i) {
    const TLinkItem* l = p.Link(i);
    out.push_back("link " + l->FromNote()->Caption() + " " + l->Relation()->Caption() + " " + l->ToNote()->Caption() +
                  " on " + l->Sheet()->Caption() + " handles " + std::to_string(l->Ctrl1X()) + "," +
                  std::to_string(l->Ctrl1Y()) + "," + std::to_string(l->Ctrl2X()) + "," + std::to_string(l->Ctrl2Y()));
  }
  for (int i = 0; i < p.RelationCount(); ++i) out.push_back("relation " + p.Relation(i)->Caption());
  for (int i = 0; i < p.AttachmentCount(); ++i) {
    const TAttachItem* a = p.Attachment(i);
    out.push_back("attachment " + a->Caption() + " of " + a->Note()->Caption() + " at " + a->Location() + " kind " +
                  std::to_string(a->LocationKind()));
  }
  return out;
}

// Keeps the lines that begin with one of the prefixes, in their old order. The break stops a line
// from being taken twice when two prefixes fit. Callers that use element [0] rely on at least one
// line matching.
std::vector<std::string> Only(const std::vector<std::string>& lines, const std::set<std::string>& keep) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    for (const std::string& k : keep)
      if (l.rfind(k, 0) == 0) {
        out.push_back(l);
        break;
      }
  return out;
}

// The four words are alternatives in one term. Garden plan is hit by garden, and the notes placed
// on it come first; Herbs, which is on no sheet, follows as a hit through basil. Tree house also
// lies on Kitchen, but that sheet is not a hit, so this placement is not expected.
TEST(Export, BothModesLoadBackItemByItem) {
  for (const TExportMode mode : {TExportMode::Big, TExportMode::Small}) {
    TLoadedFixture f;
    TContainerSearch e(&f.P);
    SetGlobal(e, {"garden tree pruning basil"});
    // What the export must hold, read from the source project through the search's hits:
    // notes in candidate order (placed on a hit sheet first), the placements and links on hit sheets.
    const std::vector<std::string> all = Describe(f.P);
    ExportProject(e, "Global", mode, f.Dir / "out");
    EXPECT_FALSE(f.P.NotePool().SubsetActive());
    EXPECT_EQ(f.P.NoteCount(), 4);

    TContainer back;
    back.LoadProject(f.Dir / "out.jex");
    const std::vector<std::string> got = Describe(back);
    auto line = [&](const std::string& prefix) {
      for (const std::string& l : all)
        if (l.rfind(prefix, 0) == 0) return l;
      // Returned in place of the expected line, so a wrong prefix shows up as a readable mismatch.
      return std::string("missing " + prefix);
    };
    std::vector<std::string> want;
    if (mode == TExportMode::Big) want.push_back(line("sheet Garden plan"));
    want.push_back(line("note Apple tree"));
    want.push_back(line("note Tree house"));
    want.push_back(line("note Herbs"));
    if (mode == TExportMode::Big) {
      want.push_back(line("position Apple tree on Garden plan"));
      want.push_back(line("position Tree house on Garden plan"));
      want.push_back(line("link Apple tree"));
    }
    want.push_back("relation leads to");
    want.push_back(line("attachment Pruning guide"));
    want.push_back(line("attachment Basil recipe"));
    EXPECT_EQ(got, want) << (mode == TExportMode::Big ? "big" : "small");
    if (mode == TExportMode::Small) {
      EXPECT_EQ(ReadBytes(f.Dir / "out_Sht.dat"), "New0123456789\r\n");
      EXPECT_EQ(ReadBytes(f.Dir / "out_Pos.dat"), "");
      EXPECT_EQ(ReadBytes(f.Dir / "out_Lnk.dat"), "");
      EXPECT_EQ(ReadBytes(f.Dir / "out_shtX.dat"), "");
    }
  }
}

TEST(Export, FilesAndAuxiliaryMaps) {
  TLoadedFixture f;
  TContainerSearch e(&f.P);
  SetGlobal(e, {"garden tree pruning basil"});
  ExportProject(e, "Global", TExportMode::Big, f.Dir / "out");
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(f.Dir.Path()))
    if (entry.path().filename().string().rfind("out", 0) == 0) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"out.jex", "out_Sht.dat", "out_shtX.dat", "out_xNot1.dat", "out_Not.dat",
                                          "out_notX.dat", "out_Pos.dat", "out_Rel.dat", "out_lnk1.dat",
                                          "out_lnk2.dat", "out_Lnk.dat", "out_Att.dat"}));
  EXPECT_EQ(ReadBytes(f.Dir / "out.jex"), "[JEX]\r\nVersion=6.0\r\n[DEFAULTS]\r\nGrid=No\r\n");
  // Garden plan was sheet 0 of the loaded project; Apple tree note 0, Tree house note 3.
  EXPECT_EQ(ReadBytes(f.Dir / "out_shtX.dat"), "0\xFF" "0\xFF\r\n");
  // New number first, old one second: Apple tree 0 from 0, Tree house 1 from 3, and Herbs 2 with
  // -1, as it came in as a hit without a placement. The literals are cut after \xFF because a
  // digit following directly would be read as part of the escape.
  EXPECT_EQ(ReadBytes(f.Dir / "out_notX.dat"), "0\xFF" "0\xFF\r\n1\xFF" "3\xFF\r\n2\xFF-1\xFF\r\n");
  // One link on the exported sheet gives one line, so the list with repeats and the one without
  // are equal here.
  EXPECT_EQ(ReadBytes(f.Dir / "out_lnk1.dat"), "0\xFF" "0\xFF\r\n");
  EXPECT_EQ(ReadBytes(f.Dir / "out_lnk2.dat"), "0\xFF" "0\xFF\r\n");
  const std::string candidates = ReadBytes(f.Dir / "out_xNot1.dat");
  std::vector<std::string> heads;
  for (std::size_t at = 0; at < candidates.size();) {
    const std::size_t end = candidates.find("\r\n", at);
    const std::string l = candidates.substr(at, end - at);
    const std::size_t sep1 = l.find('\xFF');
    // Cuts at the second separator, which leaves the old number and the caption.
    heads.push_back(l.substr(0, l.find('\xFF', sep1 + 1)));
    EXPECT_EQ(l.substr(l.rfind('\xFF')), "\xFF-1");
    at = end + 2;
  }
  // Apple tree and Tree house stand here twice, first through their placement and then as hits
  // with -1. The repeats are dropped later, which is why the note map has three lines and not
  // five.
  EXPECT_EQ(heads, (std::vector<std::string>{"0\xFF" "Apple tree", "3\xFF" "Tree house", "-1\xFF" "Apple tree",
                                             "-1\xFF" "Herbs", "-1\xFF" "Tree house"}));
  // Position number, new note number, new sheet number, x, y. Tree house appears as note 1, its
  // new number, not as 3.
  EXPECT_EQ(ReadBytes(f.Dir / "out_Pos.dat"), "0\xFF" "0\xFF" "0\xFF" "100\xFF" "100\r\n1\xFF" "1\xFF" "0\xFF" "300\xFF" "100\r\n");
}

// The scope Notes leaves sheets and attachments unrestricted, so placed notes come along although
// only Rose bed is a hit. Pruning guide follows Apple tree into the export, while Basil recipe is
// dropped because Herbs, its note, is not exported.
TEST(Export, AttachmentsFollowTheirNoteThroughTheMap) {
  TLoadedFixture f;
  TContainerSearch e(&f.P);
  // Notes only: every note placed on some sheet is exported with the hit; Herbs is on no sheet.
  e.SetTerm(TSearchField::NoteCaption, 1, "Rose");
  e.SetPresent(TSearchField::NoteCaption, 1, true);
  ExportProject(e, "Notes", TExportMode::Small, f.Dir / "out");
  TContainer back;
  back.LoadProject(f.Dir / "out.jex");
  EXPECT_EQ(Only(Describe(back), {"note", "attachment"}),
            (std::vector<std::string>{Only(Describe(f.P), {"note Apple tree"})[0],
                                      Only(Describe(f.P), {"note Rose bed"})[0],
                                      Only(Describe(f.P), {"note Tree house"})[0],
                                      "attachment Pruning guide of Apple tree at /docs/Pruning.pdf kind 0"}));
}

// Distinct notes that share a caption (every new note is "New Note") are each exported with
// their own text, positions, links and attachments; a note placed twice is still exported once.
TEST(Export, NotesOfOneCaptionAreEachExported) {
  for (const TExportMode mode : {TExportMode::Big, TExportMode::Small}) {
    TLoadedFixture f;
    TSheetItem* garden = f.Sheet("Garden plan");
    TNote n;
    n.Caption = "New Note";
    n.Text = Rtf("first");
    TNoteItem* first = f.P.AddNote(n);
    n.Text = Rtf("second");
    // Stays set for the third note too, so second and third share caption and colour and differ in
    // their text.
    n.Color = 0x00123456;
    TNoteItem* second = f.P.AddNote(n);
    n.Text = Rtf("third, on no sheet");
    f.P.AddNote(n);
    f.P.PlaceNoteAt(first, garden, 10, 500);
    f.P.PlaceNoteAt(second, garden, 700, 700);
    f.P.PlaceNoteAt(second, f.Sheet("Kitchen"), 5, 5);
    f.P.AddLink(first, second, f.P.Relation(0), garden);
    f.P.AddLink(second, f.Note("Tree house"), f.P.Relation(0), garden);
    TAttachment a;
    a.Caption = "New sketch";
    a.Note = second;
    f.P.AddAttachment(a);
    // The attachments are added in the opposite order to their notes, so assigning them by order
    // or by caption would give the wrong owner.
    a.Caption = "New photo";
    a.Note = first;
    f.P.AddAttachment(a);

    TContainerSearch e(&f.P);
    SetGlobal(e, {"garden new"});
    // Run here only to collect the expectation: Describe now lists the note and attachment hits.
    // Positions and links are not restricted, so the prefixes in `keep` pick out those on the hit
    // sheet.
    e.RunSearch("Global");
    // Expected: what the source shows through the hits, texts and placements told apart.
    const std::vector<std::string> keep =
        mode == TExportMode::Big ? std::vector<std::string>{"note New Note", "position New Note on Garden",
                                                            "link New Note", "link Apple", "attachment"}
                                 : std::vector<std::string>{"note New Note", "attachment"};
    std::vector<std::string> want = Only(Describe(f.P), {keep.begin(), keep.end()});
    f.P.ClearSubsetMode();
    ExportProject(e, "Global", mode, f.Dir / "out");
    TContainer back;
    back.LoadProject(f.Dir / "out.jex");
    std::vector<std::string> got = Only(Describe(back), {keep.begin(), keep.end()});
    // The source lists notes in pool order, the export puts placed notes first, so both sides are
    // sorted.
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << (mode == TExportMode::Big ? "big" : "small");
    int newNotes = 0;
    for (int i = 0; i < back.NoteCount(); ++i) newNotes += back.Note(i)->Caption() == "New Note";
    EXPECT_EQ(newNotes, 3);
  }
}

// An aggregation note goes with the exported sheet it stands for, or becomes an ordinary note
// when that sheet stays behind: the export's first store of sheet properties
// (SyncAggregationNotes) then deletes nothing.
TEST(Export, AggregationNotesSurviveTheFirstStoreOfSheetProperties) {
  // The words hit Garden plan and Kitchen but not Shed. Both aggregation notes lie on Garden plan
  // and are exported in either mode. In Big mode the Kitchen note keeps its sheet and kind 0,
  // while the Shed note becomes kind -1 without a sheet; in Small mode no sheet goes along, so
  // both do.
  for (const TExportMode mode : {TExportMode::Big, TExportMode::Small}) {
    TLoadedFixture f;
    TSheet shed;
    shed.Caption = "Shed";
    TSheetItem* shedSheet = f.P.AddSheet(shed);
    TSheetItem* garden = f.Sheet("Garden plan");
    TNote n;
    n.NoteKind = 0;
    n.Caption = "Kitchen";
    n.AggSheet = f.Sheet("Kitchen");
    n.Color = n.AggSheet->Color();  // an aggregation note wears its sheet's colour
    TNoteItem* toKitchen = f.P.AddNote(n);
    n.Caption = "Shed";
    n.AggSheet = shedSheet;
    n.Color = shedSheet->Color();
    TNoteItem* toShed = f.P.AddNote(n);
    f.P.PlaceNoteAt(toKitchen, garden, 500, 100);
    f.P.PlaceNoteAt(toShed, garden, 500, 300);
    f.P.AddLink(f.Note("Apple tree"), toKitchen, f.P.Relation(0), garden);
    f.P.AddLink(toShed, f.Note("Tree house"), f.P.Relation(0), garden);

    TContainerSearch e(&f.P);
    SetGlobal(e, {"garden kitchen"});
    ExportProject(e, "Global", mode, f.Dir / "out");
    TContainer back;
    back.LoadProject(f.Dir / "out.jex");
    // Taken before SyncAggregationNotes, so the comparison shows whether that call deletes or
    // alters anything.
    const std::vector<std::string> loaded = Describe(back);
    back.SyncAggregationNotes();
    EXPECT_EQ(Describe(back), loaded) << (mode == TExportMode::Big ? "big" : "small");

    std::vector<std::string> kinds;
    for (int i = 0; i < back.NoteCount(); ++i) {
      const TNoteItem* note = back.Note(i);
      if (note->Caption() != "Kitchen" && note->Caption() != "Shed") continue;
      // Describe does not mention the sheet an aggregation note stands for, so it is collected
      // here.
      kinds.push_back(note->Caption() + " " + std::to_string(note->NoteKind()) + " " +
                      (note->AggSheet() ? note->AggSheet()->Caption() : "-"));
    }
    if (mode == TExportMode::Big) {
      EXPECT_EQ(kinds, (std::vector<std::string>{"Kitchen 0 Kitchen", "Shed -1 -"}));
      // Two placements and two links. The notes keep them even where the sheet they stood for is
      // left behind.
      EXPECT_EQ(Only(loaded, {"position Kitchen", "position Shed", "link Apple tree leads to Kitchen",
                              "link Shed"})
                    .size(),
                4u);
    } else {
      EXPECT_EQ(kinds, (std::vector<std::string>{"Kitchen -1 -", "Shed -1 -"}));
    }
  }
}

// The sheet, two relation ends, relation type and attachment here are tied together by pointers to
// items that no load has numbered. The export has to give them new numbers that agree with each
// other across all its files.
TEST(Export, ItemsCreatedSinceTheLoadAreMatchedByIdentity) {
  TLoadedFixture f;
  TSheet s;
  s.Caption = "Shed";
  TSheetItem* shed = f.P.AddSheet(s);
  TNote n;
  n.Caption = "Rake";
  TNoteItem* rake = f.P.AddNote(n);
  TRelation r;
  r.Caption = "needs";
  TRelationItem* needs = f.P.AddRelation(r);
  f.P.PlaceNoteAt(rake, shed, 10, 20);
  f.P.PlaceNoteAt(f.Note("Apple tree"), shed, 200, 20);
  f.P.AddLink(rake, f.Note("Apple tree"), needs, shed);
  TAttachment a;
  a.Note = rake;
  a.Caption = "Rake manual";
  f.P.AddAttachment(a);
  // A relation type deleted since the load shifts the numbers of the ones after it.
  f.P.Relation(0)->Delete();

  TContainerSearch e(&f.P);
  SetGlobal(e, {"shed rake"});
  ExportProject(e, "Global", TExportMode::Big, f.Dir / "out");
  TContainer back;
  back.LoadProject(f.Dir / "out.jex");
  // Rake and then Apple tree, in the order of their placements on Shed. Pruning guide is missing
  // although its note is exported: the Global search restricts attachments too, and neither word
  // hits it.
  EXPECT_EQ(Describe(back),
            (std::vector<std::string>{Only(Describe(f.P), {"sheet Shed"})[0], Only(Describe(f.P), {"note Rake"})[0],
                                      Only(Describe(f.P), {"note Apple tree"})[0], "position Rake on Shed at 10,20",
                                      "position Apple tree on Shed at 200,20",
                                      Only(Describe(f.P), {"link Rake"})[0], "relation needs",
                                      "attachment Rake manual of Rake at  kind 0"}));
}

TEST(Export, TargetChecks) {
  TTempDir dir;
  fs::create_directory(dir.Path() / "full");
  // One file of an export called "old" is enough to make that name taken, even without its .jex;
  // "other" is still free in the same folder.
  std::ofstream(dir / "full/old_Not.dat") << "x";
  fs::create_directory(dir.Path() / "locked");
  // Readable and enterable but not writable.
  fs::permissions(dir.Path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const bool root = ::geteuid() == 0;  // root writes anywhere
  struct {
    std::string Folder, Name;
    TExportTarget Want;
  } rows[] = {
      {"", "out", TExportTarget::NoFolder},
      {dir.Path().string(), "", TExportTarget::NoFileName},
      {dir.Path().string(), "a/b", TExportTarget::BadFileName},
      {dir.Path().string(), "..", TExportTarget::BadFileName},
      {dir / "nowhere", "out", TExportTarget::FolderMissing},
      {dir / "full/old_Not.dat", "out", TExportTarget::FolderMissing},
      {dir / "locked", "out", root ? TExportTarget::Ok : TExportTarget::FolderReadOnly},
      {dir / "full", "old", TExportTarget::FilesExist},
      {dir / "full", "other", TExportTarget::Ok},
      {dir.Path().string() + "/", "out", TExportTarget::Ok},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(CheckExportTarget(r.Folder, r.Name), r.Want) << r.Folder << " | " << r.Name;
    // The message is empty for Ok and must say something for each of the other results.
    EXPECT_EQ(ExportTargetMessage(r.Want, r.Folder, r.Name).empty(), r.Want == TExportTarget::Ok);
  }
  // A folder given with a trailing slash must yield the same base name as one without.
  EXPECT_EQ(ExportBase(dir.Path().string() + "/", "x"), dir / "x");
}

// The target folder does not exist and the export must throw. By then the search has already
// narrowed the pools to the tree hits, so a count of four shows that the restriction is lifted on
// the error path as well.
TEST(Export, AFileErrorIsReportedAndTheSubsetsGoOff) {
  TLoadedFixture f;
  TContainerSearch e(&f.P);
  SetGlobal(e, {"tree"});
  EXPECT_THROW(ExportProject(e, "Global", TExportMode::Big, f.Dir / "missing/out"), TModelError);
  EXPECT_FALSE(f.P.NotePool().SubsetActive());
  EXPECT_FALSE(f.P.SheetPool().SubsetActive());
  EXPECT_EQ(f.P.NoteCount(), 4);
}

// One file that cannot be written (its temporary's name is taken by a folder) fails the whole
// export: an earlier export of that name stays as it was, file for file, and no temporary is left.
TEST(Export, AFailedFileReplacesNothing) {
  TLoadedFixture f;
  TContainerSearch e(&f.P);
  SetGlobal(e, {"tree"});
  TTempDir dir;
  const std::string base = dir / "out";
  ExportProject(e, "Global", TExportMode::Big, base);
  const TExportFiles files = ExportFileNames(base);
  std::vector<std::string> before;
  for (const std::string& file : files.All()) before.push_back(ReadBytes(file));

  // Another search than the first, so its files would differ from the earlier ones. With the same
  // hits, unchanged bytes would prove nothing.
  SetGlobal(e, {"herbs"});
  for (const std::string& blocked : {files.Sheets, files.Attachments}) {
    fs::create_directory(blocked + ".jexnew");
    EXPECT_THROW(ExportProject(e, "Global", TExportMode::Big, base), TModelError) << blocked;
    // Removed before the folder is scanned, as it would otherwise be taken for a temporary the
    // export had left.
    fs::remove(blocked + ".jexnew");
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ReadBytes(files.All()[i]), before[i]) << files.All()[i];
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      EXPECT_NE(entry.path().extension(), ".jexnew") << entry.path();
  }
}

// A disk that fills during the export: the earlier export of that name keeps every file, and
// nothing else is left in the folder.
TEST(Export, AFullDiskReplacesNothingAndLeavesNothing) {
  TLoadedFixture f;
  TContainerSearch e(&f.P);
  SetGlobal(e, {"tree"});
  TTempDir dir;
  const std::string base = dir / "out";
  ExportProject(e, "Global", TExportMode::Big, base);
  const TExportFiles files = ExportFileNames(base);
  std::vector<std::string> before;
  for (const std::string& file : files.All()) before.push_back(ReadBytes(file));
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path())) names.insert(entry.path().filename().string());

  // Again different hits from the first export, so a replaced file would show. The three limits
  // let the writing get to different lengths before it fails.
  SetGlobal(e, {"garden herbs"});
  for (const rlim_t bytes : {rlim_t{0}, rlim_t{200}, rlim_t{600}}) {
    {
      // Confined to the inner block, so the object is gone before the files are compared.
      TFileSizeLimit full(bytes);
      EXPECT_THROW(ExportProject(e, "Global", TExportMode::Big, base), TModelError) << bytes;
    }
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ReadBytes(files.All()[i]), before[i]) << files.All()[i];
    std::set<std::string> now;
    for (const auto& entry : fs::directory_iterator(dir.Path())) now.insert(entry.path().filename().string());
    // Compares the whole listing, so a leftover under any name is noticed, not just one with the
    // temporary's extension.
    EXPECT_EQ(now, names) << bytes;
    EXPECT_FALSE(f.P.NotePool().SubsetActive());
  }
}

}  // namespace
