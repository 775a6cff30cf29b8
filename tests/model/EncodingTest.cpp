// Texts outside Windows-1252: every text the user types and every file name keeps its characters
// through a save and a load; a project whose texts all fit Windows-1252 is written as it always was.
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Cp1252.h"
#include "IniFile.h"
#include "ModelTestSupport.h"
#include "SaveTransaction.h"
#include "Utf8.h"

namespace fs = std::filesystem;
using namespace std::string_literals;
using jexdata::TTextEncoding;

namespace {

const char* const kDataSuffixes[] = {"_Sht.dat", "_Not.dat", "_Rel.dat", "_Pos.dat", "_Att.dat", "_Lnk.dat"};

std::string EncodingKeyOf(const std::string& header) {
  return TIniFile(header).HasKey("JEX", "Encoding") ? TIniFile(header).ReadString("JEX", "Encoding") : "(none)";
}

// One text of the project: where it is put and where it is read back.
struct TField {
  const char* Name;
  std::function<void(TSmallProject&, const std::string&)> Set;
  std::function<std::string(const TContainer&)> Get;
};

TAttachment Attachment(TNoteItem* note, std::uint8_t kind) {
  TAttachment a;
  a.Note = note;
  a.LocationKind = kind;
  return a;
}

const TField kFields[] = {
    {"note caption", [](TSmallProject& s, const std::string& t) { s.A->SetCaption(t); },
     [](const TContainer& p) { return p.Note(0)->Caption(); }},
    {"note text", [](TSmallProject& s, const std::string& t) { s.A->SetText("one\r\n" + t + "\r\ntwo"); },
     [](const TContainer& p) { return p.Note(0)->Text(); }},
    {"picture file", [](TSmallProject& s, const std::string& t) { s.A->SetPictureFile("/home/u/" + t + "/p.png"); },
     [](const TContainer& p) { return p.Note(0)->PictureFile(); }},
    {"logo file", [](TSmallProject& s, const std::string& t) { s.B->SetLogoFile(t + ".png"); },
     [](const TContainer& p) { return p.Note(1)->LogoFile(); }},
    {"sheet name", [](TSmallProject& s, const std::string& t) { s.S1->SetCaption(t); },
     [](const TContainer& p) { return p.Sheet(1)->Caption(); }},
    {"sheet description", [](TSmallProject& s, const std::string& t) { s.S0->SetDescription(t + "\r\n"); },
     [](const TContainer& p) { return p.Sheet(0)->Description(); }},
    {"relation name", [](TSmallProject& s, const std::string& t) { s.R->SetCaption(t); },
     [](const TContainer& p) { return p.Relation(0)->Caption(); }},
    {"attachment caption",
     [](TSmallProject& s, const std::string& t) {
       TAttachment a = Attachment(s.C, 0);
       a.Caption = t;
       s.P.AddAttachment(a);
     },
     [](const TContainer& p) { return p.Attachment(0)->Caption(); }},
    {"attachment path",
     [](TSmallProject& s, const std::string& t) {
       TAttachment a = Attachment(s.C, 0);
       a.Location = "/home/u/" + t + "/file.pdf";
       s.P.AddAttachment(a);
     },
     [](const TContainer& p) { return p.Attachment(0)->Location(); }},
    {"attachment web address",
     [](TSmallProject& s, const std::string& t) {
       TAttachment a = Attachment(s.C, 1);
       a.Location = "https://example.org/" + t;
       s.P.AddAttachment(a);
     },
     [](const TContainer& p) { return p.Attachment(0)->Location(); }},
    {"attachment description",
     [](TSmallProject& s, const std::string& t) {
       TAttachment a = Attachment(s.C, 0);
       a.Description = t + "\r\n" + t;
       s.P.AddAttachment(a);
     },
     [](const TContainer& p) { return p.Attachment(0)->Description(); }},
};

struct TText {
  const char* Name;
  std::string Text;
  bool FitsCp1252;
};

const TText kTexts[] = {
    {"Greek", "Ωμέγα", false},
    {"CJK", "日本", false},
    {"check mark", "✓ done", false},
    {"emoji", "note 😀", false},
    {"Cyrillic folder", "Документы", false},
    {"thorn and y diaeresis", "þorn ÿ", false},  // their Windows-1252 bytes separate fields and lines
    {"Windows-1252", "Café “quoted” € Œ", true},
    {"ASCII", "plain", true},
};

}  // namespace

