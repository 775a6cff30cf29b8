#pragma once
// Plays one step per modal window as it comes up (a message box, a file dialog), the way a user
// answers it; each step returns true when it handled the window. For tests that must go through
// the real dialogs and their nested event loops.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

class TModalScript {
public:
  using Step = std::function<bool(QWidget* modal)>;
  explicit TModalScript(std::deque<Step> steps) : FSteps(std::move(steps)) {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || FSteps.empty() || modal == FLast)
        return;
      if (FSteps.front()(modal)) {
        FLast = modal;
        FSteps.pop_front();
        // The next window may be the same object shown again (the file dialog reopened).
        // Tied to the timer, so that it never runs after the script has gone.
        QTimer::singleShot(50, &FTimer, [this] { FLast = nullptr; });
      }
    });
    FTimer.start(10);
  }
  bool Finished() const { return FSteps.empty(); }

private:
  std::deque<Step> FSteps;
  QTimer FTimer;
  QWidget* FLast = nullptr;
};

// Steps that answer up to `count` message boxes with OK, keeping their texts in `shown`; a test
// expecting one box gives room for more, since an unanswered one would hang it.
inline std::deque<TModalScript::Step> AcknowledgeMessages(QStringList& shown, int count = 3) {
  std::deque<TModalScript::Step> steps;
  for (int i = 0; i < count; ++i)
    steps.push_back([&shown](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box || !box->isVisible())
        return false;
      shown << box->text();
      box->button(QMessageBox::Ok)->click();
      return true;
    });
  return steps;
}
