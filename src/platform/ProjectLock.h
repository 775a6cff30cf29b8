#pragma once
// A lock file beside an open project, so that a second running copy of the program (jexdesk or
// jexinfo) can say that the project is already open instead of both writing the same files.
// The lock belongs to the project's data files, not to its header: "P.jex" and "P.v2.jex" read
// and write the same P_*.dat files, so they share one lock.
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

class TProjectLock {
public:
  enum class TResult {
    Locked,        // this copy holds the project now
    HeldElsewhere, // another running copy has it open
    Unavailable    // no lock can be made there (a read-only folder): open without one
  };

  explicit TProjectLock(const QString& projectFile);
  // Releases the lock.
  ~TProjectLock();
  TProjectLock(const TProjectLock&) = delete;
  TProjectLock& operator=(const TProjectLock&) = delete;

  // A lock left by a copy that is no longer running is taken over.
  TResult TryLock();
  bool IsLocked() const;
  // After HeldElsewhere: the machine of the copy that holds the lock when that is another one,
  // else empty. Such a lock is never taken over from here, even once that copy has ended.
  QString HolderHost() const;
  // Whether `projectFile` uses the same data files as the project of this lock.
  bool IsFor(const QString& projectFile) const;
  const QString& ProjectFile() const { return FProjectFile; }

  // The hidden file beside the data files: "<folder>/.<base>.jex.lock", base as the data files
  // are named ("Plan" for Plan.jex and Plan.v2.jex).
  static QString LockFileName(const QString& projectFile);

private:
  QString FProjectFile;
  std::unique_ptr<QLockFile> FLock;
};

// Folder (as the file system knows it) and base name of a project's data files: two project
// files with the same key read and write the same data files.
QString DataFilesKey(const QString& projectFile);

// The other project headers (names ending in ".jex") in the folder of `projectFile` whose data
// files are those of `projectFile`, by name; `projectFile` itself is not among them.
QStringList HeadersSharingDataFiles(const QString& projectFile);
