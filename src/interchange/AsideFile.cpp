#include "AsideFile.h"

#include "InterchangeError.h"

#include <QFileInfo>

// Passes a writer's bytes on to the file, checked: a short write is a full disk too, and the
// writers that take a device never look at what their writes return.
class TAsideDevice : public QIODevice {
public:
  explicit TAsideDevice(TAsideFile& file) : FFile(file) {}

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override { return FFile.WriteAll(data, size) ? size : -1; }

private:
  TAsideFile& FFile;
};

TAsideFile::TAsideFile(const QString& fileName) : FFile(fileName), FName(QFileInfo(fileName).fileName()) {
  if (!FFile.open(QIODevice::WriteOnly))
    Fail(FFile.errorString());
}

TAsideFile::~TAsideFile() = default;

QIODevice* TAsideFile::Device() {
  if (!FDevice) {
    FDevice = std::make_unique<TAsideDevice>(*this);
    FDevice->open(QIODevice::WriteOnly);
  }
  return FDevice.get();
}

bool TAsideFile::WriteAll(const char* data, qint64 size) {
  if (!FFailure.isEmpty())
    return false;
  while (size > 0) {
    const qint64 n = FFile.write(data, size);
    if (n <= 0) {
      FFailure = FFile.errorString();
      if (FFailure.isEmpty())
        FFailure = QStringLiteral("unknown error");
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

void TAsideFile::Write(const char* data, qint64 size) {
  if (!WriteAll(data, size))
    Fail(FFailure);
}

void TAsideFile::Commit() {
  if (!FFailure.isEmpty())
    Fail(FFailure);
  // A write the buffer took and the disk refused later shows in the flush or the error state;
  // commit would rename whatever reached the disk.
  if (!FFile.flush() || FFile.error() != QFileDevice::NoError)
    Fail(FFile.errorString());
  if (!FFile.commit())
    Fail(FFile.errorString());
}

void TAsideFile::Fail(const QString& reason) {
  const QString why = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
  FFile.cancelWriting();
  throw EInterchange(QStringLiteral("Cannot write %1: %2.").arg(FName, why).toStdString());
}
