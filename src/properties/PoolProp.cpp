/*
 * Lists the items of one pool and lets the user open them in floating windows or drag them. A pool
 * window's ShowItem keeps its pool and calls ShowPool, which reaches UpdateItem(false) through the
 * base and so FillList, which rebuilds the rows. Each row carries the bare address of its item and
 * FPool names the pool behind the rows. An item can be deleted while its row stays, so opening and
 * dragging first look the address up in FPool and only then use the item.
 */
#include "PoolProp.h"

#include "Container.h"
#include "DragObjects.h"
#include "FileIcon.h"
#include "Items.h"
#include "ModelText.h"
#include "Pools.h"
#include "PropertyWindows.h"

#include <QDrag>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <unordered_set>

namespace {
constexpr int ItemRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;

// The list view hands its drag start to the pool window and takes no drops.
class TPoolListView : public QTreeWidget {
public:
  TPoolListView(QWidget* parent, std::function<void()> startDrag)
      : QTreeWidget(parent), FStartDrag(std::move(startDrag)) {}

protected:
  // Replaces Qt's own drag, which would carry the rows as model data instead of the pool's items.
  void startDrag(Qt::DropActions) override { FStartDrag(); }

private:
  std::function<void()> FStartDrag;
};
} // namespace

TPoolPrp::TPoolPrp(QWidget* parent) : TPropertyFrm(parent) {
  setWindowTitle(QStringLiteral("PoolPrp"));
  LV_Contents = new TPoolListView(this, [this] { StartDrag(); });
  LV_Contents->setObjectName(QStringLiteral("LV_Contents"));
  LV_Contents->setAccessibleName(QStringLiteral("Contents"));
  LV_Contents->setRootIsDecorated(false);
  LV_Contents->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LV_Contents->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LV_Contents->setDragEnabled(true);
  LV_Contents->setAcceptDrops(false);
  LV_Contents->setDragDropMode(QAbstractItemView::DragOnly);
  LV_Contents->setUniformRowHeights(true);
  LV_Contents->setIconSize(QSize(16, 16));
  // The base constructor installs a QVBoxLayout, which makes the cast valid. Stretch 1 gives the
  // list the height left under the title strip.
  static_cast<QVBoxLayout*>(layout())->addWidget(LV_Contents, 1);
  connect(LV_Contents, &QTreeWidget::itemDoubleClicked, this, [this] { LV_ContentsDblClick(); });
}

TPoolItem* TPoolPrp::RowItem(const QTreeWidgetItem* row) {
  return row ? static_cast<TPoolItem*>(row->data(0, ItemRole).value<void*>()) : nullptr;
}

int TPoolPrp::RowImage(const QTreeWidgetItem* row) {
  return row ? row->data(0, ImageRole).toInt() : -1;
}

// False for every row while no pool is set. The address is looked up, not followed, so this may be
// asked of a row whose item is gone.
bool TPoolPrp::RowAlive(const QTreeWidgetItem* row) const {
  return FPool && FPool->Contains(RowItem(row));
}

// A guard is null when its window was already deleted. Closing by itself only hides a widget,
// hence the deleteLater, which waits for the event loop in case the window is still handling an
// event.
void TPoolPrp::CloseOpened() {
  for (const QPointer<TPropertyFrm>& window : FOpened)
    if (window) {
      window->close();
      window->deleteLater();
    }
  FOpened.clear();
}

// The base ShowItem is named in full because the ShowItem(pool) of the derived windows hides it.
// It renews IL_Property and then fills the list through UpdateItem(false).
void TPoolPrp::ShowPool() {
  LV_Contents->setIconSize(QSize(16, 16));
  TPropertyFrm::ShowItem();
}

