/*
 * Runs the launcher against temporary folders laid out like a build tree or an installation, and
 * checks which project it picks, which files it copies and which program it would start.
 * RunLauncher takes the documents folder, the launcher's own folder and a callback that stands for
 * starting the program, so the tests only record or ignore the path. The results show in the
 * returned project path, the files on disk and the LastProject setting. That setting lives outside
 * the temporary folders and is shared, so each test that calls RunLauncher clears it at its end.
 */
#include "Launcher.h"

#include "Container.h"
#include "Items.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// ASSERT_TRUE needs a function returning void and leaves only this helper, so the calling test
// goes on after a failure here.
void MakeExecutable(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\n");
  f.close();
  // The owner's execute bit is added to the permissions the file already has, so it stays readable
  // and writable.
  f.setPermissions(f.permissions() | QFile::ExeOwner);
}

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The example the build made, laid out as installed: <root>/share/jexarium/example beside
// <root>/bin, with the installed files read-only.
QString InstallExample(const QDir& root) {
  const QString to = root.filePath("share/jexarium/example");
  // The function returns a value, so the checks are EXPECT: ASSERT would not compile here.
  EXPECT_TRUE(QDir().mkpath(to));
  for (const QFileInfo& f : QDir(JEX_EXAMPLE_DIR).entryInfoList(QDir::Files)) {
    EXPECT_TRUE(QFile::copy(f.filePath(), to + "/" + f.fileName()));
    // QFile::copy carries permissions over, so with read-only sources a plain copy would give the
    // user files that cannot be saved. The isWritable check below depends on this.
    QFile::setPermissions(to + "/" + f.fileName(), QFile::ReadOwner | QFile::ReadGroup);
  }
  EXPECT_TRUE(root.mkpath("bin"));
  return to;
}
} // namespace

TEST(Launcher, ReplacesTheLastProjectAndStartsTheMainProgram) {
  // Another project is stored first, so the check below shows that the old value is replaced.
  QSettings("Dorvane", "JEX").setValue("LastProject", "/home/u/Mine.jex");
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("build/launcher");
  QDir(dir.path()).mkpath("build/shell");
  MakeExecutable(dir.filePath("build/shell/jexdesk"));

  QStringList started;
  const QString written =
      RunLauncher("/home/u/Documents/", dir.filePath("build/launcher"), [&](const QString& p) {
        started << p;
        return false; // a failed start changes nothing
      });
  // The documents folder was given with a slash at its end; the path must not get a second one.
  EXPECT_EQ(written, "/home/u/Documents/My JEX files/Example project/Wendrel.jex");
  EXPECT_EQ(QSettings("Dorvane", "JEX").value("LastProject").toString(), written);
  // From the build tree: the shell's program.
  EXPECT_EQ(started, QStringList({dir.filePath("build/shell/jexdesk")}));

  // Installed: the program beside the launcher wins.
  MakeExecutable(dir.filePath("build/launcher/jexdesk"));
  EXPECT_EQ(MainProgramPath(dir.filePath("build/launcher")),
            dir.filePath("build/launcher/jexdesk"));
  QSettings("Dorvane", "JEX").clear();
}

TEST(Launcher, CopiesTheExampleWithItsFilesWhenMissing) {
  QTemporaryDir dir;
  const QDir root(dir.path());
  const QString example = InstallExample(root);
  // A documents folder whose name is not ASCII: file names pass as the file system spells them.
  const QString documents = root.filePath("Dokumente für Reisepläne");
  QStringList started;
  const QString project = RunLauncher(documents, root.filePath("bin"), [&](const QString& p) {
    started << p;
    return true;
  });
  EXPECT_EQ(project, documents + "/My JEX files/Example project/Wendrel.jex");
  EXPECT_EQ(QSettings("Dorvane", "JEX").value("LastProject").toString(), project);
  // bin is empty here, with no main program in it, and the callback is still called exactly once.
  EXPECT_EQ(started.size(), 1);

  const QDir copy = QFileInfo(project).absoluteDir();
  for (const QFileInfo& f : QDir(example).entryInfoList(QDir::Files)) {
    ASSERT_TRUE(QFileInfo::exists(copy.filePath(f.fileName()))) << f.fileName().toStdString();
    // The user's copy can be changed and saved.
    EXPECT_TRUE(QFileInfo(copy.filePath(f.fileName())).isWritable()) << f.fileName().toStdString();
  }
  // The project file and the PDF must match byte for byte; the other files are checked through the
  // loaded project below.
  EXPECT_EQ(Contents(project), Contents(example + "/Wendrel.jex"));
  EXPECT_EQ(Contents(copy.filePath("route-card.pdf")), Contents(example + "/route-card.pdf"));

  // Every file the copy names is in the copy's folder, whatever the working folder.
  TContainer p;
  // encodeName turns the name into the bytes the file system uses, which matters for the umlauts
  // in the documents folder; decodeName below is the way back.
  p.LoadProject(QFile::encodeName(project).toStdString());
  int files = 0;
  for (int i = 0; i < p.AttachmentCount(); ++i) {
    const TAttachItem* a = p.Attachment(i);
    if (a->LocationKind() != 0)
      continue;
    ++files;
    const QFileInfo f(QFile::decodeName(QByteArray::fromStdString(a->Location())));
    // absolutePath would resolve a relative name against the working folder, so this must be
    // checked on its own.
    EXPECT_TRUE(f.isAbsolute()) << a->Location();
    EXPECT_EQ(f.absolutePath(), copy.absolutePath()) << a->Location();
    EXPECT_TRUE(f.isFile()) << a->Location();
  }
  // The lower limits keep the loops from passing with nothing to check.
  EXPECT_GE(files, 2);
  int pictures = 0;
  for (int i = 0; i < p.NoteCount(); ++i)
    for (const std::string& name : {p.Note(i)->PictureFile(), p.Note(i)->LogoFile()})
      if (!name.empty()) {
        // Counts file names, not notes: two notes with both a picture and a logo already make 4.
        ++pictures;
        const QFileInfo f(QFile::decodeName(QByteArray::fromStdString(name)));
        EXPECT_EQ(f.absolutePath(), copy.absolutePath()) << name;
        EXPECT_TRUE(f.isFile()) << name;
      }
  EXPECT_GE(pictures, 4);
  // Web addresses are left as they are.
  bool web = false;
  for (int i = 0; i < p.AttachmentCount(); ++i)
    if (p.Attachment(i)->LocationKind() == 1) {
      web = true;
      EXPECT_EQ(p.Attachment(i)->Location().rfind("https://", 0), 0u)
          << p.Attachment(i)->Location();
    }
  EXPECT_TRUE(web);
  QSettings("Dorvane", "JEX").clear();
}

