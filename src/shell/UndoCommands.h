#pragma once
// TUndoCommands: the main window's Undo, Redo and Undo History commands on the project it shows.
// It watches the project's history (as a TProjectObserver) to name and grey the commands, lets a
// focused text field keep its own undo, stores pending property edits before going back, and
// brings every window in line with the model afterwards.
#include "ProjectObserver.h"

#include <QObject>

class QAction;
class TContainer;
class TJEXMain;

class TUndoCommands final : public QObject, public TProjectObserver {
  Q_OBJECT
public:
  // Takes the actions named MI_EditUndo, MI_EditRedo, MI_EditHistory, TB_Undo and TB_Redo from
  // the main window and follows the project it shows from now on.
  explicit TUndoCommands(TJEXMain& main);
  ~TUndoCommands() override;

  void Undo();
  void Redo();
  // Undoes or redoes until `place` steps are done.
  void GoTo(int place);
  // The "Undo History" dialog; choosing a row goes there.
  void ShowHistory();
  // Texts and enabled states from the history.
  void UpdateActions();

  // TProjectObserver
  void ChangesDone() override { UpdateActions(); }
  void ProjectReplaced() override { UpdateActions(); }

private:
  void Watch(TContainer* project);
  // True when a focused, editable text field took the command for its own typing.
  bool TextFieldTakes(bool undo) const;
  template <class F>
  void Replay(F&& change);
  void FollowModel();

  TJEXMain& FMain;
  TContainer* FProject = nullptr;
  QAction* FUndo = nullptr;
  QAction* FRedo = nullptr;
  QAction* FHistory = nullptr;
  QAction* FUndoButton = nullptr;
  QAction* FRedoButton = nullptr;
};
