// The main window's services for other windows, its start-up, window settings and view commands.
#include "JEXMain.h"

#include "AboutForm.h"
#include "Cascade.h"
#include "Container.h"
#include "HelpPages.h"
#include "Items.h"
#include "ProgressBarLink.h"
#include "Prompter.h"
#include "PropertyWindows.h"
#include "SessionRestore.h"
#include "Settings.h"
#include "ShellText.h"
#include "StartForm.h"
#include "WindowLinks.h"
#include "WindowPlacement.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>

namespace {
struct TGeometryNames {
  const char* Top;
  const char* Left;
  const char* Height;
  const char* Width;
};
constexpr TGeometryNames MainNames{SettingNames::MainTop, SettingNames::MainLeft,
                                 SettingNames::MainHeight, SettingNames::MainWidth};
constexpr TGeometryNames NoteNames{SettingNames::NoteEditorTop, SettingNames::NoteEditorLeft,
                                 SettingNames::NoteEditorHeight, SettingNames::NoteEditorWidth};
constexpr TGeometryNames OvlNames{SettingNames::OverlapTop, SettingNames::OverlapLeft,
                                SettingNames::OverlapHeight, SettingNames::OverlapWidth};
constexpr TGeometryNames SearchNames{SettingNames::SearchTop, SettingNames::SearchLeft,
                                   SettingNames::SearchHeight, SettingNames::SearchWidth};

// A group is used only when all four values are whole numbers; a half-written group is
// treated as missing rather than failing the start.
std::optional<QRect> ReadGeometry(const TSettings& s, const TGeometryNames& n) {
  const auto top = s.ReadInteger(n.Top), left = s.ReadInteger(n.Left);
  const auto height = s.ReadInteger(n.Height), width = s.ReadInteger(n.Width);
  if (!top || !left || !height || !width)
    return std::nullopt;
  // The settings go top, left, height, width, but QRect wants left, top, width, height: stored
  // values 65, 95, 710, 960 become QRect(95, 65, 960, 710).
  return QRect(*left, *top, *width, *height);
}

void WriteGeometry(TSettings& s, const TGeometryNames& n, const QWidget* w) {
  s.WriteInteger(n.Top, w->y());
  s.WriteInteger(n.Left, w->x());
  s.WriteInteger(n.Height, w->height());
  s.WriteInteger(n.Width, w->width());
}

// Top-level windows are placed by their frame and sized by their client area, so that
// writing and reading back gives the same window; a place stored on another screen or at
// another scale factor is fitted onto the screen it lands on.
void ApplyGeometry(QWidget* w, const QRect& r) { PlaceWindow(w, r); }

} // namespace

// --- services

void TJEXMain::RefreshSheetWindows() {
  // Windows of items the edit deleted go with them.
  CloseWindowsOfGoneItems();
  for (TSheetWindowLink* s : SheetWindows()) {
    // A window is shown before it is given its sheet; a repaint of the others on the way (a
    // property page storing as the focus moves to it) must not take it for one whose sheet
    // is gone.
    if (!s->Sheet())
      continue;
    if (SheetExists(s->Sheet())) {
      s->Redraw();
    } else if (QWidget* w = s->Window()) {
      if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        sub->close();
      else
        w->close();
    }
  }
}

bool TJEXMain::SheetExists(const TSheetItem* sheet) const { return sheet && FProject->ContainsSheet(sheet); }

// Compares pointers only. With nullptr it returns true while some sheet window has not been given
// its sheet yet, so pass a real sheet.
bool TJEXMain::IsSheetShown(const TSheetItem* sheet) const {
  for (TSheetWindowLink* s : SheetWindows())
    if (s->Sheet() == sheet)
      return true;
  return false;
}

void TJEXMain::RefreshNavigators(TPoolItem* item) {
  for (TNavigatorLink* n : Navigators())
    n->ItemChanged(item, false);
}

void TJEXMain::SyncAggregationNotes() { FProject->SyncAggregationNotes(); }

