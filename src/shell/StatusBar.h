#pragma once
// The main window's status bar: the zoom of the sheet in front, how many of its notes are
// selected, whether the project is modified or when it was saved, and the progress of long work.
#include <QDateTime>
#include <QObject>

#include <memory>

class QLabel;
class QProgressBar;
class QTimer;
class TJEXMain;
class TProgressBar;

class TMainStatusBar : public QObject {
public:
  explicit TMainStatusBar(TJEXMain& main);
  ~TMainStatusBar() override;

  // Reads the state anew (also done a few times a second while the window is shown).
  void Refresh();
  // The project has just been written.
  void ProjectSaved(const QDateTime& when = QDateTime::currentDateTime());
  // A bar the project loader can move while a project opens.
  TProgressBar* LoadProgress() const { return FLoadProgress.get(); }

  QString ZoomText() const;
  QString SelectionText() const;
  QString SavedText() const;
  QString WorkText() const;
  bool ProgressShown() const;

  // The text for `count` selected notes.
  static QString SelectionCaption(int count);

private:
  void WorkStarted(const QString& what);
  void WorkProgressed(int position, int max);
  void WorkFinished();

  TJEXMain& Main;
  QLabel* FZoom = nullptr;
  QLabel* FSelection = nullptr;
  QLabel* FSaved = nullptr;
  QLabel* FWork = nullptr;
  QProgressBar* FProgress = nullptr;
  QTimer* FTimer = nullptr;
  QDateTime FSavedAt;
  std::unique_ptr<TProgressBar> FLoadProgress;
};
