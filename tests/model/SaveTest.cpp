// The save of a project: the header and the six data files are replaced together or not at all.
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <map>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "IniFile.h"
#include "ModelTestSupport.h"
#include "SaveTransaction.h"

namespace fs = std::filesystem;

TEST(SaveHeaderTest, TheSaveWritesTheHeaderKeepingWhatElseItHolds) {
  struct Case {
    const char* Name;
    std::string Before;  // empty: no header yet
    std::string After;
  };
  const Case cases[] = {
      {"new", "", "[JEX]\r\nVersion=7.0\r\n[DEFAULTS]\r\nGrid=No\r\n"},
      {"exported", "[JEX]\r\nVersion=6.0\r\n[DEFAULTS]\r\nGrid=Yes\r\n", "[JEX]\r\nVersion=7.0\r\n[DEFAULTS]\r\nGrid=No\r\n"},
      {"own keys", "; mine\r\n[Mine]\r\nKeep=yes\r\n[JEX]\r\nOwner=me\r\n",
       "; mine\r\n[Mine]\r\nKeep=yes\r\n[JEX]\r\nOwner=me\r\nVersion=7.0\r\n[DEFAULTS]\r\nGrid=No\r\n"},
  };
  for (const Case& c : cases) {
    TTempDir dir;
    const std::string name = dir / "P.v2.jex";
    if (!c.Before.empty()) WriteBytes(name, c.Before);
    TSmallProject s;
    s.P.SaveProject(name);
    EXPECT_EQ(ReadBytes(name), c.After) << c.Name;
    EXPECT_TRUE(fs::exists(dir / "P_Not.dat")) << c.Name;
  }
}

TEST(SaveHeaderTest, ABackupCopyWritesNoHeader) {
  TTempDir dir;
  TSmallProject s;
  s.P.SaveCopy(dir / "B.jex");
  EXPECT_FALSE(fs::exists(dir / "B.jex"));
  EXPECT_TRUE(fs::exists(dir / "B_Lnk.dat"));
}

// ---------------------------------------------------------------- all or nothing

namespace {

using TFolder = std::map<std::string, std::string>;  // every entry of a folder: name -> bytes

TFolder Snapshot(const fs::path& dir) {
  TFolder out;
  for (const auto& e : fs::directory_iterator(dir))
    out[e.path().filename().string()] = fs::is_directory(e.path()) ? "<folder>" : ReadBytes(e.path());
  return out;
}

void Restore(const fs::path& dir, const TFolder& files) {
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  for (const auto& [name, bytes] : files) WriteBytes(dir / name, bytes);
}

std::string Names(const TFolder& f) {
  std::string out;
  for (const auto& [name, bytes] : f) out += name + " ";
  return out;
}

// The save hook of a child process: it ends (as if killed) at step gStopAt, or at the first
// step named gStopName.
int gStopAt = -1;
const char* gStopName = nullptr;
int gSteps = 0;
constexpr int kStopped = 42;

void StopAtStep(const char* step) {
  if (gSteps++ == gStopAt || (gStopName && std::string_view(step) == gStopName)) ::_exit(kStopped);
}

enum class TEnd { Completed, Stopped, Failed };

// Runs `save` in a child process that stops at the given step; the parent keeps its own state.
template <class F>
TEnd SaveInChild(F save, int stopAt, const char* stopName = nullptr) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    gStopAt = stopAt;
    gStopName = stopName;
    gSteps = 0;
    jexdata::SetSaveStepHook(StopAtStep);
    try {
      save();
    } catch (const std::exception&) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  const int code = WEXITSTATUS(status);
  return code == 0 ? TEnd::Completed : code == kStopped ? TEnd::Stopped : TEnd::Failed;
}

// A saved project P in a folder, and what a second save of the changed project writes.
struct TTwoStates {
  TTempDir Dir;
  std::string Name = Dir / "P.jex";
  TSmallProject S;
  TFolder Old, New;
  bool Copy;

  explicit TTwoStates(bool copy) : Copy(copy) {
    if (!copy) WriteBytes(Name, "[Mine]\r\nKeep=yes\r\n");
    Save(S.P);
    Old = Snapshot(Dir.Path());
    S.A->SetCaption("changed");
    S.P.PlaceNoteAt(S.C, S.S1, 5, 5);
    S.P.AddNote(TSmallProject::Note("D"));
    Save(S.P);
    New = Snapshot(Dir.Path());
    Restore(Dir.Path(), Old);
  }
  void Save(TContainer& p) {
    if (Copy) p.SaveCopy(Name);
    else p.SaveProject(Name);
  }
};

}  // namespace

TEST(AtomicSaveTest, KilledAtAnyStepTheProjectLoadsAsExactlyTheOldOrTheNewOne) {
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "backup copy" : "project");
    TTwoStates t(copy);
    ASSERT_NE(t.Old, t.New);
    ASSERT_EQ(t.Old.size(), copy ? 6u : 7u) << Names(t.Old);
    bool sawOld = false, sawNew = false;
    int k = 0;
    for (;; ++k) {
      Restore(t.Dir.Path(), t.Old);
      const TEnd end = SaveInChild([&] { t.Save(t.S.P); }, k);
      ASSERT_NE(end, TEnd::Failed) << k;
      // Loading finishes or undoes what the killed save left, and removes its leftovers.
      TContainer loaded;
      ASSERT_NO_THROW(loaded.LoadProject(t.Name)) << k;
      const TFolder now = Snapshot(t.Dir.Path());
      EXPECT_TRUE(now == t.Old || now == t.New) << "stopped at step " << k << ": " << Names(now);
      EXPECT_EQ(loaded.NoteCount(), now == t.New ? 4 : 3) << k;
      sawOld = sawOld || now == t.Old;
      sawNew = sawNew || now == t.New;
      if (end == TEnd::Completed) break;
    }
    EXPECT_TRUE(sawOld && sawNew);
    EXPECT_GT(k, 20) << "every file written, flushed and renamed is a step";
  }
}

