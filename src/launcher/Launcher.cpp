#include "Launcher.h"

#include "Container.h"
#include "DataFolders.h"
#include "Items.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {
std::string Encode(const QString& path) {
  return QFile::encodeName(path).toStdString();
}
QString Decode(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// The absolute form of a file named relative to the project folder; "" when it already is
// absolute (or names nothing).
std::string Anchored(const QDir& folder, const std::string& name) {
  if (name.empty() || QFileInfo(Decode(name)).isAbsolute())
    return {};
  // In the folder /d/Example the name pic.png becomes /d/Example/pic.png. The file need not exist.
  return Encode(folder.absoluteFilePath(Decode(name)));
}

void AnchorFileNames(const QString& projectPath) {
  const QDir folder = QFileInfo(projectPath).absoluteDir();
  TContainer project;
  project.LoadProject(Encode(projectPath));
  for (int i = 0; i < project.AttachmentCount(); ++i) {
    TAttachItem* a = project.Attachment(i);
    if (a->LocationKind() == 0)
      if (const std::string path = Anchored(folder, a->Location()); !path.empty())
        a->SetLocation(path);
  }
  for (int i = 0; i < project.NoteCount(); ++i) {
    TNoteItem* n = project.Note(i);
    if (const std::string path = Anchored(folder, n->PictureFile()); !path.empty())
      n->SetPictureFile(path);
    if (const std::string path = Anchored(folder, n->LogoFile()); !path.empty())
      n->SetLogoFile(path);
  }
  // The data files only: the project file is copied last, as the mark of a finished copy.
  if (project.IsModified())
    project.SaveCopy(Encode(projectPath));
}
} // namespace

QString ExampleProjectPath(const QString& documentsFolder) {
  // cleanPath drops a trailing slash, so /home/u/Docs and /home/u/Docs/ give the same path.
  const QString tail = QStringLiteral("/My JEX files/Example project/Wendrel.jex");
  return QDir::toNativeSeparators(QDir::cleanPath(documentsFolder) + tail);
}

QString MainProgramPath(const QString& launcherFolder) {
  const QDir here(launcherFolder);
  const QString installed = here.filePath(QStringLiteral("jexdesk"));
  if (QFileInfo(installed).isExecutable())
    return installed;
  // Second choice is a sibling folder: from /b/launcher this is /b/shell/jexdesk.
  const QString built = QDir::cleanPath(here.filePath(QStringLiteral("../shell/jexdesk")));
  if (QFileInfo(built).isExecutable())
    return built;
  // With neither program executable the first path is still returned, so the result is never empty
  // and start has a name to try.
  return installed;
}

TExampleCopy CopyExampleProject(const QString& exampleFolder, const QString& projectPath) {
  const QFileInfo target(projectPath);
  // An existing project file ends the copy here, which keeps the user's own changes.
  if (target.exists())
    return TExampleCopy::AlreadyThere;
  const QDir source(exampleFolder);
  const QString projectName = target.fileName();
  // Tested before mkpath, so a missing source leaves no empty folder behind.
  if (!QFileInfo(source.filePath(projectName)).isFile())
    return TExampleCopy::NoSource;
  const QDir dest = target.absoluteDir();
  if (!QDir().mkpath(dest.path()))
    return TExampleCopy::Failed;
  // The project file goes last: while it is missing the copy counts as not made, and the next
  // start copies again over what an interrupted one left.
  for (const QFileInfo& f : source.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
    if (f.fileName() == projectName)
      continue;
    const QString to = dest.filePath(f.fileName());
    // QFile::copy does not overwrite, so a file left by an earlier attempt must go first. There
    // may be none, so the result of remove is ignored.
    QFile::remove(to);
    if (!QFile::copy(f.filePath(), to))
      return TExampleCopy::Failed;
    // Installed files are read-only; the user's copy is theirs to change.
    QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner | QFile::ReadOwner);
  }
  try {
    AnchorFileNames(target.absoluteFilePath());
  } catch (const std::exception&) {
    return TExampleCopy::Failed;
  }
  const QString projectFile = target.absoluteFilePath();
  if (!QFile::copy(source.filePath(projectName), projectFile))
    return TExampleCopy::Failed;
  QFile::setPermissions(projectFile,
                        QFile::permissions(projectFile) | QFile::WriteOwner | QFile::ReadOwner);
  return TExampleCopy::Copied;
}

QString RunLauncher(const QString& documentsFolder, const QString& launcherFolder,
                    const std::function<bool(const QString& program)>& start) {
  const QString example = ExampleProjectPath(documentsFolder);
  CopyExampleProject(SharedDataFolder(launcherFolder, QStringLiteral("example")), example);
  {
    // The new path is flushed and the settings object gone before start is called, so the launched
    // program does not run ahead of the write.
    TSettings settings;
    settings.WriteString(SettingNames::LastProject, example);
    settings.Flush();
  }
  start(MainProgramPath(launcherFolder));
  return example;
}
