#pragma once
// TDrawSheet: the window in which one sheet is shown and edited. It paints the sheet into a
// back buffer the size of the visible area at the screen's pixel ratio, keeps what the paint
// area shows in a second image (on which the rubber band, the drag frame and the handle ghost
// are drawn: with an XOR pen in the classic style, over the kept picture in the smooth one),
// and turns mouse, keyboard, menu and drop input into changes of the project.
//
// The handlers carry the names of the events they serve and take paint-area coordinates
// (pixels of the whole zoomed sheet), so tests drive them directly.
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class TContainer;
class TDragNotes;
class TDragObject;
class TEditLinkForm;
class TLinkItem;
class TNoteItem;
class TSelDrawBot;
class TSheetItem;
class TSheetItemEditor;
class TSheetScrollBox;
class TSheetView;
class TSheet_Size;
class TVCanvas;

enum class TDragState { Enter, Leave, Move };
enum class TDrawStyle;

class TDrawSheet : public QWidget {
  Q_OBJECT
public:
  explicit TDrawSheet(QWidget* parent = nullptr);
  ~TDrawSheet() override;

  // --- controls
  TSheetScrollBox* SB_Sheet = nullptr;
  QWidget* PB_Sheet = nullptr; // the scroll box's viewport
  TSheet_Size* TSheet_Size1 = nullptr;
  QMenu* ME_FormPopup = nullptr;
  QAction* MI_AllLinks = nullptr;
  QAction* MI_Expand = nullptr;
  QAction* MI_LineStyle = nullptr;
  QAction* SheetBackgroundColor1 = nullptr;
  QAction* SizeSheet1 = nullptr;
  QLabel* LinkHint = nullptr;

  // --- state
  TContainer* Container = nullptr;
  TSheetItem* Sheet() const { return FSheet; }
  TSheetItemEditor* NoteEditor = nullptr;  // owned through its window (a child of this one)
  TSheetItemEditor* SheetEditor = nullptr;
  TEditLinkForm* LinkEditor = nullptr;
  std::unique_ptr<TVCanvas> ScreenCanvas;
  std::unique_ptr<TVCanvas> BufferCanvas;
  std::unique_ptr<TSheetView> View;
  std::unique_ptr<TSelDrawBot> SelBot;

  bool HintShown = false;
  bool LinkMode = false;
  bool RubberBanding = false;
  bool Resizing = false;
  bool HandleDragging = false;
  bool FirstHandleMove = false;
  bool NotePressed = false;
  bool DragSuppressed = false;
  int CornerUnderMouse = 4;
  int HandleUnderMouse = 2;
  QPoint BandStart;
  QPoint BandEnd;
  QPoint PressPoint;
  QPoint LastPoint;
  QPoint HandleOrigin;

  // Runs a drag of this window's notes. Unset, a platform drag (QDrag) runs; tests set it to
  // take the drag object and call the drop handlers themselves.
  std::function<void(const std::shared_ptr<TDragObject>&)> DragRunner;

  // --- interface
  void Open(TContainer* container, TSheetItem* sheet);
  // Repaints; with notifyOthers the navigators and the other sheet windows are refreshed and
  // the note editor refilled.
  void RefreshSheet(bool notifyOthers);
  void ZoomIn();
  void ZoomOut();
  void SetZoom(int z);
  void SyncZoomCombo();
  // Zooms by steps (positive in, negative out) keeping the sheet point under the viewport
  // point where it is.
  void ZoomAround(int steps, QPoint viewportPoint);
  void UpdatePopupMenu();
  // The drawing style of both canvases; a change repaints the window.
  TDrawStyle DrawStyle() const;
  void SetDrawStyle(TDrawStyle style);
  // Every sheet window that exists now, oldest first.
  static std::vector<TDrawSheet*> OpenWindows();

