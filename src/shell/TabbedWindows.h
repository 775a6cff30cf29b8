#pragma once
// Sheet windows and the navigator as tabs of the main window (View > "Tabbed Windows"), or as
// windows of their own inside it. Tabs show the sheet's name and zoom, close with a middle
// click, and Ctrl+Tab / Ctrl+Shift+Tab or Ctrl+PageDown / Ctrl+PageUp go from one to the next.
#include <QObject>
#include <QString>

class QAction;
class QMdiArea;
class QTabBar;
class TJEXMain;

class TTabbedWindows : public QObject {
public:
  explicit TTabbedWindows(TJEXMain& main, QMdiArea& mdi);

  bool Tabbed() const;
  // Applies the layout and keeps it for the next start.
  void SetTabbed(bool on);
  QAction* Action() const { return FAction; }
  // The window `step` places on (wrapping round), skipping hidden ones.
  void ActivateNext(int step);
  QTabBar* TabBar() const;
  // A window's title as its tab shows it: "Worksheet - Plan A (80%)" is "Plan A (80%)".
  static QString TabText(const QString& windowTitle);

  // The stored choice; new users get tabs.
  static bool StoredTabbed();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Apply(bool on);
  void RefreshTabs();
  void RefreshSoon();

  TJEXMain& Main;
  QMdiArea& Mdi;
  QAction* FAction = nullptr;
  bool FRefreshPending = false;
};
