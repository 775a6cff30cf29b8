/*
 * Gives each shell test an empty settings store and a temporary current folder, and undoes both
 * when it ends. WriteSampleProject builds a small project in memory and writes it to disk, with no
 * main window involved. StartUp shows a main window and waits until its start-up is over, clicking
 * the start window away if there is one.
 */
#include "ShellTestSupport.h"

#include "Container.h"
#include "IniFile.h"
#include "Items.h"
#include "JEXMain.h"
#include "StartForm.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QSettings>

void ShellTest::SetUp() {
  QSettings("Dorvane", "JEX").clear();
  ASSERT_TRUE(Dir.isValid());
  OldCurrent = QDir::currentPath();
  QDir::setCurrent(Dir.path());
}

void ShellTest::TearDown() {
  // Leaves the temporary folder before Dir removes it.
  QDir::setCurrent(OldCurrent);
  QSettings("Dorvane", "JEX").clear();
}

QString ShellTest::ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return QString::fromLatin1(f.readAll());
}

void ShellTest::WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QString WriteSampleProject(const QString& fileName) {
  TContainer c;
  for (const char* r : {"leads to", "consists of", "assumes"}) {
    TRelation rel;
    rel.Caption = r;
    c.AddRelation(rel);
  }
  TSheet a;
  a.Caption = "Plan A";
  TSheetItem* sheetA = c.AddSheet(a);
  TSheetItem* sheetB = c.AddSheet(TSheet());
  TNoteItem* notes[3];
  for (int i = 0; i < 3; ++i) {
    TNote n;
    n.Caption = "Note " + std::to_string(i + 1);
    notes[i] = c.AddNote(n);
  }
  c.PlaceNoteAt(notes[0], sheetA, 10, 20);
  // The third note is placed on no sheet.
  c.PlaceNoteAt(notes[1], sheetB, 30, 40);
  const std::string name = QFile::encodeName(fileName).toStdString();
  TIniFile header(name);
  header.WriteString("JEX", "Version", "7.0");
  header.WriteString("DEFAULTS", "Grid", "No");
  header.Save();
  c.SaveProject(name);
  return fileName;
}

void ShellTest::StartUp(TJEXMain& main) {
  // The spy is set up before show, so a start-up that finishes during the first wait is still
  // counted.
  QSignalSpy finished(&main, &TJEXMain::StartUpFinished);
  main.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return main.StartForm() != nullptr || main.StartUpDone(); }, 2000));
  if (TStartForm* form = main.StartForm()) {
    EXPECT_TRUE(form->isVisible());
    form->Clicked();
  }
  ASSERT_TRUE(finished.count() > 0 || finished.wait(3000));
}