TEST(AtomicSaveTest, TheNextSaveClearsWhatAKilledSaveLeft) {
  TTwoStates t(false);
  for (const char* step : {"temporary written", "record written", "renamed"}) {
    Restore(t.Dir.Path(), t.Old);
    ASSERT_EQ(SaveInChild([&] { t.Save(t.S.P); }, -1, step), TEnd::Stopped) << step;
    EXPECT_NE(Snapshot(t.Dir.Path()), t.Old) << step << ": the killed save left something";
    t.Save(t.S.P);
    EXPECT_EQ(Snapshot(t.Dir.Path()), t.New) << step;
  }
}

TEST(AtomicSaveTest, ATornCommitRecordIsUndone) {
  struct Case {
    const char* Name;
    void (*Tear)(std::string& record);
  };
  const Case cases[] = {
      {"cut in its last line", [](std::string& r) { r.resize(r.size() - 5); }},
      {"cut in a file name", [](std::string& r) { r.resize(r.find(".jextmp") + 3); }},
      {"a byte changed", [](std::string& r) { r[r.find("R ") + 3] ^= 1; }},
      {"empty", [](std::string& r) { r.clear(); }},
  };
  TTwoStates t(false);
  for (const Case& c : cases) {
    Restore(t.Dir.Path(), t.Old);
    // Stopped with the record written and flushed, before the first rename.
    ASSERT_EQ(SaveInChild([&] { t.Save(t.S.P); }, -1, "record flushed"), TEnd::Stopped);
    const fs::path record = t.Dir / ".P.jexcommit";
    ASSERT_TRUE(fs::exists(record)) << Names(Snapshot(t.Dir.Path()));
    std::string bytes = ReadBytes(record);
    c.Tear(bytes);
    WriteBytes(record, bytes);
    TContainer loaded;
    ASSERT_NO_THROW(loaded.LoadProject(t.Name)) << c.Name;
    EXPECT_EQ(Snapshot(t.Dir.Path()), t.Old) << c.Name;
  }
}

TEST(AtomicSaveTest, AFailingReplacementLeavesNoMixAndIsFinishedLater) {
  TTwoStates t(false);
  // Once the header is replaced, another program puts a folder where the attachments file was.
  static std::string blocked;
  blocked = t.Dir / "P_Att.dat";
  jexdata::SetSaveStepHook([](const char* step) {
    if (std::string_view(step) == "renamed" && fs::is_regular_file(blocked)) {
      fs::remove(blocked);
      fs::create_directories(blocked + "/inside");
    }
  });
  try {
    t.Save(t.S.P);
    ADD_FAILURE() << "the save did not fail";
  } catch (const TModelError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot replace file \"" + blocked + "\""), std::string::npos) << e.what();
  }
  jexdata::SetSaveStepHook(nullptr);
  // Nothing loads while the save cannot be finished: neither the new header with old files.
  TContainer stuck;
  EXPECT_THROW(stuck.LoadProject(t.Name), TModelError);
  // Once the file can be replaced again, the next load finishes the save.
  fs::remove_all(blocked);
  TContainer loaded;
  ASSERT_NO_THROW(loaded.LoadProject(t.Name));
  EXPECT_EQ(Snapshot(t.Dir.Path()), t.New);
}

TEST(AtomicSaveTest, AnImmutableFileIsRefusedBeforeAnythingIsReplaced) {
  TTwoStates t(false);
  const std::string links = t.Dir / "P_Lnk.dat";
  const int fd = ::open(links.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int flags = 0;
  int set = -1;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    int locked = flags | FS_IMMUTABLE_FL;
    set = ::ioctl(fd, FS_IOC_SETFLAGS, &locked);
  }
  if (set != 0) {
    ::close(fd);
    GTEST_SKIP() << "this user or file system cannot mark a file immutable";
  }
  EXPECT_THROW(t.Save(t.S.P), TModelError);
  const TFolder now = Snapshot(t.Dir.Path());
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  EXPECT_EQ(now, t.Old);
}

TEST(AtomicSaveTest, AFullDiskLeavesTheOldFilesAndNoTemporaries) {
  TTwoStates t(false);
  for (const rlim_t limit : {rlim_t(0), rlim_t(30), rlim_t(200)}) {
    Restore(t.Dir.Path(), t.Old);
    const TEnd end = SaveInChild(
        [&] {
          std::signal(SIGXFSZ, SIG_IGN);
          struct rlimit rl = {limit, limit};
          ::setrlimit(RLIMIT_FSIZE, &rl);
          t.Save(t.S.P);
        },
        -1);
    EXPECT_EQ(end, TEnd::Failed) << limit;
    // Before any load: the failed save removed its own temporaries.
    EXPECT_EQ(Snapshot(t.Dir.Path()), t.Old) << limit;
  }
}
