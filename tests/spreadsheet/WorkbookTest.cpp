// The spreadsheet export: the cells of written workbooks read back from their worksheet XML.
#include "../../src/jexinfo/Commands.h"
#include "Container.h"
#include "Items.h"
#include "Workbook.h"
#include "WorkbookCheck.h"
#include "WorkbookReader.h"
#include "../common/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sstream>

namespace {

using TTexts = std::map<std::string, std::string>;

// Matches the caption jexinfo makes for plan.jex, which the last test relies on when it compares
// both workbooks.
const std::string C = "JEX - plan.jex";

class WorkbookTest : public ::testing::Test {
protected:
  std::string Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)).toStdString(); }
  // Exports the project and reads worksheet 1 back.
  TReadSheet Export(const TContainer& p, const std::string& caption = C) {
    // Exports of one test share out.xlsx, so a later call replaces the earlier workbook; the cells
    // are returned by value and stay valid. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    const std::string file = Path("out.xlsx");
    spreadsheet::WriteProjectWorkbook(p, caption, file);
    TReadSheet sheet = ReadWorksheet(file);
    EXPECT_TRUE(sheet.Exists);
    return sheet;
  }
  QTemporaryDir Dir;
};

TNoteItem* AddNote(TContainer& p, const std::string& caption, const std::string& text) {
  TNote n;
  n.Caption = caption;
  n.Text = text;
  return p.AddNote(n);
}

TSheetItem* AddSheet(TContainer& p, const std::string& caption, const std::string& description = {}) {
  TSheet s;
  s.Caption = caption;
  s.Description = description;
  return p.AddSheet(s);
}

// The body is not escaped. Control words such as \par work in it, but its braces have to balance,
// and a literal backslash or brace would be read as RTF.
std::string Rtf(const std::string& body) { return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + body + "}"; }

} // namespace

TEST_F(WorkbookTest, EmptyProjectGivesTheFiveHeadingsOnly) {
  TContainer p;
  const TReadSheet sheet = Export(p, "JEX - Noname.jex");
  // The whole map is compared, so an unexpected extra cell fails as well as a missing one.
  EXPECT_EQ(sheet.Texts(), (TTexts{
                               {"A1", "The following are the Attachments, Notes and Sheets of JEX - Noname.jex"},
                               {"A3", "Attachments of JEX - Noname.jex"},
                               {"A5", "Notes of JEX - Noname.jex"},
                               {"A8", "Sheets of JEX - Noname.jex"},
                               {"A10", "Note per Sheet of JEX - Noname.jex"},
                           }));
}

// Attachments with their three columns, each note's whole text on its name's row, sheets
// with their descriptions, and a sheet of three positions of which the middle one is not placed.
TEST_F(WorkbookTest, ProjectGivesItsCellsRowByRow) {
  // The headings move down with the content. One attachment at row 4 pushes the notes heading from
  // 5 to 6, three notes fill 7 to 9, and the sheets heading lands at 12. Plan at 17 is followed by
  // its three positions at 18 to 20, and Empty comes at 21.
  TContainer p;
  TNoteItem* alpha = AddNote(p, "Alpha", Rtf("First line\\par Second {\\b bold} end\\par Last"));
  TNoteItem* beta = AddNote(p, "Beta", Rtf("=SUM(A1:A2)"));
  TNoteItem* gamma = AddNote(p, "Gamma été", "");
  TAttachment a;
  a.Note = alpha;
  a.Caption = "Manual";
  a.Location = "/docs/manual.pdf";
  a.Description = "Read first";
  p.AddAttachment(a);
  TSheetItem* plan = AddSheet(p, "Plan", Rtf("Plan {\\i text}\\par more"));
  AddSheet(p, "Empty");
  p.PlaceNoteAt(alpha, plan, 10, 10);
  // Beta gets no coordinates. It still takes row 19 in the list of positions, but no cell is
  // written there, hence the jump from C18 to C20.
  p.PlaceNote(beta, plan);
  p.PlaceNoteAt(gamma, plan, 200, 10);

  const TReadSheet sheet = Export(p);
  EXPECT_EQ(sheet.Texts(), (TTexts{
                               {"A1", "The following are the Attachments, Notes and Sheets of " + C},
                               {"A3", "Attachments of " + C},
                               {"B4", "Manual"},
                               {"C4", "/docs/manual.pdf"},
                               {"D4", "Read first"},
                               {"A6", "Notes of " + C},
                               {"B7", "Alpha"},
                               {"C7", "First line\nSecond bold end\nLast"},
                               {"B8", "Beta"},
                               {"C8", "=SUM(A1:A2)"},
                               {"B9", "Gamma \u00E9t\u00E9"},
                               {"A12", "Sheets of " + C},
                               {"B13", "Plan"},
                               {"C13", "Plan text\nmore"},
                               {"B14", "Empty"},
                               {"A16", "Note per Sheet of " + C},
                               {"B17", "Plan"},
                               {"C18", "Alpha"},
                               {"C20", "Gamma \u00E9t\u00E9"},
                               {"B21", "Empty"},
                           }));
  for (const auto& [ref, cell] : sheet.Cells) {
    EXPECT_FALSE(cell.Formula) << ref;
    EXPECT_TRUE(cell.Type == "inlineStr" || cell.Type == "s") << ref << " " << cell.Type;
  }
}

