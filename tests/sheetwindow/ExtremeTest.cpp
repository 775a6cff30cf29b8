// Numbers at the ends of what a data file can hold: they load held within what the drawing can
// carry, and every sheet of such a project paints and answers the mouse at every zoom and
// scroll position without overflowing (the sanitizer run checks the arithmetic); a very long
// line is drawn where it runs after scrolling.
#include "WindowFixture.h"

#include "Items.h"
#include "SheetDrawStyle.h"
#include "SheetView.h"
#include "VCanvas.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <gtest/gtest.h>

#include "SheetScrollBox.h"

namespace {
const QRgb Yellow = qRgb(255, 255, 0);

struct TStyleScope {
  explicit TStyleScope(TDrawStyle s) { SetSheetDrawStyle(s); }
  ~TStyleScope() { SetSheetDrawStyle(TDrawStyle::Classic); }
};

// The project of tests/fixtures/model/Extreme.jex, read from a copy.
struct TExtremeProject {
  QTemporaryDir Dir;
  TContainer P;
  TExtremeProject() {
    const QDir from(QStringLiteral(JEX_FIXTURES "/model"));
    for (const QString& name : from.entryList({QStringLiteral("Extreme*")}, QDir::Files))
      QFile::copy(from.filePath(name), Dir.filePath(name));
    P.LoadProject(Dir.filePath(QStringLiteral("Extreme.jex")).toStdString());
  }
  TSheetItem* Sheet(const std::string& caption) {
    for (int i = 0; i < P.SheetCount(); ++i)
      if (P.Sheet(i)->Caption() == caption)
        return P.Sheet(i);
    return nullptr;
  }
};

std::unique_ptr<TDrawSheet> OpenOn(TContainer& p, TSheetItem* sheet) {
  auto w = std::make_unique<TDrawSheet>();
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->resize(607, 431);
  w->show();
  w->DragRunner = [](const std::shared_ptr<TDragObject>&) {};
  w->Open(&p, sheet);
  return w;
}
} // namespace

TEST(SheetExtremes, EverySheetPaintsAtEveryZoomAndScroll) {
  TWindowFixture f; // the window services
  TExtremeProject x;
  ASSERT_EQ(x.P.SheetCount(), 3);
  for (TDrawStyle style : {TDrawStyle::Classic, TDrawStyle::Smooth}) {
    TStyleScope scope(style);
    for (int i = 0; i < x.P.SheetCount(); ++i) {
      TSheetItem* sheet = x.P.Sheet(i);
      auto w = OpenOn(x.P, sheet);
      for (int zoom : {10, 100, 1000, 10000}) {
        w->SetZoom(zoom);
        const QSize area = w->PaintAreaSize();
        EXPECT_EQ(area.width(), w->BufferCanvas->Scale(sheet->Width()));
        QScrollBar* h = w->SB_Sheet->horizontalScrollBar();
        QScrollBar* v = w->SB_Sheet->verticalScrollBar();
        for (int k = 0; k < 3; ++k) {
          w->ScrollTo(h->maximum() / 2 * k, v->maximum() / 2 * k);
          w->RefreshSheet(false);
          const QImage shown = w->ScreenImage();
          ASSERT_FALSE(shown.isNull());
          const std::string where = sheet->Caption() + " at " + std::to_string(zoom) + "%, scroll " +
                                    std::to_string(w->HorzPosition()) + ", " + std::to_string(w->VertPosition());
          // "Wide" fills the "Huge" sheet from its top left corner to the far edges.
          if (sheet->Caption() == "Huge" && k == 1) {
            EXPECT_EQ(shown.pixel(300, 200), Yellow) << where;
          }
          // The pointer over the middle of the view: the hit tests of notes, links and handles;
          // a click there selects what lies under it (or bands nothing), a press and a move drag
          // it, and the next paint draws the selection.
          const int px = w->HorzPosition() + 300, py = w->VertPosition() + 200;
          TWindowFixture::Click(*w, px, py);
          TWindowFixture::Press(*w, px, py);
          TWindowFixture::MoveTo(*w, px + 40, py + 30);
          TWindowFixture::Release(*w, px + 40, py + 30);
          w->RefreshSheet(false);
          w->PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, px, py);
          w->View->ClearSelection();
          w->View->ClearFocusedLink();
        }
      }
    }
  }
}

// A link from near the top left corner to far down the sheet, seen through a window scrolled
// to a third of its way, zoomed in until it runs hundreds of window widths outside: in every
// column the line's pixels lie where the straight line between the note centres runs, after a
// whole repaint and after small scrolls that paint only the uncovered strips.
TEST(SheetExtremes, ALongLineIsDrawnWhereItRunsAfterScrolling) {
  for (TDrawStyle style : {TDrawStyle::Classic, TDrawStyle::Smooth}) {
    TStyleScope scope(style);
    TWindowFixture f;
    f.Sheet->SetWidth(9999);
    f.Sheet->SetHeight(9999);
    TNoteItem* a = f.Note("A", 20, 20);      // centre (60, 45)
    TNoteItem* b = f.Note("B", 9000, 6000);  // centre (9040, 6025)
    f.Link(a, b);
    const double slope = (6025.0 - 45.0) / (9040.0 - 60.0);
    for (int zoom : {100, 1000}) {
      TDrawSheet& w = f.Open(f.Sheet, zoom);
      const double s = zoom / 100.0;
      const double atX = 60 + 0.3 * (9040 - 60);
      w.ScrollTo(static_cast<int>(atX * s) - 300, static_cast<int>((45 + (atX - 60) * slope) * s) - 200);
      w.RefreshSheet(false);
      const struct {
        int Dx, Dy;
      } steps[] = {{0, 0}, {37, 0}, {0, 23}, {-50, -40}, {120, 80}};
      for (const auto& step : steps) {
        w.ScrollTo(w.HorzPosition() + step.Dx, w.VertPosition() + step.Dy);
        QTest::qWait(0);
        w.PB_SheetPaint();
        const QImage shown = w.ScreenImage();
        const double r = shown.devicePixelRatio();
        const std::string where = std::string(style == TDrawStyle::Smooth ? "smooth" : "classic") + " at " +
                                  std::to_string(zoom) + "%, scroll " + std::to_string(w.HorzPosition()) + ", " +
                                  std::to_string(w.VertPosition());
        // Screen pixel (x, y) shows paint-area pixel (x + 1, y + 1); the curve through the
        // straight link's vertices strays a third of a unit from the line at most, and the pen,
        // one unit wide, covers a column for its width over the line's cosine.
        const double tolerance = 1.5 + 0.4 * s + std::max(1.0, s) / 2 * std::sqrt(1 + slope * slope);
        int columns = 0;
        for (int x = 10; x < shown.width() - 10; x += 20) {
          const double sheetX = (w.HorzPosition() + (x + 0.5) / r + 1) / s;
          const double expected = ((45 + (sheetX - 60) * slope) * s - w.VertPosition() - 1) * r;
          if (expected < 0 || expected >= shown.height())
            continue;
          ++columns;
          int dark = 0, astray = 0;
          for (int y = 0; y < shown.height(); ++y)
            if (qGray(shown.pixel(x, y)) < 128) {
              ++dark;
              astray += std::abs(y + 0.5 - expected) > tolerance * r;
            }
          EXPECT_GT(dark, 0) << where << ", column " << x;
          EXPECT_EQ(astray, 0) << where << ", column " << x << " (line expected at " << expected << ")";
        }
        EXPECT_GT(columns, 10) << where;
      }
      w.close();
    }
  }
}
