#pragma once
// A second running copy, as far as the project lock goes: a child process that tries to take a
// project's lock and keeps it until released or killed.
#include <QProcess>
#include <QString>

class TLockHolderProcess {
public:
  // Starts the helper on `projectFile` and waits for its answer.
  explicit TLockHolderProcess(const QString& projectFile);
  ~TLockHolderProcess();
  // "locked", "held" or "unavailable"; empty when the helper did not answer.
  const QString& State() const { return FState; }
  // Ends the helper the ordinary way (its lock is released) or with SIGKILL (its lock is left).
  void Release();
  void Kill();

private:
  QProcess FProcess;
  QString FState;
};
