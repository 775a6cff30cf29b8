/*
 * Fills the main window's status bar in two ways. Zoom, selection and saved state are pulled:
 * Refresh reads them from the active sheet window and the project, on a timer and on a few
 * signals. Long work is pushed: TBusyWork calls the listener set in the constructor, which shows,
 * moves and hides the progress bar. That same bar is also lent to the project loader through
 * LoadProgress.
 */
#include "StatusBar.h"

#include "BusyWork.h"
#include "Container.h"
#include "Items.h"
#include "JEXMain.h"
#include "ProgressBarLink.h"
#include "WindowLinks.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

namespace {
QLabel* PermanentLabel(QStatusBar* bar, const char* name, int stretch = 0) {
  auto* l = new QLabel(bar);
  l->setObjectName(QString::fromLatin1(name));
  l->setContentsMargins(6, 0, 6, 0);
  bar->addPermanentWidget(l, stretch);
  return l;
}
} // namespace

TMainStatusBar::TMainStatusBar(TJEXMain& main) : QObject(&main), Main(main) {
  setObjectName(QStringLiteral("MainStatusBar"));
  QStatusBar* bar = main.statusBar();
  FWork = PermanentLabel(bar, "StatusWork");
  FProgress = new QProgressBar(bar);
  FProgress->setObjectName(QStringLiteral("StatusProgress"));
  FProgress->setMaximumWidth(160);
  FProgress->setTextVisible(false);
  FProgress->hide();
  bar->addPermanentWidget(FProgress);
  FSelection = PermanentLabel(bar, "StatusSelection");
  FZoom = PermanentLabel(bar, "StatusZoom");
  FSaved = PermanentLabel(bar, "StatusSaved");
  // The link only moves the bar and does not show it; in this class WorkStarted does that. It
  // holds the bar by QPointer, so its calls do nothing once the bar is deleted.
  FLoadProgress = std::make_unique<TProgressBarLink>(FProgress);

  TBusyWork::SetListener({[this](const QString& what) { WorkStarted(what); },
                          [this](int position, int max) { WorkProgressed(position, max); },
                          [this] { WorkFinished(); }});
  // A new or opened project has not been saved in this session yet.
  connect(&main, &TJEXMain::ProjectReplaced, this, [this] {
    FSavedAt = {};
    Refresh();
  });
  connect(main.MdiArea(), &QMdiArea::subWindowActivated, this, [this] { Refresh(); });
  // Selections, zooms and edits come from many windows; a light look a few times a second
  // catches them all.
  FTimer = new QTimer(this);
  FTimer->setInterval(250);
  connect(FTimer, &QTimer::timeout, this, [this] {
    if (Main.isVisible())
      Refresh();
  });
  FTimer->start();
  Refresh();
}

// The listener's functions hold this pointer, so they are replaced by empty ones before the object
// goes; work begun later would otherwise call into a destroyed status bar.
TMainStatusBar::~TMainStatusBar() { TBusyWork::SetListener({}); }

QString TMainStatusBar::SelectionCaption(int count) {
  return count == 1 ? QStringLiteral("1 note selected") : QStringLiteral("%1 notes selected").arg(count);
}

void TMainStatusBar::Refresh() {
  TSheetWindowLink* sheet = Main.ActiveSheetWindow();
  TSheetItem* item = sheet ? sheet->Sheet() : nullptr;
  FZoom->setText(item ? QStringLiteral("Zoom %1%").arg(item->Zoom()) : QString());
  FSelection->setText(item ? SelectionCaption(sheet->SelectedNoteCount()) : QString());
  // Modified wins over the time of the last save: a project saved at 14:05 and then edited shows
  // "Modified", not the time.
  if (Main.Project().IsModified())
    FSaved->setText(QStringLiteral("Modified"));
  else if (FSavedAt.isValid())
    FSaved->setText(QStringLiteral("Saved at %1").arg(FSavedAt.toString(QStringLiteral("HH:mm"))));
  else
    FSaved->setText(QString());
}

void TMainStatusBar::ProjectSaved(const QDateTime& when) {
  FSavedAt = when;
  Refresh();
}

QString TMainStatusBar::ZoomText() const { return FZoom->text(); }
QString TMainStatusBar::SelectionText() const { return FSelection->text(); }
QString TMainStatusBar::SavedText() const { return FSaved->text(); }
QString TMainStatusBar::WorkText() const { return FWork->text(); }
// Asks isHidden and not isVisible, so the answer does not depend on whether the main window itself
// is on screen.
bool TMainStatusBar::ProgressShown() const { return !FProgress->isHidden(); }

void TMainStatusBar::WorkStarted(const QString& what) {
  FWork->setText(what);
  // Busy until told how far it is.
  FProgress->setRange(0, 0);
  FProgress->show();
  // The work runs without returning to the event loop: show the sign now.
  FWork->repaint();
  FProgress->repaint();
}

void TMainStatusBar::WorkProgressed(int position, int max) {
  // Without a usable maximum the bar keeps the range 0 to 0 from WorkStarted, which Qt draws as a
  // busy sign. With position 3 and max 12 it stands at a quarter.
  if (max > 0) {
    FProgress->setRange(0, max);
    FProgress->setValue(position);
  }
  FProgress->repaint();
}

void TMainStatusBar::WorkFinished() {
  FWork->clear();
  FProgress->hide();
  // Leaves the busy range and clears the old value, so that the next use does not begin with what
  // this work left behind.
  FProgress->setRange(0, 100);
  FProgress->reset();
}