TEST(Launcher, NeverTouchesAnExistingProject) {
  QTemporaryDir dir;
  const QDir root(dir.path());
  const QString example = InstallExample(root);
  const QString project = root.filePath("docs/My JEX files/Example project/Wendrel.jex");
  ASSERT_TRUE(root.mkpath("docs/My JEX files/Example project"));
  // The user's own version: changed header, changed notes, a picture of their own, no others.
  const QDir folder = QFileInfo(project).absoluteDir();
  const struct {
    const char* name;
    QByteArray bytes;
  } mine[] = {{"Wendrel.jex", "[JEX]\r\nVersion=7.0\r\n; mine\r\n"},
              {"Wendrel_Not.dat", "0\xFFMy own note\xFF\xFF\xFF-1\xFF"},
              {"fells-map.png", "not the shipped map"}};
  for (const auto& m : mine) {
    QFile f(folder.filePath(m.name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(m.bytes);
  }
  // The copy is tried directly and then through RunLauncher; the contents are compared after both,
  // so neither may change a byte.
  EXPECT_EQ(CopyExampleProject(example, project), TExampleCopy::AlreadyThere);
  RunLauncher(root.filePath("docs"), root.filePath("bin"), [](const QString&) { return true; });
  for (const auto& m : mine)
    EXPECT_EQ(Contents(folder.filePath(m.name)), m.bytes) << m.name;
  // Nothing was added beside it either.
  EXPECT_EQ(folder.entryList(QDir::Files).size(), 3);
  // The setting is written even when nothing had to be copied.
  EXPECT_EQ(QSettings("Dorvane", "JEX").value("LastProject").toString(), project);
  QSettings("Dorvane", "JEX").clear();
}

TEST(Launcher, NoShippedExampleLeavesNothingBehind) {
  QTemporaryDir dir;
  const QDir root(dir.path());
  const QString project = root.filePath("docs/My JEX files/Example project/Wendrel.jex");
  // InstallExample has not run yet, so the source folder does not exist.
  EXPECT_EQ(CopyExampleProject(root.filePath("share/jexarium/example"), project),
            TExampleCopy::NoSource);
  // Checking the topmost folder shows that not even empty folders were made for the project.
  EXPECT_FALSE(QFileInfo::exists(root.filePath("docs")));
  // An interrupted earlier copy (data files but no project file) is completed, not kept.
  const QString example = InstallExample(root);
  ASSERT_TRUE(root.mkpath("docs/My JEX files/Example project"));
  {
    // The block ends the file's life and so closes it, which puts the bytes on disk before the
    // copy starts.
    QFile half(root.filePath("docs/My JEX files/Example project/Wendrel_Not.dat"));
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write("0\xFFhalf");
  }
  // Wendrel_Not.dat exists but Wendrel.jex does not: the project file decides between AlreadyThere
  // and Copied, not the folder or its data files.
  EXPECT_EQ(CopyExampleProject(example, project), TExampleCopy::Copied);
  TContainer p;
  EXPECT_NO_THROW(p.LoadProject(QFile::encodeName(project).toStdString()));
  // The half-written note file could not hold this many notes, so it must have been replaced by
  // the shipped one.
  EXPECT_GT(p.NoteCount(), 10);
}
