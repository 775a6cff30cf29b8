// A sheet window (1920 x 1080 pixels) on the busiest sheet of a medium synthetic project
// (2,000 placed notes, 3,000 drawable links), its mouse handlers fed with recorded-like
// paths offscreen. Each iteration is one mouse event, one scroll or one repaint. Benchmarks
// with a style argument run in the classic (0) and the smooth (1) drawing style side by side.
//
// --ratio=2 runs on a screen of pixel ratio 2 (the "ratio" counter shows the one in use).
// --shots=DIR saves what the window shows at 20 %, 100 % and 200 % in both styles as PNG files.
#include "Container.h"
#include "DragObjects.h"
#include "DrawSheet.h"
#include "Items.h"
#include "SheetDrawStyle.h"
#include "SheetView.h"
#include "VCanvas.h"
#include "SyntheticProject.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

TContainer& Project() {
  static TContainer* project = [] {
    auto* p = new TContainer;
    GenerateProject(*p, TSyntheticSize::Medium(), 42);
    return p;
  }();
  return *project;
}

constexpr int Width = 1920;
constexpr int Height = 1080;

TDrawStyle StyleArg(std::int64_t v) { return v ? TDrawStyle::Smooth : TDrawStyle::Classic; }

// A window at the given zoom and style, scrolled to the middle of the sheet.
struct TWindow {
  explicit TWindow(int zoom, TDrawStyle style = TDrawStyle::Classic) {
    SetSheetDrawStyle(style);
    TSheetItem* sheet = Project().Sheet(0);
    sheet->SetZoom(zoom);
    Window = std::make_unique<TDrawSheet>();
    Window->setAttribute(Qt::WA_DeleteOnClose, false);
    Window->resize(Width, Height);
    Window->show();
    Window->DragRunner = [this](const std::shared_ptr<TDragObject>& d) { Drag = d; };
    Window->Open(&Project(), sheet);
    const QSize area = Window->PaintAreaSize();
    Window->ScrollTo((area.width() - Width) / 2, (area.height() - Height) / 2);
    Window->RefreshSheet(false);
  }
  ~TWindow() {
    Window.reset();
    Project().Sheet(0)->SetZoom(80);
    SetSheetDrawStyle(TDrawStyle::Classic);
  }
  // Paint-area point of a viewport point.
  QPoint At(int vx, int vy) const {
    return {Window->HorzPosition() + vx, Window->VertPosition() + vy};
  }
  // A note whose box lies in the visible area, and a point inside it.
  QPoint NoteCentre() const {
    TSheetView& v = *Window->View;
    for (int y = 100; y < Height - 100; y += 7)
      for (int x = 100; x < Width - 100; x += 7) {
        const QPoint p = At(x, y);
        if (v.NoteAt(p.x(), p.y()) && v.CornerAt(p.x(), p.y()) == 4)
          return p;
      }
    return At(Width / 2, Height / 2);
  }
  // A point on empty sheet near the top-left of the view (no note, no link).
  QPoint EmptyPoint() const {
    TSheetView& v = *Window->View;
    for (int y = 3; y < 300; y += 3)
      for (int x = 3; x < 300; x += 3) {
        const QPoint p = At(x, y);
        if (!v.NoteAt(p.x(), p.y()) && !v.LinkAt(p.x(), p.y()))
          return p;
      }
    return At(3, 3);
  }
  // A path across the visible area, as a mouse sweeps it.
  std::vector<QPoint> Sweep() const {
    std::vector<QPoint> path;
    for (int i = 0; i < 400; ++i) {
      const int x = 20 + (i * 37) % (Width - 40);
      const int y = 20 + (i * 23) % (Height - 40);
      path.push_back(At(x, y));
    }
    return path;
  }
  std::unique_ptr<TDrawSheet> Window;
  std::shared_ptr<TDragObject> Drag;
};

