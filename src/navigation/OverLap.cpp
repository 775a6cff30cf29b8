/*
 * Builds the overlap window, with a sheet list and a notes list side by side, and turns what the
 * user does in them into calls of the handlers its owner assigns; a handler left empty is skipped.
 * The sheet list is filled here from the project, while the notes list is only created and cleared
 * here and gets its entries from outside. Sheet entries hold bare pointers to the project's items,
 * so they have to be dropped or refilled before anyone uses an entry of a sheet that is gone.
 * Closing the window writes its place to the settings.
 */
#include "OverLap.h"

#include "Container.h"
#include "HelpPages.h"
#include "Items.h"
#include "ModelText.h"
#include "Settings.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
constexpr int SheetRole = Qt::UserRole;

// The notes list hands its drag start to the window's owner.
class TNotesList : public QListWidget {
public:
  // Keeps the address of the window's OnStartDrag, not a copy, because the owner assigns that
  // handler only after this list has been constructed.
  TNotesList(QWidget* parent, std::function<void()>* startDrag)
      : QListWidget(parent), FStartDrag(startDrag) {}

protected:
  // The base method is not called, so Qt's own item drag never starts; without a handler, dragging
  // does nothing.
  void startDrag(Qt::DropActions) override {
    if (*FStartDrag)
      (*FStartDrag)();
  }

private:
  std::function<void()>* FStartDrag;
};
} // namespace

TOverLp::TOverLp(TContainer* project, QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("OverLp"));
  setWindowTitle(QStringLiteral("Overlap"));
  setToolTip(QStringLiteral("Open window in tree and other one here"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  Label1 = new QLabel(QStringLiteral("Sheets"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  OvlpSheet = new QListWidget(this);
  OvlpSheet->setObjectName(QStringLiteral("OvlpSheet"));
  OvlpSheet->setSelectionMode(QAbstractItemView::SingleSelection);
  OvlpSheet->installEventFilter(this);
  Label2 = new QLabel(QStringLiteral("Notes"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  ListBox1 = new TNotesList(this, &OnStartDrag);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListBox1->setDragEnabled(true);
  ListBox1->setDragDropMode(QAbstractItemView::DragOnly);
  BitBtn4 = new QPushButton(QStringLiteral("?"), this);
  BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
  connect(BitBtn4, &QPushButton::clicked, this, [this] { HelpClick(); });
  FillSheets(project);
  connect(OvlpSheet, &QListWidget::itemSelectionChanged, this, [this] {
    if (OnSheetChosen)
      OnSheetChosen();
  });
  resize(200, 120);
  // Qt holds back the resize event of a window not yet shown, so the first layout is done by hand.
  ArrangeControls();
}

TSheetItem* TOverLp::EntrySheet(int row) const {
  QListWidgetItem* entry = OvlpSheet->item(row);
  return entry ? static_cast<TSheetItem*>(entry->data(SheetRole).value<void*>()) : nullptr;
}

void TOverLp::FillSheets(TContainer* project) {
  const QListWidgetItem* current = OvlpSheet->selectedItems().value(0);
  // The old pointer is only compared with the project's sheets below, never followed, so it may
  // belong to a sheet already deleted.
  const TSheetItem* chosen = current ? EntrySheet(OvlpSheet->row(current)) : nullptr;
  // Clearing and reselecting would otherwise call OnSheetChosen although the user chose nothing.
  const QSignalBlocker quiet(OvlpSheet);
  OvlpSheet->clear();
  if (!project)
    return;
  for (int i = 0, n = project->SheetCount(); i < n; ++i) {
    TSheetItem* sheet = project->Sheet(i);
    auto* entry = new QListWidgetItem(jexui::ToQ(sheet->Caption()), OvlpSheet);
    entry->setData(SheetRole, QVariant::fromValue(static_cast<void*>(sheet)));
    if (sheet == chosen) {
      entry->setSelected(true);
      OvlpSheet->setCurrentItem(entry);
    }
  }
}

void TOverLp::ForgetProject() {
  OvlpSheet->clear();
  ListBox1->clear();
}

void TOverLp::HelpClick() {
  OpenHelpPage(QStringLiteral("html/overlap.htm"));
}

void TOverLp::ArrangeControls() {
  // At 200 by 120 each list is 90 wide and 39 high, the notes list starts at x 98, and the button
  // sits at 163, 63, flush with the right edge of the notes list.
  const int listWidth = (width() - 20) / 2;
  const int listHeight = height() - 81;
  const int top = 20;
  Label1->setGeometry(4, 2, listWidth, 16);
  OvlpSheet->setGeometry(4, top, listWidth, listHeight);
  const int notesLeft = 4 + listWidth + 4;
  ListBox1->setGeometry(notesLeft, top, listWidth, listHeight);
  Label2->setGeometry(notesLeft, 2, listWidth, 16);
  BitBtn4->setGeometry(notesLeft + listWidth - 25, top + listHeight + 4, 25, 25);
}

void TOverLp::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangeControls();
}

void TOverLp::closeEvent(QCloseEvent* event) {
  FTop = y();
  FLeft = x();
  FHeight = height();
  FWidth = width();
  TSettings settings;
  settings.WriteInteger(SettingNames::OverlapTop, FTop);
  settings.WriteInteger(SettingNames::OverlapLeft, FLeft);
  settings.WriteInteger(SettingNames::OverlapHeight, FHeight);
  settings.WriteInteger(SettingNames::OverlapWidth, FWidth);
  QWidget::closeEvent(event);
}

bool TOverLp::eventFilter(QObject* watched, QEvent* event) {
  // The handler runs before the list sees the key, and the event is then passed on, so the list's
  // own keyboard handling still works.
  if (watched == OvlpSheet && event->type() == QEvent::KeyRelease && OnSheetKeyUp)
    OnSheetKeyUp();
  return QWidget::eventFilter(watched, event);
}
