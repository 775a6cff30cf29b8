// The note window on large notes: opening a note of about 200 KB of formatted RTF with a picture
// (fill, layout and the first paint), one keystroke in a 1 MB note (the key, the editor's update,
// the program's own handling and the repaint), and the deferred write-back of that note.
#include "Container.h"
#include "Items.h"
#include "NoteProp.h"
#include "RichEditPane.h"
#include "Rtf.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Formatted paragraphs (bold, italic, colour, a heading every so often) until the RTF reaches
// `bytes`, with one picture near the start.
std::string FormattedRtf(std::size_t bytes, bool picture) {
  QTextDocument doc;
  QString html;
  if (picture) {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QPainter p(&image);
    p.setBrush(Qt::yellow);
    p.drawEllipse(100, 50, 200, 200);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic")), png);
    html += QStringLiteral("<p><img src='pic'/></p>");
  }
  std::string rtf;
  int chunk = 0;
  for (;;) {
    QString more;
    for (int i = 0; i < 200; ++i, ++chunk) {
      if (chunk % 40 == 0)
        more += QStringLiteral("<h2>Section %1</h2>").arg(chunk / 40);
      more += QStringLiteral("<p>Paragraph %1 holds <b>bold ideas</b>, <i>italic asides</i> and "
                             "<span style='color:#a02020'>red warnings</span> among plain words that run on "
                             "for a while so the line wraps in the editor.</p>")
                  .arg(chunk);
    }
    html += more;
    doc.setHtml(html);
    if (picture)
      doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic")), doc.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic"))));
    rtf = rtf::WriteString(doc);
    if (rtf.size() >= bytes)
      return rtf;
  }
}

struct TBenchProject {
  TContainer P;
  TNoteItem* Notes[2];
  explicit TBenchProject(std::size_t bytes, bool picture) {
    const std::string text = FormattedRtf(bytes, picture);
    for (TNoteItem*& n : Notes) {
      TNote rec;
      rec.Caption = "Big";
      rec.Text = text;
      n = P.AddNote(rec);
    }
  }
};

// The fixtures are made on first use and released by main while the application still exists:
// a window left in a static would be destroyed after it, which crashes at exit.
std::unique_ptr<TBenchProject> PictureNotes;

TBenchProject& PictureProject() {
  if (!PictureNotes)
    PictureNotes = std::make_unique<TBenchProject>(200 * 1024, true);
  return *PictureNotes;
}

void BM_OpenNote200K(benchmark::State& state) {
  TBenchProject& project = PictureProject();
  TNotePrp window;
  window.resize(600, 800);
  window.show();
  int i = 0;
  for (auto _ : state) {
    // Alternate notes so that every show loads a text.
    window.ShowProjectItem(&project.P, project.Notes[i++ % 2]);
    window.repaint();
    QApplication::processEvents();
  }
  state.counters["rtf_bytes"] = double(project.Notes[0]->Text().size());
}
BENCHMARK(BM_OpenNote200K)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The reader's share of opening: the same text read into a document outside any window.
void BM_ReadOnly200K(benchmark::State& state) {
  TBenchProject& project = PictureProject();
  for (auto _ : state) {
    QTextDocument doc;
    rtf::Read(project.Notes[0]->Text(), doc);
    benchmark::DoNotOptimize(doc.characterCount());
  }
}
BENCHMARK(BM_ReadOnly200K)->Unit(benchmark::kMillisecond)->MinTime(2.0);

struct TTyping {
  TBenchProject Project{1024 * 1024, false};
  TNotePrp Window;
  TTyping() {
    Window.resize(600, 800);
    Window.show();
    Window.ShowProjectItem(&Project.P, Project.Notes[0]);
    QTextEdit* edit = Window.Memo->Editor();
    QTextCursor c(edit->document());
    c.setPosition(edit->document()->characterCount() / 2);
    edit->setTextCursor(c);
    edit->setFocus();
    QApplication::processEvents();
  }
};

std::unique_ptr<TTyping> Typing;

TTyping& TypingWindow() {
  if (!Typing)
    Typing = std::make_unique<TTyping>();
  return *Typing;
}

void BM_Keystroke1MB(benchmark::State& state) {
  TTyping& typing = TypingWindow();
  QTextEdit* edit = typing.Window.Memo->Editor();
  for (auto _ : state) {
    QTest::keyClick(edit, Qt::Key_A);
    edit->viewport()->repaint();
  }
  state.counters["rtf_bytes"] = double(typing.Project.Notes[0]->Text().size());
}
BENCHMARK(BM_Keystroke1MB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What happens once typing pauses: the whole 1 MB note written back as RTF.
void BM_WriteBack1MB(benchmark::State& state) {
  TTyping& typing = TypingWindow();
  QTextEdit* edit = typing.Window.Memo->Editor();
  for (auto _ : state) {
    QTest::keyClick(edit, Qt::Key_B);
    typing.Window.Memo->FlushPendingEdit();
  }
}
BENCHMARK(BM_WriteBack1MB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Typing.reset();
  PictureNotes.reset();
  return 0;
}
