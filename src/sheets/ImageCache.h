#pragma once
// Pictures and logos of note boxes, decoded once by Qt's image readers and kept by path and
// modification time, so that a repaint neither reads nor decodes files again. A file that is
// missing or that no reader understands gives a null image (and is remembered as such until
// it changes).
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <list>

class TImageCache {
public:
  explicit TImageCache(qint64 maxBytes = 256ll * 1024 * 1024) : FMaxBytes(maxBytes) {}

  // The decoded image of the file, or a null image.
  QImage Image(const QString& path);
  void Clear();

  int Decodes() const { return FDecodes; } // how many times a file was actually decoded
  int Count() const { return static_cast<int>(FEntries.size()); }

  // The one cache the note boxes of every sheet share.
  static TImageCache& Shared();

private:
  struct TEntry {
    QString Path;
    QDateTime Modified;
    qint64 Size = 0;
    QImage Image;
  };
  void Evict();
  static constexpr std::size_t MaxEntries = 512;

  qint64 FMaxBytes;
  qint64 FBytes = 0;
  int FDecodes = 0;
  std::list<TEntry> FEntries; // most recently used first
  QHash<QString, std::list<TEntry>::iterator> FIndex;
};
