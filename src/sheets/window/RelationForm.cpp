/*
 * Shows a project's relation types as an editable list and stores the changes when OK is pressed.
 * The rows are a working copy: each carries its relation, or null for a new type, and adding,
 * renaming or deleting changes only the rows and FDeleted. OK checks all names first, then
 * deletes, renames and adds in the project; Cancel leaves the project as it was. The container
 * must be set before FormShow fills the list, and the rows must be cleared after use because they
 * point into the project. ShowRelationTypes keeps that order.
 */
#include "RelationForm.h"

#include "Container.h"
#include "HelpPages.h"
#include "Prompter.h"
#include "SheetErrors.h"
#include "SheetText.h"
#include "SheetWindowServices.h"

#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

namespace {
QPushButton* AddButton(QWidget* parent, const char* name, const QString& text, int x, int y,
                       int w = 75) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(x, y, w, 25);
  return b;
}

// Both roles sit on column 0. RelationRole holds the relation's address as an integer, 0 for a row
// that is not yet in the project.
constexpr int RelationRole = Qt::UserRole + 1;
constexpr int NameRole = Qt::UserRole + 2; // the row's last accepted name

const QString BlankName = QStringLiteral("A relation type needs a name.");

// A name of spaces alone is blank, but names are not trimmed when stored or compared: "Causes" and
// "Causes " are two names.
bool Blank(const QString& text) { return text.trimmed().isEmpty(); }

QString TwinName(const QString& text) {
  return QStringLiteral("There is a relation type \"%1\" already.").arg(text);
}

std::string ToModelText(const QString& text) { return text.toStdString(); }
} // namespace

