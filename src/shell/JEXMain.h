#pragma once
// TJEXMain: the main window. Owns the open project and its lifecycle (new, open, save, import,
// recent projects, closing), the tool bar and menu, the default note font, the window
// placement settings and the start-up sequence, and offers the services other windows call.
#include "ModelUi.h"
#include "StartForm.h"
#include "Pools.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;
class QMimeData;
class TContainer;
class TPoolItem;
class TSheetItem;
class TadpMRU;
class TProjectLock;
class Tfrm_about;
class TNavigatorLink;
class TSheetWindowLink;
class TNoteEditorLink;
class TSearchWindowLink;
class TMainStatusBar;
class TTabbedWindows;
class TUndoCommands;

// The windows that other parts of the program provide. Each command that opens one is
// disabled until its provider is set; src/shell/AppWindows.cpp is where they are set.
struct TShellWindows {
  std::function<TNoteEditorLink*(QWidget* owner)> CreateNoteEditor;
  std::function<TSearchWindowLink*(QWidget* owner)> CreateSearchWindow;
  std::function<void(QWidget* owner, TContainer& project)> ShowRelationTypes;
  std::function<void(QWidget* owner)> ShowAutoSave;
  std::function<void(QWidget* owner, TContainer& project, const QString& caption)> ExportSpreadsheet;
  // Sheet pictures and JSON Canvas (Export Sheet, Export to / Import JSON Canvas). Without a
  // sheet, the canvas export writes every sheet.
  std::function<void(QWidget* owner, TContainer& project, TSheetItem* sheet, int zoom)> ExportSheet;
  std::function<void(QWidget* owner, TContainer& project, TSheetItem* sheet)> ExportCanvas;
  std::function<void(QWidget* owner, TContainer& project)> ImportCanvas;
  // Mind maps ("mm"), OPML outlines ("opml") and, for the export only, web pages ("web").
  std::function<void(QWidget* owner, TContainer& project, const QString& format)> ExportOutline;
  std::function<void(QWidget* owner, TContainer& project, const QString& format)> ImportOutline;
  // The project as a folder of Markdown notes and canvases, and such a folder into the project.
  std::function<void(QWidget* owner, TContainer& project)> ExportVault;
  std::function<void(QWidget* owner, TContainer& project)> ImportVault;
  // The drag payload of a new note taken from the note stack.
  std::function<QMimeData*()> NewNoteDragData;
  // Brings a sheet's window to the front, opening one as the navigator does.
  std::function<void(TSheetItem* sheet)> OpenSheet;
};

// The live auto-save settings (the auto-save window edits them).
struct TAutoSaveSettings {
  QString WorkFileAutoSaveHours = QStringLiteral("1");
  QString WorkFileAutoSaveMinutes = QStringLiteral("0");
  QString LocateWorkFiles;
  QString LocateBackupWorkFiles; // filled at construction
  QString BackupWorkFileAutoSaveHours = QStringLiteral("6");
  QString BackupWorkFileAutoSaveMinutes = QStringLiteral("0");
};

class TJEXMain : public QMainWindow, public TModelUi {
  Q_OBJECT
public:
  explicit TJEXMain(QWidget* parent = nullptr);
  ~TJEXMain() override;

  // --- the project
  TContainer& Project() const { return *FProject; }
  TProgressBar* StartProgressBar = nullptr;
  TImportOffsets ImportOffsets;
  // A project named on the command line, opened at start instead of the last one.
  void SetStartFile(const QString& fileName) { FStartFile = fileName; }

