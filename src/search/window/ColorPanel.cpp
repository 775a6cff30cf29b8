/*
 * Paints a clickable colour field and lets the user change its colour through the prompter's
 * dialog. Mouse and keyboard both end in Choose(), which stores the result and emits
 * ColorChosen(); SetColor() called from code emits nothing. The hatch is a child widget laid over
 * the panel, and it reads the panel's shown colour to pick a contrasting ink.
 */
#include "ColorPanel.h"

#include "Prompter.h"
#include "Theme.h"
#include "VCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The cross-hatch cover; lets clicks through to the panel below.
class TCrossShape : public QWidget {
public:
  explicit TCrossShape(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The hatch must show on whatever colour the panel below holds.
    const auto* panel = static_cast<const TColorPanel*>(parentWidget());
    const QColor ink = ColorFromBgr(InkOn(TColorPanel::FromQColor(panel->ShownColor())));
    p.fillRect(rect(), QBrush(ink, Qt::DiagCrossPattern));
    p.setPen(FrameInk(palette()));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

TColorPanel::TColorPanel(const QString& name, const QString& shapeName, QWidget* parent)
    : QWidget(parent), FShape(new TCrossShape(this)) {
  setObjectName(name);
  FShape->setObjectName(shapeName);
  setMinimumSize(40, 22);
  setToolTip(QStringLiteral("select color"));
  setCursor(Qt::PointingHandCursor);
  // Reached with Tab and opened with Space or Enter, as a button is.
  setFocusPolicy(Qt::StrongFocus);
}

void TColorPanel::SetColor(TColor color) {
  FColor = color;
  update();
}

void TColorPanel::SetSearched(bool on) {
  setEnabled(on);
  FShape->setVisible(!on);
}

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. FromQColor() packs
// them the same way and drops alpha.
QColor TColorPanel::ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

TColor TColorPanel::FromQColor(const QColor& c) {
  return static_cast<TColor>(c.red()) | static_cast<TColor>(c.green()) << 8 | static_cast<TColor>(c.blue()) << 16;
}

void TColorPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ShownColor());
  p.setPen(FrameInk(palette()));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (hasFocus()) {
    p.setPen(QPen(ColorFromBgr(InkOn(FromQColor(ShownColor()))), 1, Qt::DotLine));
    p.drawRect(rect().adjusted(2, 2, -3, -3));
  }
}

QColor TColorPanel::ShownColor() const {
  return FColor == WindowBackground ? palette().color(QPalette::Window) : ToQColor(FColor);
}

// No layout manages the cover, so it must follow the panel's size here.
void TColorPanel::resizeEvent(QResizeEvent*) { FShape->setGeometry(rect()); }

void TColorPanel::mouseReleaseEvent(QMouseEvent* e) {
  // Testing the release position lets the user cancel a click by dragging off the panel.
  if (e->button() == Qt::LeftButton && OpenOnClick && rect().contains(e->position().toPoint())) Choose();
}

void TColorPanel::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
    Choose();
  else
    QWidget::keyPressEvent(e);
}

void TColorPanel::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && !OpenOnClick) Choose();
}

void TColorPanel::Choose() {
  // The dialog starts from the colour on show. Accepting it stores a real colour even if the panel
  // held WindowBackground; cancelling changes nothing and emits nothing.
  QColor c = FColor == WindowBackground ? palette().color(QPalette::Window) : ToQColor(FColor);
  if (!Prompter().Colour(c)) return;
  SetColor(FromQColor(c));
  emit ColorChosen();
}
