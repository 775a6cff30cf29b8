// The busiest sheet of a medium project (2,000 placed notes, 3,000 links) as a PNG, SVG and PDF
// file, and as a JSON Canvas out and back in.
#include "CanvasSheet.h"
#include "Container.h"
#include "Items.h"
#include "PngBands.h"
#include "PngDeflate.h"
#include "SheetPicture.h"
#include "SyntheticProject.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {
struct TBusySheet {
  TBusySheet() {
    GenerateProject(Project, TSyntheticSize::Medium(), 42);
    Sheet = Project.Sheet(0);
  }
  TContainer Project;
  TSheetItem* Sheet = nullptr;
  QTemporaryDir Folder;
};

TBusySheet& Busy() {
  static TBusySheet busy;
  return busy;
}

// arg: smooth
void BM_SheetImage(benchmark::State& state) {
  TSheetPictureOptions options;
  options.Smooth = state.range(0) != 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(SheetImage(Busy().Project, Busy().Sheet, options));
}
BENCHMARK(BM_SheetImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The PNG's compression alone: the painted picture's rows copied into the bands.
void BM_PngEncode(benchmark::State& state) {
  const QImage image = SheetImage(Busy().Project, Busy().Sheet, TSheetPictureOptions{});
  const QString file = Busy().Folder.filePath(QStringLiteral("encoded.png"));
  for (auto _ : state)
    WritePngInBands(file, image.width(), image.height(), PngBandRows, [&](QImage& band, int top) {
      for (int y = 0; y < band.height(); ++y)
        std::memcpy(band.scanLine(y), image.constScanLine(top + y), static_cast<std::size_t>(band.bytesPerLine()));
    });
  state.counters["pixels"] = static_cast<double>(image.width()) * image.height();
  state.counters["bytes"] = static_cast<double>(QFileInfo(file).size());
}
BENCHMARK(BM_PngEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(2);

// The rows' filter and deflate alone, on one thread, with no file: what a band's compression
// costs, without the threads, the checksums of the chunks and the writing.
void BM_PngDeflateRows(benchmark::State& state) {
  const QImage image = SheetImage(Busy().Project, Busy().Sheet, TSheetPictureOptions{});
  TPngRowDeflater deflater(image.width());
  TDeflatePiece piece;
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (int top = 0; top < image.height(); top += PngBandRows) {
      deflater.Start(piece);
      const int bottom = std::min(image.height(), top + PngBandRows);
      for (int y = top; y < bottom; ++y)
        deflater.Row(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)),
                     y > 0 ? reinterpret_cast<const std::uint32_t*>(image.constScanLine(y - 1)) : nullptr);
      deflater.End(bottom == image.height());
      bytes += piece.Data.size();
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngDeflateRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// The PNG file by band height (rows): taller bands paint the links that cross them fewer times,
// shorter ones start compressing sooner and hold less in memory.
void BM_PngBandRows(benchmark::State& state) {
  const QString file = Busy().Folder.filePath(QStringLiteral("bands.png"));
  for (auto _ : state)
    WriteSheetPng(Busy().Project, Busy().Sheet, file, TSheetPictureOptions{}, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_PngBandRows)->Arg(128)->Arg(512)->Arg(2048)->Arg(32767)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1);

void BM_ExportFile(benchmark::State& state, const char* suffix) {
  const QString file = Busy().Folder.filePath(QStringLiteral("busy.") + QLatin1String(suffix));
  TSheetPictureOptions options;
  for (auto _ : state)
    ExportSheetPicture(Busy().Project, Busy().Sheet, file, options);
  state.counters["bytes"] = static_cast<double>(QFileInfo(file).size());
}
// Process time: the PNG is compressed on a second thread while the next rows are painted.
BENCHMARK_CAPTURE(BM_ExportFile, png, "png")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(2);
BENCHMARK_CAPTURE(BM_ExportFile, svg, "svg")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(BM_ExportFile, pdf, "pdf")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_CanvasExport(benchmark::State& state) {
  const QString file = Busy().Folder.filePath(QStringLiteral("busy.canvas"));
  for (auto _ : state)
    WriteCanvasFile(SheetToCanvas(Busy().Project, Busy().Sheet), file);
}
BENCHMARK(BM_CanvasExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CanvasImport(benchmark::State& state) {
  const QString file = Busy().Folder.filePath(QStringLiteral("busy-in.canvas"));
  WriteCanvasFile(SheetToCanvas(Busy().Project, Busy().Sheet), file);
  for (auto _ : state) {
    // Into a project that already has the relation types, as an open one would.
    state.PauseTiming();
    auto project = std::make_unique<TContainer>();
    state.ResumeTiming();
    const TCanvasDocument doc = ReadCanvasFile(file);
    benchmark::DoNotOptimize(ImportCanvas(*project, doc, "Imported"));
    state.PauseTiming();
    project.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CanvasImport)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
