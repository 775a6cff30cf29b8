/*
 * Wraps a QLockFile named after the base name that TContainer gives for the project file, so
 * headers with one base in one folder compete for the same lock. The constructor only prepares the
 * lock; TryLock takes it, HolderHost tells more about a refusal, and the destructor releases it.
 * The free functions use the same base to compare projects and to find sibling headers.
 */
#include "ProjectLock.h"

#include "Container.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

namespace {
QString DataFilesBase(const QFileInfo& info) {
  return QFile::decodeName(QByteArray::fromStdString(TContainer::BaseName(QFile::encodeName(info.fileName()).toStdString())));
}

// The canonical path resolves symbolic links, so two routes to one folder give one key. It is
// empty for a folder that does not exist, and then the cleaned absolute path is used.
QString SameFolderKey(const QFileInfo& info) {
  const QString canonical = QFileInfo(info.absolutePath()).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absolutePath()) : canonical;
}
} // namespace

QString DataFilesKey(const QString& projectFile) {
  const QFileInfo info(QDir::fromNativeSeparators(projectFile));
  return SameFolderKey(info) + QLatin1Char('/') + DataFilesBase(info);
}

QStringList HeadersSharingDataFiles(const QString& projectFile) {
  const QFileInfo target(QDir::fromNativeSeparators(projectFile));
  const QString base = DataFilesBase(target);
  QStringList out;
  const QDir folder(target.absolutePath());
  for (const QFileInfo& other : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
    if (!other.fileName().endsWith(QStringLiteral(".jex"), Qt::CaseInsensitive) || other.fileName() == target.fileName())
      continue;
    if (DataFilesBase(other) == base)
      out << other.filePath();
  }
  return out;
}

TProjectLock::TProjectLock(const QString& projectFile) : FProjectFile(projectFile) {
  FLock = std::make_unique<QLockFile>(LockFileName(projectFile));
  // A project stays open for hours: only a lock whose copy has ended is stale, never an old one.
  FLock->setStaleLockTime(0);
}

TProjectLock::~TProjectLock() { FLock->unlock(); }

QString TProjectLock::LockFileName(const QString& projectFile) {
  const QFileInfo info(QDir::fromNativeSeparators(projectFile));
  return info.absoluteDir().filePath(QLatin1Char('.') + DataFilesBase(info) + QStringLiteral(".jex.lock"));
}

// Does not wait for a holder to finish. Asking again while this object holds the lock answers
// Locked without a new attempt.
TProjectLock::TResult TProjectLock::TryLock() {
  if (FLock->isLocked() || FLock->tryLock(0))
    return TResult::Locked;
  return FLock->error() == QLockFile::LockFailedError ? TResult::HeldElsewhere : TResult::Unavailable;
}

bool TProjectLock::IsLocked() const { return FLock->isLocked(); }

QString TProjectLock::HolderHost() const {
  qint64 pid = 0;
  QString host, application;
  // No host is given either when this object holds the lock or when the lock file's details cannot
  // be read.
  if (FLock->isLocked() || !FLock->getLockInfo(&pid, &host, &application))
    return {};
  return host.isEmpty() || host == QSysInfo::machineHostName() ? QString() : host;
}

bool TProjectLock::IsFor(const QString& projectFile) const {
  return DataFilesKey(projectFile) == DataFilesKey(FProjectFile);
}
