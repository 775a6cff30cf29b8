#pragma once
// The scrolling paint area of a sheet window: its viewport shows the window's picture and
// hands mouse, wheel, menu and drag events to the window in paint-area coordinates.
#include <QAbstractScrollArea>

class TDrawSheet;

class TSheetScrollBox : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit TSheetScrollBox(TDrawSheet* owner);

  // Viewport point to paint-area point.
  QPoint ToPaintArea(QPoint viewportPoint) const;

protected:
  bool event(QEvent* event) override;
  // The tool tip over a note is its whole caption, which the box may show cut short.
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

private:
  TDrawSheet* Owner;
  bool FLeftPressed = false;
};
