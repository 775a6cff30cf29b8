/*
 * Starts the helper program and keeps the first line it prints as the state, waiting at most five
 * seconds for each step.
 */
#include "LockHolderProcess.h"

TLockHolderProcess::TLockHolderProcess(const QString& projectFile) {
  FProcess.setProgram(QStringLiteral(JEX_LOCK_HOLDER));
  FProcess.setArguments({projectFile});
  FProcess.start();
  if (FProcess.waitForStarted(5000) && FProcess.waitForReadyRead(5000))
    FState = QString::fromLatin1(FProcess.readLine()).trimmed();
}

TLockHolderProcess::~TLockHolderProcess() { Release(); }

void TLockHolderProcess::Release() {
  if (FProcess.state() == QProcess::NotRunning)
    return;
  // The helper sees end of input on its stdin; if it still runs five seconds later, it is killed
  // instead.
  FProcess.closeWriteChannel();
  if (!FProcess.waitForFinished(5000))
    Kill();
}

void TLockHolderProcess::Kill() {
  if (FProcess.state() == QProcess::NotRunning)
    return;
  FProcess.kill();
  FProcess.waitForFinished(5000);
}
