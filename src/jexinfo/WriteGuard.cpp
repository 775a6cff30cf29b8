/*
 * Answers whether jexinfo may write a project by weighing two things: who holds the project's
 * lock, and which other headers name the same data files. The lock is tried before either is
 * judged and passed to the caller as soon as it is won, so it outlasts this call and covers the
 * writing. A refusal puts its reason on the error stream and leaves the caller without a lock from
 * here.
 */
#include "WriteGuard.h"

#include "Container.h"
#include "ProjectLock.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <ostream>

namespace {
std::string Local(const QString& s) { return QFile::encodeName(s).toStdString(); }

// Folders are dropped and the names joined with ", ", so two files read as "a.jex, b.jex".
std::string NameList(const QStringList& files) {
  std::string out;
  for (const QString& f : files)
    out += (out.empty() ? "" : ", ") + Local(QFileInfo(f).fileName());
  return out;
}
} // namespace

bool MayWriteProject(const std::string& projectFile, bool force, std::ostream& err, std::unique_ptr<TProjectLock>& hold) {
  const QString file = QFile::decodeName(QByteArray::fromStdString(projectFile));
  const QStringList sharing = HeadersSharingDataFiles(file);
  auto lock = std::make_unique<TProjectLock>(file);
  const TProjectLock::TResult state = lock->TryLock();
  if (state == TProjectLock::TResult::Locked)
    hold = std::move(lock);
  // Tested after the lock was tried, so a forced write still holds the lock whenever it could be
  // had.
  if (force)
    return true;
  if (state == TProjectLock::TResult::HeldElsewhere) {
    err << "jexinfo: " << projectFile << " is open in a running copy of JEX";
    if (!sharing.isEmpty())
      err << " (or " << NameList(sharing) << ", which uses the same data files, is)";
    err << "; writing it now would replace what that copy has open, and its next save what is written here.\n"
           "Close it there first, or give --force to write it anyway.\n";
    // A copy on another machine is never found to have ended.
    if (const QString host = lock->HolderHost(); !host.isEmpty())
      err << "The copy that has it open runs on " << Local(host) << "; if it is no longer running there, delete "
          << Local(TProjectLock::LockFileName(file)) << " to free the project.\n";
    return false;
  }
  if (!sharing.isEmpty()) {
    const TDataFileNames data = TContainer::DataFileNames(projectFile);
    err << "jexinfo: the data files of " << projectFile << " (" << data.Sheets << " and five more) are also those of "
        << NameList(sharing) << "; writing them replaces what " << NameList(sharing) << " holds.\n"
        << "Give another name, or --force to write them anyway.\n";
    // The lock may have been won above; since nothing will be written, it is let go at once.
    hold.reset();
    return false;
  }
  return true;
}
