// Save, backup and spreadsheet export of the medium synthetic project, through the main window
// (with its progress window) for the first two.
#include "Container.h"
#include "JEXMain.h"
#include "SyntheticProject.h"
#include "Workbook.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QTemporaryDir& Dir() {
  static QTemporaryDir dir;
  return dir;
}

// One main window holding the medium project, saved once so that it has a home. It goes
// before the application does (see main).
std::unique_ptr<TJEXMain> TheMain;

TJEXMain& Main() {
  if (!TheMain) {
    TheMain = std::make_unique<TJEXMain>();
    GenerateProject(TheMain->Project(), TSyntheticSize::Medium(), 1);
    TheMain->WriteProject(Dir().filePath(QStringLiteral("Medium.jex")));
  }
  return *TheMain;
}

void BM_SaveMedium(benchmark::State& state) {
  TJEXMain& main = Main();
  const QString file = Dir().filePath(QStringLiteral("Medium.jex"));
  for (auto _ : state)
    benchmark::DoNotOptimize(main.WriteProject(file));
}

void BM_BackupMedium(benchmark::State& state) {
  TJEXMain& main = Main();
  const QString file = Dir().filePath(QStringLiteral("backup/Medium backup.jex"));
  for (auto _ : state)
    benchmark::DoNotOptimize(main.SaveBackup(file));
}

void BM_SpreadsheetMedium(benchmark::State& state) {
  const TContainer& project = Main().Project();
  const std::string file = Dir().filePath(QStringLiteral("Medium.xlsx")).toStdString();
  for (auto _ : state)
    spreadsheet::WriteProjectWorkbook(project, "JEX - Medium.jex", file);
  state.counters["bytes"] = double(QFileInfo(QString::fromStdString(file)).size());
}

// The cells alone (note texts to plain text), without the workbook.
void BM_SpreadsheetCellsMedium(benchmark::State& state) {
  const TContainer& project = Main().Project();
  for (auto _ : state)
    benchmark::DoNotOptimize(spreadsheet::ProjectCells(project, "JEX - Medium.jex").size());
}

BENCHMARK(BM_SaveMedium)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackupMedium)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpreadsheetMedium)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpreadsheetCellsMedium)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir settings;
  // Never the user's own settings ("LastProject" is written by a save).
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TheMain.reset();
  return 0;
}
