/*
 * Shows the project's steps as rows and hands back the row the user picks. Fill puts a start row
 * before the steps, which makes row numbers equal to places in the history. The button and the
 * activation of a row both end in Choose, which records the row and accepts the dialog; the caller
 * reads the place after that.
 */
#include "UndoHistoryForm.h"

#include "ShellText.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

TUndoHistoryForm::TUndoHistoryForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("UndoHistoryForm"));
  setWindowTitle(QStringLiteral("Undo History"));
  LB_Steps = new QListWidget(this);
  LB_Steps->setObjectName(QStringLiteral("LB_Steps"));
  BT_GoTo = new QPushButton(QStringLiteral("&Go To"), this);
  BT_GoTo->setObjectName(QStringLiteral("BT_GoTo"));
  BT_GoTo->setDefault(true);
  BT_Close = new QPushButton(QStringLiteral("&Close"), this);
  BT_Close->setObjectName(QStringLiteral("BT_Close"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BT_GoTo);
  buttons->addWidget(BT_Close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LB_Steps);
  layout->addLayout(buttons);
  resize(360, 420);
  connect(BT_GoTo, &QPushButton::clicked, this, &TUndoHistoryForm::Choose);
  connect(BT_Close, &QPushButton::clicked, this, &QDialog::reject);
  connect(LB_Steps, &QListWidget::itemActivated, this, &TUndoHistoryForm::Choose);
}

void TUndoHistoryForm::Fill(const std::vector<std::string>& steps, int current) {
  LB_Steps->clear();
  LB_Steps->addItem(QStringLiteral("(Start)"));
  for (const std::string& s : steps)
    LB_Steps->addItem(FromModel(s));
  const QColor undone = palette().color(QPalette::Disabled, QPalette::Text);
  // With four steps and current = 2, rows 3 and 4 are greyed.
  for (int row = current + 1; row < LB_Steps->count(); ++row)
    LB_Steps->item(row)->setForeground(undone);
  LB_Steps->setCurrentRow(current);
  if (QListWidgetItem* item = LB_Steps->item(current))
    LB_Steps->scrollToItem(item);
}

void TUndoHistoryForm::Choose() {
  // With no row selected the dialog stays open and the chosen place is unchanged.
  if (LB_Steps->currentRow() < 0)
    return;
  FChosen = LB_Steps->currentRow();
  accept();
}
