#include "WideLine.h"
#include "WideLineInternal.h"

#include <QImage>
#include <QRect>
#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace WideLines;

namespace {
// Threads that fill bands of a large batch beside the one that asks: bands are independent,
// and a busy picture spends most of its time there.
class TFillCrew {
public:
  static TFillCrew& Get() {
    static TFillCrew crew;
    return crew;
  }
  TFillCrew(const TFillCrew&) = delete;
  TFillCrew& operator=(const TFillCrew&) = delete;

  // Runs job on every thread of the crew and on the calling thread, and returns when all are
  // done; the job shares out its work itself. A second caller meanwhile runs it alone.
  void Run(const std::function<void()>& job) {
    std::unique_lock<std::mutex> one(FRunning, std::try_to_lock);
    if (!one.owns_lock() || FThreads.empty()) {
      job();
      return;
    }
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FJob = &job;
      FPending = static_cast<int>(FThreads.size());
      ++FGeneration;
    }
    FWake.notify_all();
    job();
    std::unique_lock<std::mutex> lock(FMutex);
    FDone.wait(lock, [this] { return FPending == 0; });
    FJob = nullptr;
  }

  ~TFillCrew() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FStop = true;
    }
    FWake.notify_all();
    for (std::thread& t : FThreads)
      t.join();
  }

private:
  TFillCrew() {
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (unsigned i = 1; i < n; ++i)
      FThreads.emplace_back([this] { Work(); });
  }

  void Work() {
    std::uint64_t seen = 0;
    for (;;) {
      const std::function<void()>* job = nullptr;
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FWake.wait(lock, [&] { return FStop || FGeneration != seen; });
        if (FStop)
          return;
        seen = FGeneration;
        job = FJob;
      }
      (*job)();
      std::lock_guard<std::mutex> lock(FMutex);
      if (--FPending == 0)
        FDone.notify_one();
    }
  }

  std::vector<std::thread> FThreads;
  std::mutex FRunning, FMutex;
  std::condition_variable FWake, FDone;
  const std::function<void()>* FJob = nullptr;
  std::uint64_t FGeneration = 0;
  int FPending = 0;
  bool FStop = false;
};

std::size_t ParallelFrom = TSmoothLineBatch::DefaultParallelFrom;
} // namespace

void TSmoothLineBatch::SetParallelFrom(std::size_t entries) { ParallelFrom = entries; }

bool TSmoothLineBatch::SetEightLanes(bool on) { return UseEightLanes(on); }

struct TSmoothLineBatch::TLines {
  std::vector<TSmoothLine> Lines;
  std::vector<TSmoothLine*> Ready;
  std::size_t Count = 0;
  std::vector<TGround> Grounds;
};

TSmoothLineBatch::TSmoothLineBatch() : FLines(std::make_unique<TLines>()) {}
TSmoothLineBatch::~TSmoothLineBatch() = default;

bool TSmoothLineBatch::Empty() const { return FLines->Count == 0 && FLines->Grounds.empty(); }

void TSmoothLineBatch::Clear() {
  FLines->Count = 0;
  FLines->Grounds.clear();
}

void TSmoothLineBatch::AddGround(QImage& image, const QRect& rect, QRgb color) {
  TGround g;
  g.Rect = rect & image.rect();
  if (g.Rect.isEmpty())
    return;
  // The painter may hold the image: written where it writes, without detaching a copy.
  g.Bits = const_cast<uchar*>(image.constBits());
  g.Stride = image.bytesPerLine();
  g.Color = color;
  FLines->Grounds.push_back(g);
}

void TSmoothLineBatch::Add(QImage& image, const QRect& clip, const QPointF* points, int count,
                           double width, QRgb color) {
  TLines& l = *FLines;
  // Lines are kept for reuse, with their lists' room.
  if (l.Count == l.Lines.size())
    l.Lines.emplace_back();
  if (l.Lines[l.Count].Prepare(image, clip, points, count, width, color))
    ++l.Count;
}

void TSmoothLineBatch::Flush() {
  TLines& l = *FLines;
  if (l.Count == 0 && l.Grounds.empty())
    return;
  int first = INT_MAX, last = INT_MIN;
  std::size_t entries = 0;
  l.Ready.clear();
  for (std::size_t i = 0; i < l.Count; ++i) {
    first = std::min(first, l.Lines[i].BandFirst);
    last = std::max(last, l.Lines[i].BandLast);
    entries += l.Lines[i].Entries.size();
    l.Ready.push_back(&l.Lines[i]);
  }
  // A ground counts as a piece of work for every 256 pixels.
  for (const TGround& g : l.Grounds) {
    first = std::min(first, BandOf(g.Rect.top()));
    last = std::max(last, BandOf(g.Rect.bottom()));
    entries += static_cast<std::size_t>(g.Rect.width()) * static_cast<std::size_t>(g.Rect.height()) / 256;
  }
  l.Count = 0;
  // Forgotten even when filling fails, as the lines are.
  struct TForget {
    std::vector<TGround>& Grounds;
    ~TForget() { Grounds.clear(); }
  } forget{l.Grounds};
  const TBatchWork work{l.Ready.data(), l.Ready.size(), l.Grounds.data(), l.Grounds.size()};
  if (entries < ParallelFrom || first == last) {
    FillBands(work, first, last);
    return;
  }
  // Each thread takes the next band not yet taken: a thread that starts late (its core busy
  // elsewhere) leaves more to the others instead of holding up the picture.
  std::atomic<int> taken{0};
  TFillCrew::Get().Run([&work, &taken, first, last] {
    FillBands(work, TNextBand([&taken, first, last] {
      const int band = first + taken.fetch_add(1, std::memory_order_relaxed);
      return band <= last ? band : INT_MIN;
    }));
  });
}