TEST(EncodingTest, EveryTextKeepsItsCharactersThroughSaveAndLoad) {
  for (const TField& f : kFields)
    for (const TText& t : kTexts) {
      SCOPED_TRACE(std::string(f.Name) + ", " + t.Name);
      TTempDir dir;
      TSmallProject s;
      f.Set(s, t.Text);
      const std::string expected = f.Get(s.P);
      s.P.SaveProject(dir / "P.jex");
      EXPECT_EQ(EncodingKeyOf(dir / "P.jex"), t.FitsCp1252 ? "(none)" : "UTF-8");
      TContainer back;
      back.LoadProject(dir / "P.jex");
      EXPECT_EQ(f.Get(back), expected);
      // The files hold the code page's bytes when they can, as they always did.
      std::string files;
      for (const char* suffix : kDataSuffixes) files += ReadBytes(dir / ("P"s + suffix));
      EXPECT_NE(files.find(t.FitsCp1252 ? cp1252::FromUtf8(t.Text) : t.Text), std::string::npos);
    }
}

// A project whose texts all have a byte in Windows-1252 loads into the same characters and is
// written back byte for byte, header included.
TEST(EncodingTest, AWindows1252ProjectIsReadAsSuchAndWrittenBackByteForByte) {
  TTempDir dir;
  CopyFixtureProject("Latin", dir.Path());
  TContainer p;
  p.LoadProject(dir / "Latin.jex");
  EXPECT_EQ(p.Sheet(0)->Caption(), "Straße € „quoted“");
  EXPECT_EQ(p.Sheet(0)->Description(), "{\\rtf1 caf\\'e9}");
  EXPECT_EQ(p.Note(0)->Caption(), "Café Œœ \u0081");
  EXPECT_EQ(p.Note(0)->PictureFile(), "/home/José/pé.png");
  EXPECT_EQ(p.Note(0)->Text(), "Naïve\r\n§ 2");
  EXPECT_EQ(p.Note(1)->Caption(), "À la carte");
  EXPECT_EQ(p.Relation(0)->Caption(), "führt zu");
  EXPECT_EQ(p.Attachment(0)->Caption(), "Résumé");
  EXPECT_EQ(p.Attachment(0)->Location(), "/home/José/cv.pdf");
  EXPECT_EQ(p.Attachment(0)->Description(), "first \r\n° second");
  EXPECT_EQ(p.Attachment(1)->Location(), "http://example.org/café");
  EXPECT_EQ(p.TextEncoding(), TTextEncoding::Cp1252);

  TTempDir out;
  p.SaveProject(out / "Latin.jex");
  EXPECT_EQ(ReadBytes(out / "Latin.jex"), ReadBytes(FixtureDir() / "Latin.jex"));
  for (const char* suffix : kDataSuffixes)
    EXPECT_EQ(ReadBytes(out / ("Latin"s + suffix)), ReadBytes(FixtureDir() / ("Latin"s + suffix))) << suffix;

  // A text written after the load, in a note or a sheet, is asked about again.
  for (int which = 0; which < 2; ++which) {
    TContainer q;
    q.LoadProject(dir / "Latin.jex");
    if (which == 0) q.Note(1)->SetText("Ω");
    else q.Sheet(0)->SetDescription("Ω");
    q.SaveProject(out / "Latin.jex");
    EXPECT_EQ(EncodingKeyOf(out / "Latin.jex"), "UTF-8") << which;
    TContainer back;
    back.LoadProject(out / "Latin.jex");
    EXPECT_EQ(which == 0 ? back.Note(1)->Text() : back.Sheet(0)->Description(), "Ω");
    EXPECT_EQ(back.Note(0)->Caption(), "Café Œœ \u0081");
  }
}

