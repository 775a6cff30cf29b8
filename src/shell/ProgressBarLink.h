#pragma once
// Lets the project loader move a progress bar on screen.
#include "ModelUi.h"

#include <QPointer>
#include <QProgressBar>

class TProgressBarLink : public TProgressBar {
public:
  explicit TProgressBarLink(QProgressBar* bar) : Bar(bar) {}
  void SetMin(int value) override {
    if (Bar)
      Bar->setMinimum(value);
  }
  void SetMax(int value) override {
    if (Bar)
      Bar->setMaximum(value);
  }
  void SetPosition(int value) override {
    if (Bar) {
      Bar->setValue(value);
      // Loading runs without returning to the event loop: paint the step now.
      Bar->repaint();
    }
  }

private:
  QPointer<QProgressBar> Bar;
};
