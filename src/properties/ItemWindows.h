#pragma once
// The item windows of sheets and attachments join the rest of the program here: the navigator's
// pages, the pool windows' floating windows, and each sheet window's own sheet editor.
class QWidget;
class TSheetItemEditor;

// Registers the sheet and attachment windows; call before the navigator is made.
void RegisterSheetAndAttachWindows();