// Whatever a text starts with, it stays a text cell: never a formula, never a number.
TEST_F(WorkbookTest, TextsThatLookLikeFormulasStayTexts) {
  for (const std::string text : {"=1+1", "+1", "-1", "@SUM(A1)", "=HYPERLINK(\"http://x\")", "12", "-"}) {
    TContainer p;
    AddNote(p, text, Rtf(text));
    const TReadSheet sheet = Export(p);
    // Without attachments the notes heading is at row 5, so the single note has its name in B6 and
    // its text in C6.
    for (const char* ref : {"B6", "C6"}) {
      ASSERT_TRUE(sheet.Cells.count(ref)) << text << " " << ref;
      const TReadCell& cell = sheet.Cells.at(ref);
      EXPECT_EQ(cell.Text, text) << ref;
      EXPECT_FALSE(cell.Formula) << text << " " << ref;
      EXPECT_TRUE(cell.Type == "inlineStr" || cell.Type == "s") << text << " " << ref << " " << cell.Type;
    }
  }
}

TEST_F(WorkbookTest, LongNoteTextsAreCutToWhatACellHolds) {
  // A cell holds 32767 characters. At that length the text stays whole; at 32768 it is cut to
  // 32764 characters plus three dots, which is 32767 again.
  const struct {
    int Length;
    bool Cut;
  } cases[] = {{32767, false}, {32768, true}, {40000, true}};
  for (const auto& c : cases) {
    TContainer p;
    AddNote(p, "Long", Rtf(std::string(static_cast<std::size_t>(c.Length), 'x')));
    const std::string text = Export(p).Cells["C6"].Text;
    const std::string expected = c.Cut ? std::string(32764, 'x') + "..." : std::string(static_cast<std::size_t>(c.Length), 'x');
    // Sizes are compared first and the texts only as a truth value, so a failure does not print
    // 32767 characters.
    EXPECT_EQ(text.size(), expected.size()) << c.Length;
    EXPECT_TRUE(text == expected) << c.Length;
  }
}

