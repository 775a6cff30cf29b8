#pragma once
// The small "Please wait..." note shown while a project or a backup is written.
#include <QWidget>

#include <functional>

class QLabel;

class TSaveLoadFrm : public QWidget {
  Q_OBJECT
public:
  explicit TSaveLoadFrm(QWidget* parent = nullptr);
  QLabel* Panel2 = nullptr;
  void SetMessage(const QString& text);
};

// Where a progress window of `size` goes: inside the owner, 150 pixels left of its right edge and
// 80 above its bottom edge, in screen coordinates (kept on the owner's screen); centred on the
// screen without an owner.
QPoint ProgressWindowPlace(const QWidget* owner, const QSize& size);

// Shows a progress window with the message at ProgressWindowPlace, paints it once, runs the
// work and frees the window afterwards, also when the work throws.
void RunWithProgressWindow(QWidget* owner, const QString& message, const std::function<void()>& work);
