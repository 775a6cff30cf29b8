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

// Shows a progress window with the message at top = owner height - 80, left = owner width -
// 150 (screen coordinates; the owner's own position is not added), paints it once, runs the
// work and frees the window afterwards, also when the work throws.
void RunWithProgressWindow(QWidget* owner, const QString& message, const std::function<void()>& work);
