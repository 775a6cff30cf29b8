/*
 * Computes cascade positions apart from the windows, then applies them in stacking order and
 * restores activation last, because placing and raising windows may disturb it.
 */
#include "Cascade.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <algorithm>

std::vector<QRect> CascadeRects(QSize client, int count, int step) {
  std::vector<QRect> out;
  const QSize size(std::max(1, client.width() * 2 / 3), std::max(1, client.height() * 2 / 3));
  step = std::max(1, step);
  // How many steps fit before a window would leave the area.
  const int room = std::min(client.width() - size.width(), client.height() - size.height());
  // Counts the first window at offset 0 and stays at least 1, as it divides below. A 900x600 area
  // gives 600x400 windows and room 200; with step 30 that is 200 / 30 + 1 = 7 offsets, 0 to 180,
  // and the eighth window starts at 0 again.
  const int steps = std::max(1, room / step + 1);
  for (int i = 0; i < count; ++i) {
    const int offset = (i % steps) * step;
    out.emplace_back(QPoint(offset, offset), size);
  }
  return out;
}

void CascadeWindows(QMdiArea& area) {
  QList<QMdiSubWindow*> windows;
  // In stacking order, so the window in front is placed last and stays on top.
  for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::StackingOrder))
    if (sub->isVisible() && !sub->isMinimized())
      windows << sub;
  if (windows.isEmpty())
    return;
  QMdiSubWindow* front = area.activeSubWindow();
  const int step = windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front());
  const std::vector<QRect> rects = CascadeRects(area.viewport()->size(), static_cast<int>(windows.size()), step);
  for (int i = 0; i < windows.size(); ++i) {
    QMdiSubWindow* sub = windows[i];
    // A maximized window is restored first, so that the new geometry applies to a normal window.
    if (sub->isMaximized())
      sub->showNormal();
    sub->setGeometry(rects[static_cast<std::size_t>(i)]);
    sub->raise();
  }
  if (front)
    area.setActiveSubWindow(front);
}
