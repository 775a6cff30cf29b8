// jexinfo --markdown-export and --markdown-import, called directly with string streams.
#include "Commands.h"
#include "Container.h"
#include "InterchangeFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

namespace {
// One out and one err serve call after call and are compared with full texts, so each call must
// replace what the last one left.
int Jexinfo(const std::vector<std::string>& args, std::string& out, std::string& err) {
  return RunCaptured(RunVaultCommand, args, out, err);
}
} // namespace

TEST(VaultCommands, ExportThenImportIntoANewProject) {
  QTemporaryDir dir;
  TInterchangeFixture f;
  const std::string project = dir.filePath(QStringLiteral("plan.jex")).toStdString();
  f.Project.SaveProject(project);
  const std::string folder = dir.filePath(QStringLiteral("vault")).toStdString();
  std::string out, err;
  // An attached file that cannot be found does not fail the export: the status stays 0 and the
  // file is named on a line of its own.
  ASSERT_EQ(Jexinfo({project, "--markdown-export", folder}, out, err), 0) << err;
  EXPECT_EQ(out, "notes 4\nsheets 2\nfiles 0\nmissing /home/ann/report.pdf\n");

  // A folder that holds files is never written into from the command line.
  QFile alpha(QString::fromStdString(folder + "/Alpha.md"));
  // ReadWrite does not truncate, so the 16 bytes written here replace only the start of the
  // exported page; the rest stays, and the import below reads the page in this state.
  ASSERT_TRUE(alpha.open(QIODevice::ReadWrite));
  alpha.write("edited elsewhere");
  alpha.close();
  EXPECT_EQ(Jexinfo({project, "--markdown-export", folder}, out, err), 1);
  EXPECT_EQ(err, "jexinfo: " + folder + " is not empty; choose a new or empty folder for the export.\n");
  ASSERT_TRUE(alpha.open(QIODevice::ReadOnly));
  EXPECT_TRUE(alpha.readAll().startsWith("edited elsewhere"));
  alpha.close();

  const std::string saved = dir.filePath(QStringLiteral("back.jex")).toStdString();
  ASSERT_EQ(Jexinfo({"--new", "--markdown-import", folder, "--save", saved}, out, err), 0) << err;
  EXPECT_EQ(out, "notes 4\nsheets 2\nlinks 3\nattachments 2\n");
  TContainer back;
  back.LoadProject(saved);
  EXPECT_EQ(back.NoteCount(), 4);
  EXPECT_EQ(back.SheetCount(), 2);
  EXPECT_EQ(back.LinkCount(), 3);
  // The three relation types of a new project, and the one the folder brings.
  EXPECT_EQ(back.RelationCount(), 4);

  // Into the project given: added to what it holds.
  ASSERT_EQ(Jexinfo({project, "--markdown-import", folder, "--save", saved, "--force"}, out, err), 0) << err;
  TContainer both;
  both.LoadProject(saved);
  // The project's own 4 notes and the folder's 4 make 8, and likewise 2 sheets and 2 make 4:
  // imported notes are not merged with those of the same caption.
  EXPECT_EQ(both.NoteCount(), 8);
  EXPECT_EQ(both.SheetCount(), 4);
}

TEST(VaultCommands, BadInputAndBadCalls) {
  QTemporaryDir dir;
  const std::string folder = dir.filePath(QStringLiteral("in")).toStdString();
  QDir().mkpath(QString::fromStdString(folder));
  QFile junk(QString::fromStdString(folder + "/A.md"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // The length is given because the literal starts with a zero byte: without it the array would
  // end there and the file would be empty.
  junk.write(QByteArray("\x00\x01\x02", 3));
  junk.close();
  const std::string saved = dir.filePath(QStringLiteral("x.jex")).toStdString();
  std::string out, err;
  EXPECT_EQ(Jexinfo({"--new", "--markdown-import", folder, "--save", saved}, out, err), 1);
  EXPECT_EQ(err, "jexinfo: A.md is not a text file: it holds zero bytes.\n");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(saved)));
  EXPECT_EQ(Jexinfo({"--new", "--markdown-import", folder + "/missing"}, out, err), 1);
  EXPECT_NE(err.find("is not a folder"), std::string::npos) << err;
  // Wrong calls give status 2 and the usage text, where a failed run gives 1. Here an export is
  // asked of a new project, then the folder is left out, then the file name after --save.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--new", "--markdown-export", folder}, {"--new", "--markdown-import"}, {"--new", "--markdown-import", folder, "--save"}}) {
    EXPECT_EQ(Jexinfo(args, out, err), 2) << args.back();
    EXPECT_EQ(err.rfind("usage: jexinfo PROJECT.jex --markdown-export FOLDER\n", 0), 0u) << err;
  }
}
