/*
 * Turns Qt events on the tree into TNavTreeEvents calls and keeps no state beyond the pointer to
 * the receiver. Where the base class has to move the selection first, as on a left click, it runs
 * before the receiver is told. A drag carries a TDragObject inside TDragMimeData, and both the
 * moving drag and the drop ask AcceptsDrop about the node under the pointer.
 */
#include "NavTreeWidget.h"

#include "DragObjects.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QKeyEvent>

TNavTreeWidget::TNavTreeWidget(TNavTreeEvents* events, QWidget* parent)
    : QTreeWidget(parent), FEvents(events) {}

bool TNavTreeWidget::OwnKey(int key, Qt::KeyboardModifiers modifiers) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete ||
         key == Qt::Key_F2 || (key == Qt::Key_O && modifiers == Qt::ControlModifier);
}

bool TNavTreeWidget::event(QEvent* e) {
  // Accepting ShortcutOverride makes Qt deliver the key to this widget as an ordinary key press
  // instead of firing a window shortcut. While a caption is being edited, the keys stay with the
  // editor.
  if (e->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (state() != EditingState && OwnKey(key->key(), key->modifiers())) {
      e->accept();
      return true;
    }
  }
  return QTreeWidget::event(e);
}

void TNavTreeWidget::keyPressEvent(QKeyEvent* e) {
  if (state() != EditingState && OwnKey(e->key(), e->modifiers())) {
    FEvents->TreeKeyPressed(e->key(), e->modifiers());
    e->accept();
    return;
  }
  QTreeWidget::keyPressEvent(e);
}

void TNavTreeWidget::keyReleaseEvent(QKeyEvent* e) {
  QTreeWidget::keyReleaseEvent(e);
  FEvents->TreeKeyReleased(e->key());
}

void TNavTreeWidget::mousePressEvent(QMouseEvent* e) {
  // The right button only moves the current item and sends no TreeClicked; contextMenuEvent then
  // works on the current item. Over empty space the current item stays as it was.
  if (e->button() == Qt::RightButton) {
    if (QTreeWidgetItem* item = itemAt(e->position().toPoint()))
      setCurrentItem(item);
    return;
  }
  QTreeWidget::mousePressEvent(e);
  FEvents->TreeClicked();
}

void TNavTreeWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  QTreeWidget::mouseDoubleClickEvent(e);
  FEvents->TreeDoubleClicked();
}

void TNavTreeWidget::contextMenuEvent(QContextMenuEvent* e) {
  FEvents->TreeContextMenu(currentItem(), e->globalPos());
}

void TNavTreeWidget::startDrag(Qt::DropActions) {
  std::shared_ptr<TDragObject> object = FEvents->StartDrag(currentItem());
  // A null object means that there is nothing to drag from this node.
  if (!object)
    return;
  auto* drag = new QDrag(this);
  drag->setMimeData(new TDragMimeData(std::move(object)));
  drag->exec(Qt::CopyAction | Qt::MoveAction);
}

void TNavTreeWidget::dragEnterEvent(QDragEnterEvent* e) {
  if (TDragMimeData::ObjectOf(e->mimeData()))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TNavTreeWidget::dragMoveEvent(QDragMoveEvent* e) {
  QTreeWidgetItem* target = itemAt(e->position().toPoint());
  if (FEvents->AcceptsDrop(TDragMimeData::ObjectOf(e->mimeData()), target))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TNavTreeWidget::dropEvent(QDropEvent* e) {
  QTreeWidgetItem* target = itemAt(e->position().toPoint());
  const TDragObject* object = TDragMimeData::ObjectOf(e->mimeData());
  if (!FEvents->AcceptsDrop(object, target)) {
    e->ignore();
    return;
  }
  e->acceptProposedAction();
  FEvents->DropOn(object, target);
}
