#pragma once
// Every value name of the per-user preference store, by what it holds. The stored names are the
// ones the program has always written (two of them Dutch, from its first version): renaming one
// loses what users have set, so only the constant names here speak plainly.

namespace SettingNames {
// The project opened last, and the ID load mode ("Yes" turns it on).
inline constexpr char LastProject[] = "LastProject";
inline constexpr char IDLoad[] = "IDLoad";
// Where Help opens its pages and the maker's web site.
inline constexpr char MakerWebAddress[] = "MakerWebAddress";
inline constexpr char HelpSiteAddress[] = "HelpSiteAddress";

// Look and window arrangement.
inline constexpr char Theme[] = "Theme";
inline constexpr char SmoothDrawing[] = "SmoothDrawing";
inline constexpr char TabbedWindows[] = "TabbedWindows";

// The default font of new note texts.
inline constexpr char NoteFontName[] = "FontNaam";
inline constexpr char NoteFontSize[] = "FontMaat";

// Window places: the main window, the note editor, the overlap window and the search window.
inline constexpr char MainTop[] = "MainTop";
inline constexpr char MainLeft[] = "MainLeft";
inline constexpr char MainHeight[] = "MainHeight";
inline constexpr char MainWidth[] = "MainWidth";
inline constexpr char NoteEditorTop[] = "NoteTop";
inline constexpr char NoteEditorLeft[] = "NoteLeft";
inline constexpr char NoteEditorHeight[] = "NoteHeight";
inline constexpr char NoteEditorWidth[] = "NoteWidth";
inline constexpr char OverlapTop[] = "OvlTop";
inline constexpr char OverlapLeft[] = "OvlLeft";
inline constexpr char OverlapHeight[] = "OvlHeight";
inline constexpr char OverlapWidth[] = "OvlWidth";
inline constexpr char SearchTop[] = "SearchTop";
inline constexpr char SearchLeft[] = "SearchLeft";
inline constexpr char SearchHeight[] = "SearchHeight";
inline constexpr char SearchWidth[] = "SearchWidth";

// Text zoom of the note editor's and the sheet window's rich text.
inline constexpr char NoteTextZoom[] = "NoteTextZoom";
inline constexpr char SheetTextZoom[] = "SheetTextZoom";

// Auto-save of the project and timed backups: where, and every how many hours and minutes.
inline constexpr char AutoSaveProject[] = "LocateWorkFiles";
inline constexpr char AutoSaveHours[] = "WorkFileAutoSaveHours";
inline constexpr char AutoSaveMinutes[] = "WorkFileAutoSaveMinutes";
inline constexpr char BackupPath[] = "LocateBackupWorkFiles";
inline constexpr char BackupHours[] = "BackupWorkFileAutoSaveHours";
inline constexpr char BackupMinutes[] = "BackupWorkFileAutoSaveMinutes";

// The sheets open when the program last closed: their project, the sheets, the focused one.
inline constexpr char SessionProject[] = "SessionProject";
inline constexpr char SessionSheets[] = "SessionSheets";
inline constexpr char SessionFocus[] = "SessionFocus";

// The recent-projects list: this prefix and the entry's number, from 1 ("MRU1", "MRU2", ...).
inline constexpr char RecentProjectPrefix[] = "MRU";
} // namespace SettingNames