void TPoolPrp::FillList(const QString& title, const TPool* pool) {
  SetInfoBarText(title);
  LV_Contents->clear();
  LV_Contents->setColumnCount(1);
  LV_Contents->setHeaderLabels({QStringLiteral("Name")});
  LV_Contents->header()->resizeSection(0, 250);
  // Set even when null: the list is then empty and RowAlive answers false.
  FPool = pool;
  if (!pool)
    return;
  // Must come before the first ItemImage call, since the attachment window cuts back here the
  // image list that ItemImage adds to.
  BeforeFill();
  const int n = pool->Count();
  // The rows are gathered first and inserted in one call, so the view is not updated once per
  // item.
  QList<QTreeWidgetItem*> rows;
  rows.reserve(n);
  for (int i = 0; i < n; ++i) {
    TPoolItem* item = pool->Items(i);
    auto* row = new QTreeWidgetItem;
    std::string caption;
    if (auto* s = dynamic_cast<TSheetItem*>(item))
      caption = s->Caption();
    else if (auto* note = dynamic_cast<TNoteItem*>(item))
      caption = note->Caption();
    else if (auto* a = dynamic_cast<TAttachItem*>(item))
      caption = a->Caption();
    row->setText(0, jexui::ToQ(caption));
    row->setData(0, ItemRole, QVariant::fromValue(static_cast<void*>(item)));
    const int image = ItemImage(item);
    row->setData(0, ImageRole, image);
    row->setIcon(0, IL_Property.Image(image));
    rows.append(row);
  }
  LV_Contents->addTopLevelItems(rows);
}

// Picks the row, checks that its item still exists, chooses the window kind by the item's class,
// then fills the window before showing it.
TPropertyFrm* TPoolPrp::LV_ContentsDblClick() {
  const QList<QTreeWidgetItem*> selected = LV_Contents->selectedItems();
  if (selected.isEmpty())
    return nullptr;
  // The current row need not be selected: Ctrl+click can deselect it and leave it current. The
  // first selected row is taken then.
  QTreeWidgetItem* row = LV_Contents->currentItem() && LV_Contents->currentItem()->isSelected()
                             ? LV_Contents->currentItem()
                             : selected.first();
  if (!RowAlive(row))
    return nullptr; // deleted elsewhere since the list was filled
  TPoolItem* item = RowItem(row);
  TPropertyKind kind;
  TPoolItem* shown = item;
  bool attachment = false;
  if (dynamic_cast<TSheetItem*>(item)) {
    kind = TPropertyKind::Sheet;
  } else if (auto* note = dynamic_cast<TNoteItem*>(item)) {
    // An aggregation note stands for a sheet, so that sheet is opened. One without a sheet opens
    // as a plain note.
    if (note->IsAggregation() && note->AggSheet()) {
      kind = TPropertyKind::Sheet;
      shown = note->AggSheet();
    } else {
      kind = TPropertyKind::Note;
    }
  } else if (dynamic_cast<TAttachItem*>(item)) {
    kind = TPropertyKind::Attach;
    attachment = true;
  } else {
    return nullptr;
  }
  TPropertyFrm* window = CreatePropertyWindow(kind, this);
  if (!window)
    return nullptr;
  // Attachment windows get minimize and maximize buttons; sheet and note windows get only the
  // system menu and close.
  window->MakeFloating(this, !attachment);
  window->ShowProjectItem(Container(), shown);
  if (attachment) {
    // Without the main window's hook the window keeps its own height.
    const int height = PropertyServices().FloatingWindowHeight
                           ? PropertyServices().FloatingWindowHeight()
                           : window->height();
    window->setGeometry(0, 71, 250, height);
  }
  // Drops the entries of windows deleted since, so the list does not grow with each double click.
  std::erase_if(FOpened, [](const QPointer<TPropertyFrm>& w) { return w.isNull(); });
  FOpened.emplace_back(window);
  window->show();
  return window;
}

std::shared_ptr<TDragObject> TPoolPrp::LV_ContentsStartDrag() {
  if (LV_Contents->topLevelItemCount() == 0 || !FPool)
    return nullptr;
  // Rows whose item was deleted elsewhere are skipped; one pass over the pool, not one per row.
  std::unordered_set<const TPoolItem*> alive;
  alive.reserve(static_cast<size_t>(FPool->Count()));
  for (int i = 0, n = FPool->Count(); i < n; ++i)
    alive.insert(FPool->Items(i));
  // The first row with a living item decides the kind of drag, whether it is selected or not. With
  // three sheets and only the last two selected, the first sheet gives a TDragSheets, and the loop
  // below adds the other two.
  TPoolItem* first = nullptr;
  for (int i = 0; i < LV_Contents->topLevelItemCount() && !first; ++i)
    if (TPoolItem* item = RowItem(LV_Contents->topLevelItem(i)); alive.count(item))
      first = item;
  std::shared_ptr<TMultiDragObject> drag;
  if (dynamic_cast<TSheetItem*>(first))
    drag = std::make_shared<TDragSheets>(this);
  else if (dynamic_cast<TNoteItem*>(first))
    drag = std::make_shared<TDragNotes>(this);
  else if (dynamic_cast<TAttachItem*>(first))
    drag = std::make_shared<TDragAttach>(this);
  else
    return nullptr;
  // Items are added in list order, not in the order they were clicked.
  for (int i = 0; i < LV_Contents->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = LV_Contents->topLevelItem(i);
    if (row->isSelected() && alive.count(RowItem(row)))
      drag->AddItem(RowItem(row));
  }
  if (drag->Count() == 0)
    return nullptr;
  return drag;
}