TEST(CellTextTest, CutsWithoutSplittingACharacterAndDropsWhatXmlCannotCarry) {
  const std::string face = "\xF0\x9F\x98\x80"; // two UTF-16 units
  const std::string fits = std::string(32763, 'x') + face + face;
  // The limit counts UTF-16 units: fits has 32763 + 2 + 2 = 32767 and passes whole, over has
  // 32769. Room for the dots leaves 32764 units, which would end inside the first face, so that
  // face goes entirely and 32763 x remain.
  const std::string over = fits + face;
  // Tab, carriage return and line feed may stand in XML 1.0, while the control characters 7 and 1
  // may not and are dropped.
  const struct {
    std::string In, Out;
  } cases[] = {
      {"plain", "plain"},
      {"tab\there\r\nnext", "tab\there\r\nnext"},
      {"bell\x07 and nul\x01 gone", "bell and nul gone"},
      {fits, fits},
      {over, std::string(32763, 'x') + "..."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(spreadsheet::CellText(c.In), c.Out) << c.In.substr(0, 40);
}

// More rows than 2 x (attachments + notes + sheets + 100): every note on every sheet.
TEST_F(WorkbookTest, ManyPositionsAllReachTheSheet) {
  TContainer p;
  TNoteItem* notes[] = {AddNote(p, "N1", ""), AddNote(p, "N2", ""), AddNote(p, "N3", "")};
  // With 200 sheets the bound above is 2 x (0 + 3 + 200 + 100) = 606 rows, while the last row used
  // is 1013.
  for (int s = 0; s < 200; ++s) {
    TSheetItem* sheet = AddSheet(p, "S" + std::to_string(s));
    for (TNoteItem* n : notes)
      p.PlaceNoteAt(n, sheet, 10, 10);
  }
  const TReadSheet sheet = Export(p);
  // Notes and their texts at 6..8, sheets from 12, their 200 rows to 211, "Note per Sheet" at 213.
  ASSERT_EQ(sheet.Cells.count("A213"), 1u);
  EXPECT_EQ(sheet.Cells.at("A213").Text, "Note per Sheet of " + C);
  // Column C also serves note texts and sheet descriptions higher up, so only rows below the
  // heading at 213 are counted.
  int placed = 0;
  for (const auto& [ref, cell] : sheet.Cells)
    if (ref[0] == 'C' && std::stoi(ref.substr(1)) > 213)
      ++placed;
  EXPECT_EQ(placed, 600);
  // A sheet takes four rows, its name and three notes. The last sheet therefore has its name at
  // 1010 and its third note at 1013, and nothing may follow at 1014.
  const int last = 213 + 200 * 4;
  EXPECT_EQ(sheet.Cells.at("B" + std::to_string(last - 3)).Text, "S199");
  EXPECT_EQ(sheet.Cells.at("C" + std::to_string(last)).Text, "N3");
  EXPECT_EQ(sheet.Cells.count("A" + std::to_string(last + 1)) + sheet.Cells.count("C" + std::to_string(last + 1)), 0u);
}

TEST_F(WorkbookTest, RowsBeyondAWorksheetContinueOnTheNext) {
  std::vector<spreadsheet::TRow> rows;
  for (int i = 1; i <= 10; ++i)
    rows.push_back({"r" + std::to_string(i), "", "", ""});
  const std::string file = Path("rows.xlsx");
  // With at most 4 rows to a worksheet, ten rows split into 4, 4 and 2. Row numbers start again at
  // 1 on each worksheet, and no empty fourth one is made.
  spreadsheet::WriteWorkbook(rows, file, 4);
  EXPECT_EQ(ReadWorksheet(file, 1).Texts(), (TTexts{{"A1", "r1"}, {"A2", "r2"}, {"A3", "r3"}, {"A4", "r4"}}));
  EXPECT_EQ(ReadWorksheet(file, 2).Texts(), (TTexts{{"A1", "r5"}, {"A2", "r6"}, {"A3", "r7"}, {"A4", "r8"}}));
  EXPECT_EQ(ReadWorksheet(file, 3).Texts(), (TTexts{{"A1", "r9"}, {"A2", "r10"}}));
  EXPECT_FALSE(ReadWorksheet(file, 4).Exists);
}

TEST_F(WorkbookTest, AnExistingWorkbookIsReplacedWholeOrNotAtAll) {
  const std::string file = Path("keep.xlsx");
  {
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  // A folder that does not exist: nothing is written, the reason is given.
  try {
    spreadsheet::WriteWorkbook({{"x", "", "", ""}}, Path("missing/out.xlsx"));
    ADD_FAILURE() << "no error";
  } catch (const spreadsheet::TWorkbookError& e) {
    EXPECT_NE(std::string(e.what()).find("missing/out.xlsx: No such file or directory"), std::string::npos) << e.what();
  }
  spreadsheet::WriteWorkbook({{"new", "", "", ""}}, file);
  EXPECT_EQ(ReadWorksheet(file).Texts(), (TTexts{{"A1", "new"}}));
  // The listing shows that neither the failed write nor the successful one left a visible
  // temporary file behind.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"keep.xlsx"});
}

// A disk that fills while the workbook is written: in the library's scratch files (whose own
// write errors it never sees; the compressed workbook would still fit) or in the workbook itself.
// Either way the export fails saying so, the old workbook stays and nothing is left behind.
TEST_F(WorkbookTest, AFullDiskLeavesTheOldWorkbookAndNothingElse) {
  std::vector<spreadsheet::TRow> rows;
  // The texts alone come to more than 3000 x 33 = 99,000 bytes, well over the 64 KiB of the first
  // case, yet they are repetitive enough to compress far.
  for (int i = 0; i < 3000; ++i)
    rows.push_back({"", "Note " + std::to_string(i), "A text that packs well, row " + std::to_string(i), ""});
  const std::string file = Path("keep.xlsx");
  spreadsheet::WriteWorkbook({{"old", "", "", ""}}, file);
  const struct {
    const char* Name;
    rlim_t Bytes;
  } cases[] = {{"scratch files full", 64 * 1024}, {"workbook full", 2 * 1024}};
  for (const auto& c : cases) {
    std::string message;
    {
      // The limit lasts only to the end of this block, so the checks and the next case run without
      // it. When nothing is thrown, message stays empty and the search for the file name fails.
      TFileSizeLimit full(c.Bytes);
      try {
        spreadsheet::WriteWorkbook(rows, file);
      } catch (const spreadsheet::TWorkbookError& e) {
        message = e.what();
      }
    }
    EXPECT_NE(message.find(file), std::string::npos) << c.Name << ": " << message;
    EXPECT_EQ(ReadWorksheet(file).Texts(), (TTexts{{"A1", "old"}})) << c.Name;
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"keep.xlsx"}) << c.Name;
  }
  // The same rows go through without the limit, so it was the limit that made the writes fail.
  // Index 2999 is row 3000 because rows count from 1.
  spreadsheet::WriteWorkbook(rows, file);
  EXPECT_EQ(ReadWorksheet(file).Cells.at("C3000").Text, "A text that packs well, row 2999");
}

// The read-back check that stands between a written workbook and the file it replaces.
TEST_F(WorkbookTest, TheReadBackCheckFindsEveryDamage) {
  std::vector<spreadsheet::TRow> rows;
  // Only the two filled fields of a row become cells, so 50 rows make the 100 cells that the cases
  // below expect.
  for (int i = 0; i < 50; ++i)
    rows.push_back({"", "Note " + std::to_string(i), "", "text"});
  const std::string good = Path("good.xlsx");
  spreadsheet::WriteWorkbook(rows, good);
  QFile in(QString::fromStdString(good));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray bytes = in.readAll();
  // XOR with 0x55 changes the byte at this position whatever its value, and the same offset serves
  // the shortened file.
  const qsizetype middle = bytes.size() / 2;
  const struct {
    const char* Name;
    QByteArray Bytes;
    std::size_t Cells;
    const char* Says; // "" when whole
  } cases[] = {
      {"whole", bytes, 100, ""},
      {"a cell fewer than written", bytes, 101, "hold 100 of the 101 cells"},
      {"cut in the middle", bytes.left(middle), 100, "cut short"},
      {"a byte changed", QByteArray(bytes).replace(middle, 1, QByteArray(1, static_cast<char>(bytes[middle] ^ 0x55))),
       100, "xl/"},
      {"empty", QByteArray(), 0, "cut short"},
  };
  for (const auto& c : cases) {
    const std::string file = Path("check.xlsx");
    QFile out(QString::fromStdString(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(c.Bytes);
    out.close();
    const std::string fault = spreadsheet::WorkbookFault(file, c.Cells);
    // find("") succeeds in any string, so an intact workbook needs its own check for an empty
    // fault.
    if (*c.Says == 0)
      EXPECT_EQ(fault, "") << c.Name;
    else
      EXPECT_NE(fault.find(c.Says), std::string::npos) << c.Name << ": " << fault;
  }
}

TEST_F(WorkbookTest, JexinfoWritesTheSameWorkbook) {
  TContainer p;
  TNoteItem* n = AddNote(p, "Alpha", Rtf("=A1 text"));
  p.PlaceNoteAt(n, AddSheet(p, "Plan"), 5, 5);
  const std::string project = Path("plan.jex");
  p.SaveProject(project);

  std::ostringstream out, err;
  ASSERT_EQ(RunSpreadsheetCommand({project, "--spreadsheet", Path("cli.xlsx")}, out, err), 0) << err.str();
  // Export works from the project in memory, the command from the saved file, so this also covers
  // the way through SaveProject.
  EXPECT_EQ(ReadWorksheet(Path("cli.xlsx")).Texts(), Export(p).Texts());
  EXPECT_EQ(ReadWorksheet(Path("cli.xlsx")).Cells.at("A1").Text,
            "The following are the Attachments, Notes and Sheets of JEX - plan.jex");

  // Wrong arguments give exit code 2; a project that cannot be read or a workbook that cannot be
  // written gives 1.
  const struct {
    std::vector<std::string> Args;
    int Code;
    const char* Says;
  } failures[] = {
      {{project, "--spreadsheet"}, 2, "usage: jexinfo PROJECT.jex --spreadsheet OUT.xlsx"},
      {{Path("none.jex"), "--spreadsheet", Path("x.xlsx")}, 1, "jexinfo: "},
      {{project, "--spreadsheet", Path("no/such/x.xlsx")}, 1, "No such file or directory"},
  };
  for (const auto& f : failures) {
    std::ostringstream o, e;
    EXPECT_EQ(RunSpreadsheetCommand(f.Args, o, e), f.Code);
    EXPECT_NE(e.str().find(f.Says), std::string::npos) << e.str();
  }
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("x.xlsx"))));

  // A full disk: exit 1 with the reason, the earlier workbook kept.
  const QStringList before = QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden);
  std::ostringstream o, e;
  int rc = 0;
  {
    TFileSizeLimit full(1024);
    rc = RunSpreadsheetCommand({project, "--spreadsheet", Path("cli.xlsx")}, o, e);
  }
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(e.str().rfind("jexinfo: Cannot write the workbook " + Path("cli.xlsx") + ": ", 0), 0u) << e.str();
  // Export writes out.xlsx again, but that file already exists from the comparison above, so the
  // listing still equals the earlier one.
  EXPECT_EQ(ReadWorksheet(Path("cli.xlsx")).Texts(), Export(p).Texts());
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}
