#pragma once
// The parts of the note window's "&Properties" and "&Sheets" pages that are widgets of their own.
#include <QLabel>
#include <QListWidget>

#include <cstdint>
#include <functional>

class QEvent;
class QMimeData;
class TNotePrp;
class TSheetItem;

// The logo: a press starts dragging it over the nine cells; it follows the pointer and the drag
// ends on release, wherever that is.
class TNoteLogo : public QLabel {
public:
  using QLabel::QLabel;
  std::function<void()> DragStart;
  std::function<void(const QPoint& global)> DragMove;
  std::function<void()> DragEnd;

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  bool FDragging = false;
};

// A list of sheets whose rows are dragged to its partner list and only there.
class TNoteSheetList : public QListWidget {
public:
  using QListWidget::QListWidget;
  TNoteSheetList* Partner = nullptr;
  // Rows of the partner dropped here.
  std::function<void()> Dropped;
  static TSheetItem* SheetOf(const QListWidgetItem* row);
protected:
  // What a drag of rows carries: which list they come from.
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
  // A copy: the drop moves the rows itself, the view must not remove them again.
  void startDrag(Qt::DropActions) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

private:
  // Whether the drag is rows of the partner list.
  bool FromPartner(const QMimeData* data) const;
};

namespace NotePages {
// The colour panel shows a model colour (0x00BBGGRR).
void SetPanelColor(QLabel* panel, std::uint32_t color);
std::uint32_t PanelColor(const QLabel* panel);
QColor ToQColor(std::uint32_t color);
std::uint32_t FromQColor(const QColor& color);
// The colour panel's clicks; true when the event was handled.
bool Filter(TNotePrp& window, QObject* watched, QEvent* event);
} // namespace NotePages
