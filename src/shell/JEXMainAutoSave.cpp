// The main window's auto-save and backup: settings, the two timers and SaveBackup.
#include "JEXMain.h"

#include "AutoSaveForm.h"
#include "Container.h"
#include "ProjectLock.h"
#include "Prompter.h"
#include "SaveLoadForm.h"
#include "Settings.h"
#include "ShellText.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <climits>
#include <stdexcept>

namespace {

// A save or backup started by a timer; a timer firing meanwhile (the progress window lets
// events through while it paints) skips its turn.
bool TimerWorkRunning = false;

void SetTimerInterval(QTimer* timer, int interval) {
  if (interval <= 0) {
    timer->stop();
    return;
  }
  // The same interval again leaves the countdown running.
  if (timer->isActive() && timer->interval() == interval)
    return;
  timer->start(interval);
}

bool TimerMayRun() { return !TimerWorkRunning && !QApplication::activeModalWidget(); }

} // namespace

QString TJEXMain::DefaultBackupPath() {
  return QDir::toNativeSeparators(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                      .filePath(QStringLiteral("My JEX files/Backup/noname backup.jex")));
}

int TJEXMain::AutoSaveInterval(const QString& hours, const QString& minutes) {
  return AutoSaveIntervalMs(hours, minutes).value_or(INT_MAX);
}

void TJEXMain::FillEmptySettings() {
  if (AutoSave.LocateWorkFiles.isEmpty())
    AutoSave.LocateWorkFiles = ReadLastProject();
  // Not the last project's own path: a backup there would overwrite the project's files.
  if (AutoSave.LocateBackupWorkFiles.trimmed().isEmpty())
    AutoSave.LocateBackupWorkFiles = DefaultBackupPath();
  for (QString* f : {&AutoSave.WorkFileAutoSaveHours, &AutoSave.WorkFileAutoSaveMinutes,
                     &AutoSave.BackupWorkFileAutoSaveHours, &AutoSave.BackupWorkFileAutoSaveMinutes})
    if (f->isEmpty())
      *f = QStringLiteral("0");
}

void TJEXMain::LoadAutoSaveSettings() {
  TSettings s;
  const std::pair<const char*, QString*> fields[] = {
      {SettingNames::AutoSaveHours, &AutoSave.WorkFileAutoSaveHours},
      {SettingNames::AutoSaveMinutes, &AutoSave.WorkFileAutoSaveMinutes},
      {SettingNames::BackupPath, &AutoSave.LocateBackupWorkFiles},
      {SettingNames::BackupHours, &AutoSave.BackupWorkFileAutoSaveHours},
      {SettingNames::BackupMinutes, &AutoSave.BackupWorkFileAutoSaveMinutes},
  };
  for (const auto& [name, field] : fields)
    if (s.ValueExists(QString::fromLatin1(name)))
      *field = s.ReadString(QString::fromLatin1(name));
  FillEmptySettings();
  ApplyAutoSaveTimers();
  emit AutoSaveSettingsLoaded();
}

void TJEXMain::ApplyAutoSaveTimers() {
  SetTimerInterval(trAutoSave, AutoSaveInterval(AutoSave.WorkFileAutoSaveHours, AutoSave.WorkFileAutoSaveMinutes));
  SetTimerInterval(trAutoSaveBackup,
                   AutoSaveInterval(AutoSave.BackupWorkFileAutoSaveHours, AutoSave.BackupWorkFileAutoSaveMinutes));
}

void TJEXMain::trAutoSaveTimer() {
  // A project without a name of its own waits for the user's first save: auto-saving it would
  // write "Noname.jex" into whatever folder is current, over any project of that name.
  if (FSavedName.isEmpty() || !TimerMayRun())
    return;
  TimerWorkRunning = true;
  StorePropertyPages();
  WriteProject(PathFromModel(Project().FileName()));
  TimerWorkRunning = false;
}

void TJEXMain::trAutoSaveBackupTimer() {
  if (!TimerMayRun())
    return;
  TimerWorkRunning = true;
  SaveBackup(AutoSave.LocateBackupWorkFiles);
  TimerWorkRunning = false;
}

bool TJEXMain::SaveBackup(const QString& backupPath) {
  // Pending edits of the property panels belong in the backup too.
  StorePropertyPages();
  bool ok = false;
  RunWithProgressWindow(this, QStringLiteral("Saving backup..."), [&] {
    try {
      const QString given = QDir::fromNativeSeparators(backupPath.trimmed());
      if (given.isEmpty())
        throw std::runtime_error("No backup file is set.");
      const QString path = QFileInfo(given).absoluteFilePath();
      if (given.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir())
        throw std::runtime_error("The backup file names a folder; give a file name such as \"backup.jex\".");
      if (DataFilesKey(path) == DataFilesKey(PathFromModel(FProject->FileName())))
        throw std::runtime_error("The backup files would replace the project's own files. "
                                 "Choose another backup file in the auto save settings.");
      // Timed backups would go on replacing another project's data files unseen: those of another
      // header there ("P.jex" for a backup "P.v2.jex"), or of a project that another running copy
      // has open. A header at the backup path itself is the backup's own, made to open it.
      QStringList others = HeadersSharingDataFiles(path);
      if (!others.isEmpty()) {
        for (QString& other : others)
          other = QFileInfo(other).fileName();
        throw std::runtime_error(QStringLiteral("The backup files would replace the data files of %1 in that folder. "
                                                "Choose another backup file in the auto save settings.")
                                     .arg(others.join(QStringLiteral(", ")))
                                     .toStdString());
      }
      if (TProjectLock(path).TryLock() == TProjectLock::TResult::HeldElsewhere)
        throw std::runtime_error("The backup files are open in another running copy of JEX. "
                                 "Choose another backup file in the auto save settings.");
      // The default backup folder lies two levels below the documents folder; make the whole way.
      QDir().mkpath(QFileInfo(path).absolutePath());
      FProject->SaveCopy(PathToModel(path));
      ok = true;
    } catch (const std::exception& e) {
      Prompter().Message(QStringLiteral("An error occurred while trying to save the current project!\n"
                                        "DetailInfo: ") +
                             ErrorText(e.what()),
                         TPrompter::Kind::Error, TPrompter::Ok);
    }
  });
  return ok;
}