  void ReadIDLoad();
  QString ReadLastProject() const;
  void WriteLastProject();
  void OpenLastProject();
  // False after a load error (the partly read project stays, named "Noname.jex").
  bool OpenProject(const QString& fileName);
  // False after a write error (shown; the project stays modified).
  bool WriteProject(const QString& fileName);
  bool AskSaveFileName();
  // Asks about unsaved changes; Yes saves, asking for a name when the project has none yet.
  // `question` comes first in the same box (the command's own question).
  bool ConfirmSaveIfModified(const QString& question = {});
  // Makes ready to open `fileName`: the lock beside it, or the one already held for it. False
  // when another running copy has it open and the user chose not to open it as well.
  bool ClaimProject(const QString& fileName, std::unique_ptr<TProjectLock>& claim);
  // Whether the project may be saved as `fileName`: not while another running copy has it (or
  // another project with the same data files) open, and over another project's data files only
  // when the user says so. Says why when not.
  bool MayTakeName(const QString& fileName);
  // The lock of `fileName` for a save, unless this copy holds it already (`claim` stays empty
  // then, and also where no lock can be made). False, after saying so, when another running
  // copy holds it.
  bool ClaimForWriting(const QString& fileName, std::unique_ptr<TProjectLock>& claim);
  // The lock of the open project, or nullptr when it holds none.
  const TProjectLock* ProjectLock() const { return FLock.get(); }
  void CreateDefaultRelations();
  void CollectPictures(const QString& folder);
  void StorePropertyPages();
  // Returns false when cancelled.
  bool NotesOnNewSheet();

  // --- commands
  void FileNewClick();
  void FileOpenClick();
  void FileSaveClick();
  void FileSaveAsClick();
  void ImportClick();
  void adpMRU1Click(const QString& fileName);
  void ExitClick();
  void NewNoteClick();
  void NewSheetClick();
  void ZoomInClick();
  void ZoomOutClick();
  void CB_ZoomChange();
  void PrintClick();
  void SearchClick(int scope, bool focusFirst);
  void OverlapClick();
  void RelationsClick();
  void AutoSaveClick();
  void ExportClick();
  void ExportSheetClick();
  void ExportCanvasClick();
  void ImportCanvasClick();
  void OutlineClick(const QString& format, bool import);
  void VaultClick(bool import);
  void TileClick();
  void CascadeClick();
  void FitToScreenClick();
  void HelpClick();
  void AboutClick();
  void FontChanged();

  // --- services other windows call
  void RefreshSheetWindows();
  bool SheetExists(const TSheetItem* sheet) const;
  bool IsSheetShown(const TSheetItem* sheet) const;
  void RefreshNavigators(TPoolItem* item) override;
  void SyncAggregationNotes();
  // Set only by a font chosen in the tool bar or the note editor.
  QString DefaultNoteFontName;
  int DefaultNoteFontSize = 0;
  // The font a new note gets: the chosen one, else the stored one, else the desktop's own.
  void DefaultNoteFont(QString& name, int& size) const;

  // --- hosting other windows
  QMdiArea* MdiArea() const { return FMdi; }
  QMdiSubWindow* AddMdiChild(QWidget* window);
  void SetNavigator(TNavigatorLink* navigator);
  // nullptr once the navigator's window is gone.
  TNavigatorLink* Navigator() const { return FNavigatorWindow ? FNavigator : nullptr; }
  // Brings a navigator closed with its close box back on screen.
  void ShowNavigator();
  void SetShellWindows(const TShellWindows& windows);
  const TShellWindows& ShellWindows() const { return FWindows; }
  // The note editor created at program start (its placement is kept in "NoteTop"...).
  void SetStartupNoteEditor(QWidget* editor) { FStartupNoteEditor = editor; }
  TNoteEditorLink* NoteEditor() const;
  QList<TSheetWindowLink*> SheetWindows() const;
  QList<TNavigatorLink*> Navigators() const;
  TSheetWindowLink* ActiveSheetWindow() const;

  // --- settings and start-up
  void RestoreWindowSettings();
  // Exit's writes: placement, default note font, note editor and overlap window placement.
  void StoreWindowSettings();
  TStartForm* StartForm() const { return FStartForm; }
  TMainStatusBar* Status() const { return FStatus; }
  TTabbedWindows* Tabs() const { return FTabs; }
  // Undo, Redo and Undo History of the project shown.
  TUndoCommands* Undo() const { return FUndo; }
  bool StartUpDone() const { return FStartUpDone; }

