#pragma once
// A file written aside: the bytes go to a temporary beside the target, every write is checked,
// and only a complete file, flushed to disk, is renamed over the target. A failure throws
// EInterchange saying which file and why, leaves the target as it was and removes the temporary.
#include <QSaveFile>
#include <QString>
#include <memory>

class TAsideFile {
public:
  // Throws when the temporary cannot be created (no folder, no permission).
  explicit TAsideFile(const QString& fileName);
  ~TAsideFile();
  TAsideFile(const TAsideFile&) = delete;
  TAsideFile& operator=(const TAsideFile&) = delete;

  // For writers that take a device and never look at what their writes return (pictures,
  // documents): every write through it is checked here, and a failed one fails Commit.
  QIODevice* Device();
  void Write(const char* data, qint64 size);
  // Flushes, checks that nothing failed on the way and replaces the target.
  void Commit();
  // Throws the failure of this file with the reason given, removing the temporary.
  [[noreturn]] void Fail(const QString& reason);

private:
  friend class TAsideDevice;
  // Writes all of it, retrying what a short write left; false (the reason kept) when it cannot.
  bool WriteAll(const char* data, qint64 size);
  QSaveFile FFile;
  QString FName;
  QString FFailure;
  std::unique_ptr<QIODevice> FDevice;
};
