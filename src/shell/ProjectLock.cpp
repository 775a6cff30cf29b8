/*
 * Wraps a QLockFile whose name is derived from the project's path, and turns its errors into the
 * three results a caller can act on. The lock is taken by TryLock, not by the constructor, and is
 * given up when the object is destroyed.
 */
#include "ProjectLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace {
QString SamePathKey(const QString& file) {
  const QFileInfo info(file);
  const QString canonical = info.canonicalFilePath();
  // The canonical path resolves links, so two routes to one file compare equal; it is empty for a
  // file that does not exist, hence the absolute path instead.
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}
} // namespace

TProjectLock::TProjectLock(const QString& projectFile) : FProjectFile(projectFile) {
  FLock = std::make_unique<QLockFile>(LockFileName(projectFile));
  // A project stays open for hours: only a lock whose copy has ended is stale, never an old one.
  FLock->setStaleLockTime(0);
}

TProjectLock::~TProjectLock() { FLock->unlock(); }

QString TProjectLock::LockFileName(const QString& projectFile) {
  const QFileInfo info(projectFile);
  return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".lock"));
}

TProjectLock::TResult TProjectLock::TryLock() {
  // A repeated call while the lock is held succeeds at once, and a wait of 0 keeps the caller from
  // blocking on another holder.
  if (FLock->isLocked() || FLock->tryLock(0))
    return TResult::Locked;
  return FLock->error() == QLockFile::LockFailedError ? TResult::HeldElsewhere : TResult::Unavailable;
}

bool TProjectLock::IsLocked() const { return FLock->isLocked(); }

bool TProjectLock::IsFor(const QString& projectFile) const {
  return SamePathKey(projectFile) == SamePathKey(FProjectFile);
}