// The header tells; without a header (a backup's file set) each file tells by itself; a header
// naming an encoding this program does not know stops the load instead of garbling the texts.
TEST(EncodingTest, TheHeaderOrTheFilesThemselvesTellTheEncoding) {
  TTempDir dir;
  TSmallProject s;
  s.A->SetCaption("Ωμέγα");
  s.S1->SetCaption("Café");
  s.P.SaveProject(dir / "P.jex");
  s.P.SaveCopy(dir / "backup/B.jex");
  EXPECT_FALSE(fs::exists(dir / "backup/B.jex"));
  TContainer backup;
  backup.LoadProject(dir / "backup/B.jex");
  EXPECT_EQ(backup.Note(0)->Caption(), "Ωμέγα");
  EXPECT_EQ(backup.Sheet(1)->Caption(), "Café");

  // Header-less Windows-1252 files read as Windows-1252.
  TSmallProject latin;
  latin.A->SetCaption("Café");
  latin.P.SaveCopy(dir / "latin/L.jex");
  EXPECT_EQ(ReadBytes(dir / "latin/L_Not.dat").find("Caf\xE9"), 2u);
  TContainer l;
  l.LoadProject(dir / "latin/L.jex");
  EXPECT_EQ(l.Note(0)->Caption(), "Café");

  // An import reads the imported project's encoding.
  TContainer both;
  both.LoadProject(dir / "latin/L.jex");
  both.ImportProject(dir / "P.jex");
  EXPECT_EQ(both.Note(0)->Caption(), "Café");
  EXPECT_EQ(both.Note(3)->Caption(), "Ωμέγα");

  TIniFile header(dir / "P.jex");
  header.WriteString("JEX", "Encoding", "KOI8-R");
  header.Save();
  TContainer unknown;
  try {
    unknown.LoadProject(dir / "P.jex");
    ADD_FAILURE() << "an unknown encoding loaded";
  } catch (const TModelError& e) {
    EXPECT_NE(std::string(e.what()).find("KOI8-R"), std::string::npos) << e.what();
  }
  EXPECT_EQ(unknown.NoteCount(), 0);
}

// Saved in UTF-8 once, then every text fits Windows-1252 again: the files go back to the code page
// and the header loses its key, so the next load reads them right.
TEST(EncodingTest, AProjectBackInWindows1252LosesTheHeaderKey) {
  TTempDir dir;
  TSmallProject s;
  s.A->SetCaption("日本");
  s.P.SaveProject(dir / "P.jex");
  ASSERT_EQ(EncodingKeyOf(dir / "P.jex"), "UTF-8");
  s.A->SetCaption("Café");
  s.P.SaveProject(dir / "P.jex");
  EXPECT_EQ(ReadBytes(dir / "P.jex"), "[JEX]\r\nVersion=7.0\r\n[DEFAULTS]\r\nGrid=No\r\n");
  EXPECT_NE(ReadBytes(dir / "P_Not.dat").find("Caf\xE9"), std::string::npos);
  TContainer back;
  back.LoadProject(dir / "P.jex");
  EXPECT_EQ(back.Note(0)->Caption(), "Café");
}

// Earlier versions wrote file names in the file system's UTF-8 into otherwise Windows-1252 files.
// Such a name is taken as it is; any other text of such a file is Windows-1252.
TEST(EncodingTest, FileNamesEarlierVersionsWroteInUtf8StayAsTheyAre) {
  const std::string cyrillic = "/home/u/\xD0\x94\xD0\xBE\xD0\xBA/";  // "Док" in UTF-8
  const std::string note = "0\xFF" "Caf\xE9\xFF" + cyrillic + "p.png\xFF" + cyrillic + "l.png\xFF" +
                           "-1\xFF" "80\xFF" "50\xFF" "65535\xFF" "16\xFF" "0\xFF" "1\xFF" "10\xFF\xFF-1\r\n";
  TSmallProject s;
  TNotePool& notes = s.P.NotePool();
  notes.LoadData(note, "X_Not.dat");
  const TNoteItem* n = notes.Items(notes.Count() - 1);
  EXPECT_EQ(n->Caption(), "Café");
  EXPECT_EQ(n->PictureFile(), cyrillic + "p.png");
  EXPECT_EQ(n->LogoFile(), cyrillic + "l.png");

  const std::string attachments = "0\xFF" "0\xFF" "\xD0\x94\xFF" + cyrillic + "a.pdf\xFF\xFF" "0\r\n" +
                                  "1\xFF" "0\xFF" "x\xFFhttp://h/\xD0\x94\xFF\xFF" "1\r\n";
  s.P.AttachPool().LoadData(attachments, "X_Att.dat");
  EXPECT_EQ(s.P.Attachment(0)->Caption(), "Ð”");  // a caption was always Windows-1252
  EXPECT_EQ(s.P.Attachment(0)->Location(), cyrillic + "a.pdf");
  EXPECT_EQ(s.P.Attachment(1)->Location(), "http://h/Ð”");  // a web address too
}

