#include "SaveTransaction.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <map>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "DataFormat.h"
#include "ModelError.h"

namespace jexdata {

namespace {

std::chrono::milliseconds gLockWait{3000};
TSaveStepHook gHook = nullptr;

void Step(const char* name) {
  if (gHook) gHook(name);
}

[[noreturn]] void FileError(const std::string& what, const std::string& fileName, int err) {
  throw TModelError(what + " \"" + fileName + "\": " + std::strerror(err));
}

std::string FolderOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string NameOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

std::string Absolute(const std::string& fileName) {
  if (!fileName.empty() && fileName.front() == '/') return fileName;
  std::string buf(4096, '\0');
  if (::getcwd(buf.data(), buf.size()) == nullptr) return fileName;
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  if (buf.back() != '/') buf.push_back('/');
  return buf + fileName;
}

// Flushes a folder's entries (created and renamed names) to the disk. A folder that cannot be
// opened for reading, or a file system that cannot flush folders, leaves nothing more to do.
void SyncFolder(const std::string& folder) {
  const std::string name = folder.empty() ? "." : folder;
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::fsync(fd) != 0 && !CannotSync(errno)) {
    const int err = errno;
    ::close(fd);
    FileError("Cannot write folder", name, err);
  }
  ::close(fd);
}

void SyncFolders(const std::set<std::string>& folders) {
  for (const std::string& f : folders) SyncFolder(f);
}

std::string RecordName(const std::string& folder, const std::string& base) {
  return folder + "." + base + ".jexcommit";
}

std::string TempName(const std::string& target) {
  static std::mt19937_64 random{std::random_device{}() ^ (static_cast<std::uint64_t>(::getpid()) << 32)};
  char tail[64];
  std::snprintf(tail, sizeof tail, ".%ld-%016llx.jextmp", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(random()));
  return FolderOf(target) + "." + NameOf(target) + tail;
}

// The writer's process id when `entry` (a name in a folder) is a temporary of a file named
// `target` as TempName makes them, else 0.
long TempOwner(std::string_view entry, std::string_view target) {
  const std::string_view suffix = ".jextmp";
  if (entry.size() < target.size() + 2 + 1 + 1 + 16 + suffix.size()) return 0;
  if (entry[0] != '.' || entry.substr(1, target.size()) != target || entry[target.size() + 1] != '.') return 0;
  if (entry.substr(entry.size() - suffix.size()) != suffix) return 0;
  std::string_view mid = entry.substr(target.size() + 2, entry.size() - target.size() - 2 - suffix.size());
  const std::size_t dash = mid.find('-');
  if (dash == std::string_view::npos || dash == 0 || mid.size() - dash - 1 != 16) return 0;
  long pid = 0;
  for (char c : mid.substr(0, dash)) {
    if (c < '0' || c > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (c - '0');
  }
  for (char c : mid.substr(dash + 1))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return 0;
  return pid;
}

bool IsTempOf(const std::string& temp, const std::string& target) {
  return FolderOf(temp) == FolderOf(target) && TempOwner(NameOf(temp), NameOf(target)) != 0;
}

bool ProcessIsGone(long pid) { return pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

std::uint64_t Fnv1a(std::string_view data) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : data) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

void AppendPath(std::string& out, const std::string& path) {
  out += std::to_string(path.size());
  out += ':';
  out += path;
}

std::string RecordText(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out = "jexcommit 1\n";
  for (const auto& [temp, target] : entries) {
    out += "R ";
    AppendPath(out, temp);
    out += ' ';
    AppendPath(out, target);
    out += '\n';
  }
  char end[64];
  std::snprintf(end, sizeof end, "end %zu %016llx\n", entries.size(), static_cast<unsigned long long>(Fnv1a(out)));
  return out + end;
}

struct TRecord {
  std::vector<std::pair<std::string, std::string>> Entries;  // temporary, target
  bool Complete = false;
};

// Reads what can be read of a record; only whole entries are kept.
TRecord ParseRecord(std::string_view data) {
  TRecord r;
  const std::string_view head = "jexcommit 1\n";
  if (data.substr(0, head.size()) != head) return r;
  std::size_t pos = head.size();
  const auto path = [&](std::string& out) {
    std::size_t len = 0;
    std::size_t digits = 0;
    while (pos < data.size() && data[pos] >= '0' && data[pos] <= '9' && digits < 6) {
      len = len * 10 + static_cast<std::size_t>(data[pos++] - '0');
      ++digits;
    }
    if (digits == 0 || pos >= data.size() || data[pos] != ':' || data.size() - pos - 1 < len) return false;
    out = std::string(data.substr(pos + 1, len));
    pos += 1 + len;
    return true;
  };
  while (pos + 2 <= data.size() && data.substr(pos, 2) == "R ") {
    pos += 2;
    std::string temp, target;
    if (!path(temp) || pos >= data.size() || data[pos] != ' ') return r;
    ++pos;
    if (!path(target) || pos >= data.size() || data[pos] != '\n') return r;
    ++pos;
    r.Entries.emplace_back(std::move(temp), std::move(target));
  }
  char expected[64];
  std::snprintf(expected, sizeof expected, "end %zu %016llx\n", r.Entries.size(),
                static_cast<unsigned long long>(Fnv1a(data.substr(0, pos))));
  r.Complete = data.substr(pos) == expected;
  return r;
}

bool Exists(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0;
}

// Refuses a target a rename cannot or must not replace: anything but a regular file, and a file
// marked immutable or append-only (renaming over it would fail after other files were replaced).
// `shown`: the name as the caller gave it, for the messages.
void CheckTarget(const std::string& target, const std::string& shown, struct stat& st, bool& exists) {
  exists = false;
  if (::stat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return;
    FileError("Cannot write file", shown, errno);
  }
  exists = true;
  if (!S_ISREG(st.st_mode))
    throw TModelError("Cannot write file \"" + shown + "\": it is " + FileKindName(st.st_mode) +
                      ", not a regular file");
  const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  int flags = 0;
  const bool locked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
  ::close(fd);
  if (locked) throw TModelError("Cannot replace file \"" + shown + "\": it is locked against changes");
}

}  // namespace

void SetSaveLockWait(std::chrono::milliseconds wait) { gLockWait = wait; }
void SetSaveStepHook(TSaveStepHook hook) { gHook = hook; }

std::string ResolveLinks(const std::string& fileName) {
  std::string name = fileName;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(name.c_str(), to.data(), to.size());
    if (n <= 0) return name;
    to.resize(static_cast<std::size_t>(n));
    name = to.front() == '/' ? to : FolderOf(name) + to;
  }
  throw TModelError("Cannot write file \"" + fileName + "\": " + std::strerror(ELOOP));
}

