// jexinfo's project command: counts, import, save and errors.
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "../../src/jexinfo/Commands.h"
#include "IniFile.h"
#include "ModelTestSupport.h"

namespace {

// Runs the command inside the test process with string streams in place of the console. Both
// strings are overwritten on every call, so a test can reuse them for several runs without
// clearing them.
int RunJexinfo(const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::ostringstream o, e;
  const int rc = RunProjectCommand(args, o, e);
  out = o.str();
  err = e.str();
  return rc;
}

}  // namespace

TEST(JexinfoTest, PrintsTheSixCounts) {
  std::string out, err;
  EXPECT_EQ(RunJexinfo({(FixtureDir() / "Plan.jex").string()}, out, err), 0);
  EXPECT_EQ(out, "sheets 2\nnotes 3\nrelations 3\npositions 4\nattachments 2\nlinks 2\n");
  EXPECT_EQ(err, "");
}

// The counts are sums: Plan has 2 sheets, 3 notes and 3 relation types, Old has 2, 2 and 1, which
// gives 4, 5 and 4. Plan's header and data are only read; everything is written under the new
// name.
TEST(JexinfoTest, ImportsAndSavesUnderANewName) {
  TTempDir dir;
  std::string out, err;
  const std::string target = dir / "Both.jex";
  // The target header exists beforehand with an older version and a section of its own. Saving
  // must raise the version and add the defaults, yet leave the unrelated section as it was.
  WriteBytes(target, "[JEX]\r\nVersion=6.0\r\n[Mine]\r\nKeep=yes\r\n");
  ASSERT_EQ(RunJexinfo({(FixtureDir() / "Plan.jex").string(), "--import", (FixtureDir() / "Old.jex").string(), "--save",
                 target},
                out, err),
            0)
      << err;
  EXPECT_EQ(out, "sheets 4\nnotes 5\nrelations 4\npositions 6\nattachments 2\nlinks 3\n");
  TIniFile header(target);
  EXPECT_EQ(header.ReadString("JEX", "Version"), "7.0");
  EXPECT_EQ(header.ReadString("DEFAULTS", "Grid"), "No");
  EXPECT_EQ(header.ReadString("Mine", "Keep"), "yes");

  // The saved project reads back with the imported references in place.
  TContainer p;
  p.LoadProject(target);
  // Old's note 1 refers to its sheet 1. Behind Plan's 3 notes and 2 sheets these become note 4 and
  // sheet 3. The imported link likewise points to relation type 3, the first after Plan's three.
  EXPECT_EQ(p.Note(4)->AggSheet(), p.Sheet(3));
  EXPECT_EQ(p.Link(2)->Relation(), p.Relation(3));
  EXPECT_EQ(RunJexinfo({target}, out, err), 0);
  EXPECT_EQ(out, "sheets 4\nnotes 5\nrelations 4\npositions 6\nattachments 2\nlinks 3\n");
}

TEST(JexinfoTest, ALoadErrorGoesToStandardErrorWithExitCodeOne) {
  TTempDir dir;
  CopyFixtureProject("Plan", dir.Path());
  // Replaces the positions with a single record that names sheet 9, where Plan has only sheets 0
  // and 1. The literal is split after each separator because a digit directly behind \xFF would be
  // read as part of the escape.
  WriteBytes(dir / "Plan_Pos.dat", "0\xFF" "0\xFF" "9\xFF" "1\xFF" "1\r\n");
  std::string out, err;
  EXPECT_EQ(RunJexinfo({dir / "Plan.jex"}, out, err), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, (dir / "Plan_Pos.dat") + ", line 1: sheet number 9 does not exist\n");
  // Wrong usage, here no project at all or an unknown option, gives 2, so a caller can tell it
  // from a project that failed to load, which gives 1.
  EXPECT_EQ(RunJexinfo({}, out, err), 2);
  EXPECT_EQ(RunJexinfo({"a.jex", "--bogus"}, out, err), 2);
}

namespace {
// Every file in the folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  // The map sorts by file name, so two snapshots compare equal whatever order the folder is listed
  // in. An added, missing or changed file makes them differ.
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    files[e.path().filename().string()] = ReadBytes(e.path());
  return files;
}
}  // namespace

TEST(JexinfoTest, NeverWritesTheDataFilesOfAnotherProjectUnlessForced) {
  const struct {
    const char* Target;
    bool Force;
    int Status;
  } cases[] = {
      // The data file names stop at the first dot: these write Plan_*.dat, which Plan.jex reads.
      {"Plan.v2.jex", false, 1},
      {"Plan.old.v3.jex", false, 1},
      {"Plan.v2.jex", true, 0},
      // Its own files, or files of no other header.
      {"Plan.jex", false, 0},
      {"Plan2.jex", false, 0},
      {"Plan_v2.jex", false, 0},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    CopyFixtureProject("Plan", dir.Path());
    // Taken after the fixture is copied in and before the command runs, so a refused save can be
    // shown to have left every file untouched, the header included.
    const auto before = Snapshot(dir.Path());
    std::vector<std::string> args = {(FixtureDir() / "Old.jex").string(), "--save", dir / c.Target};
    if (c.Force) args.push_back("--force");
    std::string out, err;
    EXPECT_EQ(RunJexinfo(args, out, err), c.Status) << c.Target << ": " << err;
    if (c.Status == 1) {
      EXPECT_EQ(err, "jexinfo: the data files of " + (dir / c.Target) + " (" + (dir / "Plan_Sht.dat") +
                         " and five more) are also those of Plan.jex; writing them replaces what Plan.jex holds.\n"
                         "Give another name, or --force to write them anyway.\n")
          << c.Target;
      EXPECT_EQ(out, "");
      EXPECT_EQ(Snapshot(dir.Path()), before) << c.Target << ": something was written";
    } else {
      // What was written is the old project.
      TContainer saved;
      saved.LoadProject(dir / c.Target);
      // The note count tells the projects apart: Old has 2 notes and Plan has 3. Both have 2
      // sheets, so the sheet count alone would not show which one was written.
      EXPECT_EQ(saved.NoteCount(), 2) << c.Target;
      EXPECT_EQ(saved.SheetCount(), 2) << c.Target;
    }
  }
  std::string out, err;
  // --force belongs to --save.
  EXPECT_EQ(RunJexinfo({(FixtureDir() / "Plan.jex").string(), "--force"}, out, err), 2);
  EXPECT_EQ(err, "usage: jexinfo PROJECT.jex [--import OTHER.jex] [--save OUT.jex [--force]]\n");
}
