/*
 * Lets a test build notes, positions and links, open windows on them, send mouse gestures straight
 * to the handlers, and read the outcome from counters, lists and LastDrag. The constructor fills
 * Project and then installs lambdas that write into the fixture, so the fixture has to outlive
 * their use. Open must come before any gesture, since the gesture helpers work on the window it
 * returns.
 */
#pragma once
// A small project built through the container's operations, a sheet window on it driven
// through its handlers, and services that record what the window asked of the program.
#include "Container.h"
#include "DragObjects.h"
#include "DrawSheet.h"
#include "SheetWindowServices.h"
#include "TestPrompter.h"

#include <QComboBox>
#include <QDialog>
#include <QWidget>
#include <memory>
#include <vector>

// A note editor standing in for the real one: remembers what it was asked to show.
class TFakeEditor : public QWidget, public TSheetItemEditor {
public:
  explicit TFakeEditor(QWidget* owner) : QWidget(owner, Qt::Window) {}
  QWidget* Window() override { return this; }
  void ShowItem(TContainer* container, TPoolItem* item) override {
    // Only the latest container is kept, while items pile up in call order, so Shown.back() is the
    // item shown last.
    ShownContainer = container;
    Shown.push_back(item);
  }
  void UpdateItem(bool store) override { Updates.push_back(store); }
  TContainer* ShownContainer = nullptr;
  std::vector<TPoolItem*> Shown;
  std::vector<bool> Updates;
};

struct TWindowFixture {
  TWindowFixture() {
    TSheet s;
    s.Caption = "Ideas";
    s.Width = 400;
    s.Height = 300;
    s.Zoom = 100;
    Sheet = Project.AddSheet(s);
    TRelation r;
    r.Caption = "leads to";
    Relation = Project.AddRelation(r);
    Zoom.addItems({"200%", "100%", "80%", "60%", "40%", "20%"});
    // A combo box that was empty selects its first entry when items are added; resetting to -1
    // leaves nothing current, so a later selection must have come from the code under test.
    Zoom.setCurrentIndex(-1);
    TSheetWindowServices services;
    services.RefreshNavigators = [this] { ++NavigatorRefreshes; };
    services.RefreshSheetWindows = [this] {
      // Counts requests, not windows: with two windows open, one request adds 1 here and calls
      // RefreshSheet twice.
      ++SheetWindowRefreshes;
      for (TDrawSheet* w : Windows)
        w->RefreshSheet(false);
    };
    services.StorePropertyPages = [this] { ++PropertyStores; };
    services.ZoomCombo = [this] { return &Zoom; };
    services.CreateNoteEditor = [this](QWidget* owner) {
      // The owner becomes the Qt parent and deletes the editor; NoteEditors only observes, so its
      // pointers are valid no longer than the owning window.
      auto* e = new TFakeEditor(owner);
      NoteEditors.push_back(e);
      return static_cast<TSheetItemEditor*>(e);
    };
    services.CreateSheetEditor = [this](QWidget* owner) {
      auto* e = new TFakeEditor(owner);
      SheetEditors.push_back(e);
      return static_cast<TSheetItemEditor*>(e);
    };
    SetSheetWindowServices(services);
  }
  ~TWindowFixture() {
    // The runner and the services are replaced before the windows go, so that tearing down a
    // window does not call back into this fixture through them.
    SetModalRunner({});
    SetSheetWindowServices({});
    Owned.clear();
  }
  // The installed lambdas capture this, so a copy would have its events recorded in the original.
  TWindowFixture(const TWindowFixture&) = delete;
  TWindowFixture& operator=(const TWindowFixture&) = delete;

  TNoteItem* Note(const char* caption, int x, int y, int w = 80, int h = 50,
                  TColor color = 0x00FFFF, TSheetItem* on = nullptr) {
    TNote n;
    n.Caption = caption;
    n.Width = w;
    n.Height = h;
    n.Color = color;
    TNoteItem* note = Project.AddNote(n);
    // The position goes on the given sheet, or on the default one when on is null. The note is
    // returned, not its position; use PositionOf to get that.
    Place(note, x, y, on);
    return note;
  }

  // A note with no position anywhere.
  TNoteItem* LooseNote(const char* caption, int w = 80, int h = 50) {
    TNote n;
    n.Caption = caption;
    n.Width = w;
    n.Height = h;
    return Project.AddNote(n);
  }

