/*
 * Each object pushes one override cursor and counts itself in a shared counter, so work may nest;
 * the single shared listener hears each start, but the end only when the counter returns to zero.
 */
#include "BusyWork.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
TBusyWork::TListener& Listener() {
  static TBusyWork::TListener listener;
  return listener;
}
int gRunning = 0;
} // namespace

TBusyWork::TBusyWork(const QString& what) {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  ++gRunning;
  if (Listener().Started)
    Listener().Started(what);
}

TBusyWork::~TBusyWork() {
  --gRunning;
  QGuiApplication::restoreOverrideCursor();
  if (gRunning == 0 && Listener().Finished)
    Listener().Finished();
}

void TBusyWork::Progress(int position, int max) {
  if (Listener().Progressed)
    Listener().Progressed(position, max);
}

void TBusyWork::SetListener(TListener listener) { Listener() = std::move(listener); }

int TBusyWork::Running() { return gRunning; }
