#pragma once
// The start window: shown while the last project opens; its bar follows the loader, and it
// stays at least three ticks of its timer unless the user clicks it.
#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

class TStartForm : public QWidget {
  Q_OBJECT
public:
  explicit TStartForm(QWidget* parent = nullptr);

  QLabel* StaticText2 = nullptr;
  QProgressBar* PB_StartUp = nullptr;
  QTimer* TR_KillTimer = nullptr;
  int TickCount = 0;
  bool ReadyToClose = false;

  // Names the project being opened (given on the command line) instead of the last one;
  // a long name is shortened in its middle to fit.
  void ShowOpening(const QString& fileName);
  // One tick of the kill timer.
  void TR_KillTimerTimer();
  // A click on the window, its panel or the logo: the next tick ends the wait.
  void Clicked();

protected:
  void mousePressEvent(class QMouseEvent* event) override;
};
