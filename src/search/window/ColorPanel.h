#pragma once
// A colour panel of the search window: shows the colour a search compares with, covered by a
// diagonal-cross hatch while the colour is not part of the search (the panel is then disabled).
// Colours are kept as the model's 0x00BBGGRR values; the window background is a value no item
// can have, so a colour check against an untouched panel finds nothing.
#include "Records.h"

#include <QWidget>

class TColorPanel : public QWidget {
  Q_OBJECT
public:
  // Not a 0x00BBGGRR colour: stands for the window background.
  static constexpr TColor WindowBackground = 0x8000000F;

  TColorPanel(const QString& name, const QString& shapeName, QWidget* parent);

  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  // The colour painted: the chosen one, or the window's own.
  QColor ShownColor() const;
  // Enables the panel and hides the hatch, or the reverse.
  void SetSearched(bool on);
  QWidget* Shape() const { return FShape; }
  // Whether a single click (else a double click) opens the colour dialog.
  bool OpenOnClick = true;

  static QColor ToQColor(TColor color);
  static TColor FromQColor(const QColor& color);

signals:
  void ColorChosen();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Choose();
  TColor FColor = WindowBackground;
  QWidget* FShape;
};
