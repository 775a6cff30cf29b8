#pragma once
// A save that replaces several files together, or none of them.
//
// Every file is written to a temporary beside it (beside its target when it is a symbolic link)
// and flushed to the disk, and so is the folder. Then a small commit record listing the
// replacements is written and flushed; only then are the temporaries renamed over their
// targets, and once all are renamed the record is removed. The next load or save of the
// project first looks for a record: a complete one is finished (the temporaries it names were
// on the disk before it existed), a torn one is removed with its temporaries (no old file was
// touched yet). Killed at any moment, the project loads as the old set of files or the new one.
//
// Files in the project's folder "<F>/" for data-file base name B (so "P.jex" and "P.v2.jex",
// which share their data files, share these too):
//   <F>/.<B>.jexlock    held with flock by a save, a load or a recovery for its whole duration;
//                       removed by its holder when done
//   <F>/.<B>.jexcommit  the commit record; exists only while the temporaries are renamed
// and beside each target T (after symbolic links):
//   .<name of T>.<pid>-<16 hex digits>.jextmp   the temporary of one writer
//
// The commit record is text in lines ending in LF:
//   "jexcommit 1"
//   "R <n>:<temporary> <m>:<target>"     one per file, each path given by its byte length
//   "end <count> <hex>"                  <hex>: FNV-1a 64 of every byte before this line
// A record without its complete last line, or whose sum differs, is torn.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jexdata {

class TRecordWriter;

// How long a save or load waits for another program's save of the same files before it fails
// with "The project is being saved by another program.".
void SetSaveLockWait(std::chrono::milliseconds wait);

// Called with a short name after each step of a save that changes something on the disk
// ("temporary created", "temporary written", "folders flushed", "record written",
// "record flushed", "renamed", "renames flushed", "record removed"); tests stop a save there.
using TSaveStepHook = void (*)(const char* step);
void SetSaveStepHook(TSaveStepHook hook);

// The lock of one project's files (see above).
class TProjectFilesLock {
public:
  // Waits for the lock (SetSaveLockWait). A save fails when the lock file cannot be made; a load
  // from a folder it may not write goes on without it (nobody can save there either).
  TProjectFilesLock(const std::string& folder, const std::string& base, bool forSave);
  ~TProjectFilesLock();
  TProjectFilesLock(const TProjectFilesLock&) = delete;
  TProjectFilesLock& operator=(const TProjectFilesLock&) = delete;
  bool Held() const { return FFd >= 0; }

private:
  std::string FPath;
  int FFd = -1;
};

// With the lock held: finishes or undoes an interrupted save of the project's files and removes
// the temporaries that killed saves left beside `targets`. Throws TModelError when an
// interrupted save cannot be finished (its files stay as they are, so a later try can).
void RecoverInterruptedSave(const std::string& folder, const std::string& base,
                            const std::vector<std::string>& targets);

// A commit record is there: a save was interrupted (for a load that could not take the lock).
bool SaveWasInterrupted(const std::string& folder, const std::string& base);

// One save. Construction takes the lock and recovers; Begin/End or Add write the files; Commit
// replaces them all. Destroyed without Commit, it removes its temporaries and nothing changed.
class TSaveTransaction {
public:
  // `targets`: every file the save may write, for the clean-up of leftovers.
  TSaveTransaction(const std::string& folder, const std::string& base, const std::vector<std::string>& targets);
  ~TSaveTransaction();
  TSaveTransaction(const TSaveTransaction&) = delete;
  TSaveTransaction& operator=(const TSaveTransaction&) = delete;

  // A writer into a new temporary for `target`, which keeps the target's permission bits.
  // Refuses a target that exists and is not a regular file.
  TRecordWriter& Begin(const std::string& target);
  // Finishes the file begun last: written and flushed to the disk.
  void End();
  void Add(const std::string& target, std::string_view data);
  // Replaces every target. Throws TModelError when a replacement fails; the commit record then
  // stays, and the next load or save finishes the replacements.
  void Commit();

private:
  struct TEntry {
    std::string Target;  // after symbolic links
    std::string Temp;
  };
  std::string FFolder;
  std::string FBase;
  TProjectFilesLock FLock;
  std::vector<TEntry> FEntries;
  std::unique_ptr<TRecordWriter> FWriter;
  bool FRecorded = false;  // the record exists: the temporaries belong to it now
};

// The file a name stands for after following symbolic links to the last one (which need not
// exist yet); relative links are taken from the folder of the link.
std::string ResolveLinks(const std::string& fileName);

}  // namespace jexdata
