#pragma once
// The project's list of relation types: add, rename in place, delete unused ones. Nothing
// reaches the project before OK: Cancel (or closing the dialog) leaves it as it was.
#include <QDialog>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TContainer;
class TRelationItem;

class TRelationForm : public QDialog {
  Q_OBJECT
public:
  explicit TRelationForm(QWidget* parent = nullptr);

  QTreeWidget* LV_Relations = nullptr;
  QPushButton* BTN_Add = nullptr;
  QPushButton* BTN_Delete = nullptr;
  QPushButton* BTN_Ok = nullptr;
  QPushButton* BTN_Cancel = nullptr;
  QPushButton* BitBtn1 = nullptr;

  TContainer* Container = nullptr;

  void SetContainer(TContainer* container) { Container = container; }
  // Fills the list from the project; throws when no project was set.
  void FormShow();
  void BTN_AddClick();
  void BTN_DeleteClick();
  // Refuses twin and blank names; otherwise deletes, renames and adds as the rows say.
  void BTN_OkClick();
  void Button1Click();

  // The relation type a row stands for; nullptr for a row added while the dialog is open.
  static TRelationItem* RowRelation(const QTreeWidgetItem* row);
  // Stored types whose rows were deleted; they leave the project at OK.
  const std::vector<TRelationItem*>& PendingDeletes() const { return FDeleted; }

  void done(int result) override;

private:
  // A row renamed to nothing or to another row's name gets its last name back, with a message.
  void RowEdited(QTreeWidgetItem* row);
  bool NameTaken(const QString& text, const QTreeWidgetItem* except) const;
  std::vector<TRelationItem*> FDeleted;
};

// The relation types command of the main window: the one dialog, given the project, shown
// modally. Sheet windows are refreshed afterwards so that renamed types show on the links.
void ShowRelationTypes(QWidget* owner, TContainer& project);
TRelationForm* RelationForm(QWidget* owner);
