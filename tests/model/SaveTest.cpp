// The save of a project: the header and the six data files are replaced together or not at all.
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <map>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "IniFile.h"
#include "ModelTestSupport.h"
#include "SaveTransaction.h"

namespace fs = std::filesystem;

// Saves projects into real temporary folders and mostly compares whole folders byte for byte, so a
// stray temporary fails a test like a wrong file does. Interrupted saves run in a forked child
// whose step hook ends the process at a chosen step; the parent then loads or saves again and
// expects exactly the old or the new folder. Further tests bring in failing replacements, size
// limits, competing processes, a held lock and special files. The step hook and lock wait belong
// to the process, so a test that sets either in the parent resets it.
TEST(SaveHeaderTest, TheSaveWritesTheHeaderKeepingWhatElseItHolds) {
  struct Case {
    const char* Name;
    std::string Before;  // empty: no header yet
    std::string After;
  };
  // The last case shows the merge: the comment and the foreign section stay where they are,
  // Version is appended to the existing [JEX] section after Owner, and the absent [DEFAULTS]
  // section goes at the end.
  const Case cases[] = {
      {"new", "", "[JEX]\r\nVersion=7.0\r\n[DEFAULTS]\r\nGrid=No\r\n"},
      {"exported", "[JEX]\r\nVersion=6.0\r\n[DEFAULTS]\r\nGrid=Yes\r\n", "[JEX]\r\nVersion=7.0\r\n[DEFAULTS]\r\nGrid=No\r\n"},
      {"own keys", "; mine\r\n[Mine]\r\nKeep=yes\r\n[JEX]\r\nOwner=me\r\n",
       "; mine\r\n[Mine]\r\nKeep=yes\r\n[JEX]\r\nOwner=me\r\nVersion=7.0\r\n[DEFAULTS]\r\nGrid=No\r\n"},
  };
  for (const Case& c : cases) {
    TTempDir dir;
    // The data files take their name from the part before ".v2", so this header goes with
    // P_Not.dat and shares its data with a plain P.jex.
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

// Looks at one level only: a subfolder becomes a single "<not a file>" entry, and so does a pipe
// or a socket, which is never opened. A link to a regular file yields the bytes of its target. The
// map sorts by name, so the order in which the folder is listed does not matter.
TFolder Snapshot(const fs::path& dir) {
  TFolder out;
  for (const auto& e : fs::directory_iterator(dir))
    out[e.path().filename().string()] = fs::is_regular_file(e.path()) ? ReadBytes(e.path()) : "<not a file>";
  return out;
}

// Only fit for snapshots of plain files: an entry recorded as "<not a file>" would come back as a
// regular file holding that text.
void Restore(const fs::path& dir, const TFolder& files) {
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  for (const auto& [name, bytes] : files) WriteBytes(dir / name, bytes);
}

// A space follows each name, the last one too, which is why the expected strings in the tests end
// with a space.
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
// Has to differ from 0 and 1, the exit codes SaveInChild uses for a finished save and for an
// exception.
constexpr int kStopped = 42;

// Steps are counted from 0, so a gStopAt of -1 matches none and leaves the choice to gStopName.
// _exit runs no destructors, so the save gets no chance to clean up after itself, just as when it
// is killed.
void StopAtStep(const char* step) {
  if (gSteps++ == gStopAt || (gStopName && std::string_view(step) == gStopName)) ::_exit(kStopped);
}

enum class TEnd { Completed, Stopped, Failed };

// Runs `save` in a child process that stops at the given step; the parent keeps its own state.
template <class F>
TEnd SaveInChild(F save, int stopAt, const char* stopName = nullptr) {
  // The child works on a copy of the parent's memory: the hook, the counters and whatever the save
  // changes in the model stay there, and only the files are shared.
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
  // A child ended by a signal has no exit code to read. This is an EXPECT because the ASSERT
  // macros return without a value, which a function returning TEnd does not allow.
  EXPECT_TRUE(WIFEXITED(status));
  const int code = WEXITSTATUS(status);
  return code == 0 ? TEnd::Completed : code == kStopped ? TEnd::Stopped : TEnd::Failed;
}

// A saved project P in a folder, and what a second save of the changed project writes.
struct TTwoStates {
  TTempDir Dir;
  // Uses Dir in its initializer, so it must stay declared after it.
  std::string Name = Dir / "P.jex";
  TSmallProject S;
  TFolder Old, New;
  bool Copy;

  // Saves once for Old, changes the project, saves again for New, then puts the Old files back.
  // From then on the disk holds the old state and the project in memory the changed one, so each
  // further Save is expected to produce New.
  explicit TTwoStates(bool copy) : Copy(copy) {
    if (!copy) WriteBytes(Name, "[Mine]\r\nKeep=yes\r\n");
    Save(S.P);
    Old = Snapshot(Dir.Path());
    // The caption, the placement and the added note change different kinds of record. The note
    // count goes from 3 to 4, which lets a test tell from a loaded project which state it got.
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
    // Were both states equal, the comparison in the loop would accept any outcome.
    ASSERT_NE(t.Old, t.New);
    // A backup copy has no header, hence six files instead of seven.
    ASSERT_EQ(t.Old.size(), copy ? 6u : 7u) << Names(t.Old);
    bool sawOld = false, sawNew = false;
    int k = 0;
    // The number of steps is not fixed here. If a save has N steps, the rounds k = 0 to N-1 stop
    // and round N, whose step is never reached, completes and ends the loop, so k finishes as the
    // step count.
    for (;; ++k) {
      // The load in the round before may have finished its save and left the new files, so every
      // round has to start from the old ones again.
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
    // Seeing both states shows that the stops fell on either side of the point from which a save
    // is finished instead of undone.
    EXPECT_TRUE(sawOld && sawNew);
    EXPECT_GT(k, 20) << "every file written, flushed and renamed is a step";
  }
}

TEST(AtomicSaveTest, TheNextSaveClearsWhatAKilledSaveLeft) {
  TTwoStates t(false);
  // The names stand for three stages: temporaries but no commit record, a record just written, and
  // the first file already renamed. The -1 passed below switches off stopping by number.
  for (const char* step : {"temporary written", "record written", "renamed"}) {
    Restore(t.Dir.Path(), t.Old);
    ASSERT_EQ(SaveInChild([&] { t.Save(t.S.P); }, -1, step), TEnd::Stopped) << step;
    EXPECT_NE(Snapshot(t.Dir.Path()), t.Old) << step << ": the killed save left something";
    // No load comes in between, so this save itself has to deal with the leftovers before it
    // writes its own files.
    t.Save(t.S.P);
    EXPECT_EQ(Snapshot(t.Dir.Path()), t.New) << step;
  }
}

TEST(AtomicSaveTest, ATornCommitRecordIsUndone) {
  struct Case {
    const char* Name;
    void (*Tear)(std::string& record);
  };
  // Two cases shorten the record; the second keeps only ".je" of the first ".jextmp". The changed
  // byte is the second one after "R " with its lowest bit flipped, which leaves the length as it
  // was, so only a check of the content can notice it.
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
    // Tear subtracts from the record's size and searches its text, so it needs a real record to
    // work on.
    ASSERT_TRUE(fs::exists(record)) << Names(Snapshot(t.Dir.Path()));
    std::string bytes = ReadBytes(record);
    c.Tear(bytes);
    WriteBytes(record, bytes);
    TContainer loaded;
    ASSERT_NO_THROW(loaded.LoadProject(t.Name)) << c.Name;
    // Equality with the old folder also means that the torn record and the temporaries it went
    // with are gone.
    EXPECT_EQ(Snapshot(t.Dir.Path()), t.Old) << c.Name;
  }
}

TEST(AtomicSaveTest, AFailingReplacementLeavesNoMixAndIsFinishedLater) {
  TTwoStates t(false);
  // Once the header is replaced, another program puts a folder where the attachments file was.
  static std::string blocked;
  // The hook is a lambda without captures, so it can only reach the path through a static. It is
  // assigned separately because the initializer of a static runs just once.
  blocked = t.Dir / "P_Att.dat";
  // The regular-file test lets this act a single time: afterwards a folder stands at that path and
  // later "renamed" steps pass by. A file cannot be renamed over a folder, so the replacement of
  // the attachments file must fail.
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
  // Cleared before the loads below, which have renames of their own to finish.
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
  // The descriptor stays open across the save because the same one is used afterwards to put the
  // flags back.
  const int fd = ::open(links.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int flags = 0;
  // Stays -1 if the flags cannot even be read, so both kinds of refusal lead to the skip below.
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
  // Taken while the file is still locked but compared only after the flags are restored. An
  // immutable file cannot be deleted, so the flag has to go before the folder is cleaned up.
  const TFolder now = Snapshot(t.Dir.Path());
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  EXPECT_EQ(now, t.Old);
}

TEST(AtomicSaveTest, AFullDiskLeavesTheOldFilesAndNoTemporaries) {
  TTwoStates t(false);
  // The limit applies to each file separately: 0 refuses the first byte, while 30 and 200 let
  // shorter content through and move the failure to a later write.
  for (const rlim_t limit : {rlim_t(0), rlim_t(30), rlim_t(200)}) {
    Restore(t.Dir.Path(), t.Old);
    const TEnd end = SaveInChild(
        [&] {
          // By default this signal kills the process. Ignored, it turns a write past the limit
          // into an ordinary error, which is what a full disk gives too. Both settings are made in
          // the child, so the test process keeps its own limits.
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

// ---------------------------------------------------------------- two saves at once

namespace {

// A project big enough that two saves of it overlap in time.
void Fill(TContainer& p, const std::string& caption, int notes) {
  TSheet s;
  s.Caption = caption;
  TSheetItem* sheet = p.AddSheet(s);
  TRelationItem* r = p.AddRelation(TRelation{-1, caption, -1});
  TNoteItem* prev = nullptr;
  for (int i = 0; i < notes; ++i) {
    TNote n = TSmallProject::Note(caption + std::to_string(i));
    // With 200 characters a note, 3000 notes carry 600,000 bytes of text.
    n.Text = std::string(200, static_cast<char>('a' + i % 26));
    TNoteItem* note = p.AddNote(n);
    p.PlaceNoteAt(note, sheet, i % 500, i % 700);
    // Links every note to the one before it, so 3000 notes give 2999 links and the two projects
    // differ in their links file as well as in their notes.
    if (prev) {
      TLink l;
      l.FromNote = prev;
      l.ToNote = note;
      l.Sheet = sheet;
      l.Relation = r;
      p.AddLinkRecord(l);
    }
    prev = note;
  }
}

}  // namespace

TEST(ConcurrentSaveTest, TwoProcessesSavingTheSameFilesNeverMixThem) {
  TTempDir dir;
  // "P.jex" and "P.v2.jex" share their data files, and so their lock.
  const std::string first = dir / "P.jex", second = dir / "P.v2.jex";
  TContainer a, b;
  Fill(a, "first", 3000);
  Fill(b, "second", 2000);
  TTempDir ref;
  // Reference copies, each saved alone under its own name, give the exact bytes to expect from an
  // undisturbed save of either project.
  a.SaveCopy(ref / "A.jex");
  b.SaveCopy(ref / "B.jex");
  const std::string notesA = ReadBytes(ref / "A_Not.dat"), notesB = ReadBytes(ref / "B_Not.dat");
  const std::string linksA = ReadBytes(ref / "A_Lnk.dat"), linksB = ReadBytes(ref / "B_Lnk.dat");
  for (int round = 0; round < 4; ++round) {
    // A starting gate: both children block reading the pipe until its last write end is closed.
    // Each child must close its own copy of that end first, or its read would never see the end of
    // the file.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t pids[2];
    for (int i = 0; i < 2; ++i) {
      pids[i] = ::fork();
      if (pids[i] == 0) {
        ::close(go[1]);
        char c;
        [[maybe_unused]] const ssize_t n = ::read(go[0], &c, 1);  // both start together
        try {
          (i == 0 ? a : b).SaveCopy(i == 0 ? first : second);
        } catch (const TModelError& e) {
          ::_exit(std::string_view(e.what()) == "The project is being saved by another program." ? 2 : 1);
        }
        ::_exit(0);
      }
    }
    ::close(go[0]);
    ::close(go[1]);  // end of file wakes both
    // Exit code 0 is a finished save and 2 one that gave up waiting for the lock, which is
    // allowed; 1 is any other model error.
    for (pid_t pid : pids) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2) << WEXITSTATUS(status);
    }
    // The files are one whole project: the notes and links of the same save.
    TContainer loaded;
    ASSERT_NO_THROW(loaded.LoadProject(first)) << round;
    const std::string notes = ReadBytes(dir / "P_Not.dat"), links = ReadBytes(dir / "P_Lnk.dat");
    // Notes from one project beside links from the other match neither pair.
    EXPECT_TRUE((notes == notesA && links == linksA) || (notes == notesB && links == linksB)) << round;
    EXPECT_EQ(Names(Snapshot(dir.Path())), "P_Att.dat P_Lnk.dat P_Not.dat P_Pos.dat P_Rel.dat P_Sht.dat ");
  }
}

TEST(ConcurrentSaveTest, ASaveThatCannotGetTheLockFailsSayingWhy) {
  TTempDir dir;
  TSmallProject s;
  s.P.SaveProject(dir / "P.jex");
  const TFolder before = Snapshot(dir.Path());
  s.A->SetCaption("changed");
  // Shortened so that the attempts below give up quickly instead of waiting out the usual time.
  jexdata::SetSaveLockWait(std::chrono::milliseconds(50));
  {
    // Another program's save of the same data files, under another project name.
    const jexdata::TProjectFilesLock other(dir / "", "P", true);
    try {
      s.P.SaveProject(dir / "P.other.jex");
      ADD_FAILURE() << "saved while the lock was held";
    } catch (const TModelError& e) {
      EXPECT_STREQ(e.what(), "The project is being saved by another program.");
    }
    // Loading needs the lock as well, so it cannot read files in the middle of somebody else's
    // save.
    EXPECT_THROW(TContainer().LoadProject(dir / "P.jex"), TModelError);
  }
  jexdata::SetSaveLockWait(std::chrono::milliseconds(3000));
  TFolder after = Snapshot(dir.Path());
  EXPECT_EQ(after, before);
  // A refused save must leave the change marked as unsaved, or it could be lost without a
  // question.
  EXPECT_TRUE(s.P.IsModified());
  s.P.SaveProject(dir / "P.jex");
  // Equal counts mean that neither a lock file nor a temporary remains beside the project's own
  // files.
  EXPECT_EQ(TContainer::ProjectFiles(dir / "P.jex").size(), Snapshot(dir.Path()).size());
}

// ---------------------------------------------------------------- what the files are

TEST(SaveFilesTest, PermissionsAndSymbolicLinksAreKept) {
  TTempDir dir;
  fs::create_directories(dir / "real");
  TSmallProject s;
  s.P.SaveProject(dir / "real/R.jex");
  // P's notes and header are links into another folder (one relative, one absolute).
  s.P.SaveProject(dir / "P.jex");
  fs::remove(dir / "P_Not.dat");
  // A relative target is resolved from the folder that holds the link, so this one leads to
  // real/R_Not.dat under dir.
  fs::create_symlink("real/R_Not.dat", dir / "P_Not.dat");
  fs::remove(dir / "P.jex");
  fs::create_symlink(dir / "real/R.jex", dir / "P.jex");
  ::chmod((dir / "P_Pos.dat").c_str(), 0600);
  ::chmod((dir / "real/R_Not.dat").c_str(), 0640);
  ::chmod((dir / "real/R.jex").c_str(), 0604);

  // The three modes set above all differ, so a save that gave every file one fixed mode would be
  // noticed.
  s.A->SetCaption("through the link");
  s.P.SaveProject(dir / "P.jex");
  EXPECT_TRUE(fs::is_symlink(dir / "P_Not.dat"));
  EXPECT_EQ(fs::read_symlink(dir / "P_Not.dat"), "real/R_Not.dat");
  EXPECT_TRUE(fs::is_symlink(dir / "P.jex"));
  EXPECT_NE(ReadBytes(dir / "real/R_Not.dat").find("through the link"), std::string::npos);
  // stat follows links and so reports the mode of the target; the mask drops the file type bits
  // and keeps the permissions.
  const auto mode = [&](const char* name) {
    struct stat st {};
    ::stat((dir / name).c_str(), &st);
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode("P_Pos.dat"), 0600u);
  EXPECT_EQ(mode("real/R_Not.dat"), 0640u);
  EXPECT_EQ(mode("real/R.jex"), 0604u);
  // Nothing else in either folder.
  EXPECT_EQ(Names(Snapshot(dir / "real")), "R.jex R_Att.dat R_Lnk.dat R_Not.dat R_Pos.dat R_Rel.dat R_Sht.dat ");
  EXPECT_EQ(Names(Snapshot(dir.Path())), "P.jex P_Att.dat P_Lnk.dat P_Not.dat P_Pos.dat P_Rel.dat P_Sht.dat real ");
  TContainer loaded;
  loaded.LoadProject(dir / "P.jex");
  EXPECT_EQ(loaded.Note(0)->Caption(), "through the link");
}

TEST(SaveFilesTest, SpecialFilesAreRefusedWithoutWaiting) {
  struct Case {
    const char* Name;
    const char* File;  // the file replaced by something special
    void (*Make)(const std::string& path);
    const char* Kind;
  };
  // Opening a pipe for reading normally blocks until a writer appears, and /dev/zero never ends,
  // so the kind of file has to be checked before any reading. The socket's file stays in the
  // folder after its descriptor is closed.
  const Case cases[] = {
      {"named pipe", "P_Pos.dat", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, "a named pipe"},
      {"folder", "P_Lnk.dat", [](const std::string& p) { fs::create_directory(p); }, "a folder"},
      {"link to /dev/zero", "P_Not.dat", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "a device"},
      {"socket", "P_Att.dat",
       [](const std::string& p) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", p.c_str());
         ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
         ::close(fd);
       },
       "a socket"},
      {"header a named pipe", "P.jex", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, "a named pipe"},
  };
  for (const Case& c : cases) {
    // A short folder name: a socket's path has a small limit.
    char templ[] = "/tmp/jexsp-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the template has to be a writable
    // array.
    ASSERT_TRUE(::mkdtemp(templ));
    const fs::path dir = templ;
    TSmallProject s;
    s.P.SaveProject(dir / "P.jex");
    const std::string special = dir / c.File;
    fs::remove(special);
    c.Make(special);
    ASSERT_TRUE(fs::exists(fs::symlink_status(special))) << c.Name;
    const TFolder before = Snapshot(dir);
    const std::string expected = "\"" + special + "\": it is " + c.Kind + ", not a regular file";
    if (std::string_view(c.File) != "P.jex") {
      try {
        TContainer().LoadProject(dir / "P.jex");
        ADD_FAILURE() << c.Name << " loaded";
      } catch (const TModelError& e) {
        EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << c.Name << ": " << e.what();
      }
    }
    try {
      s.P.SaveProject(dir / "P.jex");
      ADD_FAILURE() << c.Name << " saved";
    } catch (const TModelError& e) {
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << c.Name << ": " << e.what();
    }
    // Only names are compared here: the refused save may neither remove the special file nor leave
    // a temporary.
    EXPECT_EQ(Names(Snapshot(dir)), Names(before)) << c.Name;
    fs::remove_all(dir);
  }
}

TEST(SaveFilesTest, AFileLargerThanTheMemoryIsRefusedBeforeReading) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot start its shadow memory under a 1 GiB address-space limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer cannot start its shadow memory under a 1 GiB address-space limit";
#endif
#endif
  TTempDir dir;
  TSmallProject s;
  s.P.SaveProject(dir / "P.jex");
  // Sparse: it takes no room on the disk.
  ASSERT_EQ(::truncate((dir / "P_Not.dat").c_str(), off_t(3) << 30), 0);
  // Reuses the exit codes of SaveInChild: the expected message exits with kStopped, a failed
  // allocation arrives as an exception and counts as Failed, and a load that succeeds or gives
  // another message ends as Completed.
  const TEnd end = SaveInChild(
      [&] {
        // The file's 3 << 30 bytes are the 3221225472 in the message, three times what the child
        // may map, so reading it whole could not work.
        struct rlimit rl = {rlim_t(1) << 30, rlim_t(1) << 30};  // this process may use 1 GiB
        ::setrlimit(RLIMIT_AS, &rl);
        try {
          TContainer().LoadProject(dir / "P.jex");
        } catch (const TModelError& e) {
          if (std::string(e.what()).find("P_Not.dat\": it is too large to load (3221225472 bytes)") != std::string::npos)
            ::_exit(kStopped);
        }
      },
      -1);
  EXPECT_EQ(end, TEnd::Stopped) << "refused with a clear message";
}
