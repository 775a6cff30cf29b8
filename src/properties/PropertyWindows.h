#pragma once
// Where the item windows plug in. The navigator embeds one window of each kind and the pool
// windows open floating ones; each kind's window comes from the factory registered for it, so a
// kind whose window is not registered is simply not shown.
#include <QString>
#include <functional>

class QWidget;
class TPropertyFrm;

// Also the order of the navigator's property pages.
enum class TPropertyKind { Container, SheetPool, NotePool, AttachPool, Sheet, Note, Attach, Count };

using TPropertyFactory = std::function<TPropertyFrm*(QWidget* parent)>;

// Registers (or, with an empty function, removes) the factory of a kind.
void RegisterPropertyWindow(TPropertyKind kind, TPropertyFactory factory);
bool PropertyWindowRegistered(TPropertyKind kind);
// A new window of the kind, or nullptr when none is registered.
TPropertyFrm* CreatePropertyWindow(TPropertyKind kind, QWidget* parent);

// What the property windows need from the main window, set by the main window's glue.
struct TPropertyServices {
  // Redraws every open sheet window whose sheet still exists and closes the others.
  std::function<void()> RefreshSheetWindows;
  // The height of a floating window opened from a list: the main window's client height minus
  // the height of its tool bar.
  std::function<int()> FloatingWindowHeight;
  // The main window's height (a floating note window follows it).
  std::function<int()> MainWindowHeight;
  // The name dialog of a new sheet: the name typed, whatever button closed it.
  std::function<QString()> AskSheetName;
};
TPropertyServices& PropertyServices();
// Runs the hook when set.
void RefreshSheetWindows();

// Closes every floating property window whose item has left the project (a note deleted in the
// navigator or a sheet window); the main window runs it with every refresh after an edit.
void CloseWindowsOfGoneItems();

// Closes every floating property window: they show items of the project that is about to be
// replaced. The ones opened from another property window's list are deleted too (nobody else
// keeps them). The main window calls it before it lets go of a project.
void CloseFloatingPropertyWindows();
