#pragma once
// Where the note window joins the main window and the sheet windows.
class QWidget;
class TJEXMain;
class TNoteEditorLink;

// Registers the note window (navigator page, pool windows), gives every sheet window its note
// editor and creates the start-up note editor. Runs before the navigator is created.
void InstallNoteEditorWindows(TJEXMain& main);
// A floating note editor for New note.
TNoteEditorLink* CreateNoteEditorWindow(QWidget* owner);
