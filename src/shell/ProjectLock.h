#pragma once
// A lock file beside an open project, so that a second running copy of the program can say
// that the project is already open instead of both writing the same files.
#include <QString>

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
  // Whether `projectFile` names the same project as this lock.
  bool IsFor(const QString& projectFile) const;
  const QString& ProjectFile() const { return FProjectFile; }

  // The hidden file beside the project: "<folder>/.<name>.lock".
  static QString LockFileName(const QString& projectFile);

private:
  QString FProjectFile;
  std::unique_ptr<QLockFile> FLock;
};
