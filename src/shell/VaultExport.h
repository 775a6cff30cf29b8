#pragma once
// The main window's Markdown folder commands: the project as a folder of Markdown notes and
// canvases (a folder that holds files already is written into only after a question), and such
// a folder into the project. Folders are chosen and messages shown through the prompter.
#include <QObject>

class QWidget;
class TContainer;
class TSheetItem;

class TVaultExporter : public QObject {
  Q_OBJECT
public:
  explicit TVaultExporter(QObject* parent = nullptr) : QObject(parent) {}

  // False when cancelled or failed (the failure shown).
  bool Export(QWidget* owner, TContainer& project);
  // The first new sheet (nullptr when none, cancelled or refused; a refused folder adds nothing).
  TSheetItem* Import(QWidget* owner, TContainer& project, bool* imported = nullptr);
};
