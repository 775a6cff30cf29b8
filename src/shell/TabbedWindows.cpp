/*
 * Switches the main window's QMdiArea between tabs and separate windows, and keeps the tab texts
 * short. A toggle of the menu action goes to SetTabbed, which stores the choice and calls Apply;
 * the constructor calls Apply directly with the stored choice. The area writes its own tab texts,
 * so changes go through RefreshSoon, which waits for the event loop and then lets RefreshTabs
 * replace them. The event filter sits on the subwindows for title changes and on the tab bar for
 * middle clicks.
 */
#include "TabbedWindows.h"

#include "JEXMain.h"
#include "Settings.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QShortcut>
#include <QTabBar>
#include <QTimer>

#include <algorithm>

namespace {
constexpr const char* TabbedSetting = SettingNames::TabbedWindows;
const QString SheetTitlePrefix = QStringLiteral("Worksheet - ");
} // namespace

TTabbedWindows::TTabbedWindows(TJEXMain& main, QMdiArea& mdi) : QObject(&main), Main(main), Mdi(mdi) {
  setObjectName(QStringLiteral("TabbedWindows"));
  FAction = new QAction(QStringLiteral("Ta&bbed Windows"), &main);
  FAction->setObjectName(QStringLiteral("MI_ViewTabbed"));
  FAction->setCheckable(true);
  FAction->setStatusTip(QStringLiteral("Show sheets and the navigator as tabs instead of windows of their own"));
  connect(FAction, &QAction::toggled, this, [this](bool on) { SetTabbed(on); });

  // Window shortcuts: they work whichever child has the focus, a sheet or a tree.
  struct Key {
    QKeySequence Sequence;
    int Step;
  } keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
      {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
      {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
  };
  for (const Key& k : keys) {
    auto* s = new QShortcut(k.Sequence, &main);
    s->setContext(Qt::WindowShortcut);
    // Copied for the lambda, since the keys array is gone by the time a shortcut fires.
    const int step = k.Step;
    connect(s, &QShortcut::activated, this, [this, step] { ActivateNext(step); });
  }
  connect(&Mdi, &QMdiArea::subWindowActivated, this, [this] { RefreshSoon(); });
  Apply(StoredTabbed());
}

bool TTabbedWindows::StoredTabbed() {
  // With nothing stored the windows are tabbed; only a stored 0 means separate windows.
  const auto stored = TSettings().ReadInteger(QString::fromLatin1(TabbedSetting));
  return stored.value_or(1) != 0;
}

bool TTabbedWindows::Tabbed() const { return Mdi.viewMode() == QMdiArea::TabbedView; }

void TTabbedWindows::SetTabbed(bool on) {
  {
    TSettings s;
    s.WriteInteger(QString::fromLatin1(TabbedSetting), on ? 1 : 0);
  }
  Apply(on);
}

void TTabbedWindows::Apply(bool on) {
  {
    // Without the blocker setChecked would emit toggled, which leads to SetTabbed and back into
    // Apply, and would write the setting even at start.
    const QSignalBlocker quiet(FAction);
    FAction->setChecked(on);
  }
  if (on == Tabbed() && (on || Mdi.viewMode() == QMdiArea::SubWindowView)) {
    RefreshSoon();
    return;
  }
  if (on) {
    Mdi.setViewMode(QMdiArea::TabbedView);
    Mdi.setDocumentMode(true);
    Mdi.setTabsClosable(true);
    Mdi.setTabsMovable(true);
    // Looked up after setViewMode, because the area has a tab bar only in tabbed view. The filter
    // and the looks are therefore set on each switch to tabs.
    if (QTabBar* bar = TabBar()) {
      bar->installEventFilter(this);
      bar->setElideMode(Qt::ElideRight);
      bar->setExpanding(false);
    }
  } else {
    Mdi.setViewMode(QMdiArea::SubWindowView);
  }
  RefreshSoon();
}

QTabBar* TTabbedWindows::TabBar() const {
  // QMdiArea offers no public access to its tab bar, so it is found as a child. Only direct
  // children count, so a tab bar inside a subwindow is not taken by mistake. The result is null
  // when there is none.
  return Mdi.findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
}

// "Worksheet - Plan" becomes "Plan"; a title without the prefix stays whole.
QString TTabbedWindows::TabText(const QString& windowTitle) {
  return windowTitle.startsWith(SheetTitlePrefix) ? windowTitle.mid(SheetTitlePrefix.size()) : windowTitle;
}

void TTabbedWindows::ActivateNext(int step) {
  // Creation order is the tabs' order: the area moves a window in it when its tab is moved.
  QList<QMdiSubWindow*> windows = Mdi.subWindowList(QMdiArea::CreationOrder);
  windows.erase(std::remove_if(windows.begin(), windows.end(), [](QMdiSubWindow* w) { return w->isHidden(); }),
                windows.end());
  if (windows.size() < 2)
    return;
  const int at = int(windows.indexOf(Mdi.activeSubWindow()));
  const int n = int(windows.size());
  // Wraps at both ends. The second % is needed because C++ keeps the sign: with three windows,
  // going back from 0 gives -1, then 2, the last one. When no listed window is active, either
  // direction starts at the first.
  const int next = at < 0 ? 0 : ((at + step) % n + n) % n;
  Mdi.setActiveSubWindow(windows[next]);
  if (QWidget* w = windows[next]->widget())
    w->setFocus(Qt::TabFocusReason);
}

void TTabbedWindows::RefreshSoon() {
  // Several calls before the event loop runs again lead to a single RefreshTabs. The flag is
  // cleared before that call, so a change made during it can ask for another.
  if (FRefreshPending)
    return;
  FRefreshPending = true;
  // After the area has given its tabs their own texts.
  QTimer::singleShot(0, this, [this] {
    FRefreshPending = false;
    RefreshTabs();
  });
}

void TTabbedWindows::RefreshTabs() {
  const QList<QMdiSubWindow*> all = Mdi.subWindowList(QMdiArea::CreationOrder);
  for (QMdiSubWindow* w : all) {
    // Title changes (a zoom, a renamed sheet) come to the tab.
    w->removeEventFilter(this);
    // Repeated on each refresh so that windows opened since the last one are watched too, in both
    // view modes.
    w->installEventFilter(this);
  }
  QTabBar* bar = TabBar();
  if (!bar || !Tabbed())
    return;
  // One tab per window, in creation order.
  if (bar->count() != all.size())
    return;
  for (int i = 0; i < bar->count(); ++i) {
    const QString title = all[i]->windowTitle();
    bar->setTabText(i, TabText(title));
    bar->setTabToolTip(i, title);
  }
}

bool TTabbedWindows::eventFilter(QObject* watched, QEvent* event) {
  // Returning false lets the area handle the title change as well.
  if (event->type() == QEvent::WindowTitleChange && qobject_cast<QMdiSubWindow*>(watched)) {
    RefreshSoon();
    return false;
  }
  const bool press = event->type() == QEvent::MouseButtonPress, release = event->type() == QEvent::MouseButtonRelease;
  if (watched == TabBar() && (press || release) && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
    // One tab closes on the press; the release, which would find the next tab under the
    // pointer, is swallowed with it.
    if (press) {
      const int index = TabBar()->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      // tabAt gives -1 beside the tabs; such a click closes nothing but is still swallowed.
      if (index >= 0)
        emit TabBar()->tabCloseRequested(index); // as its close button: the window may refuse
    }
    return true;
  }
  return false;
}
