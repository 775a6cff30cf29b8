// jexinfo's mind-map, outline and web commands, called directly with string streams: the exit
// codes (0 done, 1 bad input with a message, 2 a bad call) and what lands on disk.
#include "Commands.h"
#include "Container.h"
#include "InterchangeFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

namespace {
using TDisk = TProjectOnDisk;

// The argument lists here start with the project file or --new, with no program name in front. The
// exit code is returned and both streams end up in out and err.
int Jexinfo(const std::vector<std::string>& args, std::string& out, std::string& err) {
  return RunCaptured(RunOutlineCommand, args, out, err);
}

// ASSERT_TRUE can only return from a void function, and it leaves Put alone, not the calling test.
// The file is closed when f goes out of scope, so a command run afterwards reads the whole text.
void Put(const std::string& path, const char* text) {
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

const std::string Garden = JEX_FIXTURES "/outline/garden.mm";
const std::string Reading = JEX_FIXTURES "/outline/reading.opml";
} // namespace

TEST(OutlineCommands, ExitCodesAndMessages) {
  TDisk d;
  Put(d.Path("broken.mm"), "<map version=\"1\"><node>");
  struct TCase {
    std::vector<std::string> Args;
    int Code;
    const char* Err;   // part of what is said on the error stream
  };
  // The rows that return 0 have an empty Err. find("") gives position 0, not npos, so for them
  // only the exit code is really checked.
  const std::vector<TCase> cases = {
      {{d.File, "--mm-import"}, 2, "usage: jexinfo PROJECT.jex|--new --mm-import"},
      {{d.File, "--mm-import", Garden, "--save"}, 2, "usage:"},
      {{d.File, "--mm-import", Garden, "--mm-export", d.Path("x.mm")}, 2, "usage:"},
      {{d.File, "--opml-export", d.Path("x.opml"), "--save", d.Path("y.jex")}, 2, "usage:"},
      {{d.File, "--web-export", d.Path("web"), "--save", d.Path("y.jex")}, 2, "usage:"},
      {{"--new", "--mm-export", d.Path("x.mm")}, 2, "usage:"},
      {{"-x", "--opml-import", Reading}, 2, "usage:"},
      {{d.File, "--mm-import", d.Path("broken.mm"), "--save", d.Path("out.jex")}, 1, "broken.mm: line 1: the file is not well-formed XML"},
      {{d.File, "--opml-import", d.Path("missing.opml")}, 1, "missing.opml: cannot be read"},
      {{d.File, "--mm-export", d.Path("no/such/folder/x.mm")}, 1, "x.mm: cannot be written"},
      {{d.Path("absent.jex"), "--mm-export", d.Path("x.mm")}, 1, "jexinfo: "},
      {{d.File, "--mm-import", Garden}, 0, ""},
      {{d.File, "--opml-export", d.Path("plan.opml")}, 0, ""},
  };
  // The streams are fresh for each row, so a message from an earlier row cannot satisfy a later
  // one. Every row needs at least two arguments, because Args[1] is printed on failure.
  for (const TCase& c : cases) {
    std::string out, err;
    EXPECT_EQ(Jexinfo(c.Args, out, err), c.Code) << c.Args[1] << " " << err;
    EXPECT_NE(err.find(c.Err), std::string::npos) << err;
  }
  // The refused import saved nothing, the accepted one without --save changed no file.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(d.Path("out.jex"))));
  // Reads the project from disk again: an import that had been saved onto d.File would show as one
  // sheet more than the fixture has.
  TContainer again;
  again.LoadProject(d.File);
  EXPECT_EQ(again.SheetCount(), d.Fixture.Project.SheetCount());
}

TEST(OutlineCommands, ImportIntoANewProjectSavesIt) {
  TDisk d;
  std::string out, err;
  ASSERT_EQ(Jexinfo({"--new", "--mm-import", Garden, "--save", d.Path("garden.jex")}, out, err), 0) << err;
  EXPECT_NE(out.find("sheet garden\nnotes 8\n"), std::string::npos) << out;
  EXPECT_NE(out.find("garden.mm: 1 cross link was left out"), std::string::npos) << out;
  TContainer saved;
  saved.LoadProject(d.Path("garden.jex"));
  EXPECT_EQ(saved.SheetCount(), 1);
  EXPECT_EQ(saved.NoteCount(), 8);
  // Eight notes in a tree with one root give seven parent links, and the two arrows that could be
  // resolved make nine.
  EXPECT_EQ(saved.LinkCount(), 9);

  // Onto the project given: a second sheet beside the first.
  ASSERT_EQ(Jexinfo({d.Path("garden.jex"), "--opml-import", Reading, "--save", d.Path("both.jex")}, out, err), 0) << err;
  TContainer both;
  both.LoadProject(d.Path("both.jex"));
  EXPECT_EQ(both.SheetCount(), 2);
  // Both files are imported in full: the seven reading notes are added to the eight already there.
  EXPECT_EQ(both.NoteCount(), 8 + 7);
}

TEST(OutlineCommands, ExportsWriteTheirFilesAndTheWebFolderIsNeverReplaced) {
  TDisk d;
  std::string out, err;
  ASSERT_EQ(Jexinfo({d.File, "--mm-export", d.Path("plan.mm")}, out, err), 0) << err;
  ASSERT_EQ(Jexinfo({d.File, "--opml-export", d.Path("plan.opml")}, out, err), 0) << err;
  for (const char* name : {"plan.mm", "plan.opml"})
    EXPECT_GT(QFileInfo(QString::fromStdString(d.Path(name))).size(), 100) << name;
  ASSERT_EQ(Jexinfo({d.File, "--web-export", d.Path("web")}, out, err), 0) << err;
  EXPECT_TRUE(QFile::exists(QString::fromStdString(d.Path("web/index.html"))));
  // The same call as before, which must have succeeded so that the folder now exists. The second
  // run has to fail instead of writing into it.
  EXPECT_EQ(Jexinfo({d.File, "--web-export", d.Path("web")}, out, err), 1);
  EXPECT_NE(err.find("not replaced"), std::string::npos) << err;
}
