// jexinfo --sheet, --canvas-export and --canvas-import, called directly with string streams.
#include "../common/FileSizeLimit.h"
#include "Commands.h"
#include "Container.h"
#include "InterchangeFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Runs the command inside the test process: the return value is the exit code jexinfo would give,
// and what it prints lands in out and err. The tests expect 0 for success, 1 for a well-formed
// command that fails and 2 for a wrong command line.
int Jexinfo(const std::vector<std::string>& args, std::string& out, std::string& err) {
  return RunCaptured(RunSheetCommand, args, out, err);
}
} // namespace

TEST(SheetCommands, WrongArgumentsShowTheUsage) {
  TProjectOnDisk p;
  // Each row is wrong in one way: no --image, --image or --save without its file name, a zoom that
  // is no number, an unknown option, an export without a target, no project file in front.
  const std::vector<std::vector<std::string>> cases = {
      {p.File, "--sheet", "Plan"},
      {p.File, "--sheet", "Plan", "--image"},
      {p.File, "--sheet", "Plan", "--image", p.Path("x.png"), "--zoom", "big"},
      {p.File, "--sheet", "Plan", "--image", p.Path("x.png"), "--extra"},
      {p.File, "--canvas-export", "Plan"},
      {p.File, "--canvas-import", p.Path("x.canvas"), "--save"},
      {"--sheet", "Plan", "--image", p.Path("x.png")},
  };
  for (const auto& args : cases) {
    std::string out, err;
    EXPECT_EQ(Jexinfo(args, out, err), 2) << args.back();
    EXPECT_NE(err.find("usage: jexinfo PROJECT.jex --sheet NAME --image"), std::string::npos) << err;
  }
}

TEST(SheetCommands, UnknownSheetListsTheSheetsAndWritesNothing) {
  TProjectOnDisk p;
  for (const char* command : {"--sheet", "--canvas-export"}) {
    std::string out, err;
    // The letter after the two dashes tells the commands apart: 's' for --sheet, 'c' for
    // --canvas-export. Only --sheet takes --image before the target.
    const std::string target = p.Path(command[2] == 's' ? "x.png" : "x.canvas");
    const std::vector<std::string> args = command[2] == 's'
                                              ? std::vector<std::string>{p.File, command, "Nope", "--image", target}
                                              : std::vector<std::string>{p.File, command, "Nope", target};
    EXPECT_EQ(Jexinfo(args, out, err), 1) << command;
    EXPECT_EQ(err, "jexinfo: there is no sheet \"Nope\". The sheets are:\n  Plan\n  Budget\n") << command;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target))) << command;
  }
}

TEST(SheetCommands, PicturesAtAZoom) {
  TProjectOnDisk p;
  std::string out, err;
  ASSERT_EQ(Jexinfo({p.File, "--sheet", "Plan", "--image", p.Path("a.png")}, out, err), 0) << err;
  ASSERT_EQ(Jexinfo({p.File, "--sheet", "Plan", "--image", p.Path("b.png"), "--zoom", "200"}, out, err), 0) << err;
  const QImage a(QString::fromStdString(p.Path("a.png")));
  const QImage b(QString::fromStdString(p.Path("b.png")));
  ASSERT_FALSE(a.isNull());
  // Both widths are whole pixels, so doubling may miss slightly: with a 100 wide, b may be 198 to
  // 202.
  EXPECT_NEAR(b.width(), 2 * a.width(), 2);
  for (const char* name : {"c.svg", "d.pdf"})
    EXPECT_EQ(Jexinfo({p.File, "--sheet", "Plan", "--image", p.Path(name)}, out, err), 0) << name << err;
  // The file name's ending picks the format, so .bmp is refused with 1, not the 2 of a usage
  // error.
  EXPECT_EQ(Jexinfo({p.File, "--sheet", "Plan", "--image", p.Path("e.bmp")}, out, err), 1);
  EXPECT_EQ(err, "jexinfo: Choose a file name ending in .png, .svg or .pdf.\n");
}

