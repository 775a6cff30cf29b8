#include "PngBands.h"

#include "AsideFile.h"
#include "InterchangeError.h"
#include "PngDeflate.h"

#include <QFileInfo>
#include <QImage>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <new>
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
  explicit TPngFile(const QString& fileName) : FFile(fileName) {}

  void Signature() { Write("\x89PNG\r\n\x1a\n", 8); }

  void Chunk(const char* type, const unsigned char* data, std::size_t size) {
    ChunkWithCrc(type, data, size, ChunkCrc(type, data, size));
  }

  // A chunk whose checksum has been worked out already, perhaps on another thread.
  void ChunkWithCrc(const char* type, const unsigned char* data, std::size_t size, uLong crc) {
    unsigned char head[8];
    PutBigEndian(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    unsigned char tail[4];
    PutBigEndian(tail, static_cast<std::uint32_t>(crc));
    Write(reinterpret_cast<const char*>(head), 8);
    if (size > 0)
      Write(reinterpret_cast<const char*>(data), size);
    Write(reinterpret_cast<const char*>(tail), 4);
  }

  static uLong ChunkCrc(const char* type, const unsigned char* data, std::size_t size) {
    uLong crc = crc32(0L, reinterpret_cast<const unsigned char*>(type), 4);
    if (size > 0)
      crc = crc32_z(crc, data, size);
    return crc;
  }

  void Commit() { FFile.Commit(); }

private:
  void Write(const char* data, std::size_t size) { FFile.Write(data, static_cast<qint64>(size)); }

  TAsideFile FFile;
};

// A band's piece of the compressed picture, and the checksum of the chunk that holds it.
struct TBandPiece {
  TDeflatePiece Piece;
  uLong Crc = 0;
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
  std::map<int, TBandPiece> Pieces;
  int NextToWrite = 0;
  // The room of pieces written, for the next pieces: memory the system has handed over already
  // costs nothing to fill again, fresh memory costs a fault on every page.
  std::vector<std::vector<unsigned char>> Spare;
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
      TPngRowDeflater deflater(width);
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
        // Each band a piece of the one stream, made on its own: raw deflate ending on a byte
        // boundary (the last band's with the final block), with the checksum of its bytes.
        TDeflatePiece piece;
        {
          std::lock_guard<std::mutex> lock(q.Lock);
          if (!q.Spare.empty()) {
            piece.Data = std::move(q.Spare.back());
            q.Spare.pop_back();
          }
        }
        deflater.Start(piece);
        for (int y = 0; y < slot.Rows; ++y) {
          const auto* row = reinterpret_cast<const QRgb*>(slot.Image.constScanLine(y));
          const QRgb* prior = y > 0 ? reinterpret_cast<const QRgb*>(slot.Image.constScanLine(y - 1))
                                    : (slot.Above.empty() ? nullptr : slot.Above.data());
          deflater.Row(row, prior);
        }
        const int index = slot.Index;
        deflater.End(index == bandCount - 1);
        {
          std::lock_guard<std::mutex> lock(q.Lock);
          q.Free.push_back(at);
        }
        q.Changed.notify_all();
        // The chunk's checksum here, where the bands' are worked out side by side.
        const uLong crc = TPngFile::ChunkCrc("IDAT", piece.Data.data(), piece.Data.size());
        {
          std::lock_guard<std::mutex> lock(q.Lock);
          q.Pieces.emplace(index, TBandPiece{std::move(piece), crc});
        }
        // Whoever holds the next piece in order writes what is ready.
        std::lock_guard<std::mutex> write(writing);
        for (;;) {
          TBandPiece next;
          {
            std::lock_guard<std::mutex> lock(q.Lock);
            const auto it = q.Pieces.find(q.NextToWrite);
            if (it == q.Pieces.end())
              break;
            next = std::move(it->second);
            q.Pieces.erase(it);
            ++q.NextToWrite;
          }
          const std::vector<unsigned char>& data = next.Piece.Data;
          if (!data.empty())
            file.ChunkWithCrc("IDAT", data.data(), data.size(), next.Crc);
          adler = adler32_combine(adler, next.Piece.Adler, static_cast<z_off_t>(next.Piece.Length));
          std::lock_guard<std::mutex> lock(q.Lock);
          q.Spare.push_back(std::move(next.Piece.Data));
        }
      }
    } catch (...) {
      std::exception_ptr error = std::current_exception();
      try {
        std::rethrow_exception(error);
      } catch (const std::bad_alloc&) {
        // The compressor's buffers: said in the user's words.
        error = std::make_exception_ptr(EInterchange("There is not enough memory for the picture."));
      } catch (...) {
      }
      std::lock_guard<std::mutex> lock(q.Lock);
      if (!q.Failed) {
        q.Failed = true;
        q.Error = error;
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
