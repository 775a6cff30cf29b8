#pragma once
// The View menu's "&Smooth drawing": checked draws every sheet window in the smooth style,
// unchecked in the classic one. The choice is kept in the settings and applied at once.
class QAction;
class QObject;

// Makes the checkable action, checked as the settings say (checked when they say nothing), and
// puts the sheet windows in that style.
QAction* CreateSmoothDrawingAction(QObject* owner);
