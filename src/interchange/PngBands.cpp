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

// Filtered rows in, IDAT chunks out.
class TRowDeflater {
public:
  explicit TRowDeflater(TPngFile& file) : FFile(file), FOut(1 << 18) {
    std::memset(&FZ, 0, sizeof FZ);
    // The fastest level, matching runs only: after the row filter most bytes repeat the byte
    // before. On a busy sheet this takes a quarter less time than the fastest general level
    // (and a fifth of the default level's) for a file a quarter larger.
    if (deflateInit2(&FZ, 1, Z_DEFLATED, 15, 9, Z_RLE) != Z_OK)
      throw EInterchange("There is not enough memory for the picture.");
    FZ.next_out = FOut.data();
    FZ.avail_out = static_cast<uInt>(FOut.size());
  }
  ~TRowDeflater() { deflateEnd(&FZ); }
  TRowDeflater(const TRowDeflater&) = delete;
  TRowDeflater& operator=(const TRowDeflater&) = delete;

  void Data(const unsigned char* data, std::size_t size) { Deflate(data, size, Z_NO_FLUSH); }
  void Finish() { Deflate(nullptr, 0, Z_FINISH); }

private:
  void Deflate(const unsigned char* data, std::size_t size, int flush) {
    FZ.next_in = const_cast<unsigned char*>(data);
    FZ.avail_in = static_cast<uInt>(size);
    for (;;) {
      const int rc = deflate(&FZ, flush);
      if (rc == Z_STREAM_ERROR)
        throw EInterchange("The picture could not be compressed.");
      const bool full = FZ.avail_out == 0;
      if (full)
        Emit();
      // Without a full output buffer all input has been taken; finishing goes on to the end.
      if (flush == Z_FINISH ? rc == Z_STREAM_END : !full)
        break;
    }
    if (flush == Z_FINISH)
      Emit();
  }

  void Emit() {
    const std::size_t n = FOut.size() - FZ.avail_out;
    if (n > 0)
      FFile.Chunk("IDAT", FOut.data(), n);
    FZ.next_out = FOut.data();
    FZ.avail_out = static_cast<uInt>(FOut.size());
  }

  TPngFile& FFile;
  std::vector<unsigned char> FOut;
  z_stream FZ;
};

// Rows in, filtered rows out. Each row gets the "up" filter (its difference from the row above):
// most rows of a sheet repeat the one above in most places, so the deflater mostly sees zeros,
// and only the pixels that differ from the one above need working out.
class TRowFilter {
public:
  TRowFilter(TRowDeflater& out, int width) : FOut(out), FRow(1 + static_cast<std::size_t>(width) * 3) {}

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

  TRowDeflater& FOut;
  std::vector<unsigned char> FRow;
};

// Bands pass from the painter to the deflater and back through two queues.
struct TBandQueues {
  std::mutex Lock;
  std::condition_variable Changed;
  std::deque<std::pair<int, int>> Painted; // slot, rows
  std::deque<int> Free;
  bool Done = false;   // no more bands will be painted
  bool Failed = false; // the deflater gave up
  std::exception_ptr Error;
};

} // namespace

void WritePngInBands(const QString& fileName, int width, int height, int bandRows, const TBandPainter& paint) {
  if (width <= 0 || height <= 0)
    throw EInterchange(CannotWrite(fileName));
  bandRows = std::max(1, std::min(bandRows, height));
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

  // Three bands: one being painted, one being deflated, one waiting in between.
  std::array<QImage, 3> bands;
  for (QImage& band : bands) {
    band = QImage(width, bandRows, QImage::Format_RGB32);
    if (band.isNull())
      throw EInterchange("There is not enough memory for the picture.");
  }
  TBandQueues q;
  for (int i = 0; i < static_cast<int>(bands.size()); ++i)
    q.Free.push_back(i);

  TRowDeflater deflater(file);
  TRowFilter filter(deflater, width);
  std::thread worker([&] {
    try {
      // The row above the first row of a band: the last row of the band before, kept as a copy
      // because that band goes back to the painter.
      std::vector<QRgb> above(static_cast<std::size_t>(width));
      bool haveAbove = false;
      for (;;) {
        std::pair<int, int> job;
        {
          std::unique_lock<std::mutex> lock(q.Lock);
          q.Changed.wait(lock, [&] { return !q.Painted.empty() || q.Done; });
          if (q.Painted.empty())
            break;
          job = q.Painted.front();
          q.Painted.pop_front();
        }
        const QImage& band = bands[static_cast<std::size_t>(job.first)];
        for (int y = 0; y < job.second; ++y) {
          const auto* row = reinterpret_cast<const QRgb*>(band.constScanLine(y));
          const QRgb* prior = y > 0 ? reinterpret_cast<const QRgb*>(band.constScanLine(y - 1))
                                    : (haveAbove ? above.data() : nullptr);
          filter.Row(row, prior);
        }
        std::memcpy(above.data(), band.constScanLine(job.second - 1), static_cast<std::size_t>(width) * sizeof(QRgb));
        haveAbove = true;
        {
          std::lock_guard<std::mutex> lock(q.Lock);
          q.Free.push_back(job.first);
        }
        q.Changed.notify_all();
      }
      deflater.Finish();
    } catch (...) {
      std::lock_guard<std::mutex> lock(q.Lock);
      q.Failed = true;
      q.Error = std::current_exception();
      q.Changed.notify_all();
    }
  });

  std::exception_ptr paintError;
  try {
    for (int top = 0; top < height; top += bandRows) {
      int slot = -1;
      {
        std::unique_lock<std::mutex> lock(q.Lock);
        q.Changed.wait(lock, [&] { return !q.Free.empty() || q.Failed; });
        if (q.Failed)
          break;
        slot = q.Free.front();
        q.Free.pop_front();
      }
      const int rows = std::min(bandRows, height - top);
      QImage& band = bands[static_cast<std::size_t>(slot)];
      if (rows < band.height())
        band = band.copy(0, 0, width, rows);
      paint(band, top);
      {
        std::lock_guard<std::mutex> lock(q.Lock);
        q.Painted.emplace_back(slot, rows);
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
  worker.join();
  if (paintError)
    std::rethrow_exception(paintError);
  if (q.Error)
    std::rethrow_exception(q.Error);
  file.Chunk("IEND", nullptr, 0);
  file.Commit();
}