// The older generation of the note and sheet files, the import and the IDLoad mode read their
// texts the same way.
TEST(EncodingTest, OlderGenerationsImportAndIDLoadConvertTheirTextsToo) {
  const std::string oldSheets = "0\xFFR\xE9sum\xE9\xFF" "16777215\xFF" "9999\xFF" "9999\xFF" "80\xFF" "1\xFF"
                                "l\xE9" "1\xFE\r\nl\xE9" "2\r\n";
  const std::string oldNotes = "0\xFF" "Caf\xE9\xFF\xFF\xFF-1\xFF" "80\xFF" "50\xFF" "65535\xFF" "16\xFF" "0\xFF"
                               "1\xFF" "10\xFF" "\xE9t\xE9\xFE\r\nfin\xE9\xFF-1\r\n";
  struct TIDLoad {
    explicit TIDLoad(bool on) { SetIDLoadMode(on); }
    ~TIDLoad() { SetIDLoadMode(false); }
  };
  for (bool idLoad : {false, true}) {
    SCOPED_TRACE(idLoad ? "IDLoad" : "load");
    std::optional<TIDLoad> mode(std::in_place, idLoad);
    TContainer p;
    p.SheetPool().LoadData(oldSheets, "X_Sht.dat");
    p.NotePool().LoadData(oldNotes, "X_Not.dat");
    TImportOffsets offsets;
    offsets.Sheets = 1;
    offsets.Notes = 1;
    p.NotePool().LoadData(oldNotes, "Y_Not.dat", &offsets);
    mode.reset();
    ASSERT_EQ(p.SheetCount(), 1);
    ASSERT_EQ(p.NoteCount(), 2);
    EXPECT_EQ(p.Sheet(0)->Caption(), "Résumé");
    EXPECT_EQ(p.Sheet(0)->Description(), "lé1\r\nlé2\r\n");
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(p.Note(i)->Caption(), "Café");
      EXPECT_EQ(p.Note(i)->Text(), "été\r\nfiné");
    }
  }
}

// A UTF-8 file keeps the bytes of a damaged character as they are, so that the next save writes
// them back unchanged instead of inventing characters.
TEST(EncodingTest, Utf8FilesKeepEvenMalformedBytes) {
  const std::string relations = "0\xFF\xCE\xA9 \xC3\xFF-1\r\n";
  TContainer p;
  p.RelationPool().LoadData(relations, "X_Rel.dat", nullptr, TTextEncoding::Utf8);
  EXPECT_EQ(p.Relation(0)->Caption(), "Ω \xC3");
  EXPECT_FALSE(p.RelationPool().TextsFitCp1252());
  EXPECT_EQ(p.RelationPool().SaveData(TTextEncoding::Utf8), relations);
}

// A save from Windows-1252 to UTF-8 killed after its commit record, before any file was replaced:
// the next load finishes the save first, and reads the files in the encoding of the header that
// finishing put there.
TEST(EncodingTest, ALoadFinishingAnInterruptedSaveReadsTheEncodingItFinishedWith) {
  TTempDir dir;
  TSmallProject s;
  s.A->SetCaption("Café");
  s.P.SaveProject(dir / "P.jex");
  s.A->SetCaption("Ωμέγα Café");
  const pid_t pid = ::fork();
  if (pid == 0) {
    jexdata::SetSaveStepHook([](const char* step) {
      if (std::string_view(step) == "record flushed") ::_exit(42);
    });
    try {
      s.P.SaveProject(dir / "P.jex");
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 42);
  ASSERT_EQ(EncodingKeyOf(dir / "P.jex"), "(none)") << "nothing replaced yet";
  TContainer loaded;
  loaded.LoadProject(dir / "P.jex");
  EXPECT_EQ(EncodingKeyOf(dir / "P.jex"), "UTF-8");
  EXPECT_EQ(loaded.Note(0)->Caption(), "Ωμέγα Café");
}
