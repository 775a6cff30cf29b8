#pragma once
// TfrmAutoSave: the auto-save window. Its fields are the main window's live auto-save settings
// (TJEXMain::AutoSave); "Set autosave" stores them and sets both timers.
#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class TJEXMain;

// Milliseconds of an hours and a minutes field ("" counts as 0); nullopt when a timer cannot hold
// that long an interval (more than 596 hours and 31 minutes).
std::optional<int> AutoSaveIntervalMs(const QString& hours, const QString& minutes);

class TfrmAutoSave : public QDialog {
  Q_OBJECT
public:
  explicit TfrmAutoSave(TJEXMain& main);

  QLineEdit* edLocateWorkFiles = nullptr;
  QLineEdit* edWorkFileAutoSaveHours = nullptr;
  QLineEdit* edWorkFileAutoSaveMinutes = nullptr;
  QLineEdit* edLocateBackupWorkFiles = nullptr;
  QLineEdit* edBackupWorkFileAutoSaveHours = nullptr;
  QLineEdit* edBackupWorkFileAutoSaveMinutes = nullptr;
  QPushButton* btnLocateBackupWorkfiles = nullptr;
  QPushButton* btnSetAutoSave = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* bnAutoSaveFinish = nullptr;

  // "Set autosave": false (with a message, nothing stored) when an interval is too long.
  bool ApplyAutoSaveSettings();
  void FillEmptySettings();
  void btnLocateBackupWorkfilesClick();
  // Fields := the main window's settings.
  void ShowSettings();

protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool CheckInterval(QLineEdit* hours, QLineEdit* minutes, const QString& what);
  TJEXMain& Main;
};
