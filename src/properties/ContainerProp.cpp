/*
 * Shows four counts of a project and writes nothing back to it. ShowItem remembers the container
 * and hands over to the base window; UpdateItem(false) reads the counts anew into the labels, so
 * they are a snapshot from the last fill.
 */
#include "ContainerProp.h"

#include "Container.h"
#include "ModelText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TContainerPrp::TContainerPrp(QWidget* parent) : TPropertyFrm(parent) {
  setObjectName(QStringLiteral("ContainerPrp"));
  setWindowTitle(QStringLiteral("Project Statistics"));
  setProperty("helpContext", 1010);
  auto* box = new QGroupBox(QStringLiteral("Project Statistics"), this);
  auto* grid = new QGridLayout(box);
  // The placeholder text stays visible until the first UpdateItem(false) with a container replaces
  // it.
  auto row = [&](int r, const char* caption, const char* name, const char* placeholder) {
    grid->addWidget(new QLabel(QString::fromLatin1(caption), box), r, 0);
    auto* value = new QLabel(QString::fromLatin1(placeholder), box);
    value->setObjectName(QString::fromLatin1(name));
    grid->addWidget(value, r, 1);
    return value;
  };
  LB_NumSheets = row(0, "Sheets: ", "LB_NumSheets", "Sheets#");
  LB_NumNotes = row(1, "Notes: ", "LB_NumNotes", "Notes#");
  LB_NumRelations = row(2, "Relations:", "LB_NumRelations", "Relations#");
  LB_NumAttach = row(3, "Attachments: ", "LB_NumAttach", "Attach#");
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(4, 1);
  // Relies on the base constructor having installed a QVBoxLayout, as the cast is not checked.
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  layout->addWidget(box, 1);
}

void* TContainerPrp::GetItem() const {
  return FItem;
}

void TContainerPrp::ShowItem(TContainer* container) {
  if (container != FItem)
    FItem = container;
  TPropertyFrm::ShowItem();
}

bool TContainerPrp::UpdateItem(bool Store) {
  // A store request succeeds without doing anything, and so does a fill without a container.
  if (Store || !FItem)
    return true;
  SetInfoBarText(QStringLiteral("Project - ") + jexui::PathToQ(FItem->FileName()));
  LB_NumSheets->setText(QString::number(FItem->SheetCount()));
  LB_NumNotes->setText(QString::number(FItem->NoteCount()));
  LB_NumRelations->setText(QString::number(FItem->LinkCount()));
  LB_NumAttach->setText(QString::number(FItem->AttachmentCount()));
  return true;
}
