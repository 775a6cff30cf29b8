#pragma once
// The program's own icon: two notes on a sheet, linked. Painted in code on a 256 x 256 grid so
// every size is drawn, not scaled; packaging/jexarium.svg is the same drawing for the desktop.
#include <QIcon>

class QPainter;

// Paints the icon into the square (0, 0, size, size).
void PaintAppIcon(QPainter& p, int size);
QImage AppIconImage(int size);
// The window icon, at the usual sizes.
QIcon AppIcon();