// The MDI area is itself the register of sheet windows: the list is worked out from its subwindows
// at each call, and a subwindow with other content, or none, fails the cast and is left out.
QList<TSheetWindowLink*> TJEXMain::SheetWindows() const {
  QList<TSheetWindowLink*> out;
  for (QMdiSubWindow* sub : FMdi->subWindowList())
    if (auto* s = dynamic_cast<TSheetWindowLink*>(sub->widget()))
      out << s;
  return out;
}

QList<TNavigatorLink*> TJEXMain::Navigators() const {
  QList<TNavigatorLink*> out;
  for (QMdiSubWindow* sub : FMdi->subWindowList())
    if (auto* n = dynamic_cast<TNavigatorLink*>(sub->widget()))
      out << n;
  return out;
}

// Returns nullptr when no subwindow is active and also when the active one is something else, such
// as the navigator. The zoom and print commands then do nothing.
TSheetWindowLink* TJEXMain::ActiveSheetWindow() const {
  QMdiSubWindow* sub = FMdi->activeSubWindow();
  return sub ? dynamic_cast<TSheetWindowLink*>(sub->widget()) : nullptr;
}

// Gives the editor opened by NewNoteClick, not the one set with SetStartupNoteEditor. FNoteEditor
// is a QPointer, so an editor that has been destroyed reads as nullptr here.
TNoteEditorLink* TJEXMain::NoteEditor() const {
  return FNoteEditor ? dynamic_cast<TNoteEditorLink*>(FNoteEditor.data()) : nullptr;
}

// --- start-up

void TJEXMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!FFirstShown) {
    FFirstShown = true;
    // In its place before it is on screen, rather than jumping there after the start (unless
    // whoever showed it has placed it already).
    if (!testAttribute(Qt::WA_Moved))
      RestoreWindowSettings();
    // Run once the window is on screen.
    QTimer::singleShot(0, this, &TJEXMain::StartUp);
  }
}

// Shows the start window, opens the project, then hands it to the navigators. The progress bar
// must be in place before OpenLastProject, because OpenProject passes StartProgressBar on to the
// project for the load.
void TJEXMain::StartUp() {
  FStartForm = new TStartForm(this);
  FStartBar = std::make_unique<TProgressBarLink>(FStartForm->PB_StartUp);
  StartProgressBar = FStartBar.get();
  if (!FStartFile.isEmpty())
    FStartForm->ShowOpening(FStartFile);
  FStartForm->show();
  // Lets the start window paint before the load keeps this thread busy. User input is held back,
  // so no command can run before the project is open.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  OpenLastProject();
  AttachProjectToNavigators();
  // The zoom list shows the zoom of the sheet window in front; there is none yet.
  CB_Zoom->setCurrentIndex(-1);

  // The start window closes on the first tick at which it is ready; the project is open by now.
  if (FStartForm->ReadyToClose)
    FinishStartUp();
  else
    connect(FStartForm->TR_KillTimer, &QTimer::timeout, this, [this] {
      if (FStartForm && FStartForm->ReadyToClose)
        FinishStartUp();
    });
}

void TJEXMain::FinishStartUp() {
  if (FStartUpDone)
    return;
  FStartUpDone = true;
  StartProgressBar = nullptr;
  FStartBar.reset();
  if (FStartForm)
    FStartForm->deleteLater();
  FStartForm = nullptr;
  RestoreWindowSettings();
  RestoreSession(*this);
  emit StartUpFinished();
}

