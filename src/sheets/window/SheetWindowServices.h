#pragma once
// What a sheet window needs from the rest of the program. The main window's glue fills
// TSheetWindowServices once at start; until it does, each service is simply absent (the
// window still works on its own, which is how the tests drive it).
#include <functional>

class QComboBox;
class QDialog;
class QWidget;
class TContainer;
class TDrawSheet;
class TNoteItem;
class TPoolItem;
class TSheetItem;

// A property window a sheet window owns (its note editor, its sheet editor). The windows that
// implement it live elsewhere; the glue adapts them.
class TSheetItemEditor {
public:
  virtual ~TSheetItemEditor() = default;
  virtual QWidget* Window() = 0;
  // Gives the editor the project and shows the item on the first page.
  virtual void ShowItem(TContainer* container, TPoolItem* item) = 0;
  // False fills the controls from the item; true writes them back.
  virtual void UpdateItem(bool store) = 0;
};

struct TSheetWindowServices {
  // The main window's RefreshNavigators with no item.
  std::function<void()> RefreshNavigators;
  // Repaints every sheet window whose sheet still exists and closes the others.
  std::function<void()> RefreshSheetWindows;
  // Makes every navigator store the pending edits of its property panel.
  std::function<void()> StorePropertyPages;
  // The main window's zoom list ("200%" ... "20%").
  std::function<QComboBox*()> ZoomCombo;
  // Client height of the main window and height of its main tool bar.
  std::function<int()> MainClientHeight;
  std::function<int()> MainToolBarHeight;
  // Each sheet window's private note editor and sheet editor, owned by `owner`.
  std::function<TSheetItemEditor*(QWidget* owner)> CreateNoteEditor;
  std::function<TSheetItemEditor*(QWidget* owner)> CreateSheetEditor;
  // Makes the window object (the shell returns its own subclass) and hosts it (as an MDI child).
  std::function<TDrawSheet*()> MakeWindow;
  std::function<void(TDrawSheet*)> HostWindow;
};

const TSheetWindowServices& SheetWindowServices();
void SetSheetWindowServices(const TSheetWindowServices& services);

// Runs a dialog modally and returns its result. Tests replace the runner so that a modal
// window can be answered without an event loop; an empty function restores exec().
using TModalRunner = std::function<int(QWidget&)>;
int ExecModal(QDialog& dialog);
// Any window, shown application-modal until it is hidden or closed.
void RunModal(QWidget& window);
void SetModalRunner(TModalRunner runner);
