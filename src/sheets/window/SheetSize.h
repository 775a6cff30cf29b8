#pragma once
// The small frame on a sheet window that sets the window's own size in pixels.
#include <QFrame>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TSheet_Size : public QFrame {
  Q_OBJECT
public:
  explicit TSheet_Size(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* ED_SheetWidth = nullptr;
  QLineEdit* ED_SheetHeight = nullptr;
  QPushButton* SheetSizeOK = nullptr;

  // What leaving the edits sets.
  std::function<void(int)> SetWidth;
  std::function<void(int)> SetHeight;

  void SetColor(const QColor& color);
  void ED_SheetWidthExit();
  void ED_SheetHeightExit();
  void SheetSizeOKClick() { hide(); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The number in the edit; reports the conversion error and gives false when there is none.
  static bool Number(const QLineEdit* edit, int& value);
};