void TJEXMain::RestoreWindowSettings() {
  TSettings s;
  std::optional<QRect> main;
  if (s.ValueExists(QString::fromLatin1(MainNames.Top)))
    main = ReadGeometry(s, MainNames);
  if (!main) {
    // A first start: most of the screen the program starts on, centred.
    const QList<QRect> screens = ScreenAreas();
    main = FirstStartPlace(screens.value(0, QRect(0, 0, 1024, 768)), WindowFrame(this), sizeHint());
    s.WriteInteger(MainNames.Top, main->top());
    s.WriteInteger(MainNames.Left, main->left());
    s.WriteInteger(MainNames.Height, main->height());
    s.WriteInteger(MainNames.Width, main->width());
  }
  ApplyGeometry(this, *main);
  if (FStartupNoteEditor && s.ValueExists(QString::fromLatin1(NoteNames.Top)))
    if (const auto note = ReadGeometry(s, NoteNames))
      ApplyGeometry(FStartupNoteEditor, *note);
}

void TJEXMain::StoreWindowSettings() {
  StoreSession(*this);
  TSettings s;
  WriteGeometry(s, MainNames, this);
  // Only a font the user chose is remembered; an untouched session keeps what is stored.
  if (!DefaultNoteFontName.trimmed().isEmpty() && DefaultNoteFontSize > 0) {
    s.WriteString(SettingNames::NoteFontName, DefaultNoteFontName);
    s.WriteInteger(SettingNames::NoteFontSize, DefaultNoteFontSize);
  }
  if (s.ValueExists(QString::fromLatin1(NoteNames.Top)) && FStartupNoteEditor)
    WriteGeometry(s, NoteNames, FStartupNoteEditor);
  if (s.ValueExists(QString::fromLatin1(OvlNames.Top)) && Navigator())
    if (QWidget* overlap = Navigator()->OverlapWindow())
      WriteGeometry(s, OvlNames, overlap);
  s.Flush();
}

void TJEXMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // ActivationChange comes on losing the focus as well as on gaining it; only gaining it reloads.
  // As ApplyAutoSaveTimers leaves an unchanged interval running, switching between windows does
  // not put off the next auto-save.
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    LoadAutoSaveSettings();
}

// --- commands

void TJEXMain::ExitClick() {
  // Stored before the close, while the note editor and overlap window can still be measured. The
  // settings stay written even if the user then cancels the close.
  StoreWindowSettings();
  close();
}

void TJEXMain::DefaultNoteFont(QString& name, int& size) const {
  name = DefaultNoteFontName.trimmed();
  size = DefaultNoteFontSize;
  if (name.isEmpty()) {
    TSettings s;
    name = s.ReadString(SettingNames::NoteFontName).trimmed();
    size = s.ReadInteger(SettingNames::NoteFontSize).value_or(0);
  }
  // Nothing chosen or stored (or stored empty by an older version): the desktop's own font.
  const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  if (name.isEmpty()) {
    name = desktop.family();
    size = desktop.pointSize();
  }
  if (size <= 0)
    size = desktop.pointSize() > 0 ? desktop.pointSize() : 10;
}

void TJEXMain::FontChanged() {
  DefaultNoteFontName = cmbFont->currentText();
  // Text that is not a whole number gives 0, which DefaultNoteFont replaces with the desktop's
  // size and StoreWindowSettings does not store.
  DefaultNoteFontSize = cmbFontSize->currentText().trimmed().toInt();
}

void TJEXMain::NewNoteClick() {
  // Checked before AddNote, so that without a provider the command leaves no empty note in the
  // project.
  if (!FWindows.CreateNoteEditor)
    return;
  TNoteItem* note = FProject->AddNote(TNote());
  try {
    CloseNoteEditor();
  } catch (...) {
    FNoteEditor = nullptr;
  }
  TNoteEditorLink* editor = FWindows.CreateNoteEditor(this);
  if (!editor)
    return;
  TSettings s;
  QString fontName;
  int fontSize = 0;
  DefaultNoteFont(fontName, fontSize);
  editor->SetTextStyle(fontName, fontSize);
  QWidget* w = editor->Window();
  if (s.ValueExists(QString::fromLatin1(NoteNames.Top)))
    if (const auto r = ReadGeometry(s, NoteNames))
      ApplyGeometry(w, *r);
  // From here CloseNoteEditor can find the window: the next new note, a project change and the
  // exit all close it through this pointer.
  FNoteEditor = w;
  // Changing a window flag hides a window that is already visible, so this comes before show().
  w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  editor->AttachProject(FProject.get());
  editor->ShowItem(note);
  editor->ShowFirstPage();
  w->show();
}

