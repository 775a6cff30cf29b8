// Reading, writing and plain text of a 1 MB RTF document with mixed formatting, a table and a
// picture.
#include "AllocatorPolicy.h"
#include "Rtf.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// The pixels are random noise, which PNG can hardly compress: 160 x 120 pixels of 3 bytes stay
// near 57,600 bytes, and hex doubles that to roughly 115 KB, about a tenth of the document.
QByteArray PictureHex() {
  QImage image(160, 120, QImage::Format_RGB32);
  // The fixed seed gives the same picture on every run, so timings stay comparable.
  QRandomGenerator rng(7);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, rng.generate() & 0xFFFFFF);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png.toHex();
}

// Built on the first call and kept for the life of the process; callers fetch it before their
// timed loop, so its construction is not measured.
const QByteArray& Document() {
  static const QByteArray rtf = [] {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                     "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\uc1\r\n";
    out += "{\\pict\\pngblip\\picw160\\pich120\\picwgoal2400\\pichgoal1800 " + PictureHex() + "}\\par\r\n";
    out += "\\trowd\\cellx2000\\cellx4000\\cellx6000\r\n";
    for (int r = 0; r < 50; ++r)
      out += "\\pard\\intbl cell " + QByteArray::number(r) + "\\cell \\b bold\\b0\\cell caf\\'e9 \\u8364?\\cell\\row\r\n";
    out += "\\pard ";
    int i = 0;
    // The size is tested before a paragraph is added, so the text ends past 1 MB by less than one
    // paragraph plus the closing brace.
    while (out.size() < 1024 * 1024) {
      // The indent cycles through 0 to 400 twips and every third paragraph is centred: i = 6 gives
      // \li100 \qc, i = 7 gives \li200 \ql.
      out += "\\pard\\li" + QByteArray::number(i % 5 * 100) + (i % 3 ? "\\ql " : "\\qc ") + "Paragraph " +
             QByteArray::number(i) + " with \\b bold\\b0 , \\i italic\\i0 , \\ul underlined\\ulnone , {\\cf1 red} and "
             "{\\f1\\fs28 larger Times} text, an accent caf\\'e9 and \\u8364? euro; " +
             "{\\field{\\*\\fldinst{HYPERLINK \"http://example.com/" + QByteArray::number(i) + "\"}}{\\fldrslt link}} "
             "and more plain words to make the paragraph a realistic length for a note.\\par\r\n";
      ++i;
    }
    out += '}';
    return out;
  }();
  return rtf;
}

// The count covers the whole process since its start, so only the difference between two calls is
// meaningful.
long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// A read fills fresh memory with the document's text and fragment tables whenever the allocator
// has given the previous document's back to the system; page_faults shows how much per read.
void BM_Read(benchmark::State& state) {
  // Fetched before the first fault count, so that building the document does not add to it.
  const QByteArray& rtf = Document();
  const long faults = MinorFaults();
  for (auto _ : state) {
    // Constructed and destroyed inside the loop, so each iteration also pays for setting up and
    // freeing the document.
    QTextDocument doc;
    rtf::Read(rtf, doc);
    benchmark::DoNotOptimize(doc.blockCount());
  }
  state.SetBytesProcessed(state.iterations() * rtf.size());
  state.counters["page_faults"] = benchmark::Counter(MinorFaults() - faults, benchmark::Counter::kAvgIterations);
}

void BM_Write(benchmark::State& state) {
  QTextDocument doc;
  rtf::Read(Document(), doc);
  // Throughput is counted in bytes written, as the output need not be as long as the RTF that was
  // read.
  qint64 bytes = 0;
  for (auto _ : state) {
    const QByteArray out = rtf::Write(doc);
    bytes += out.size();
    benchmark::DoNotOptimize(out.constData());
  }
  state.SetBytesProcessed(bytes);
}

void BM_PlainText(benchmark::State& state) {
  const QByteArray& rtf = Document();
  for (auto _ : state)
    benchmark::DoNotOptimize(rtf::PlainText(rtf));
  state.SetBytesProcessed(state.iterations() * rtf.size());
}

BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Measure with the allocator policy the program itself runs with.
  ApplyAllocatorPolicy();
  // Qt reads this when the application object is constructed, so it must be set first; offscreen
  // needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
