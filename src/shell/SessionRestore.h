#pragma once
// Where the user left off: the sheets open at exit, each with its zoom and scroll position, and
// the window that had the focus, opened again at the next start of the same project.
class TJEXMain;

// Kept under "SessionProject", "SessionSheets" and "SessionFocus".
void StoreSession(TJEXMain& main);
// Only for the project the session was stored with; sheets gone since are left out.
void RestoreSession(TJEXMain& main);
