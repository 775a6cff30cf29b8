#include "Launcher.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void MakeExecutable(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\n");
  f.close();
  f.setPermissions(f.permissions() | QFile::ExeOwner);
}
} // namespace

TEST(Launcher, ReplacesTheLastProjectAndStartsTheMainProgram) {
  QSettings("Dorvane", "JEX").setValue("LastProject", "/home/u/Mine.jex");
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("build/launcher");
  QDir(dir.path()).mkpath("build/shell");
  MakeExecutable(dir.filePath("build/shell/jexdesk"));

  QStringList started;
  const QString written = RunLauncher("/home/u/Documents/", dir.filePath("build/launcher"), [&](const QString& p) {
    started << p;
    return false; // a failed start changes nothing
  });
  EXPECT_EQ(written, "/home/u/Documents/My JEX files/Example project/Wendrel.jex");
  EXPECT_EQ(QSettings("Dorvane", "JEX").value("LastProject").toString(), written);
  // From the build tree: the shell's program.
  EXPECT_EQ(started, QStringList({dir.filePath("build/shell/jexdesk")}));

  // Installed: the program beside the launcher wins.
  MakeExecutable(dir.filePath("build/launcher/jexdesk"));
  EXPECT_EQ(MainProgramPath(dir.filePath("build/launcher")), dir.filePath("build/launcher/jexdesk"));
  QSettings("Dorvane", "JEX").clear();
}