// ---------------------------------------------------------------- lock

TProjectFilesLock::TProjectFilesLock(const std::string& folder, const std::string& base, bool forSave)
    : FPath(folder + "." + base + ".jexlock") {
  const auto deadline = std::chrono::steady_clock::now() + gLockWait;
  for (;;) {
    const int fd = ::open(FPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      const int err = errno;
      if (!forSave && (err == EACCES || err == EROFS || err == EPERM)) return;
      FileError("Cannot write in folder", folder.empty() ? std::string(".") : folder, err);
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) {
        const int err = errno;
        ::close(fd);
        FileError("Cannot lock file", FPath, err);
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        ::close(fd);
        throw TModelError("The project is being saved by another program.");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The holder before us removes the file when it is done: the lock counts only while the
    // name still leads to the file locked.
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(FPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      FFd = fd;
      return;
    }
    ::close(fd);
  }
}

TProjectFilesLock::~TProjectFilesLock() {
  if (FFd < 0) return;
  ::unlink(FPath.c_str());
  ::close(FFd);
}

// ---------------------------------------------------------------- recovery

void RecoverInterruptedSave(const std::string& folder, const std::string& base, const std::vector<std::string>& targets) {
  const std::string record = RecordName(folder, base);
  if (Exists(record)) {
    const TRecord r = ParseRecord(ReadFile(record));
    bool ours = true;
    for (const auto& [temp, target] : r.Entries) ours = ours && IsTempOf(temp, target);
    std::set<std::string> folders;
    if (r.Complete && ours) {
      // Every temporary was on the disk before the record: finish the renames still to do.
      for (const auto& [temp, target] : r.Entries) {
        if (!Exists(temp)) continue;
        if (::rename(temp.c_str(), target.c_str()) != 0) {
          const int err = errno;
          throw TModelError("The last save of this project was interrupted and cannot be finished: cannot replace \"" +
                            target + "\": " + std::strerror(err));
        }
        folders.insert(FolderOf(target));
      }
      SyncFolders(folders);
    } else {
      // Torn: no old file was replaced yet; the new ones are dropped.
      for (const auto& [temp, target] : r.Entries)
        if (IsTempOf(temp, target)) ::unlink(temp.c_str());
    }
    if (::unlink(record.c_str()) != 0) FileError("Cannot remove file", record, errno);
    SyncFolder(folder);
  }
  // Temporaries of saves that were killed before their record existed. Only names this program
  // makes, of writers that have ended: a live writer holds the lock, or writes another project.
  std::map<std::string, std::set<std::string>> names;  // folder -> names of targets in it
  for (const std::string& t : targets) {
    const std::string target = ResolveLinks(Absolute(t));
    names[FolderOf(target)].insert(NameOf(target));
  }
  for (const auto& [where, inside] : names) {
    DIR* dir = ::opendir(where.empty() ? "." : where.c_str());
    if (!dir) continue;
    std::vector<std::string> gone;
    while (const dirent* e = ::readdir(dir)) {
      const std::string_view entry = e->d_name;
      if (entry.size() < 8 || entry.front() != '.' || entry.substr(entry.size() - 7) != ".jextmp") continue;
      for (const std::string& name : inside)
        if (const long pid = TempOwner(entry, name); pid != 0 && ProcessIsGone(pid)) gone.push_back(where + e->d_name);
    }
    ::closedir(dir);
    for (const std::string& g : gone) ::unlink(g.c_str());
  }
}

bool SaveWasInterrupted(const std::string& folder, const std::string& base) {
  return Exists(RecordName(folder, base));
}

// ---------------------------------------------------------------- transaction

TSaveTransaction::TSaveTransaction(const std::string& folder, const std::string& base,
                                   const std::vector<std::string>& targets)
    : FFolder(folder), FBase(base), FLock(folder, base, true) {
  RecoverInterruptedSave(folder, base, targets);
}

TSaveTransaction::~TSaveTransaction() {
  FWriter.reset();
  if (FRecorded) return;
  for (const TEntry& e : FEntries) ::unlink(e.Temp.c_str());
}

TRecordWriter& TSaveTransaction::Begin(const std::string& target) {
  const std::string resolved = ResolveLinks(Absolute(target));
  struct stat st {};
  bool exists = false;
  CheckTarget(resolved, target, st, exists);
  const std::string temp = TempName(resolved);
  FWriter = exists ? std::make_unique<TRecordWriter>(target, temp, st.st_mode & 07777)
                   : std::make_unique<TRecordWriter>(target, temp, TRecordWriter::kNewFileMode);
  FEntries.push_back({resolved, temp});
  if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
    // Owner and group go with the file where we may give them; otherwise the writer owns it.
    [[maybe_unused]] const int ignored = ::chown(temp.c_str(), st.st_uid, st.st_gid);
  }
  Step("temporary created");
  return *FWriter;
}

