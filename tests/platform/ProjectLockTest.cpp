// The project lock: one per set of data files, whatever the header is called, and seen across
// processes; the headers that share a project's data files.
#include "LockHolderProcess.h"
#include "ProjectLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class ProjectLockTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
  QString Path(const QString& name) const { return Dir.filePath(name); }
  static void Touch(const QString& file) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
  }
  QTemporaryDir Dir;
};
} // namespace

TEST_F(ProjectLockTest, HeadersWithTheSameDataFilesShareOneLock) {
  ASSERT_TRUE(QDir().mkpath(Path("one")) && QDir().mkpath(Path("two")));
  ASSERT_TRUE(QFile::link(Path("one"), Path("alias")));
  const struct {
    const char* A;
    const char* B;
    bool Same;
  } cases[] = {
      {"one/P.jex", "one/P.jex", true},
      {"one/P.jex", "one/P.v2.jex", true},
      {"one/P.jex", "one/P.old.v3.jex", true},
      {"one/a.b.c.jex", "one/a.jex", true},
      // The data file name takes all but the last character of a name without a dot.
      {"one/Plan", "one/Pla.jex", true},
      {"alias/P.v2.jex", "one/P.jex", true},
      {"one/../one/P.jex", "one/P.x.jex", true},
      {"one/P.jex", "one/Plan.jex", false},
      {"one/P.jex", "one/p.jex", false},
      {"one/P.jex", "two/P.jex", false},
      {"one/P_v2.jex", "one/P.jex", false},
  };
  for (const auto& c : cases) {
    const QString a = Path(c.A), b = Path(c.B);
    const std::string where = std::string(c.A) + " / " + c.B;
    EXPECT_EQ(TProjectLock(a).IsFor(b), c.Same) << where;
    EXPECT_EQ(DataFilesKey(a) == DataFilesKey(b), c.Same) << where;
    // Taken through one name, the lock is held for the other.
    TProjectLock first(a);
    ASSERT_EQ(first.TryLock(), TProjectLock::TResult::Locked) << where;
    TProjectLock second(b);
    EXPECT_EQ(second.TryLock(), c.Same ? TProjectLock::TResult::HeldElsewhere : TProjectLock::TResult::Locked)
        << where;
  }
  EXPECT_EQ(TProjectLock::LockFileName(Path("one/P.old.v3.jex")), Path("one/.P.jex.lock"));
}

TEST_F(ProjectLockTest, HeadersSharingDataFilesAreTheOtherHeadersWithTheSameBaseName) {
  for (const char* name : {"P.jex", "P.v2.jex", "P.old.v3.jex", "P.JEX", "Plan.jex", "p.jex", "P.txt", "P_Sht.dat",
                           "P.jex.bak", ".P.jex.lock"})
    Touch(Path(name));
  ASSERT_TRUE(QDir().mkpath(Path("P.dir.jex")));
  const struct {
    const char* Project;
    QStringList Sharing;
  } cases[] = {
      {"P.v2.jex", {"P.JEX", "P.jex", "P.old.v3.jex"}},
      {"P.jex", {"P.JEX", "P.old.v3.jex", "P.v2.jex"}},
      {"P.new.jex", {"P.JEX", "P.jex", "P.old.v3.jex", "P.v2.jex"}},
      {"Plan.jex", {}},
      {"Plan.v2.jex", {"Plan.jex"}},
      {"Q.jex", {}},
  };
  for (const auto& c : cases) {
    QStringList expected;
    for (const QString& n : c.Sharing)
      expected << Path(n);
    EXPECT_EQ(HeadersSharingDataFiles(Path(c.Project)), expected) << c.Project;
  }
}

TEST_F(ProjectLockTest, ALockIsSeenByAnotherProcessAndReleasedWithIt) {
  const QString p = Path("P.jex");
  {
    // This process holds P; the other one finds it held under every name of its data files.
    TProjectLock mine(p);
    ASSERT_EQ(mine.TryLock(), TProjectLock::TResult::Locked);
    EXPECT_EQ(TLockHolderProcess(Path("P.jex")).State(), "held");
    EXPECT_EQ(TLockHolderProcess(Path("P.v2.jex")).State(), "held");
    EXPECT_EQ(TLockHolderProcess(Path("Q.jex")).State(), "locked");
  }
  EXPECT_FALSE(QFileInfo::exists(TProjectLock::LockFileName(p)));
  {
    TLockHolderProcess other(Path("P.old.v3.jex"));
    ASSERT_EQ(other.State(), "locked");
    TProjectLock mine(Path("P.v2.jex"));
    EXPECT_EQ(mine.TryLock(), TProjectLock::TResult::HeldElsewhere);
    other.Release();
    EXPECT_EQ(mine.TryLock(), TProjectLock::TResult::Locked);
  }
  {
    // A copy killed while it held the project leaves its lock file, which is taken over.
    TLockHolderProcess other(p);
    ASSERT_EQ(other.State(), "locked");
    other.Kill();
    EXPECT_TRUE(QFileInfo::exists(TProjectLock::LockFileName(p)));
    TProjectLock mine(p);
    EXPECT_EQ(mine.TryLock(), TProjectLock::TResult::Locked);
  }
}

TEST_F(ProjectLockTest, ALockFromAnotherMachineIsNeverTakenOverAndNamesThatMachine) {
  const QString p = Path("P.jex");
  {
    // As a copy on another machine leaves it in a shared folder; its process number means nothing here.
    QFile f(TProjectLock::LockFileName(p));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("999999999\njexdesk\nelsewhere.example\n");
  }
  TProjectLock mine(Path("P.v2.jex"));
  EXPECT_EQ(mine.TryLock(), TProjectLock::TResult::HeldElsewhere);
  EXPECT_EQ(mine.HolderHost(), "elsewhere.example");
  ASSERT_TRUE(QFile::remove(TProjectLock::LockFileName(p)));
  // A copy on this machine names none.
  TLockHolderProcess other(p);
  ASSERT_EQ(other.State(), "locked");
  TProjectLock again(p);
  EXPECT_EQ(again.TryLock(), TProjectLock::TResult::HeldElsewhere);
  EXPECT_EQ(again.HolderHost(), "");
}
