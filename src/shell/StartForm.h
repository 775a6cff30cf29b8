#pragma once
// The start window: shown while the last project opens; its bar follows the loader, and it
// stays at least three ticks of its timer unless the user clicks it.
#include <QWidget>

class QProgressBar;
class QTimer;

class TStartForm : public QWidget {
  Q_OBJECT
public:
  explicit TStartForm(QWidget* parent = nullptr);

  QProgressBar* PB_StartUp = nullptr;
  QTimer* TR_KillTimer = nullptr;
  int TickCount = 0;
  bool ReadyToClose = false;

  // One tick of the kill timer.
  void TR_KillTimerTimer();
  // A click on the window, its panel or the logo: the next tick ends the wait.
  void Clicked();

protected:
  void mousePressEvent(class QMouseEvent* event) override;
};
