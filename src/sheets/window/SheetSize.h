#pragma once
// The small frame on a sheet window that sets the window's own size in pixels. Its numbers stay
// within what a window can show: at least MinSide on each side, at most the Limit it is given.
#include <QFrame>
#include <QSize>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TSheet_Size : public QFrame {
  Q_OBJECT
public:
  explicit TSheet_Size(QWidget* parent = nullptr);

  static constexpr int MinSide = 100;

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* ED_SheetWidth = nullptr;
  QLineEdit* ED_SheetHeight = nullptr;
  QPushButton* SheetSizeOK = nullptr;

  // What leaving the edits sets.
  std::function<void(int)> SetWidth;
  std::function<void(int)> SetHeight;
  // The largest size the numbers may reach; unset, only the smallest is kept.
  std::function<QSize()> Limit;

  void SetColor(const QColor& color);
  // Shows the frame with the window's present size in the edits.
  void ShowFor(QSize current);
  // Each applies its edit's number, held within the limits, when it was edited since it was
  // last applied; an edit that holds no number is reported and changes nothing.
  void ED_SheetWidthExit();
  void ED_SheetHeightExit();
  // Applies what is still pending, then hides the frame.
  void SheetSizeOKClick();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Apply(QLineEdit* edit, int max, const std::function<void(int)>& set);
  // The number in the edit; reports the conversion error and gives false when there is none.
  static bool Number(const QLineEdit* edit, int& value);
};
