/*
 * Serves a decoded image from memory while the file's modification time and size match the stored
 * entry, and decodes it again otherwise. The list keeps entries in order of use, the index holds
 * iterators into that list, and FBytes totals the image sizes, so code that adds or removes an
 * entry must update all three.
 */
#include "ImageCache.h"

#include <QFileInfo>
#include <QImageReader>

QImage TImageCache::Image(const QString& path) {
  if (path.isEmpty())
    return {};
  const QFileInfo info(path);
  if (!info.isFile()) {
    // Gone: forget it, so that a file that comes back is read again.
    if (auto it = FIndex.find(path); it != FIndex.end()) {
      FBytes -= it.value()->Image.sizeInBytes();
      FEntries.erase(it.value());
      FIndex.erase(it);
    }
    return {};
  }
  const QDateTime modified = info.lastModified();
  const qint64 size = info.size();
  if (auto it = FIndex.find(path); it != FIndex.end()) {
    auto entry = it.value();
    if (entry->Modified == modified && entry->Size == size) {
      // Splicing relinks the node without invalidating its iterator, so the index stays right.
      FEntries.splice(FEntries.begin(), FEntries, entry);
      return entry->Image;
    }
    FBytes -= entry->Image.sizeInBytes();
    FEntries.erase(entry);
    FIndex.erase(it);
  }
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QImage image = reader.read();
  ++FDecodes;
  // A failed decode is stored too; its null image adds zero bytes, so only MaxEntries limits such
  // entries.
  FEntries.push_front(TEntry{path, modified, size, image});
  FIndex.insert(path, FEntries.begin());
  FBytes += image.sizeInBytes();
  Evict();
  return image;
}

void TImageCache::Evict() {
  // Keep at least the image just read, however large.
  while ((FBytes > FMaxBytes || FEntries.size() > MaxEntries) && FEntries.size() > 1) {
    const TEntry& last = FEntries.back();
    FBytes -= last.Image.sizeInBytes();
    FIndex.remove(last.Path);
    FEntries.pop_back();
  }
}

void TImageCache::Clear() {
  FEntries.clear();
  FIndex.clear();
  FBytes = 0;
}

TImageCache& TImageCache::Shared() {
  static TImageCache cache;
  return cache;
}