  // --- auto-save
  TAutoSaveSettings AutoSave;
  QTimer* trAutoSave = nullptr;
  QTimer* trAutoSaveBackup = nullptr;
  void LoadAutoSaveSettings();
  void FillEmptySettings();
  // Interval in ms from hours and minutes fields ("" counts as 0); 0 stops the timer. Beyond what
  // a timer holds it is the longest one (the auto-save window refuses such values).
  static int AutoSaveInterval(const QString& hours, const QString& minutes);
  // Both timers from the fields of AutoSave; an unchanged interval keeps its countdown.
  void ApplyAutoSaveTimers();
  void trAutoSaveTimer();
  void trAutoSaveBackupTimer();
  // Writes the project's six data files named after backupPath (no header; the project's name,
  // folder and modified state stay). False after an error, which has been shown.
  bool SaveBackup(const QString& backupPath);
  // <documents>/My JEX files/Backup/noname backup.jex
  static QString DefaultBackupPath();

  TadpMRU* adpMRU1 = nullptr;
  QComboBox* CB_Zoom = nullptr;
  QComboBox* cmbFont = nullptr;
  QComboBox* cmbFontSize = nullptr;
  QMenu* Reopen = nullptr;

  // Sets the caption "JEX - " + name part of the file name.
  void SetProjectCaption(const QString& fileName);
  // That caption as set, without what Qt adds to the title while a child window is maximized
  // (" - [Navigator]").
  QString ProjectCaption() const { return FProjectCaption; }

signals:
  // Emitted before the open project is freed (New, Open, a recent project). Every window that
  // holds the project or its items must let go of them here.
  void ProjectAboutToBeReplaced(TContainer* oldProject);
  // Emitted once the new project is in place.
  void ProjectReplaced(TContainer* newProject);
  // The project has been written to its files.
  void ProjectSaved();
  void StartUpFinished();
  // LoadAutoSaveSettings has refreshed AutoSave from the settings store.
  void AutoSaveSettingsLoaded();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  // TModelUi
  void ShowMessage(const std::string& text, TMessageKind kind) override;
  void SetNodeText(TTreeNodeHandle node, const std::string& text) override;
  void SetNodeImage(TTreeNodeHandle node, int image, int selectedImage) override;
  void DeleteNode(TTreeNodeHandle node) override;

  void CreateActions();
  void CreateMenu();
  void CreateToolBar();
  void UpdateCommandStates();
  void FillWindowMenu();
  // Frees the project after closing every window that holds it, and makes a fresh one.
  void ReplaceProject();
  void AttachProjectToNavigators();
  void StartUp();
  void FinishStartUp();
  void CloseNoteEditor();
  void OpenDialogRequest(bool forImport, class QString& chosen);

  std::unique_ptr<TContainer> FProject;
  QMdiArea* FMdi = nullptr;
  // The navigator is used only while its window exists (FNavigatorWindow guards it).
  TNavigatorLink* FNavigator = nullptr;
  QPointer<QWidget> FNavigatorWindow;
  std::unique_ptr<TProjectLock> FLock;
  // The header the project was last read from or written to; empty while it has no name of its
  // own (new, or partly read after a load error), which auto-save waits for.
  QString FSavedName;
  TShellWindows FWindows;
  QPointer<QWidget> FNoteEditor;
  QPointer<QWidget> FStartupNoteEditor;
  QList<QPointer<QWidget>> FSearchWindows;
  QPointer<TStartForm> FStartForm;
  std::unique_ptr<TProgressBar> FStartBar;
  QPointer<Tfrm_about> FAbout;
  QString FStartFile;
  QString FProjectCaption;
  QString FLastOpenDialogFile; // the open dialog keeps its folder and name between uses
  bool FFirstShown = false;
  bool FStartUpDone = false;
  bool FCloseConfirmed = false;
  QPointer<QWidget> FToolBarMain;
  TMainStatusBar* FStatus = nullptr;
  TTabbedWindows* FTabs = nullptr;
  TUndoCommands* FUndo = nullptr;
  QMenu* FWindowMenu = nullptr;
  QHash<QString, QAction*> FActions;

public:
  QAction* Action(const QString& objectName) const { return FActions.value(objectName); }
};
