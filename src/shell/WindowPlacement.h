#pragma once
// Where the program's windows go on the desktop: restored places fitted onto a screen, a first
// start that fills most of the screen, and floating windows centred over the window that opened
// them. Places are frame positions with client sizes, as the settings store them; screens are
// their free areas in Qt's device-independent pixels (so a scale factor is already applied).
#include <QList>
#include <QMargins>
#include <QRect>

class QWidget;
class TJEXMain;

// The screen among `screens` that holds most of `wanted` (with its frame); the first one when it
// lies on none. An empty rectangle when there are no screens.
QRect ScreenFor(const QRect& wanted, const QList<QRect>& screens, const QMargins& frame);
// `wanted` made to fit wholly on `screen`: no larger than the screen less the frame, and moved
// onto it.
QRect FitOnScreen(const QRect& wanted, const QRect& screen, const QMargins& frame);
// FitOnScreen on the screen it lands on.
QRect FitOnScreens(const QRect& wanted, const QList<QRect>& screens, const QMargins& frame);
// The main window on a first start: most of the screen, centred; no smaller than `least` where
// the screen has room for it.
QRect FirstStartPlace(const QRect& screen, const QMargins& frame, const QSize& least = {});
// A window with client `size` centred over `over` (a frame rectangle), kept on `screen`.
QRect CentredOver(const QSize& size, const QRect& over, const QRect& screen, const QMargins& frame);

// The free areas of the desktop's screens.
QList<QRect> ScreenAreas();
// The frame the desktop puts around `w`: its own once it is on screen, else that of the program's
// main window, else none.
QMargins WindowFrame(const QWidget* w);
// Moves and resizes `w` to `wanted` fitted onto the screen it lands on.
void PlaceWindow(QWidget* w, const QRect& wanted);

// Watches every window of the program as it first appears: a floating window or dialog that
// nobody placed is centred over the window that opened it, a placed one is fitted onto its
// screen; dialogs get no maximise button and a width that shows their title; the start window
// steps aside while a question is up. Lives as long as `main`.
void InstallWindowPlacement(TJEXMain& main);