TEST(SheetCommands, CanvasOutAndInSavedUnderANewName) {
  TProjectOnDisk p;
  std::string out, err;
  const std::string canvas = p.Path("Plan.canvas");
  ASSERT_EQ(Jexinfo({p.File, "--canvas-export", "Plan", canvas}, out, err), 0) << err;
  const std::string saved = p.Path("more.jex");
  ASSERT_EQ(Jexinfo({p.File, "--canvas-import", canvas, "--save", saved}, out, err), 0) << err;
  // Its own canvas: the notes shown are placed again, not copied.
  EXPECT_EQ(out, "sheet Plan (2)\nnotes 0\nplaced 3\nlinks 2\nskipped 0\n");
  // Reading the saved file back proves what reached the disk, not just what was printed. Sheets
  // count from 0, so Sheet(2) is the one added after Plan and Budget.
  TContainer again;
  again.LoadProject(saved);
  ASSERT_EQ(again.SheetCount(), 3);
  EXPECT_EQ(again.NoteCount(), 4);
  EXPECT_EQ(again.Sheet(2)->Caption(), "Plan (2)");
  EXPECT_EQ(again.Sheet(2)->Links().MemberCount(), 2);
  // The project itself is left as it was.
  TContainer original;
  original.LoadProject(p.File);
  EXPECT_EQ(original.SheetCount(), 2);

  QFile bad(QString::fromStdString(p.Path("bad.canvas")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(R"({"nodes":[{"id":"a","type":"text","x":0,"y":0,"width":-4,"height":5,"text":""}]})");
  // Closing flushes QFile's buffer; without it the import could read an empty file.
  bad.close();
  EXPECT_EQ(Jexinfo({p.File, "--canvas-import", p.Path("bad.canvas"), "--save", p.Path("bad.jex")}, out, err), 1);
  EXPECT_EQ(err, "jexinfo: Node 1 (\"a\"): \"width\" is -4, outside 1 to 100000.\n");
  // The refusal must come before anything is saved.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(p.Path("bad.jex"))));
}

// A full disk: jexinfo says which file could not be written and why, exits 1, and the file it
// would have replaced keeps its bytes, with no temporary beside it.
TEST(SheetCommands, AFullDiskFailsAndKeepsTheOldFile) {
  TProjectOnDisk p;
  // Forty notes in eight columns and five rows, the last (i = 39) at 810, 620, make each export
  // outgrow the limit set below.
  for (int i = 0; i < 40; ++i)
    p.Fixture.Note(("Filler " + std::to_string(i)).c_str(), 40 + (i % 8) * 110, 300 + (i / 8) * 80, 90, 50, 0x0000FFFF);
  // The command reads the project from its file, so the fillers must be saved, and before the
  // limit applies.
  p.Fixture.Project.SaveProject(p.File);
  for (const char* name : {"old.png", "old.svg", "old.pdf", "old.canvas"}) {
    const std::string target = p.Path(name);
    QFile old(QString::fromStdString(target));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Listed once the old file exists, hidden files included, so that a leftover temporary with a
    // dot name would show too.
    const QStringList before = QDir(p.Dir.path()).entryList(QDir::Files | QDir::Hidden);
    const bool canvas = QString::fromLatin1(name).endsWith(QLatin1String(".canvas"));
    const std::vector<std::string> args = canvas ? std::vector<std::string>{p.File, "--canvas-export", "Plan", target}
                                                 : std::vector<std::string>{p.File, "--sheet", "Plan", "--image", target};
    std::string out, err;
    int rc = 0;
    {
      // The limit holds only within this block; rc is declared outside so it can be checked
      // afterwards.
      TFileSizeLimit full(2048);
      rc = Jexinfo(args, out, err);
    }
    EXPECT_EQ(rc, 1) << name;
    // Searching backwards from position 0 matches only at the start. The reason after the colon is
    // left open.
    EXPECT_EQ(err.rfind("jexinfo: Cannot write " + std::string(name) + ": ", 0), 0u) << err;
    // Opening by name again reads whatever file now has that name, so a replacement would be
    // noticed.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old")) << name;
    old.close();
    EXPECT_EQ(QDir(p.Dir.path()).entryList(QDir::Files | QDir::Hidden), before) << name;
  }
}
