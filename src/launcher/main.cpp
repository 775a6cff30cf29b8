// jexexample: opens the example project in jexdesk and ends.
#include "Launcher.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Ombrel"));
  RunLauncher(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
              QCoreApplication::applicationDirPath(),
              // Started directly, never through a shell, so no path is taken for a command.
              [](const QString& program) { return QProcess::startDetached(program, {}); });
  return 0;
}
