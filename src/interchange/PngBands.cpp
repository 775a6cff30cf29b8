#include "PngBands.h"

#include "InterchangeError.h"

#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

void PutBigEndian(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

std::string CannotWrite(const QString& fileName) {
  return "Cannot write " + QFileInfo(fileName).fileName().toStdString() + ".";
}

class TPngFile {
public:
  explicit TPngFile(const QString& fileName) : FFile(fileName), FName(fileName) {
    if (!FFile.open(QIODevice::WriteOnly))
      throw EInterchange(CannotWrite(fileName));
  }

  void Signature() { Write("\x89PNG\r\n\x1a\n", 8); }

  void Chunk(const char* type, const unsigned char* data, std::size_t size) {
    unsigned char head[8];
    PutBigEndian(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0L, head + 4, 4);
    if (size > 0)
      crc = crc32(crc, data, static_cast<uInt>(size));
    unsigned char tail[4];
    PutBigEndian(tail, static_cast<std::uint32_t>(crc));
    Write(reinterpret_cast<const char*>(head), 8);
    if (size > 0)
      Write(reinterpret_cast<const char*>(data), size);
    Write(reinterpret_cast<const char*>(tail), 4);
  }

  void Commit() {
    if (!FFile.commit())
      throw EInterchange(CannotWrite(FName));
  }

private:
  void Write(const char* data, std::size_t size) {
    if (FFile.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size))
      throw EInterchange(CannotWrite(FName));
  }

  QSaveFile FFile;
  QString FName;
};

// One band's rows filtered and deflated on their own: a piece of the picture's zlib stream that
// the pieces before and after it can be joined to. Each piece is raw deflate ending on a byte
// boundary (the last one with the final block), with the checksum of its filtered bytes; the
// pieces of different bands are made on several threads at once.
struct TPiece {
  std::vector<unsigned char> Data;
  uLong Adler = 1;
  std::size_t Length = 0; // filtered bytes
};

class TBandDeflater {
public:
  TBandDeflater() {
    std::memset(&FZ, 0, sizeof FZ);
    // The fastest level, matching runs only: after the row filter most bytes repeat the byte
    // before. On a busy sheet this takes a quarter less time than the fastest general level
    // (and a fifth of the default level's) for a file a quarter larger.
    if (deflateInit2(&FZ, 1, Z_DEFLATED, -15, 9, Z_RLE) != Z_OK)
      throw EInterchange("There is not enough memory for the picture.");
  }
  ~TBandDeflater() { deflateEnd(&FZ); }
  TBandDeflater(const TBandDeflater&) = delete;
  TBandDeflater& operator=(const TBandDeflater&) = delete;

  void Start(TPiece& piece) {
    if (deflateReset(&FZ) != Z_OK)
      throw EInterchange("The picture could not be compressed.");
    FPiece = &piece;
    FUsed = 0;
    piece.Data.clear();
    piece.Adler = adler32(0L, nullptr, 0);
    piece.Length = 0;
  }
  void Data(const unsigned char* data, std::size_t size) {
    FPiece->Adler = adler32(FPiece->Adler, data, static_cast<uInt>(size));
    FPiece->Length += size;
    Deflate(data, size, Z_NO_FLUSH);
  }
  // Ends the piece: on a byte boundary for the next to follow, or with the final block.
  void End(bool last) { Deflate(nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH); }

private:
  // Straight into the piece, which grows as needed.
  void Deflate(const unsigned char* data, std::size_t size, int flush) {
    std::vector<unsigned char>& out = FPiece->Data;
    FZ.next_in = const_cast<unsigned char*>(data);
    FZ.avail_in = static_cast<uInt>(size);
    for (;;) {
      const std::size_t used = FUsed;
      if (out.size() - used < (1 << 16))
        out.resize(used + std::max<std::size_t>(1 << 18, used / 2));
      FZ.next_out = out.data() + used;
      FZ.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - used, 1u << 30));
      const int rc = deflate(&FZ, flush);
      if (rc == Z_STREAM_ERROR)
        throw EInterchange("The picture could not be compressed.");
      FUsed = static_cast<std::size_t>(FZ.next_out - out.data());
      // Room left over means all input has been taken and the flush is complete; finishing
      // goes on to the end of the stream.
      if (flush == Z_FINISH ? rc == Z_STREAM_END : FZ.avail_out != 0)
        break;
    }
    if (flush != Z_NO_FLUSH)
      out.resize(FUsed);
  }

  z_stream FZ;
  TPiece* FPiece = nullptr;
  std::size_t FUsed = 0; // bytes of the piece written
};