void BM_HoverWithSelectedNote(benchmark::State& state) {
  TWindow w(static_cast<int>(state.range(0)));
  const QPoint n = w.NoteCentre();
  w.Window->PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, n.x(), n.y());
  w.Window->PB_SheetMouseDown(Qt::LeftButton, Qt::NoModifier, n.x(), n.y());
  w.Window->PB_SheetMouseUp(Qt::LeftButton, Qt::NoModifier, n.x(), n.y());
  const auto path = w.Sweep();
  std::size_t i = 0;
  for (auto _ : state) {
    const QPoint p = path[i++ % path.size()];
    w.Window->PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, p.x(), p.y());
  }
}
BENCHMARK(BM_HoverWithSelectedNote)->Arg(100)->Arg(20)->Unit(benchmark::kMicrosecond);

// With a focused link every move looks for a control handle among all drawable links.
void BM_HoverWithFocusedLink(benchmark::State& state) {
  TWindow w(static_cast<int>(state.range(0)));
  w.Window->View->FocusLink(Project().Sheet(0)->Links().MemberAs<TLinkItem>(0));
  const auto path = w.Sweep();
  std::size_t i = 0;
  for (auto _ : state) {
    const QPoint p = path[i++ % path.size()];
    w.Window->PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, p.x(), p.y());
  }
}
BENCHMARK(BM_HoverWithFocusedLink)->Arg(100)->Arg(20)->Unit(benchmark::kMicrosecond);

