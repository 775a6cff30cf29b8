// Every jexinfo command that writes a project refuses one that a running copy of the program has
// open (this test holds its lock, as jexdesk does), unless told --force.
#include "ProjectLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct TRun {
  // Stays -1 for a run that did not start, did not end in time or crashed, so it matches none of
  // the statuses the tests expect.
  int Status = -1;
  QString Out, Err;
};

TRun Jexinfo(const QStringList& args, const QString& folder) {
  // The program runs as a process of its own, so the lock is met across processes as with a real
  // second copy. The working folder lets the tests pass bare project names, which the messages
  // then repeat.
  QProcess p;
  p.setWorkingDirectory(folder);
  p.start(QStringLiteral(JEXINFO), args);
  TRun r;
  // Also false when the program could not be started. On a timeout the QProcess destructor kills
  // the process on return.
  if (!p.waitForFinished(30000))
    return r;
  r.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.Out = QString::fromUtf8(p.readAllStandardOutput());
  r.Err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// The folder's files (lock files aside) with a digest of their bytes.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
  // Keyed by file name, so comparing two snapshots shows files added and removed as well as files
  // changed. QDir::Files alone passes over hidden files.
  QMap<QString, QByteArray> files;
  for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
    QFile file(f.filePath());
    if (file.open(QIODevice::ReadOnly))
      files[f.fileName()] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
  }
  return files;
}

void CopyPlan(const QString& folder) {
  // A project is its header and six data files beside it, and all seven have to be copied.
  for (const char* suffix : {".jex", "_Sht.dat", "_Not.dat", "_Rel.dat", "_Pos.dat", "_Att.dat", "_Lnk.dat"}) {
    const QString name = QStringLiteral("Plan") + suffix;
    ASSERT_TRUE(QFile::copy(QStringLiteral(JEX_FIXTURES "/model/") + name, folder + '/' + name)) << name.toStdString();
  }
}
} // namespace

TEST(JexinfoLockTest, ACommandThatWritesAProjectARunningCopyHoldsIsRefusedUnlessForced) {
  // Writes serves both as the path to look for afterwards and as the name the refusal must begin
  // with.
  const struct {
    const char* What;
    QStringList Args;
    QString Writes; // the header the command writes
  } cases[] = {
      {"save", {"Plan.jex", "--import", QStringLiteral(JEX_FIXTURES "/model/Old.jex"), "--save", "Plan.jex"}, "Plan.jex"},
      // Another name for the same data files is the same project.
      {"save as", {"Plan.jex", "--save", "Plan.v2.jex"}, "Plan.v2.jex"},
      {"export", {"Plan.jex", "--search", "Note", "--export", "small", "Fresh.jex"}, "Fresh.jex"},
#ifdef JEX_SHEET_COMMANDS
      {"canvas import",
       {"Plan.jex", "--canvas-import", QStringLiteral(JEX_FIXTURES "/canvas/plan.canvas"), "--save", "Plan.jex"},
       "Plan.jex"},
#endif
  };
  for (const auto& c : cases) {
    for (const bool force : {false, true}) {
      // Each run gets a fresh copy of the project, so the forced run cannot find anything left by
      // the refused one.
      QTemporaryDir dir;
      ASSERT_TRUE(dir.isValid());
      CopyPlan(dir.path());
      const QString target = dir.filePath(c.Writes);
      // The running copy: this process, holding the project it has open.
      TProjectLock held(dir.filePath(c.Writes == "Fresh.jex" ? "Fresh.jex" : "Plan.jex"));
      ASSERT_EQ(held.TryLock(), TProjectLock::TResult::Locked);
      // Taken after the lock, so that taking it cannot show up as a change made by the command.
      const auto before = Snapshot(dir.path());
      const TRun r = Jexinfo(force ? c.Args + QStringList{"--force"} : c.Args, dir.path());
      const std::string where = std::string(c.What) + (force ? ", forced" : "");
      if (force) {
        EXPECT_EQ(r.Status, 0) << where << ": " << r.Err.toStdString();
        EXPECT_TRUE(QFile::exists(target)) << where;
        EXPECT_NE(Snapshot(dir.path()), before) << where << ": nothing written";
      } else {
        EXPECT_EQ(r.Status, 1) << where << ": " << r.Err.toStdString();
        EXPECT_TRUE(r.Err.startsWith("jexinfo: " + c.Writes + " is open in a running copy of JEX")) << where << ": "
                                                                                                   << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains("--force")) << where;
        EXPECT_EQ(Snapshot(dir.path()), before) << where << ": something was written";
      }
      // The running copy keeps its lock either way.
      EXPECT_TRUE(held.IsLocked()) << where;
      // For Plan.v2.jex this is the very lock file that was taken under the name Plan.jex.
      EXPECT_TRUE(QFile::exists(TProjectLock::LockFileName(target))) << where;
    }
  }
}

TEST(JexinfoLockTest, AProjectNoCopyHoldsIsWrittenUnderItsLockWhichGoesAfterwards) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  CopyPlan(dir.path());
  const TRun r = Jexinfo({"Plan.jex", "--save", "Plan.jex"}, dir.path());
  EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
  EXPECT_EQ(r.Err, "");
  EXPECT_FALSE(QFile::exists(TProjectLock::LockFileName(dir.filePath("Plan.jex"))));
  // A lock left by a copy that has ended is no running copy.
  {
    // The block closes the file, which writes out its text before the other process looks for it.
    // There is no third line with a machine name here, unlike in the next test, and the save goes
    // through without --force.
    QFile stale(TProjectLock::LockFileName(dir.filePath("Plan.jex")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("999999999\njexdesk\n");
  }
  const TRun again = Jexinfo({"Plan.jex", "--save", "Plan.jex"}, dir.path());
  EXPECT_EQ(again.Status, 0) << again.Err.toStdString();
}

TEST(JexinfoLockTest, ALockFromAnotherMachineNamesItAndTheFileToDelete) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  CopyPlan(dir.path());
  const QString lockFile = TProjectLock::LockFileName(dir.filePath("Plan.jex"));
  {
    QFile f(lockFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("999999999\njexdesk\nelsewhere.example\n");
  }
  // The lock lies under Plan.jex, yet saving as Plan.v2.jex is refused, as both names share one
  // lock file.
  const TRun r = Jexinfo({"Plan.jex", "--save", "Plan.v2.jex"}, dir.path());
  EXPECT_EQ(r.Status, 1);
  EXPECT_TRUE(r.Err.endsWith("The copy that has it open runs on elsewhere.example; if it is no longer running there, "
                             "delete " + lockFile + " to free the project.\n"))
      << r.Err.toStdString();
  // A refusal leaves the lock in place: deleting it is left to the user, who can find out whether
  // the other machine still has the project open.
  EXPECT_TRUE(QFile::exists(lockFile));
}