void TSaveTransaction::End() {
  if (!FWriter) return;
  FWriter->Finish();
  FWriter.reset();
  Step("temporary written");
}

void TSaveTransaction::Add(const std::string& target, std::string_view data) {
  Begin(target).Out().assign(data);
  End();
}

void TSaveTransaction::Commit() {
  End();
  std::set<std::string> folders{FFolder};
  for (const TEntry& e : FEntries) folders.insert(FolderOf(e.Target));
  SyncFolders(folders);
  Step("folders flushed");

  std::vector<std::pair<std::string, std::string>> listed;
  for (const TEntry& e : FEntries) listed.emplace_back(e.Temp, e.Target);
  const std::string record = RecordName(FFolder, FBase);
  // Written in place, never renamed into place: a record cut while being written is torn, and the
  // next load drops it with the temporaries, since no old file has been touched yet.
  const std::string text = RecordText(listed);
  const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) FileError("Cannot create file", record, errno);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      ::close(fd);
      ::unlink(record.c_str());
      FileError("Cannot write file", record, err);
    }
    done += static_cast<std::size_t>(n);
  }
  FRecorded = true;
  Step("record written");
  if ((::fsync(fd) != 0 && !CannotSync(errno)) || ::close(fd) != 0) {
    // Whether it reached the disk is unknown: the record stays, and the next load decides by
    // its sum whether to finish this save or drop it.
    FileError("Cannot write file", record, errno);
  }
  SyncFolder(FFolder);
  Step("record flushed");

  for (const TEntry& e : FEntries) {
    if (::rename(e.Temp.c_str(), e.Target.c_str()) != 0) {
      const int err = errno;
      throw TModelError("Cannot replace file \"" + e.Target + "\": " + std::strerror(err) +
                        ". The save is finished the next time the project is opened or saved.");
    }
    Step("renamed");
  }
  SyncFolders(folders);
  Step("renames flushed");
  if (::unlink(record.c_str()) != 0) FileError("Cannot remove file", record, errno);
  SyncFolder(FFolder);
  Step("record removed");
  FEntries.clear();
}

}  // namespace jexdata
