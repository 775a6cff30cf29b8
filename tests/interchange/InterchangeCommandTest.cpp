// The argument handling, project opening and saving that every interchange command of jexinfo
// shares, driven with a small table of commands of the test's own.
#include "Container.h"
#include "IniFile.h"
#include "InterchangeCommand.h"
#include "Items.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace {
// The command handlers capture this, so an object must stay where it was built; the tests keep one
// each as a local. The temporary folder goes with it, and the project files in it too.
struct TCommandsOnDisk {
  TCommandsOnDisk() {
    File = Path("plan.jex");
    TContainer project;
    TNote n;
    n.Caption = "Alpha";
    project.AddNote(n);
    project.SaveProject(File);
    // The flag after the name tells a command that changes the project from one that only reads
    // it. The tests below show the difference: --new and --save are accepted for --x-import and
    // refused for --x-export.
    Commands = {
        {"--x-import", true,
         [this](TContainer& project, const QString& path, std::ostream& out) {
           Seen = path;
           // Seen is set before this throw and the note is added after it, so a path such as
           // "in.bad" stands for an import that fails once it has been started.
           if (path.endsWith(QLatin1String("bad")))
             throw std::runtime_error("bad.x: line 3 is not an entry.");
           TNote n;
           n.Caption = "Imported";
           project.AddNote(n);
           out << "notes 1\n";
         }},
        {"--x-export", false,
         [this](TContainer& project, const QString& path, std::ostream& out) {
           Seen = path;
           out << "notes " << project.NoteCount() << '\n';
         }},
    };
  }
  std::string Path(const char* name) const { return Dir.filePath(QLatin1String(name)).toStdString(); }
  // Both streams are new for each call, so Out and Err hold only what the last call printed. Seen
  // is not reset here.
  int Run(const std::vector<std::string>& args) {
    std::ostringstream o, e;
    const int rc = RunInterchangeCommand(args, Commands, "usage: x\n", o, e);
    Out = o.str();
    Err = e.str();
    return rc;
  }
  QTemporaryDir Dir;
  std::string File;
  std::vector<TInterchangeCommand> Commands;
  // Empty until a handler runs, which makes it the proof that none did.
  QString Seen;
  std::string Out, Err;
};

bool Exists(const std::string& file) { return QFile::exists(QString::fromStdString(file)); }
} // namespace

TEST(InterchangeCommand, BadCallsShowTheUsageAndRunNothing) {
  TCommandsOnDisk c;
  const std::string out = c.Path("out.jex");
  // Mostly near misses of a valid call: an absent or empty path, an unknown command or option, a
  // word too many, --save without a file, or --force without --save.
  const std::vector<std::vector<std::string>> cases = {
      {c.File, "--x-import"},
      {c.File, "--x-import", ""},
      {c.File, "--y-import", "in"},
      {c.File, "--x-import", "in", "--save"},
      {c.File, "--x-import", "in", "--save", ""},
      {c.File, "--x-import", "in", "--force"},
      {c.File, "--x-import", "in", "--save", out, "--forced"},
      {c.File, "--x-import", "in", "--save", out, "--force", "more"},
      {c.File, "--x-import", "in", "extra"},
      {c.File, "--x-export", "out", "--save", out},
      {"--new", "--x-export", "out"},
      {"--old", "--x-import", "in"},
      {"", "--x-import", "in"},
  };
  // One object serves the whole table. Since Seen is never cleared, a handler wrongly run in one
  // case would fail the later cases too, so look at the first failure.
  for (const auto& args : cases) {
    EXPECT_EQ(c.Run(args), 2) << ::testing::PrintToString(args);
    EXPECT_EQ(c.Err, "usage: x\n");
    EXPECT_TRUE(c.Seen.isEmpty()) << ::testing::PrintToString(args);
  }
  EXPECT_FALSE(Exists(out));
}

TEST(InterchangeCommand, NewProjectStartsWithTheDefaultRelationsAndIsSaved) {
  TCommandsOnDisk c;
  const std::string out = c.Path("new.jex");
  ASSERT_EQ(c.Run({"--new", "--x-import", "in", "--save", out}), 0) << c.Err;
  EXPECT_EQ(c.Out, "notes 1\n");
  EXPECT_EQ(c.Seen, QStringLiteral("in"));
  TContainer saved;
  saved.LoadProject(out);
  // Only --new brings these relations. The project on disk was saved with none, and the next test
  // expects it to stay at 0.
  ASSERT_EQ(saved.RelationCount(), 3);
  EXPECT_EQ(saved.Relation(0)->Caption(), "leads to");
  EXPECT_EQ(saved.Relation(1)->Caption(), "consists of");
  EXPECT_EQ(saved.Relation(2)->Caption(), "assumes");
  ASSERT_EQ(saved.NoteCount(), 1);
  EXPECT_EQ(saved.Note(0)->Caption(), "Imported");
}

TEST(InterchangeCommand, ImportAddsToTheProjectGivenAndLeavesItsFilesAlone) {
  TCommandsOnDisk c;
  const std::string out = c.Path("more.jex");
  ASSERT_EQ(c.Run({c.File, "--x-import", "in", "--save", out}), 0) << c.Err;
  TContainer saved;
  saved.LoadProject(out);
  // "Alpha" from plan.jex plus the one "Imported" note.
  ASSERT_EQ(saved.NoteCount(), 2);
  EXPECT_EQ(saved.Note(0)->Caption(), "Alpha");
  EXPECT_EQ(saved.RelationCount(), 0);
  TContainer original;
  original.LoadProject(c.File);
  EXPECT_EQ(original.NoteCount(), 1);
  // Without --save nothing is written at all.
  ASSERT_EQ(c.Run({c.File, "--x-import", "in"}), 0) << c.Err;
  TContainer after;
  after.LoadProject(c.File);
  EXPECT_EQ(after.NoteCount(), 1);
}

TEST(InterchangeCommand, FailuresEndWithStatusOneAndSaveNothing) {
  TCommandsOnDisk c;
  const std::string out = c.Path("bad.jex");
  // The path ends in "bad", so the handler throws; its text must reach Err behind the "jexinfo: "
  // prefix.
  EXPECT_EQ(c.Run({c.File, "--x-import", "in.bad", "--save", out}), 1);
  EXPECT_EQ(c.Err, "jexinfo: bad.x: line 3 is not an entry.\n");
  EXPECT_FALSE(Exists(out));
  EXPECT_EQ(c.Run({c.Path("missing.jex"), "--x-export", "there"}), 1);
  // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
  // wording of the load error open.
  EXPECT_EQ(c.Err.rfind("jexinfo: ", 0), 0u) << c.Err;
  EXPECT_EQ(c.Out, "");
}

TEST(InterchangeCommand, ExportSeesTheLoadedProject) {
  TCommandsOnDisk c;
  ASSERT_EQ(c.Run({c.File, "--x-export", "folder"}), 0) << c.Err;
  EXPECT_EQ(c.Out, "notes 1\n");
  EXPECT_EQ(c.Seen, QStringLiteral("folder"));
}
