#include "Launcher.h"

#include "Settings.h"

#include <QDir>
#include <QFileInfo>

QString ExampleProjectPath(const QString& documentsFolder) {
  const QString tail = QStringLiteral("/My JEX files/Example project/Wendrel.jex");
  return QDir::toNativeSeparators(QDir::cleanPath(documentsFolder) + tail);
}

QString MainProgramPath(const QString& launcherFolder) {
  const QDir here(launcherFolder);
  const QString installed = here.filePath(QStringLiteral("jexdesk"));
  if (QFileInfo(installed).isExecutable())
    return installed;
  const QString built = QDir::cleanPath(here.filePath(QStringLiteral("../shell/jexdesk")));
  if (QFileInfo(built).isExecutable())
    return built;
  return installed;
}

QString RunLauncher(const QString& documentsFolder, const QString& launcherFolder,
                    const std::function<bool(const QString& program)>& start) {
  const QString example = ExampleProjectPath(documentsFolder);
  {
    TSettings settings;
    settings.WriteString(SettingNames::LastProject, example);
    settings.Flush();
  }
  start(MainProgramPath(launcherFolder));
  return example;
}
