// The navigator's side of the overlap window: opening it, the overlap of the sheet selected in
// the tree with the sheet chosen in the window, and the drag of a note from its notes list.
#include "Navigator.h"

#include "Container.h"
#include "DragObjects.h"
#include "Items.h"
#include "ModelText.h"
#include "OverLap.h"
#include "OverlapFinder.h"
#include "QtTreeControl.h"
#include "Settings.h"

#include <QDrag>
#include <QListWidget>

TOverLp* TNavForm::OverLp() const {
  return FOverLp;
}

QWidget* TNavForm::OverlapWindow() {
  return FOverLp;
}

void TNavForm::RecreateOverLp() {
  if (FOverLp) {
    // The one window there is comes to the front, with the sheets the project has now.
    FOverLp->FillSheets(FProject);
    FOverLp->show();
    FOverLp->raise();
    FOverLp->activateWindow();
    return;
  }
  auto* window = new TOverLp(FProject, this);
  window->OnSheetKeyUp = [this, window] { OverlapSheetKeyUp(window); };
  window->OnSheetChosen = [this, window] { OverlapSheetKeyUp(window); };
  window->OnStartDrag = [this, window] {
    std::shared_ptr<TDragObject> object = OverlapDrag(window);
    if (!object)
      return;
    auto* drag = new QDrag(window->ListBox1);
    drag->setMimeData(new TDragMimeData(std::move(object)));
    drag->exec(Qt::CopyAction | Qt::MoveAction);
  };
  FOverLp = window;
  PlaceOverlapWindow(window);
}

void TNavForm::CloseOverLp() {
  if (!FOverLp)
    return;
  TOverLp* window = FOverLp;
  FOverLp = nullptr;
  window->ForgetProject();
  window->close(); // stores where it was
  window->deleteLater();
}

void TNavForm::PlaceOverlapWindow(TOverLp* window) {
  TSettings settings;
  int top = 0, left = window->x(), height = window->height(), width = 200;
  if (settings.ValueExists(SettingNames::OverlapTop)) {
    top = settings.ReadInteger(SettingNames::OverlapTop).value_or(0);
    left = settings.ReadInteger(SettingNames::OverlapLeft).value_or(left);
    height = settings.ReadInteger(SettingNames::OverlapHeight).value_or(height);
    width = settings.ReadInteger(SettingNames::OverlapWidth).value_or(width);
  }
  if (top == 0) {
    // Docked along the right edge of the main window, its full height.
    const QRect main =
        window->parentWidget() ? window->parentWidget()->window()->geometry() : QRect();
    left = main.x() + main.width() - width;
    top = main.y();
    height = main.height();
  }
  window->setGeometry(left, top, width, height);
}

void TNavForm::OvlapLoop() {
  if (!FOverLp)
    return;
  FOverLp->ListBox1->clear();
  OvlapLoop(FOverLp);
}

void TNavForm::OvlapLoop(TOverLp* window) {
  TNode selected = FTree->Selected();
  if (!selected || !window || !FProject)
    return;
  // The captions below a sheet's node in the tree.
  const auto below = [this](const TSheetItem* sheet) {
    TCaptionList captions;
    if (const auto* first = sheet->TreeNodes().MemberAs<TTreeNodeItem>(0))
      for (int k = 0, m = FTree->ChildCount(first->Node()); k < m; ++k)
        captions.push_back(FTree->Caption(FTree->Child(first->Node(), k)));
    return captions;
  };
  // A: every sheet named as the node selected in the tree. B: every sheet, once for each
  // chosen entry of the window's list that names it; a sheet without a node has nothing below.
  const std::string caption = FTree->Caption(selected);
  std::vector<TCaptionList> sheetsA, sheetsB;
  for (int i = 0, n = FProject->SheetCount(); i < n; ++i)
    if (FProject->Sheet(i)->Caption() == caption)
      sheetsA.push_back(below(FProject->Sheet(i)));
  for (int i = 0, n = FProject->SheetCount(); i < n; ++i) {
    TSheetItem* b = FProject->Sheet(i);
    if (!b->TreeNodes().MemberAs<TTreeNodeItem>(0))
      continue;
    for (int row = 0; row < window->OvlpSheet->count(); ++row) {
      QListWidgetItem* entry = window->OvlpSheet->item(row);
      if (entry->isSelected() && jexui::ToModel(entry->text()) == b->Caption())
        sheetsB.push_back(below(b));
    }
  }
  QStringList found;
  for (const std::string& c : OverlapCaptions(sheetsA, sheetsB))
    found << jexui::ToQ(c);
  window->ListBox1->addItems(found);
}

void TNavForm::OverlapSheetKeyUp(TOverLp* window) {
  window->ListBox1->clear();
  OvlapLoop(window);
}

std::shared_ptr<TDragObject> TNavForm::OverlapDrag(TOverLp* window) {
  if (!window || !FProject)
    return nullptr;
  std::vector<std::string> chosen;
  for (int row = 0; row < window->ListBox1->count(); ++row)
    if (QListWidgetItem* entry = window->ListBox1->item(row); entry->isSelected())
      chosen.push_back(jexui::ToModel(entry->text()));
  // The note nodes of the pool, in pool order.
  TCaptionList captions;
  std::vector<TNoteItem*> notes;
  TNoteTreePool& pool = FProject->NoteTreePool();
  for (int i = 0, n = pool.Count(); i < n; ++i) {
    TNode node = pool.Items(i)->Node();
    if (!node)
      continue;
    if (TNoteItem* note = FTree->Data(node).Note()) {
      captions.push_back(FTree->Caption(node));
      notes.push_back(note);
    }
  }
  const int at = OverlapDragNode(chosen, captions);
  if (at < 0)
    return nullptr;
  auto drag = std::make_shared<TDragNotes>(this);
  drag->AddItem(notes[static_cast<std::size_t>(at)]);
  return drag;
}