void TPoolPrp::StartDrag() {
  std::shared_ptr<TDragObject> object = LV_ContentsStartDrag();
  if (!object)
    return;
  // Qt deletes the QDrag and its mime data after the drag. The mime data takes over the shared
  // pointer, so the drag object lives as long as it is needed.
  auto* drag = new QDrag(this);
  drag->setMimeData(new TDragMimeData(std::move(object)));
  // Blocks until the drop or cancel. The result is not used: this window changes nothing in its
  // list afterwards.
  drag->exec(Qt::CopyAction | Qt::MoveAction);
}

// ---------------------------------------------------------------- the three pools

TSheetPoolPrp::TSheetPoolPrp(QWidget* parent) : TPoolPrp(parent) {
  setObjectName(QStringLiteral("SheetPoolPrp"));
  setWindowTitle(QStringLiteral("Sheets"));
}

void* TSheetPoolPrp::GetItem() const {
  return FItem;
}

void TSheetPoolPrp::ShowItem(TSheetPool* pool) {
  if (pool != FItem)
    FItem = pool;
  // Runs for the same pool too, so showing it again refreshes the rows.
  ShowPool();
}

// A pool window has nothing to write back, so a store does nothing and does not refresh the sheet
// windows either.
bool TSheetPoolPrp::UpdateItem(bool Store) {
  if (!Store)
    FillList(QStringLiteral("Project Sheets"), FItem);
  return true;
}

int TSheetPoolPrp::ItemImage(TPoolItem*) {
  return NavImage::Sheet;
}

TNotePoolPrp::TNotePoolPrp(QWidget* parent) : TPoolPrp(parent) {
  setObjectName(QStringLiteral("NotePoolPrp"));
  setWindowTitle(QStringLiteral("NotePoolPrp"));
  setProperty("helpContext", 2128);
}

void* TNotePoolPrp::GetItem() const {
  return FItem;
}

void TNotePoolPrp::ShowItem(TNotePool* pool) {
  if (pool != FItem)
    FItem = pool;
  ShowPool();
}

bool TNotePoolPrp::UpdateItem(bool Store) {
  if (!Store)
    FillList(QStringLiteral("Project Notes"), FItem);
  return true;
}

int TNotePoolPrp::ItemImage(TPoolItem* item) {
  // The cast relies on a note pool holding only notes. Aggregations get the sheet image, in line
  // with the double click that opens their sheet.
  return static_cast<TNoteItem*>(item)->IsAggregation() ? NavImage::Sheet : NavImage::Note;
}

TAttachPoolPrp::TAttachPoolPrp(QWidget* parent) : TPoolPrp(parent) {
  setObjectName(QStringLiteral("AttachPoolPrp"));
  setWindowTitle(QStringLiteral("Attachments"));
  setProperty("helpContext", 2131);
}

void* TAttachPoolPrp::GetItem() const {
  return FItem;
}

void TAttachPoolPrp::ShowItem(TAttachPool* pool) {
  if (pool != FItem)
    FItem = pool;
  ShowPool();
}

bool TAttachPoolPrp::UpdateItem(bool Store) {
  if (!Store)
    FillList(QStringLiteral("Project Attachments"), FItem);
  return true;
}

void TAttachPoolPrp::BeforeFill() {
  // Removes the file icons added by the previous fill. Otherwise each refill would append another
  // set; this way the first icon gets index 5 every time.
  IL_Property.CutBackTo(5);
}

// Each call that finds an icon for the file's location appends it to IL_Property, so it should run
// once per row and fill. Without an icon the general attachment image is used.
int TAttachPoolPrp::ItemImage(TPoolItem* item) {
  auto* a = static_cast<TAttachItem*>(item);
  if (std::optional<QIcon> icon = AssociatedFileIcon(a->Location()))
    return IL_Property.Add(*icon);
  return NavImage::Attachment;
}
