#include "AppWindows.h"

#include "JEXMain.h"

// The one place where the windows of the other parts of the program join the main window.
// Each command of the main window that needs one of them stays disabled until it is set here:
//   - the navigator: main.AddMdiChild(navigator) and main.SetNavigator(navigator)
//     (New sheet, Overlap, Fit to screen);
//   - the start-up note editor: main.SetStartupNoteEditor(editor);
//   - TShellWindows: CreateNoteEditor (New note), CreateSearchWindow (Search),
//     ShowRelationTypes (Relation types), ShowAutoSave (Auto save), ExportSpreadsheet
//     (Export to Excel), NewNoteDragData (the note stack);
//   - sheet windows add themselves with main.AddMdiChild().
void CreateApplicationWindows(TJEXMain& main) {
  TShellWindows windows;
  main.SetShellWindows(windows);
}
