// Repainting a 1920 x 1080 view of the busiest sheet of a medium project (2,000 placed notes,
// 3,000 drawable links) and the hit tests the sheet window runs on every mouse move.
#include "Container.h"
#include "Items.h"
#include "SheetView.h"
#include "SyntheticProject.h"
#include "VCanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <string>

namespace {

struct TBusySheet {
  TBusySheet() {
    GenerateProject(Project, TSyntheticSize::Medium(), 42);
    Sheet = Project.Sheet(0);
  }
  TContainer Project;
  TSheetItem* Sheet = nullptr;
};

TBusySheet& Busy() {
  static TBusySheet busy;
  return busy;
}

// A view of the sheet with its top-left device pixel at (left, top) of the zoomed sheet.
struct TViewport {
  TViewport(int zoom, int left, int top) : Image(1920, 1080, QImage::Format_RGB32) {
    Painter = std::make_unique<QPainter>(&Image);
    Canvas = std::make_unique<TVCanvas>(Painter.get());
    Canvas->SetZoom(zoom);
    Canvas->OffsetX = -left;
    Canvas->OffsetY = -top;
    View = std::make_unique<TSheetView>(&Busy().Project, Busy().Sheet, Canvas.get());
  }
  QImage Image;
  std::unique_ptr<QPainter> Painter;
  std::unique_ptr<TVCanvas> Canvas;
  std::unique_ptr<TSheetView> View;
};

// args: zoom, left, top, skip hidden
void BM_Paint(benchmark::State& state) {
  TViewport v(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
              static_cast<int>(state.range(2)));
  v.View->SkipHidden = state.range(3) != 0;
  for (auto _ : state) {
    v.Painter->fillRect(v.Image.rect(), Qt::white);
    v.View->Paint();
  }
}
BENCHMARK(BM_Paint)
    ->Args({100, 0, 0, 1})
    ->Args({100, 4000, 4000, 1})
    ->Args({100, 8079, 8919, 1})
    ->Args({100, 4000, 4000, 0})
    ->Args({20, 0, 0, 1})
    ->Unit(benchmark::kMillisecond);

// Both drawing styles side by side, at a device pixel ratio of 1 and 2: the window paints a 2x
// screen into an image of twice the pixels with the painter in the same logical units.
// args: style (0 classic, 1 smooth), ratio, zoom, left, top
void BM_PaintStyle(benchmark::State& state) {
  const int ratio = static_cast<int>(state.range(1));
  QImage image(1920 * ratio, 1080 * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  QPainter painter(&image);
  TVCanvas canvas(&painter);
  canvas.Style = state.range(0) ? TDrawStyle::Smooth : TDrawStyle::Classic;
  canvas.SetZoom(static_cast<int>(state.range(2)));
  canvas.OffsetX = -static_cast<int>(state.range(3));
  canvas.OffsetY = -static_cast<int>(state.range(4));
  TSheetView view(&Busy().Project, Busy().Sheet, &canvas);
  // Lines are filled by several threads: the processor time of all of them, beside the wall
  // time of the one that waits.
  const std::clock_t start = std::clock();
  for (auto _ : state) {
    // As the window does: the smooth style fills the ground with the lines.
    canvas.FillGround(QRect(0, 0, 1920, 1080), Qt::white);
    view.Paint();
    canvas.EndLines();
  }
  state.counters["cpu_ms"] = benchmark::Counter(
      1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / static_cast<double>(state.iterations()));
  state.SetLabel(std::string(state.range(0) ? "smooth" : "classic") + " x" + std::to_string(ratio));
}
BENCHMARK(BM_PaintStyle)
    ->ArgNames({"smooth", "ratio", "zoom", "left", "top"})
    ->Args({0, 1, 100, 4000, 4000})
    ->Args({1, 1, 100, 4000, 4000})
    ->Args({0, 2, 100, 4000, 4000})
    ->Args({1, 2, 100, 4000, 4000})
    ->Args({0, 1, 20, 0, 0})
    ->Args({1, 1, 20, 0, 0})
    ->Args({1, 2, 20, 0, 0})
    ->Unit(benchmark::kMillisecond);

// Scrolling through the middle of the sheet: every repaint shows the view a little further on,
// so nothing of the last picture's device coordinates can be reused.
void BM_PaintScrolling(benchmark::State& state) {
  TViewport v(100, 3000, 3000);
  int i = 0;
  for (auto _ : state) {
    v.Canvas->OffsetX = -(3000 + (i * 37) % 2000);
    v.Canvas->OffsetY = -(3000 + (i * 23) % 2000);
    v.Painter->fillRect(v.Image.rect(), Qt::white);
    v.View->Paint();
    ++i;
  }
}
BENCHMARK(BM_PaintScrolling)->Unit(benchmark::kMillisecond);

// Mouse points across the middle of the sheet, most of them on empty sheet (the slowest case:
// nothing stops the search early).
template <class Op>
void RunHits(benchmark::State& state, Op op) {
  TViewport v(100, 4000, 4000);
  int i = 0;
  for (auto _ : state) {
    const int x = 4000 + (i * 97) % 1920;
    const int y = 4000 + (i * 61) % 1080;
    benchmark::DoNotOptimize(op(*v.View, x, y));
    ++i;
  }
}

void BM_NoteAt(benchmark::State& state) {
  RunHits(state, [](TSheetView& v, int x, int y) { return v.NoteAt(x, y); });
}
void BM_LinkAt(benchmark::State& state) {
  RunHits(state, [](TSheetView& v, int x, int y) { return v.LinkAt(x, y); });
}
void BM_CornerAt(benchmark::State& state) {
  RunHits(state, [](TSheetView& v, int x, int y) { return v.CornerAt(x, y); });
}
void BM_LinkHandleAt(benchmark::State& state) {
  RunHits(state, [](TSheetView& v, int x, int y) { return v.LinkHandleAt(x, y); });
}
BENCHMARK(BM_NoteAt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkAt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CornerAt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkHandleAt)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Busy();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