void TJEXMain::NewSheetClick() {
  TNavigatorLink* nav = Navigator();
  if (!nav)
    return;
  ShowNavigator();
  nav->NewSheet();
}

void TJEXMain::ZoomInClick() {
  if (TSheetWindowLink* s = ActiveSheetWindow())
    s->ZoomIn();
}

void TJEXMain::ZoomOutClick() {
  if (TSheetWindowLink* s = ActiveSheetWindow())
    s->ZoomOut();
}

void TJEXMain::CB_ZoomChange() {
  QString text = CB_Zoom->currentText();
  // "150%" becomes "150" and then 150. With nothing selected, as StartUp leaves the list, the text
  // is empty, toInt fails and the zoom stays as it is.
  text.chop(1); // the "%"
  bool ok = false;
  const int percent = text.toInt(&ok);
  if (!ok)
    return;
  if (TSheetWindowLink* s = ActiveSheetWindow())
    s->SetZoom(percent);
}

void TJEXMain::PrintClick() {
  TSheetWindowLink* s = ActiveSheetWindow();
  if (!s) {
    Prompter().Message(SheetWindows().isEmpty()
                           ? QStringLiteral("There is no sheet to print: first open a sheet (double-click it in "
                                            "the navigator).")
                           : QStringLiteral("Print prints the sheet in front: first click the sheet to print."),
                       TPrompter::Kind::Information, TPrompter::Ok, QStringLiteral("Print"));
    return;
  }
  TPrompter& prompter = Prompter();
  if (!prompter.PrinterAvailable())
    prompter.Message(QStringLiteral("No printer is set up. The sheet can still be printed to a PDF file."),
                     TPrompter::Kind::Information, TPrompter::Ok);
  QPrinter printer(QPrinter::HighResolution);
  if (!prompter.Print(printer))
    return;
  if (!s->Print(printer))
    prompter.Message(QStringLiteral("The sheet could not be printed."), TPrompter::Kind::Error, TPrompter::Ok);
}

void TJEXMain::SearchClick(int scope, bool focusFirst) {
  if (!FWindows.CreateSearchWindow)
    return;
  TSearchWindowLink* search = FWindows.CreateSearchWindow(this);
  if (!search)
    return;
  QWidget* w = search->Window();
  // Kept hidden while it gets its project and its place, so that it does not appear somewhere else
  // first.
  w->hide();
  search->AttachProject(FProject.get());
  TSettings s;
  std::optional<QRect> r;
  if (s.ValueExists(QString::fromLatin1(SearchNames.Top)))
    r = ReadGeometry(s, SearchNames);
  // Default place: a strip 181 wide along the main window's right edge. For a main window at x 95
  // and 960 wide it starts at 95 + 960 - 181 = 874.
  if (!r)
    r = QRect(x() + width() - 181, y(), 181, height());
  ApplyGeometry(w, *r);
  // ReplaceProject closes the windows in this list, so that no search window keeps pointing into
  // the old project.
  FSearchWindows.append(w);
  w->show();
  search->SelectScope(scope);
  if (focusFirst)
    search->FocusFirstCriterion();
}

void TJEXMain::OverlapClick() {
  TNavigatorLink* nav = Navigator();
  if (!nav)
    return;
  // Its notes are dragged onto an open sheet; without one it has nothing to do.
  if (SheetWindows().isEmpty()) {
    Prompter().Message(QStringLiteral("First open a Sheet..\nOverlap lists the notes that lie on two sheets, to "
                                      "drag them onto an open sheet."),
                       TPrompter::Kind::Information, TPrompter::Ok, QStringLiteral("Overlap"));
    return;
  }
  // The overlap window compares with the sheet selected in the navigator: show it.
  ShowNavigator();
  nav->RecreateOverLp();
  if (QWidget* overlap = nav->OverlapWindow())
    overlap->show();
  nav->OvlapLoop();
}