// Dragging one note (or a group) over the sheet: the frame follows, the link offer is tested.
void BM_DragNoteOver(benchmark::State& state) {
  TWindow w(static_cast<int>(state.range(0)), StyleArg(state.range(2)));
  const bool group = state.range(1) != 0;
  QPoint n = w.NoteCentre();
  if (group) {
    // A band over a third of the view selects a group; the press is on one of its notes.
    const QPoint a = w.EmptyPoint(), b = w.At(400, 300);
    w.Window->PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, a.x(), a.y());
    w.Window->PB_SheetMouseDown(Qt::LeftButton, Qt::NoModifier, a.x(), a.y());
    w.Window->PB_SheetMouseMove(Qt::LeftButton, Qt::NoModifier, b.x(), b.y());
    w.Window->PB_SheetMouseUp(Qt::LeftButton, Qt::NoModifier, b.x(), b.y());
    const auto& selection = w.Window->View->Selection();
    if (!selection.empty()) {
      const TPosItem* p = selection.back();
      const double s = w.Window->BufferCanvas->ScaleFactor;
      n = QPoint(static_cast<int>((p->X() + p->Note()->Width() / 2) * s),
                 static_cast<int>((p->Y() + p->Note()->Height() / 2) * s));
    }
  }
  w.Window->PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, n.x(), n.y());
  w.Window->PB_SheetMouseDown(Qt::LeftButton, Qt::NoModifier, n.x(), n.y());
  w.Window->PB_SheetMouseMove(Qt::LeftButton, Qt::NoModifier, n.x() + 10, n.y() + 10);
  auto* drag = w.Drag.get();
  if (!drag) {
    state.SkipWithError("no drag started");
    return;
  }
  state.counters["notes"] = static_cast<double>(static_cast<TDragNotes*>(drag)->Count());
  w.Window->PB_SheetDragOver(drag, n.x() + 10, n.y() + 10, TDragState::Enter);
  const auto path = w.Sweep();
  std::size_t i = 0;
  for (auto _ : state) {
    const QPoint p = path[i++ % path.size()];
    w.Window->PB_SheetDragOver(drag, p.x(), p.y(), TDragState::Move);
  }
  w.Window->PB_SheetDragOver(drag, 0, 0, TDragState::Leave);
}
BENCHMARK(BM_DragNoteOver)
    ->ArgNames({"zoom", "group", "smooth"})
    ->ArgsProduct({{100, 20}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_RubberBand(benchmark::State& state) {
  TWindow w(static_cast<int>(state.range(0)), StyleArg(state.range(1)));
  const QPoint a = w.EmptyPoint();
  w.Window->PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, a.x(), a.y());
  w.Window->PB_SheetMouseDown(Qt::LeftButton, Qt::NoModifier, a.x(), a.y());
  const auto path = w.Sweep();
  std::size_t i = 0;
  for (auto _ : state) {
    const QPoint p = path[i++ % path.size()];
    w.Window->PB_SheetMouseMove(Qt::LeftButton, Qt::NoModifier, p.x(), p.y());
  }
  w.Window->RubberBanding = false;
}
BENCHMARK(BM_RubberBand)
    ->ArgNames({"zoom", "smooth"})
    ->ArgsProduct({{100, 20}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The whole gesture of selecting every note of the sheet with a rubber band: press on the empty
// corner, a sweep to the far corner, release (select and repaint). The selection is cleared
// between iterations, untimed.
void BM_RubberBandSelectAll(benchmark::State& state) {
  TWindow w(static_cast<int>(state.range(0)), StyleArg(state.range(1)));
  w.Window->ScrollTo(0, 0);
  const QSize area = w.Window->PaintAreaSize();
  const QPoint end(area.width() - 1, area.height() - 1);
  std::size_t selected = 0;
  for (auto _ : state) {
    w.Window->PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, 1, 1);
    w.Window->PB_SheetMouseDown(Qt::LeftButton, Qt::NoModifier, 1, 1);
    for (int k = 1; k <= 8; ++k)
      w.Window->PB_SheetMouseMove(Qt::LeftButton, Qt::NoModifier, end.x() * k / 8, end.y() * k / 8);
    w.Window->PB_SheetMouseUp(Qt::LeftButton, Qt::NoModifier, end.x(), end.y());
    state.PauseTiming();
    selected = w.Window->View->Selection().size();
    w.Window->View->ClearSelection();
    w.Window->RefreshSheet(false);
    state.ResumeTiming();
  }
  state.counters["selected"] = static_cast<double>(selected);
}
BENCHMARK(BM_RubberBandSelectAll)
    ->ArgNames({"zoom", "smooth"})
    ->ArgsProduct({{20, 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Zooming out from 80 % to 10 % in seven steps until the window shows the result. With
// "painted" each step is painted before the next comes (the user waits for each); without, the
// steps come faster than the screen is painted (a held key, a spun wheel).
void BM_ZoomOutSevenSteps(benchmark::State& state) {
  TWindow w(80, StyleArg(state.range(0)));
  const bool eachPainted = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.Window->SetZoom(80);
    w.Window->PB_SheetPaint();
    state.ResumeTiming();
    for (int k = 0; k < 7; ++k) {
      w.Window->ZoomOut();
      if (eachPainted)
        w.Window->PB_SheetPaint();
    }
    w.Window->PB_SheetPaint();
  }
  state.counters["zoom"] = w.Window->BufferCanvas->Zoom;
}
BENCHMARK(BM_ZoomOutSevenSteps)
    ->ArgNames({"smooth", "painted"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Dragging a control handle of the focused link: two ghost curves and a stored offset per move.
void BM_HandleDrag(benchmark::State& state) {
  TWindow w(100, StyleArg(state.range(0)));
  TLinkItem* link = nullptr;
  const QRect visible(w.At(0, 0), QSize(Width, Height));
  for (TPoolItem* item : Project().Sheet(0)->Links()) {
    auto* l = static_cast<TLinkItem*>(item);
    const TPosItem* p = Project().FindPosition(l->ToNote(), Project().Sheet(0));
    if (p && visible.contains(p->X() + 40, p->Y() + 25) && Project().LinkVisibleOn(l, Project().Sheet(0))) {
      link = l;
      break;
    }
  }
  if (!link) {
    state.SkipWithError("no link in view");
    return;
  }
  w.Window->View->FocusLink(link);
  w.Window->HandleUnderMouse = 0;
  const QPoint start = w.At(Width / 2, Height / 2);
  w.Window->PB_SheetMouseDown(Qt::LeftButton, Qt::NoModifier, start.x(), start.y());
  const auto path = w.Sweep();
  std::size_t i = 0;
  for (auto _ : state) {
    const QPoint p = path[i++ % path.size()];
    w.Window->PB_SheetMouseMove(Qt::LeftButton, Qt::NoModifier, p.x(), p.y());
  }
  w.Window->PB_SheetMouseUp(Qt::LeftButton, Qt::NoModifier, start.x(), start.y());
}
BENCHMARK(BM_HandleDrag)->ArgName("smooth")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A full repaint of the window: back buffer, sheet content, picture.
void BM_Repaint(benchmark::State& state) {
  TWindow w(static_cast<int>(state.range(0)), StyleArg(state.range(1)));
  for (auto _ : state)
    w.Window->RefreshSheet(false);
  state.counters["ratio"] = w.Window->ScreenImage().devicePixelRatio();
}
BENCHMARK(BM_Repaint)
    ->ArgNames({"zoom", "smooth"})
    ->ArgsProduct({{200, 100, 20, 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Scrolling by 100 pixels down and back up, through the scroll bar, until the picture is
// ready for the screen (the classic style repaints it whole, the smooth one moves it and
// paints the uncovered strip).
void BM_Scroll(benchmark::State& state) {
  TWindow w(100, StyleArg(state.range(0)));
  const int step = static_cast<int>(state.range(1));
  int k = 0;
  for (auto _ : state) {
    const int d = (k++ % 2) ? -step : step;
    w.Window->ScrollTo(w.Window->HorzPosition(), w.Window->VertPosition() + d);
    w.Window->PB_SheetPaint();
  }
  state.counters["ratio"] = w.Window->ScreenImage().devicePixelRatio();
}
BENCHMARK(BM_Scroll)->ArgNames({"smooth", "pixels"})->ArgsProduct({{0, 1}, {100, 1}})->Unit(benchmark::kMillisecond);

// What a paint event costs between repaints: the picture copied to the paint area.
void BM_PaintEvent(benchmark::State& state) {
  TWindow w(100);
  for (auto _ : state)
    benchmark::DoNotOptimize(w.Window->PB_Sheet->grab());
}
BENCHMARK(BM_PaintEvent)->Unit(benchmark::kMicrosecond);

// A drop that moves one note, with the repaint it triggers.
void BM_DropMove(benchmark::State& state) {
  TWindow w(static_cast<int>(state.range(0)));
  const QPoint n = w.NoteCentre();
  w.Window->PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, n.x(), n.y());
  w.Window->PB_SheetMouseDown(Qt::LeftButton, Qt::NoModifier, n.x(), n.y());
  w.Window->PB_SheetMouseMove(Qt::LeftButton, Qt::NoModifier, n.x() + 10, n.y() + 10);
  auto drag = w.Drag;
  if (!drag) {
    state.SkipWithError("no drag started");
    return;
  }
  int k = 0;
  for (auto _ : state) {
    const int d = (k++ % 2) ? 30 : -30;
    w.Window->PB_SheetDragDrop(drag.get(), n.x() + d, n.y());
  }
}
BENCHMARK(BM_DropMove)->Arg(100)->Arg(20)->Unit(benchmark::kMillisecond);

void SaveShots(const QString& dir) {
  QDir().mkpath(dir);
  for (const int smooth : {0, 1})
    for (const int zoom : {20, 100, 200}) {
      TWindow w(zoom, StyleArg(smooth));
      QApplication::processEvents();
      w.Window->PB_SheetPaint();
      w.Window->grab().save(QStringLiteral("%1/busy-sheet-%2-%3.png")
                                .arg(dir, smooth ? QStringLiteral("smooth") : QStringLiteral("classic"))
                                .arg(zoom));
    }
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--ratio=", 8) == 0)
      qputenv("QT_SCALE_FACTOR", QByteArray(argv[i] + 8));
  QApplication app(argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--shots=", 8) == 0) {
      SaveShots(QString::fromLocal8Bit(argv[i] + 8));
      return 0;
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
