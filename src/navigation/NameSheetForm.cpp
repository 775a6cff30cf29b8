/*
 * Builds a small dialog with one line of text and an Okay button, lets AskSheetName run it
 * modally, and puts the prompt back afterwards so that one instance can be asked repeatedly.
 */
#include "NameSheetForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString Prompt = QStringLiteral("Type Sheet Name");
}

TNameSheetForm2::TNameSheetForm2(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("NameSheetForm2"));
  setWindowTitle(QStringLiteral("New Sheet"));
  resize(198, 87);
  auto* layout = new QVBoxLayout(this);
  Edit1 = new QLineEdit(Prompt, this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  BitBtn1 = new QPushButton(QStringLiteral("Okay"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  layout->addWidget(Edit1);
  layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

QString TNameSheetForm2::AskSheetName() {
  exec();
  const QString name = Edit1->text();
  Edit1->setText(Prompt);
  return name;
}

void TNameSheetForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Done on each show, so that the first key typed replaces the whole prompt.
  Edit1->setFocus();
  Edit1->selectAll();
}