void TJEXMain::RelationsClick() {
  if (FWindows.ShowRelationTypes)
    FWindows.ShowRelationTypes(this, *FProject);
}

void TJEXMain::AutoSaveClick() {
  if (FWindows.ShowAutoSave)
    FWindows.ShowAutoSave(this);
}

void TJEXMain::ExportClick() {
  if (FWindows.ExportSpreadsheet)
    FWindows.ExportSpreadsheet(this, *FProject, ProjectCaption());
}

void TJEXMain::ExportSheetClick() {
  TSheetWindowLink* s = ActiveSheetWindow();
  if (s && FWindows.ExportSheet)
    FWindows.ExportSheet(this, *FProject, s->Sheet(), s->Sheet() ? s->Sheet()->Zoom() : 100);
}

void TJEXMain::ExportCanvasClick() {
  TSheetWindowLink* s = ActiveSheetWindow();
  // Unlike the sheet export, this also runs without a sheet window in front: with the navigator
  // active, the sheet is nullptr and every sheet is exported.
  if (FWindows.ExportCanvas)
    FWindows.ExportCanvas(this, *FProject, s ? s->Sheet() : nullptr);
}

void TJEXMain::OutlineClick(const QString& format, bool import) {
  const auto& run = import ? FWindows.ImportOutline : FWindows.ExportOutline;
  if (!run)
    return;
  // What the navigator's property panel holds goes out too.
  if (!import)
    StorePropertyPages();
  run(this, *FProject, format);
}

void TJEXMain::VaultClick(bool import) {
  const auto& run = import ? FWindows.ImportVault : FWindows.ExportVault;
  if (!run)
    return;
  // What the navigator's property panel holds goes out too.
  if (!import)
    StorePropertyPages();
  run(this, *FProject);
}

void TJEXMain::ImportCanvasClick() {
  if (FWindows.ImportCanvas)
    FWindows.ImportCanvas(this, *FProject);
}

void TJEXMain::TileClick() { FMdi->tileSubWindows(); }

void TJEXMain::CascadeClick() { CascadeWindows(*FMdi); }

void TJEXMain::FitToScreenClick() {
  TNavigatorLink* navigator = Navigator();
  if (!navigator)
    return;
  ShowNavigator();
  // Tabs fill the area already; only the navigator's pages end up hidden, as below.
  if (FMdi->viewMode() == QMdiArea::TabbedView) {
    if (navigator->PropertiesShown())
      navigator->ToggleProperties();
    return;
  }
  QWidget* nav = navigator->Window();
  QWidget* navFrame = qobject_cast<QMdiSubWindow*>(nav->parentWidget()) ? nav->parentWidget() : nav;
  navFrame->showNormal();
  navFrame->move(0, 0);
  if (!navigator->PropertiesShown())
    navigator->ToggleProperties();
  const int client = FMdi->viewport()->width();
  const int clientHeight = FMdi->viewport()->height();
  navFrame->resize(client - 181, clientHeight - 4);
  navigator->SetLeftPanelClientWidth(240);
  if (navigator->PropertiesShown())
    navigator->ToggleProperties();
  for (QMdiSubWindow* sub : FMdi->subWindowList()) {
    if (sub == navFrame)
      continue;
    sub->showNormal();
    sub->setGeometry(navFrame->width(), 0, client - navFrame->width() - 4, navFrame->height());
  }
}

void TJEXMain::HelpClick() { OpenHelpContents(); }

void TJEXMain::AboutClick() {
  // The about window is made on first use and kept for the next; the QPointer turns null if it is
  // destroyed, and a new one is then made.
  if (!FAbout)
    FAbout = new Tfrm_about(this);
  FAbout->exec();
}
