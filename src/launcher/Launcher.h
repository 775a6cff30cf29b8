#pragma once
// jexexample: puts the example project in the user's documents folder when it is not there yet,
// makes it the main program's last project and starts the main program.
#include <QString>

#include <functional>

// <documents>/My JEX files/Example project/Wendrel.jex, with native separators.
QString ExampleProjectPath(const QString& documentsFolder);
// jexdesk beside the launcher (installed), else in the build tree's shell folder.
QString MainProgramPath(const QString& launcherFolder);

enum class TExampleCopy {
  Copied,       // the example is now at the project path
  AlreadyThere, // a project is at the path; nothing was touched
  NoSource,     // the shipped example was not found
  Failed,       // a file could not be written; no project file was left at the path
};
// Copies every file of the shipped example folder (the project, its data files, pictures and
// attachments) into the folder of `projectPath`, unless a file is already at `projectPath`.
// File attachments, pictures and logos named relative to the project are made to point into
// the copy, so they are found whatever the main program's working folder.
TExampleCopy CopyExampleProject(const QString& exampleFolder, const QString& projectPath);

// Copies the example when missing (from the shipped example beside the launcher), writes
// "LastProject" and starts the main program through `start` (its result is not examined, as
// the launcher ends either way). Returns the example path written.
QString RunLauncher(const QString& documentsFolder, const QString& launcherFolder,
                    const std::function<bool(const QString& program)>& start);
