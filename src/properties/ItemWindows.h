#pragma once
// The item windows of sheets and attachments join the rest of the program here: the navigator's
// pages, the pool windows' floating windows, and each sheet window's own sheet editor.
class QWidget;
class TSheetItemEditor;

// Registers the sheet and attachment windows; call before the navigator is made.
void RegisterSheetAndAttachWindows();
// A sheet window's own sheet property window (shown modally when an aggregation note is double
// clicked), owned by `owner`; the returned editor lives as long as its window.
TSheetItemEditor* CreateSheetEditor(QWidget* owner);
