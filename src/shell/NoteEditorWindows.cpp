/*
 * Connects the note window to its two kinds of user through small adapters: the main window drives
 * it as a TNoteEditorLink, a sheet window as a TSheetItemEditor. Installation fills shared service
 * tables with callbacks, then creates the start-up editor and keeps it attached to whichever
 * project is current. Several of those callbacks hold the main window by reference or a form it
 * owns, so they must not be called once it is gone.
 */
#include "NoteEditorWindows.h"

#include "Container.h"
#include "Items.h"
#include "JEXMain.h"
#include "NameSheetForm.h"
#include "NoteProp.h"
#include "PropertyWindows.h"
#include "RichEditPane.h"
#include "SheetWindowServices.h"
#include "WindowLinks.h"

#include <QLineEdit>
#include <QPointer>

namespace {

// The note window as the main window drives it (New note, the start-up editor).
class TShellNoteEditor final : public TNotePrp, public TNoteEditorLink {
public:
  using TNotePrp::TNotePrp;
  QWidget* Window() override { return this; }
  void AttachProject(TContainer* project) override { SetContainer(project); }
  void ShowItem(TNoteItem* note) override { ShowProjectItem(Container(), note); }
  void StoreItem() override {
    // With the item gone or no note shown there is nothing to write the edited text back to, so
    // storing is skipped.
    if (!ItemGone && Note())
      UpdateItem(true);
  }
  // The base class name is needed in this call and the next; without it each override would call
  // itself forever.
  void SetTextStyle(const QString& fontName, int fontSize) override { TNotePrp::SetTextStyle(fontName, fontSize); }
  void ShowFirstPage() override { TNotePrp::ShowFirstPage(); }
};

// A sheet window's own note editor.
class TSheetNoteEditor final : public QObject, public TSheetItemEditor {
public:
  // The adapter is a child of the window it wraps, so it is deleted with the window and needs no
  // other owner.
  explicit TSheetNoteEditor(TNotePrp* window) : QObject(window), FWindow(window) {}
  QWidget* Window() override { return FWindow; }
  void ShowItem(TContainer* container, TPoolItem* item) override {
    FWindow->ShowProjectItem(container, item);
    FWindow->ShowFirstPage();
  }
  void UpdateItem(bool store) override {
    // Only storing is barred once the item is gone; a call with store false still reaches the
    // window.
    if (!store || !FWindow->ItemGone)
      FWindow->UpdateItem(store);
  }

private:
  TNotePrp* FWindow;
};

TShellNoteEditor* NewFloatingEditor(QWidget* owner) {
  auto* editor = new TShellNoteEditor(nullptr);
  editor->MakeFloating(owner, false);
  return editor;
}

} // namespace

void InstallNoteEditorWindows(TJEXMain& main) {
  RegisterNoteWindow();
  PropertyServices().MainWindowHeight = [&main] { return main.height(); };
  auto* names = new TNameSheetForm2(&main);
  PropertyServices().AskSheetName = [names] { return names->AskSheetName(); };
  // The current table is copied, one entry is changed and the whole is set again, so services
  // installed earlier are kept.
  TSheetWindowServices s = SheetWindowServices();
  s.CreateNoteEditor = [](QWidget* owner) -> TSheetItemEditor* {
    // The window is created without a parent and gets its owner from MakeFloating. The sheet
    // window receives the adapter, not the window itself.
    auto* window = new TNotePrp(nullptr);
    window->MakeFloating(owner, false);
    return new TSheetNoteEditor(window);
  };
  SetSheetWindowServices(s);
  TNotePrp::SetDefaultFontResetter([&main](const QString& name, int size) {
    main.DefaultNoteFontName = name;
    main.DefaultNoteFontSize = size;
  });
  // Nothing typed may be left pointing into a project that is about to go.
  QObject::connect(&main, &TJEXMain::ProjectAboutToBeReplaced, &main, [] { FlushPendingTextEdits(); });
  // The note editor of the start-up sequence: hidden until used, its place kept in "NoteTop"...
  TShellNoteEditor* startup = NewFloatingEditor(&main);
  startup->AttachProject(&main.Project());
  // The editor is the context object of this connection, so the connection ends when the editor is
  // destroyed and the captured pointer is not used afterwards.
  QObject::connect(&main, &TJEXMain::ProjectReplaced, startup,
                   [startup](TContainer* project) { startup->AttachProject(project); });
  main.SetStartupNoteEditor(startup);
}

TNoteEditorLink* CreateNoteEditorWindow(QWidget* owner) {
  return NewFloatingEditor(owner);
}
