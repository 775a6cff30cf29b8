#include "UndoCommands.h"

#include "Container.h"
#include "JEXMain.h"
#include "PropertyForm.h"
#include "ShellText.h"
#include "UndoHistoryForm.h"
#include "WindowLinks.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
// A step's name as a menu text: an ampersand in a caption is no mnemonic.
QString MenuText(const QString& verb, const std::string& step) {
  if (step.empty())
    return verb;
  return verb + QLatin1Char(' ') + FromModel(step).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

TUndoCommands::TUndoCommands(TJEXMain& main) : QObject(&main), FMain(main) {
  FUndo = main.Action(QStringLiteral("MI_EditUndo"));
  FRedo = main.Action(QStringLiteral("MI_EditRedo"));
  FHistory = main.Action(QStringLiteral("MI_EditHistory"));
  FUndoButton = main.Action(QStringLiteral("TB_Undo"));
  FRedoButton = main.Action(QStringLiteral("TB_Redo"));
  // Both usual redo keys. Window context: a text field with the focus takes its own undo and
  // redo keys first (it accepts the shortcut override), the project gets them everywhere else.
  FRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  for (QAction* a : {FUndo, FRedo, FHistory, FUndoButton, FRedoButton})
    a->setShortcutContext(Qt::WindowShortcut);
  connect(&main, &TJEXMain::ProjectAboutToBeReplaced, this, [this] { Watch(nullptr); });
  connect(&main, &TJEXMain::ProjectReplaced, this, [this](TContainer* project) { Watch(project); });
  Watch(&main.Project());
}

TUndoCommands::~TUndoCommands() { Watch(nullptr); }

void TUndoCommands::Watch(TContainer* project) {
  if (FProject == project)
    return;
  if (FProject)
    FProject->Unregister(this);
  FProject = project;
  if (FProject)
    FProject->Register(this);
  UpdateActions();
}

void TUndoCommands::UpdateActions() {
  const bool canUndo = FProject && FProject->History().CanUndo();
  const bool canRedo = FProject && FProject->History().CanRedo();
  const QString undo = MenuText(QStringLiteral("&Undo"), canUndo ? FProject->History().UndoName() : std::string());
  const QString redo = MenuText(QStringLiteral("&Redo"), canRedo ? FProject->History().RedoName() : std::string());
  FUndo->setText(undo);
  FUndo->setEnabled(canUndo);
  FRedo->setText(redo);
  FRedo->setEnabled(canRedo);
  FUndoButton->setEnabled(canUndo);
  FRedoButton->setEnabled(canRedo);
  // The buttons say what they would do, as the menu does.
  const QString undoTip = canUndo ? QString(undo).remove(0, 1).replace(QStringLiteral("&&"), QStringLiteral("&"))
                                  : QStringLiteral("Undo");
  const QString redoTip = canRedo ? QString(redo).remove(0, 1).replace(QStringLiteral("&&"), QStringLiteral("&"))
                                  : QStringLiteral("Redo");
  FUndoButton->setToolTip(undoTip);
  FUndoButton->setStatusTip(undoTip);
  FRedoButton->setToolTip(redoTip);
  FRedoButton->setStatusTip(redoTip);
  FHistory->setEnabled(canUndo || canRedo);
}

bool TUndoCommands::TextFieldTakes(bool undo) const {
  // Only when the field itself has something to take back; else the command is the project's,
  // as its text says.
  QWidget* focus = QApplication::focusWidget();
  if (auto* line = qobject_cast<QLineEdit*>(focus); line && !line->isReadOnly()) {
    if (undo ? !line->isUndoAvailable() : !line->isRedoAvailable())
      return false;
    undo ? line->undo() : line->redo();
    return true;
  }
  if (auto* text = qobject_cast<QTextEdit*>(focus); text && !text->isReadOnly()) {
    QTextDocument* doc = text->document();
    if (undo ? !doc->isUndoAvailable() : !doc->isRedoAvailable())
      return false;
    undo ? text->undo() : text->redo();
    return true;
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus); plain && !plain->isReadOnly()) {
    QTextDocument* doc = plain->document();
    if (undo ? !doc->isUndoAvailable() : !doc->isRedoAvailable())
      return false;
    undo ? plain->undo() : plain->redo();
    return true;
  }
  return false;
}

template <class F>
void TUndoCommands::Replay(F&& change) {
  if (!FProject)
    return;
  // Edits still waiting in the property pages and editors become the newest step first, so
  // that it is the one taken back (and nothing typed is lost under an older state).
  FMain.StorePropertyPages();
  TProjectHistory& history = FProject->History();
  if (history.StepOpen())
    return;
  change(history);
  FollowModel();
  UpdateActions();
}

void TUndoCommands::Undo() {
  if (TextFieldTakes(true))
    return;
  Replay([](TProjectHistory& h) { h.Undo(); });
}

void TUndoCommands::Redo() {
  if (TextFieldTakes(false))
    return;
  Replay([](TProjectHistory& h) { h.Redo(); });
}

void TUndoCommands::GoTo(int place) {
  Replay([place](TProjectHistory& h) { h.GoTo(place); });
}

void TUndoCommands::ShowHistory() {
  if (!FProject)
    return;
  FMain.StorePropertyPages();
  TUndoHistoryForm form(&FMain);
  form.Fill(FProject->History().StepNames(), FProject->History().Current());
  if (form.exec() == QDialog::Accepted && form.ChosenPlace() >= 0)
    GoTo(form.ChosenPlace());
}

void TUndoCommands::FollowModel() {
  // The navigator's nodes follow the model by themselves; the rest is brought in line here:
  // sheet windows repaint (or close with their sheet), floating windows of items that went
  // close, the others and the navigator's property page show their item as it is now.
  FMain.RefreshSheetWindows();
  QList<TNavigatorLink*> navigators = FMain.Navigators();
  if (TNavigatorLink* nav = FMain.Navigator(); nav && !navigators.contains(nav))
    navigators << nav;
  for (TNavigatorLink* n : navigators)
    n->ItemChanged(nullptr, false);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<TPropertyFrm*>(w);
        window && window->IsFloating() && window->isVisible() && !window->ItemGone && window->GetItem())
      window->UpdateItem(false);
}
