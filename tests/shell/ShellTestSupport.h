#pragma once
// Shared pieces of the shell tests: a clean settings store and working folder per test, small
// projects on disk, and stand-ins for the windows the main window hosts.
#include "TestPrompter.h"
#include "WindowLinks.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

class TContainer;
class TJEXMain;

// Failures show texts as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class ShellTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  QString Path(const QString& name) const { return Dir.filePath(name); }
  static QString ReadFile(const QString& path);
  static void WriteFile(const QString& path, const QByteArray& bytes);
  // Shows the main window and waits for its real start-up, shortened by a click on the start
  // window.
  static void StartUp(TJEXMain& main);

  QTemporaryDir Dir;
  QString OldCurrent;
  TScopedTestPrompter Prompts;
};

// Writes a project with two sheets ("Plan A", "New Sheet"), three notes, a position of the
// first note on each sheet and the three standard relation types; returns the header's path.
QString WriteSampleProject(const QString& fileName);

class TFakeNavigator : public QWidget, public TNavigatorLink {
public:
  QWidget* Window() override { return this; }
  void AttachProject(TContainer* project) override { Attached << project; }
  void ItemChanged(TPoolItem*, bool) override { ++Changes; }
  void StoreProperties() override { ++Stores; }
  bool PropertiesShown() const override { return Shown; }
  void ToggleProperties() override { Shown = !Shown; }
  void SetLeftPanelClientWidth(int w) override { LeftWidth = w; }
  void NewSheet() override {}
  QWidget* OverlapWindow() override { return Overlap; }
  void RecreateOverLp() override {}
  void OvlapLoop() override {}

  QList<TContainer*> Attached;
  int Changes = 0;
  int Stores = 0;
  bool Shown = false;
  int LeftWidth = 0;
  QWidget* Overlap = nullptr;
};

class TFakeSheetWindow : public QWidget, public TSheetWindowLink {
public:
  explicit TFakeSheetWindow(TSheetItem* sheet) : ShownSheet(sheet) {}
  QWidget* Window() override { return this; }
  TSheetItem* Sheet() const override { return ShownSheet; }
  void Redraw() override { ++Redraws; }
  void ZoomIn() override { Zooms << "in"; }
  void ZoomOut() override { Zooms << "out"; }
  void SetZoom(int percent) override { Zooms << QString::number(percent); }
  bool Print(QPrinter&) override {
    ++Prints;
    return true;
  }
  int Prints = 0;

  TSheetItem* ShownSheet;
  int Redraws = 0;
  QStringList Zooms;
};

class TFakeSearchWindow : public QWidget, public TSearchWindowLink {
public:
  QWidget* Window() override { return this; }
  void AttachProject(TContainer* project) override { Project = project; }
  void SelectScope(int scope) override { Scope = scope; }
  void FocusFirstCriterion() override { Focused = true; }
  TContainer* Project = nullptr;
  int Scope = -1;
  bool Focused = false;
};