// Rows in, filtered rows out. Each row gets the "up" filter (its difference from the row above):
// most rows of a sheet repeat the one above in most places, so the deflater mostly sees zeros,
// and only the pixels that differ from the one above need working out.
class TRowFilter {
public:
  TRowFilter(TBandDeflater& out, int width) : FOut(out), FRow(1 + static_cast<std::size_t>(width) * 3) {}

  // One row of Format_RGB32 pixels, and the row above it (nullptr for the first).
  void Row(const QRgb* pixels, const QRgb* above) {
    unsigned char* out = FRow.data();
    out[0] = 2; // up
    const std::size_t width = (FRow.size() - 1) / 3;
    if (!above) {
      for (std::size_t x = 0; x < width; ++x)
        Put(out + 1 + 3 * x, pixels[x], 0);
    } else {
      std::memset(out + 1, 0, width * 3);
      std::size_t x = 0;
      // Two pixels at a time while they match the ones above.
      for (; x + 2 <= width; x += 2) {
        std::uint64_t a, b;
        std::memcpy(&a, pixels + x, 8);
        std::memcpy(&b, above + x, 8);
        if (a == b)
          continue;
        Put(out + 1 + 3 * x, pixels[x], above[x]);
        Put(out + 4 + 3 * x, pixels[x + 1], above[x + 1]);
      }
      for (; x < width; ++x)
        Put(out + 1 + 3 * x, pixels[x], above[x]);
    }
    FOut.Data(FRow.data(), FRow.size());
  }

private:
  static void Put(unsigned char* out, QRgb p, QRgb up) {
    out[0] = static_cast<unsigned char>(qRed(p) - qRed(up));
    out[1] = static_cast<unsigned char>(qGreen(p) - qGreen(up));
    out[2] = static_cast<unsigned char>(qBlue(p) - qBlue(up));
  }

  TBandDeflater& FOut;
  std::vector<unsigned char> FRow;
};

// A band image on its way from the painter to a deflater, with the last row of the band above
// it (the band above may be painted over meanwhile).
struct TBandSlot {
  QImage Image;
  std::vector<QRgb> Above;
  int Index = 0;
  int Rows = 0;
};

// Bands pass from the painter to the deflaters and back, and pieces on to the file in order.
struct TBandQueues {
  std::mutex Lock;
  std::condition_variable Changed;
  std::deque<int> Painted; // bandSlots
  std::deque<int> Free;
  bool Done = false;   // no more bands will be painted
  bool Failed = false; // a deflater gave up
  std::exception_ptr Error;
  // Pieces done but not yet written, by band; written in band order.
  std::map<int, TPiece> Pieces;
  int NextToWrite = 0;
};

} // namespace

