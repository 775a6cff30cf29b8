/*
 * Finds shared data relative to the program's folder, testing on disk which layout is present.
 */
#include "DataFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString SharedDataFolder(const QString& programFolder, const QString& name) {
  const QDir program(programFolder);
  const QString tail = QStringLiteral("share/jexarium/") + name;
  // From /opt/x/bin and "help" this gives /opt/x/share/jexarium/help.
  const QString installed = QDir::cleanPath(program.filePath(QStringLiteral("../") + tail));
  if (QFileInfo(installed).isDir())
    return installed;
  const QString built = QDir::cleanPath(program.filePath(QStringLiteral("../../") + tail));
  if (QFileInfo(built).isDir())
    return built;
  // The caller gets a path even when neither folder exists.
  return installed;
}

QString SharedDataFolder(const QString& name) {
  return SharedDataFolder(QCoreApplication::applicationDirPath(), name);
}
