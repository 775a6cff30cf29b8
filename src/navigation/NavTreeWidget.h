#pragma once
// TNavTreeWidget: the navigator's tree on screen. It only turns keys, clicks, the context menu,
// drags and drops into calls on its TNavTreeEvents; what they do is the receiver's business.
#include "TreeControl.h"

#include <QTreeWidget>

#include <memory>

class TDragObject;

class TNavTreeEvents {
public:
  using TNode = TTreeControl::TNode;
  virtual ~TNavTreeEvents() = default;
  // Enter/Return, Del, F2 and Ctrl+O while no caption is being edited.
  virtual void TreeKeyPressed(int key, Qt::KeyboardModifiers modifiers) = 0;
  virtual void TreeKeyReleased(int key) = 0;
  virtual void TreeClicked() = 0;
  virtual void TreeDoubleClicked() = 0;
  virtual void TreeContextMenu(TNode node, const QPoint& globalPos) = 0;
  virtual std::shared_ptr<TDragObject> StartDrag(TNode node) = 0;
  virtual bool AcceptsDrop(const TDragObject* object, TNode target) const = 0;
  virtual void DropOn(const TDragObject* object, TNode target) = 0;
};

class TNavTreeWidget : public QTreeWidget {
public:
  TNavTreeWidget(TNavTreeEvents* events, QWidget* parent);

  // The keys the tree keeps for itself even where the main window has shortcuts on them.
  static bool OwnKey(int key, Qt::KeyboardModifiers modifiers);

protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void startDrag(Qt::DropActions) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

private:
  TNavTreeEvents* FEvents;
};