  // --- events
  void PB_SheetPaint();
  void SB_SheetEnter();
  void PB_SheetMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
  void PB_SheetMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
  void PB_SheetMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
  void PB_SheetClick();
  void PB_SheetDblClick();
  void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  // Scrolls (vertically, or sideways with Shift) or zooms (Ctrl) for a wheel turn.
  void PB_SheetWheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers, QPoint viewportPoint);

  // --- drag and drop
  bool AcceptNotes(const TDragNotes* drag) const;
  // The drag object of the selected notes, or nullptr without a selection.
  std::shared_ptr<TDragNotes> PB_SheetStartDrag();
  // Whether a drop here would be accepted; draws the feedback.
  bool PB_SheetDragOver(TDragObject* source, int x, int y, TDragState state);
  void PB_SheetDragDrop(TDragObject* source, int x, int y);

  // --- popup menu
  void MI_AllLinksClick();
  void MI_ExpandClick();
  void MI_LineStyleClick();
  void SheetBackgroundColor1Click();
  void SizeSheet1Click();

  // --- scrolling, the picture, printing
  int HorzPosition() const;
  int VertPosition() const;
  void ScrollTo(int horz, int vert);
  // The zoomed sheet's size in pixels (the paint area).
  QSize PaintAreaSize() const;
  // What the paint area shows now (the visible part), feedback included, at the pixel ratio of
  // the window's screen.
  const QImage& ScreenImage() const;
  // Moves the picture after a scroll by (dx, dy) and paints only the strips it uncovered; false
  // when the picture has to be painted whole instead.
  bool ScrollPicture(int dx, int dy);
  // Paints what the window shows through a canvas on the painter, scaled to fit the target,
  // so that a printer gets the sheet at its own resolution.
  void RenderVisible(QPainter& painter, const QRectF& target);
  // False when the printer could not be used.
  bool PrintSheet(QPrinter& printer);
  // Window size as the size frame sets it, held between 100 x 100 and WindowSizeLimit.
  QSize WindowSize() const;
  QSize WindowSizeLimit() const;
  void SetWindowWidth(int width);
  void SetWindowHeight(int height);

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  friend class TSheetScrollBox;
  class TScreenPaint;

  void CreateMenu();
  void UpdateScrollRanges();
  void UpdateTitle();
  // The sheet area's accessible name (the sheet's) and description (the selected notes' captions).
  void UpdateAccessibility();
  void ApplyZoom(const std::function<void(TVCanvas&)>& change, QPoint anchor);
  void Notify();
  void DrawBand();
  void MoveBand(int x, int y);
  void DrawHandleGhost(int x, int y);
  void StartNoteDrag();
  void ShowLinkHint(TNoteItem* target);
  void HideLinkHint();
  void SelBotShowLast();
  // Once a repaint has rebuilt the picture, the feedback of a gesture in progress shows again.
  void RestoreFeedback();
  bool Live() const;
  double PixelRatio() const;
  // Paints the part of the picture whose top-left corner is at the viewport point into the
  // target (sized and scaled as the part).
  void PaintPicture(QImage& target, QPoint origin);
  // The feedback of the smooth style: the screen image is given back its kept pixels where the
  // feedback was and the feedback now shown is drawn over it.
  bool Overlaid() const;
  void UpdateOverlay();
  void RestoreKept(const QRect& viewportRect);
  void SetHandleOffsets(int x, int y);
  void MoveDragFrame(int x, int y);

  TSheetItem* FSheet = nullptr;
  QImage FBuffer;
  QImage FScreen;
  QImage FStrip; // what a scroll uncovered, painted before it is copied into FBuffer
  QPainter FBufferPainter;
  QPainter FScreenPainter;
  bool FDragging = false;
  bool FStale = true;
  TDragObject* FDragObjectOver = nullptr; // the drag now over the paint area, for its leave
  int FWheelRemainder = 0;
  int FPaints = 0; // repaints so far
  bool FRepainting = false;
  // Where, at what zoom and pixel ratio the buffer was painted, to know whether a scroll can
  // move it.
  struct TPictureKey {
    int H = 0;
    int V = 0;
    int Zoom = 0;
    double Ratio = 0;
    QSize Size;
    bool operator==(const TPictureKey&) const = default;
  };
  TPictureKey FPicture;
  // Feedback shown over the picture in the smooth style, and the viewport rectangles it covers.
  bool FBandShown = false;
  bool FFrameShown = false;
  bool FGhostShown = false;
  std::vector<QRect> FOverlayDamage;
};

// Opens a sheet window on the sheet: made and hosted through the services when they are set.
TDrawSheet* OpenSheetWindow(TContainer& container, TSheetItem* sheet);
// The payload of a new note dragged from the main window's note stack.
class QMimeData;
QMimeData* NewNoteDragData();
