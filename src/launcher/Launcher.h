#pragma once
// jexexample: makes the example project the main program's last project and starts it.
#include <QString>

#include <functional>

// <documents>/My JEX files/Example project/Wendrel.jex, with native separators.
QString ExampleProjectPath(const QString& documentsFolder);
// jexdesk beside the launcher (installed), else in the build tree's shell folder.
QString MainProgramPath(const QString& launcherFolder);
// Writes "LastProject" and starts the main program through `start` (its result is not
// examined, as the launcher ends either way). Returns the example path written.
QString RunLauncher(const QString& documentsFolder, const QString& launcherFolder,
                    const std::function<bool(const QString& program)>& start);
