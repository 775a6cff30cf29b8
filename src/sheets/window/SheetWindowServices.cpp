/*
 * Keeps the sheet windows' services and an optional modal runner in statics created on first use,
 * and runs windows modally. An installed runner is asked first; without one a dialog uses its own
 * exec(), and RunModal gives any other widget a nested event loop.
 */
#include "SheetWindowServices.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

namespace {
TSheetWindowServices& Services() {
  static TSheetWindowServices services;
  return services;
}

TModalRunner& Runner() {
  static TModalRunner runner;
  return runner;
}
} // namespace

const TSheetWindowServices& SheetWindowServices() { return Services(); }

void SetSheetWindowServices(const TSheetWindowServices& services) { Services() = services; }

int ExecModal(QDialog& dialog) {
  if (Runner())
    return Runner()(dialog);
  return dialog.exec();
}

namespace {
// Ends the loop once the window is hidden or gone.
class THideWatcher : public QObject {
public:
  explicit THideWatcher(QEventLoop& loop) : Loop(loop) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
      Loop.quit();
    return QObject::eventFilter(watched, event);
  }

private:
  QEventLoop& Loop;
};
} // namespace

void RunModal(QWidget& window) {
  if (Runner()) {
    Runner()(window);
    return;
  }
  if (auto* dialog = qobject_cast<QDialog*>(&window)) {
    dialog->exec();
    return;
  }
  // The window may be deleted while the loop runs; the guard is then null and the restoring below
  // is skipped.
  QPointer<QWidget> guard(&window);
  QEventLoop loop;
  THideWatcher watcher(loop);
  const Qt::WindowModality before = window.windowModality();
  // A change of modality takes effect when a window is shown, so it has to come before show().
  window.setWindowModality(Qt::ApplicationModal);
  window.installEventFilter(&watcher);
  // Ends the loop also when the window is deleted without a hide or close event reaching the
  // watcher.
  QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
  window.show();
  loop.exec();
  if (guard) {
    guard->removeEventFilter(&watcher);
    guard->setWindowModality(before);
  }
}

void SetModalRunner(TModalRunner runner) { Runner() = std::move(runner); }
