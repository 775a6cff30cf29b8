// Zooming the text of TRichEditPane: Ctrl+wheel, Ctrl++ and Ctrl+- show the text larger or
// smaller without changing it. The document is laid out for a device of a higher or lower
// resolution, so every size in it (fonts, pictures) scales alike; the zoom is remembered under
// the host's setting name, one for each kind of window.
#include "RichEditPane.h"

#include "Settings.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QImage>
#include <QTextEdit>

#include <algorithm>

namespace {

constexpr int kZoomMin = 50, kZoomMax = 400, kZoomStep = 10;

}  // namespace

void TRichEditPane::CreateZoomCommands() {
  QAction* in = NewAction("ActionZoomIn", tr("Zoom &In"), QKeySequence(Qt::CTRL | Qt::Key_Plus));
  // the plus sign shares its key with "=" on most keyboards
  in->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)});
  connect(in, &QAction::triggered, this, [this] { SetZoom(FZoom + kZoomStep); });
  QAction* out = NewAction("ActionZoomOut", tr("Zoom &Out"), QKeySequence(Qt::CTRL | Qt::Key_Minus));
  connect(out, &QAction::triggered, this, [this] { SetZoom(FZoom - kZoomStep); });
}

void TRichEditPane::SetZoom(int percent) {
  percent = std::clamp(percent, kZoomMin, kZoomMax);
  const bool changed = percent != FZoom;
  FZoom = percent;
  ApplyZoom();
  if (changed && !FZoomSetting.isEmpty())
    TSettings().WriteInteger(FZoomSetting, FZoom);
}

void TRichEditPane::SetZoomSetting(const QString& valueName) {
  FZoomSetting = valueName;
  if (valueName.isEmpty())
    return;
  if (const std::optional<int> z = TSettings().ReadInteger(valueName))
    SetZoom(*z);
}

void TRichEditPane::ApplyZoom() {
  QAbstractTextDocumentLayout* layout = Editor()->document()->documentLayout();
  if (FZoom == 100) {
    layout->setPaintDevice(nullptr);
    FZoomDevice.reset();
  } else {
    // the screen's resolution times the zoom
    const double dpi = Editor()->logicalDpiY() * FZoom / 100.0;
    auto device = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int perMetre = qRound(dpi / 0.0254);
    device->setDotsPerMeterX(perMetre);
    device->setDotsPerMeterY(perMetre);
    layout->setPaintDevice(device.get());
    FZoomDevice = std::move(device);  // the old device goes after the layout has let go of it
  }
  Editor()->document()->markContentsDirty(0, Editor()->document()->characterCount());
  Editor()->viewport()->update();
}

bool TRichEditPane::ZoomWheel(int angleDelta, Qt::KeyboardModifiers modifiers) {
  if (!(modifiers & Qt::ControlModifier) || angleDelta == 0)
    return false;
  SetZoom(FZoom + (angleDelta > 0 ? kZoomStep : -kZoomStep));
  return true;
}