  TPosItem* Place(TNoteItem* note, int x, int y, TSheetItem* on = nullptr) {
    TPosition p;
    p.Note = note;
    p.Sheet = on ? on : Sheet;
    p.X = x;
    p.Y = y;
    return Project.AddPosition(p);
  }

  TSheetItem* AddSheet(const char* caption) {
    TSheet s;
    s.Caption = caption;
    s.Width = 400;
    s.Height = 300;
    s.Zoom = 100;
    return Project.AddSheet(s);
  }

  TRelationItem* AddRelation(const char* caption) {
    TRelation r;
    r.Caption = caption;
    return Project.AddRelation(r);
  }

  TLinkItem* Link(TNoteItem* from, TNoteItem* to, int lineStyle = 1, TRelationItem* r = nullptr,
                  TSheetItem* madeOn = nullptr) {
    TLink l;
    l.Sheet = madeOn ? madeOn : Sheet;
    l.FromNote = from;
    l.ToNote = to;
    // A null relation falls back to the "leads to" one made in the constructor, so a plain Link(a,
    // b) is complete.
    l.Relation = r ? r : Relation;
    l.LineStyle = lineStyle;
    l.Ctrl1X = l.Ctrl1Y = 40;
    l.Ctrl2X = l.Ctrl2Y = -40;
    return Project.AddLinkRecord(l);
  }

  // A shown sheet window on the sheet; its drags are handed to LastDrag instead of a drag loop.
  TDrawSheet& Open(TSheetItem* sheet = nullptr, int zoom = 100) {
    sheet = sheet ? sheet : Sheet;
    // Overwrites the zoom stored in the sheet, and does so before the window opens on it;
    // reopening a sheet without a zoom argument puts it back to 100.
    sheet->SetZoom(zoom);
    auto w = std::make_unique<TDrawSheet>();
    // Owned holds the window in a unique_ptr, so Qt must not delete it on close as well, or it
    // would be destroyed twice.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(607, 431);
    w->show();
    w->DragRunner = [this](const std::shared_ptr<TDragObject>& drag) {
      LastDrag = drag;
      ++Drags;
    };
    w->Open(&Project, sheet);
    // Registered only after opening, so a refresh requested while the window opens reaches just
    // the earlier windows.
    Windows.push_back(w.get());
    Owned.push_back(std::move(w));
    return *Windows.back();
  }

  // Press, move and release of the left button, as the mouse gives them.
  static void Press(TDrawSheet& w, int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier) {
    // A move with no button held comes first, so the window has seen the pointer at this spot
    // before the press.
    w.PB_SheetMouseMove(Qt::NoButton, m, x, y);
    w.PB_SheetMouseDown(Qt::LeftButton, m, x, y);
  }
  static void MoveTo(TDrawSheet& w, int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier) {
    w.PB_SheetMouseMove(Qt::LeftButton, m, x, y);
  }
  static void Release(TDrawSheet& w, int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier) {
    w.PB_SheetMouseUp(Qt::LeftButton, m, x, y);
  }
  static void Click(TDrawSheet& w, int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Press(w, x, y, m);
    Release(w, x, y, m);
  }
  // Presses on a note and moves away with the button down: the drag of the selected notes, or
  // nullptr when none started.
  std::shared_ptr<TDragNotes> DragNotesFrom(TDrawSheet& w, int x1, int y1, int x2, int y2) {
    Press(w, x1, y1);
    // The button is left down; a test that needs the gesture finished calls Release itself.
    MoveTo(w, x2, y2);
    return std::dynamic_pointer_cast<TDragNotes>(LastDrag);
  }

  TContainer Project;
  TSheetItem* Sheet = nullptr;
  TRelationItem* Relation = nullptr;
  QComboBox Zoom;
  TScopedTestPrompter Prompts;
  // The counters run for the fixture's whole life, so compare values before and after an action
  // when earlier steps may have counted too.
  int NavigatorRefreshes = 0;
  int SheetWindowRefreshes = 0;
  int PropertyStores = 0;
  int Drags = 0;
  std::shared_ptr<TDragObject> LastDrag;
  std::vector<TFakeEditor*> NoteEditors;
  std::vector<TFakeEditor*> SheetEditors;
  // The same windows as in Owned, in opening order, as plain pointers for the refresh loop.
  std::vector<TDrawSheet*> Windows;
  std::vector<std::unique_ptr<TDrawSheet>> Owned;
};

inline const TPosItem* PositionOf(TContainer& c, TNoteItem* n, TSheetItem* s) {
  return c.FindPosition(n, s);
}