TRelationForm::TRelationForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("RelationForm"));
  setWindowTitle(QStringLiteral("Relation Type Maintenance"));
  setFixedSize(420, 189);
  setProperty("helpContext", 2108);

  LV_Relations = new QTreeWidget(this);
  LV_Relations->setObjectName(QStringLiteral("LV_Relations"));
  LV_Relations->setAccessibleName(QStringLiteral("Relation types"));
  LV_Relations->setGeometry(0, 0, 420, 153);
  LV_Relations->setColumnCount(1);
  LV_Relations->setHeaderLabels({QStringLiteral("Relation type")});
  LV_Relations->setColumnWidth(0, 415);
  LV_Relations->setRootIsDecorated(false);
  LV_Relations->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LV_Relations->setEditTriggers(QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed);
  LV_Relations->header()->setSectionsClickable(false);
  LV_Relations->setMouseTracking(true); // hot tracking
  LV_Relations->setStyleSheet(
      QStringLiteral("QTreeView::item { border-bottom: 1px solid palette(midlight); }"));
  // itemChanged comes for any change of a row's data or flags, not just for typed names, so code
  // that changes rows itself has to block the list's signals.
  connect(LV_Relations, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row) { RowEdited(row); });

  BTN_Add = AddButton(this, "BTN_Add", QStringLiteral("&Add"), 8, 160);
  BTN_Delete = AddButton(this, "BTN_Delete", QStringLiteral("&Delete"), 115, 160);
  BTN_Ok = AddButton(this, "BTN_Ok", QStringLiteral("&Ok"), 218, 160);
  BTN_Cancel = AddButton(this, "BTN_Cancel", QStringLiteral("&Cancel"), 298, 160);
  BitBtn1 = AddButton(this, "BitBtn1", QStringLiteral("?"), 393, 160, 25);
  BitBtn1->setToolTip(QStringLiteral("Help"));
  BTN_Ok->setDefault(true);
  connect(BTN_Add, &QPushButton::clicked, this, [this] { BTN_AddClick(); });
  connect(BTN_Delete, &QPushButton::clicked, this, [this] { BTN_DeleteClick(); });
  connect(BTN_Ok, &QPushButton::clicked, this, [this] { BTN_OkClick(); });
  connect(BTN_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TRelationItem* TRelationForm::RowRelation(const QTreeWidgetItem* row) {
  return reinterpret_cast<TRelationItem*>(row->data(0, RelationRole).value<quintptr>());
}

namespace {
// A row of the list: the list is sorted as the user reads names, ignoring case ("alpha" before
// "Safety"), as the new-link dialog offers them.
class TRelationRow : public QTreeWidgetItem {
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override {
    return QString::compare(text(0), other.text(0), Qt::CaseInsensitive) < 0;
  }
};
} // namespace

static QTreeWidgetItem* NewRow(QTreeWidget* list, const QString& caption, TRelationItem* r) {
  // Without the blocker the calls below would reach RowEdited with a half-built row whose NameRole
  // is not set yet.
  const QSignalBlocker quiet(list);
  auto* row = new TRelationRow(list, QStringList{caption});
  row->setFlags(row->flags() | Qt::ItemIsEditable);
  row->setData(0, RelationRole, QVariant::fromValue(reinterpret_cast<quintptr>(r)));
  row->setData(0, NameRole, caption);
  return row;
}

// Case counts here, unlike in the sort order: "Safety" and "safety" may both exist. A row being
// renamed is passed as except so that it does not clash with itself; nullptr compares with every
// row.
bool TRelationForm::NameTaken(const QString& text, const QTreeWidgetItem* except) const {
  for (int i = 0; i < LV_Relations->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = LV_Relations->topLevelItem(i);
    if (row != except && row->text(0) == text)
      return true;
  }
  return false;
}

void TRelationForm::RowEdited(QTreeWidgetItem* row) {
  const QString text = row->text(0);
  const QString refusal = Blank(text) ? BlankName : NameTaken(text, row) ? TwinName(text) : QString();
  // Both setData and setText below emit itemChanged and would call this method again.
  const QSignalBlocker quiet(LV_Relations);
  if (refusal.isEmpty()) {
    // A later refusal falls back to this name: after "Causes" is renamed to "Blocks", clearing the
    // text brings back "Blocks", not "Causes".
    row->setData(0, NameRole, text);
    return;
  }
  row->setText(0, row->data(0, NameRole).toString());
  // The row's editor is still committing: a modal box now would free it under the list's feet.
  QTimer::singleShot(0, this, [refusal] {
    Prompter().Message(refusal, TPrompter::Kind::Information, TPrompter::Ok);
  });
}

void TRelationForm::FormShow() {
  if (!Container)
    throw EInvalidPointer("TRelationForm: Member not initialized...");
  // The form is kept between uses, so rows and pending deletions from an earlier showing have to
  // go first.
  LV_Relations->clear();
  FDeleted.clear();
  for (int i = 0; i < Container->RelationCount(); ++i) {
    TRelationItem* r = Container->Relation(i);
    NewRow(LV_Relations, FromModelText(r->Caption()), r);
  }
  LV_Relations->sortItems(0, Qt::AscendingOrder);
}

void TRelationForm::BTN_AddClick() {
  QString text = QStringLiteral("New Relation");
  if (!Prompter().Input(QStringLiteral("Create new relation"), QStringLiteral("Relation type "), text))
    return;
  if (Blank(text) || NameTaken(text, nullptr)) {
    Prompter().Message(Blank(text) ? BlankName : TwinName(text), TPrompter::Kind::Information, TPrompter::Ok);
    return;
  }
  // The new row goes to the end and stays there, since the list is sorted only in FormShow. Its
  // null relation makes OK add it to the project.
  NewRow(LV_Relations, text, nullptr);
}

void TRelationForm::BTN_DeleteClick() {
  if (LV_Relations->selectedItems().isEmpty()) {
    Prompter().Message(QStringLiteral("No relation selected !"), TPrompter::Kind::Information,
                       TPrompter::Ok);
    return;
  }
  // Runs backwards because deleting a row moves the later ones up: with rows 1 and 2 selected, row
  // 2 goes first and row 1 keeps its index.
  for (int i = LV_Relations->topLevelItemCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* row = LV_Relations->topLevelItem(i);
    if (!row->isSelected())
      continue;
    TRelationItem* r = RowRelation(row);
    if (r) {
      // A type still in use keeps its row, and the loop goes on with the other selected rows. The
      // message shows the stored caption, which can differ from a name just typed into the row.
      const int used = r->Links().MemberCount();
      if (used > 0) {
        Prompter().Message(QStringLiteral("Relation \"%1\" is still used by %2 link(s)")
                               .arg(FromModelText(r->Caption()))
                               .arg(used),
                           TPrompter::Kind::Information, TPrompter::Ok);
        continue;
      }
      // The relation is only noted here and stays in the project until OK, so Cancel keeps it.
      FDeleted.push_back(r);
      // Deleting the item also takes it out of the tree.
      delete row;
    } else if (Prompter().Message(QStringLiteral("Delete relation type ?"),
                                  TPrompter::Kind::Confirmation,
                                  TPrompter::Yes | TPrompter::No) == TPrompter::Yes) {
      delete row;
    }
  }
}

void TRelationForm::BTN_OkClick() {
  // This check and the next go through the whole list before anything is stored, so a refusal
  // leaves the project untouched and the dialog open.
  std::set<QString> seen;
  for (int i = 0; i < LV_Relations->topLevelItemCount(); ++i)
    if (!seen.insert(LV_Relations->topLevelItem(i)->text(0)).second) {
      Prompter().Message(QStringLiteral("There are relation types with similar names..."),
                         TPrompter::Kind::Information, TPrompter::Ok);
      return;
    }
  for (int i = 0; i < LV_Relations->topLevelItemCount(); ++i)
    if (Blank(LV_Relations->topLevelItem(i)->text(0))) {
      Prompter().Message(BlankName, TPrompter::Kind::Information, TPrompter::Ok);
      return;
    }
  // A type deleted here had no links when its row went, and nothing can have linked to it
  // since while the dialog was open; it is checked again all the same.
  for (TRelationItem* r : FDeleted)
    if (Container->RelationPool().Contains(r) && r->Links().MemberCount() == 0)
      r->Delete();
  // The deleted relations must not be reached through this list again. Deleting before the loop
  // below also means a name freed by a deletion is gone before a row takes it over.
  FDeleted.clear();
  for (int i = 0; i < LV_Relations->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = LV_Relations->topLevelItem(i);
    const std::string caption = ToModelText(row->text(0));
    // A row with a relation gets its caption written even when it is unchanged; a row without one
    // becomes a new relation.
    if (TRelationItem* r = RowRelation(row)) {
      r->SetCaption(caption);
    } else {
      TRelation record;
      record.Caption = caption;
      Container->AddRelation(record);
    }
  }
  done(QDialog::Accepted);
}

// OK, Cancel and closing the window all end here, so no pending deletion outlives the dialog. The
// rows are left for the caller to clear.
void TRelationForm::done(int result) {
  FDeleted.clear(); // whatever was not stored is forgotten
  QDialog::done(result);
}

void TRelationForm::Button1Click() { OpenHelpPage(QStringLiteral("html/createrelationtype.htm")); }

// One form serves the whole program; the owner counts only when the form is made. The QPointer
// turns null if that owner destroys it, and the next call makes another.
TRelationForm* RelationForm(QWidget* owner) {
  static QPointer<TRelationForm> form;
  if (!form)
    form = new TRelationForm(owner);
  return form;
}

void ShowRelationTypes(QWidget* owner, TContainer& project) {
  TRelationForm* form = RelationForm(owner);
  // FormShow throws without a container, and it is an ordinary method that has to be called before
  // the dialog is run, not a show event.
  form->SetContainer(&project);
  form->FormShow();
  const int result = ExecModal(*form);
  form->LV_Relations->clear(); // the rows refer into the project, which may be replaced
  // Nothing in the project changes on Cancel, so the sheet windows are refreshed only after OK,
  // and only when that service is set.
  if (result == QDialog::Accepted && SheetWindowServices().RefreshSheetWindows)
    SheetWindowServices().RefreshSheetWindows();
}
