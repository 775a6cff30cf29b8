#pragma once
// What the main window needs from the windows it hosts. Each window class that the main window
// drives implements one of these next to QWidget; the main window finds them among its MDI
// children with dynamic_cast, so registering a window is just adding it as a child.
#include <QPoint>

class QWidget;
class TContainer;
class TPoolItem;
class TNoteItem;
class TSheetItem;

// The navigator: a tree of the project with a property panel.
class TNavigatorLink {
public:
  virtual ~TNavigatorLink() = default;
  virtual QWidget* Window() = 0;
  // nullptr detaches: the window drops every reference into the old project.
  virtual void AttachProject(TContainer* project) = 0;
  virtual void ItemChanged(TPoolItem* item, bool refresh) = 0;
  // Writes the pending edits of the property panel to its item.
  virtual void StoreProperties() = 0;
  virtual bool PropertiesShown() const = 0;
  // The "Show / Hide Properties" command.
  virtual void ToggleProperties() = 0;
  virtual void SetLeftPanelClientWidth(int width) = 0;
  virtual void NewSheet() = 0;
  // The overlap window, or nullptr while the navigator has none.
  virtual QWidget* OverlapWindow() = 0;
  virtual void RecreateOverLp() = 0;
  virtual void OvlapLoop() = 0;
};

// A window showing one sheet.
class TSheetWindowLink {
public:
  virtual ~TSheetWindowLink() = default;
  virtual QWidget* Window() = 0;
  virtual TSheetItem* Sheet() const = 0;
  virtual void Redraw() = 0;
  virtual void ZoomIn() = 0;
  virtual void ZoomOut() = 0;
  virtual void SetZoom(int percent) = 0;
  // Prints the sheet through its own drawing, at the printer's resolution; false when the
  // printer could not be used.
  virtual bool Print(class QPrinter& printer) = 0;
  // How many of its notes are selected (0 when the window does not tell).
  virtual int SelectedNoteCount() const { return 0; }
  // How far it is scrolled (pixels), to be opened again there.
  virtual QPoint ScrollPosition() const { return {}; }
  virtual void ScrollToPosition(QPoint) {}
};

// The note editor opened by New note.
class TNoteEditorLink {
public:
  virtual ~TNoteEditorLink() = default;
  virtual QWidget* Window() = 0;
  virtual void AttachProject(TContainer* project) = 0;
  virtual void ShowItem(TNoteItem* note) = 0;
  // Writes the pending edits to the note.
  virtual void StoreItem() = 0;
  // The one text style new text gets.
  virtual void SetTextStyle(const class QString& fontName, int fontSize) = 0;
  // Makes the first page ("&Memo") the active one.
  virtual void ShowFirstPage() = 0;
};

// A search window.
class TSearchWindowLink {
public:
  virtual ~TSearchWindowLink() = default;
  virtual QWidget* Window() = 0;
  virtual void AttachProject(TContainer* project) = 0;
  // 0 global, 1 notes, 2 sheets, 3 attachments.
  virtual void SelectScope(int scope) = 0;
  virtual void FocusFirstCriterion() = 0;
};
