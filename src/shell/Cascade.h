#pragma once
// Cascading the main window's child windows at a size one can work in: each two thirds of the
// client area, each one title bar lower and further right than the one before, starting again
// at the top left when the next would run out of the area.
#include <QRect>
#include <QSize>
#include <vector>

class QMdiArea;

std::vector<QRect> CascadeRects(QSize client, int count, int step);
// Cascades the area's visible, not minimised windows; the window in front stays in front.
void CascadeWindows(QMdiArea& area);