void WritePngInBands(const QString& fileName, int width, int height, int bandRows, const TBandPainter& paint) {
  if (width <= 0 || height <= 0)
    throw EInterchange(CannotWrite(fileName));
  bandRows = std::max(1, std::min(bandRows, height));
  const int bandCount = (height + bandRows - 1) / bandRows;
  TPngFile file(fileName);
  file.Signature();
  unsigned char header[13];
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header + 4, static_cast<std::uint32_t>(height));
  header[8] = 8;  // bits per sample
  header[9] = 2;  // RGB
  header[10] = 0; // deflate
  header[11] = 0; // adaptive filters
  header[12] = 0; // not interlaced
  file.Chunk("IHDR", header, sizeof header);
  // The zlib stream's header: deflate with a 32 KB window, fastest level.
  const unsigned char zlibHeader[2] = {0x78, 0x01};
  file.Chunk("IDAT", zlibHeader, sizeof zlibHeader);

  // One deflater per core; a band for each to work on, one being painted, one waiting.
  const int deflaters = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  std::vector<TBandSlot> bandSlots(static_cast<std::size_t>(deflaters) + 2);
  for (TBandSlot& slot : bandSlots) {
    slot.Image = QImage(width, bandRows, QImage::Format_RGB32);
    if (slot.Image.isNull())
      throw EInterchange("There is not enough memory for the picture.");
  }
  TBandQueues q;
  for (int i = 0; i < static_cast<int>(bandSlots.size()); ++i)
    q.Free.push_back(i);

  uLong adler = adler32(0L, nullptr, 0);
  std::mutex writing;
  const auto work = [&] {
    try {
      TBandDeflater deflater;
      TRowFilter filter(deflater, width);
      for (;;) {
        int at = -1;
        {
          std::unique_lock<std::mutex> lock(q.Lock);
          q.Changed.wait(lock, [&] { return !q.Painted.empty() || q.Done || q.Failed; });
          if (q.Painted.empty() || q.Failed)
            break;
          at = q.Painted.front();
          q.Painted.pop_front();
        }
        TBandSlot& slot = bandSlots[static_cast<std::size_t>(at)];
        TPiece piece;
        deflater.Start(piece);
        for (int y = 0; y < slot.Rows; ++y) {
          const auto* row = reinterpret_cast<const QRgb*>(slot.Image.constScanLine(y));
          const QRgb* prior = y > 0 ? reinterpret_cast<const QRgb*>(slot.Image.constScanLine(y - 1))
                                    : (slot.Above.empty() ? nullptr : slot.Above.data());
          filter.Row(row, prior);
        }
        const int index = slot.Index;
        deflater.End(index == bandCount - 1);
        {
          std::lock_guard<std::mutex> lock(q.Lock);
          q.Free.push_back(at);
          q.Pieces.emplace(index, std::move(piece));
        }
        q.Changed.notify_all();
        // Whoever holds the next piece in order writes what is ready.
        std::lock_guard<std::mutex> write(writing);
        for (;;) {
          TPiece next;
          {
            std::lock_guard<std::mutex> lock(q.Lock);
            const auto it = q.Pieces.find(q.NextToWrite);
            if (it == q.Pieces.end())
              break;
            next = std::move(it->second);
            q.Pieces.erase(it);
            ++q.NextToWrite;
          }
          if (!next.Data.empty())
            file.Chunk("IDAT", next.Data.data(), next.Data.size());
          adler = adler32_combine(adler, next.Adler, static_cast<z_off_t>(next.Length));
        }
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(q.Lock);
      if (!q.Failed) {
        q.Failed = true;
        q.Error = std::current_exception();
      }
      q.Changed.notify_all();
    }
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < deflaters; ++i)
    workers.emplace_back(work);

  std::exception_ptr paintError;
  try {
    std::vector<QRgb> lastRow;
    for (int index = 0; index < bandCount; ++index) {
      int at = -1;
      {
        std::unique_lock<std::mutex> lock(q.Lock);
        q.Changed.wait(lock, [&] { return !q.Free.empty() || q.Failed; });
        if (q.Failed)
          break;
        at = q.Free.front();
        q.Free.pop_front();
      }
      TBandSlot& slot = bandSlots[static_cast<std::size_t>(at)];
      const int top = index * bandRows;
      slot.Rows = std::min(bandRows, height - top);
      slot.Index = index;
      if (slot.Rows < slot.Image.height())
        slot.Image = slot.Image.copy(0, 0, width, slot.Rows);
      paint(slot.Image, top);
      slot.Above.swap(lastRow);
      const auto* last = reinterpret_cast<const QRgb*>(slot.Image.constScanLine(slot.Rows - 1));
      lastRow.assign(last, last + width);
      {
        std::lock_guard<std::mutex> lock(q.Lock);
        q.Painted.push_back(at);
      }
      q.Changed.notify_all();
    }
  } catch (...) {
    paintError = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> lock(q.Lock);
    q.Done = true;
    if (paintError)
      q.Painted.clear(); // nothing more to compress: the file is dropped
  }
  q.Changed.notify_all();
  for (std::thread& t : workers)
    t.join();
  if (paintError)
    std::rethrow_exception(paintError);
  if (q.Error)
    std::rethrow_exception(q.Error);
  unsigned char trailer[4];
  PutBigEndian(trailer, static_cast<std::uint32_t>(adler));
  file.Chunk("IDAT", trailer, sizeof trailer);
  file.Chunk("IEND", nullptr, 0);
  file.Commit();
}
