#pragma once
// TContainerPrp: the counts of a project's sheets, notes, links and attachments.
#include "PropertyForm.h"

class QLabel;
class TContainer;

class TContainerPrp : public TPropertyFrm {
  Q_OBJECT
public:
  explicit TContainerPrp(QWidget* parent = nullptr);

  void* GetItem() const override;
  // Fills the counts; stores nothing.
  bool UpdateItem(bool Store) override;
  void ShowItem(TContainer* container);

  QLabel* LB_NumSheets = nullptr;
  QLabel* LB_NumNotes = nullptr;
  QLabel* LB_NumRelations = nullptr;
  QLabel* LB_NumAttach = nullptr;

private:
  TContainer* FItem = nullptr;
};
