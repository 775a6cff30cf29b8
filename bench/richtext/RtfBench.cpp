// Reading, writing and plain text of a 1 MB RTF document with mixed formatting, a table and a
// picture; saving and opening a note of headings, lists and tables.
#include "AllocatorPolicy.h"
#include "ParagraphStyle.h"
#include "Rtf.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// Encodes 160 x 120 pixels of noise as PNG and returns it as hex digits, the form RTF picture data
// takes. Noise hardly compresses, so the PNG stays near its raw 160 * 120 * 3 = 57,600 bytes and
// the hex at about twice that.
QByteArray PictureHex() {
  QImage image(160, 120, QImage::Format_RGB32);
  // The fixed seed gives the same picture, and so the same document, on every run.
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

// Built on the first call and then shared by the read, write and plain text benchmarks.
const QByteArray& Document() {
  static const QByteArray rtf = [] {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                     "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\uc1\r\n";
    // The goal sizes are in twips, 15 to a pixel at 96 dpi: 160 * 15 = 2400 and 120 * 15 = 1800.
    // The space after the last number ends the control word; without it the hex digits would run
    // into the number.
    out += "{\\pict\\pngblip\\picw160\\pich120\\picwgoal2400\\pichgoal1800 " + PictureHex() + "}\\par\r\n";
    out += "\\trowd\\cellx2000\\cellx4000\\cellx6000\r\n";
    for (int r = 0; r < 50; ++r)
      out += "\\pard\\intbl cell " + QByteArray::number(r) + "\\cell \\b bold\\b0\\cell caf\\'e9 \\u8364?\\cell\\row\r\n";
    // Drops the \intbl of the rows, so the paragraphs that follow stand outside the table.
    out += "\\pard ";
    int i = 0;
    // The size is tested before each paragraph and counts the picture and table too, so the text
    // ends just past 1 MB.
    while (out.size() < 1024 * 1024) {
      // Indent and alignment cycle separately: paragraph 7 gets \li200 (7 % 5 = 2) and \ql,
      // paragraph 9 gets \li400 and \qc.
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

// A total for the whole process since its start, so callers take the difference of two calls.
long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// A read fills fresh memory with the document's text and fragment tables whenever the allocator
// has given the previous document's back to the system; page_faults shows how much per read.
void BM_Read(benchmark::State& state) {
  // Fetched before the fault count is taken, so that building the text on first use is not charged
  // to the reads.
  const QByteArray& rtf = Document();
  const long faults = MinorFaults();
  for (auto _ : state) {
    // Declared inside the loop, so its destruction is timed as well.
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
  // Sums what was written, so the throughput is in output bytes, not in the size of the text read.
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

// A structured note as the editor makes one: 200 headings of three levels, each with a body
// paragraph, 500 list items of bulleted, numbered and checklist lists on two levels, and 20
// tables of unequal columns.
void BuildStructured(QTextDocument& doc) {
  QTextCursor c(&doc);
  const QFont body = doc.defaultFont();
  int items = 0;
  for (int h = 0; h < 200; ++h) {
    if (h > 0)
      c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(QStringLiteral("Heading number %1").arg(h));
    // Relies on the heading styles having consecutive values: h = 4 gives Heading1 + 1.
    rtf::ApplyStyle(c, static_cast<rtf::TParaStyle>(static_cast<int>(rtf::TParaStyle::Heading1) + h % 3), body);
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Some body text under the heading, with "));
    c.insertText(QStringLiteral("bold words"), bold);
    // The explicit empty format is needed: without it the text would go on in the bold of the
    // words before.
    c.insertText(QStringLiteral(" and plain ones after them."), QTextCharFormat());
    // 100 even headings with 3 items and 100 odd ones with 2.
    const int here = h % 2 ? 2 : 3;  // 500 items in all
    QTextList* top = nullptr;
    for (int i = 0; i < here && items < 500; ++i, ++items) {
      QTextBlockFormat bf;
      if (h % 3 == 2)
        bf.setMarker(i % 2 ? QTextBlockFormat::MarkerType::Checked : QTextBlockFormat::MarkerType::Unchecked);
      // The fresh block format belongs to no list; the item joins one only through createList or
      // add below.
      c.insertBlock(bf, QTextCharFormat());
      QTextListFormat lf;
      lf.setStyle(h % 3 == 1 ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
      lf.setIndent(i == 2 ? 2 : 1);
      // Item 0 opens the heading's list, item 1 joins it, and item 2, present only under even
      // headings, opens a second list one level deeper.
      if (i == 2 || !top) {
        QTextList* l = c.createList(lf);
        if (!top)
          top = l;
      } else {
        top->add(c.block());
      }
      c.insertText(QStringLiteral("List item %1 of the note").arg(items));
    }
    if (h % 10 == 9) {
      c.insertBlock(QTextBlockFormat(), QTextCharFormat());
      QTextTableFormat tf;
      tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 60), QTextLength(QTextLength::FixedLength, 200),
                                    QTextLength(QTextLength::FixedLength, 120)});
      tf.setBorder(1);
      QTextTable* t = c.insertTable(4, 3, tf);
      for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 3; ++col)
          t->cellAt(r, col).firstCursorPosition().insertText(QStringLiteral("cell %1 %2").arg(r).arg(col));
      // The end of the last cell is still inside the table; one more character leads out of it, so
      // the next heading is not inserted into the cell.
      c = t->lastCursorPosition();
      c.movePosition(QTextCursor::NextCharacter);
    }
  }
}

void BM_SaveStructured(benchmark::State& state) {
  QTextDocument doc;
  BuildStructured(doc);
  qint64 bytes = 0;
  for (auto _ : state) {
    const QByteArray out = rtf::Write(doc);
    bytes += out.size();
    benchmark::DoNotOptimize(out.constData());
  }
  state.SetBytesProcessed(bytes);
}

void BM_OpenStructured(benchmark::State& state) {
  QTextDocument built;
  BuildStructured(built);
  // The input is the writer's own output, so a change in rtf::Write also changes what this
  // benchmark reads.
  const QByteArray rtf = rtf::Write(built);
  for (auto _ : state) {
    QTextDocument doc;
    rtf::Read(rtf, doc);
    benchmark::DoNotOptimize(doc.blockCount());
  }
  state.SetBytesProcessed(state.iterations() * rtf.size());
}

// Benchmarks run in the order of registration by default, so the structured notes come before the
// 1 MB document is first built.
BENCHMARK(BM_SaveStructured)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenStructured)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Measure with the allocator policy the program itself runs with.
  ApplyAllocatorPolicy();
  // Must be set before the application object, which picks its platform plugin when constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
