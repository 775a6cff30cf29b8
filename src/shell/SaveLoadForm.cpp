#include "SaveLoadForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QFrame>
#include <QLabel>

#include <algorithm>
#include <memory>

TSaveLoadFrm::TSaveLoadFrm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("SaveLoadFrm"));
  setWindowTitle(QStringLiteral("JEX"));
  setFixedSize(115, 26);
  auto* outer = new QLabel(QStringLiteral("Please wait..."), this);
  outer->setObjectName(QStringLiteral("Panel1"));
  outer->setGeometry(0, 0, 115, 26);
  outer->setAlignment(Qt::AlignCenter);
  // Created after the outer label and filled with its own background, this panel lies on top and
  // hides the text beneath except for a border of 2 to 3 pixels.
  Panel2 = new QLabel(QStringLiteral("Saving backup..."), this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel2->setGeometry(2, 2, 110, 21);
  Panel2->setAlignment(Qt::AlignCenter);
  Panel2->setAutoFillBackground(true);
}

void TSaveLoadFrm::SetMessage(const QString& text) { Panel2->setText(text); }

QPoint ProgressWindowPlace(const QWidget* owner, const QSize& size) {
  const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  const QRect free = screen ? screen->availableGeometry() : QRect();
  if (!owner)
    return free.center() - QPoint(size.width() / 2, size.height() / 2);
  // Inside the owner near its bottom right corner, wherever the owner is on the screen.
  QPoint place = owner->mapToGlobal(QPoint(owner->width() - 150, owner->height() - 80));
  if (!free.isEmpty()) {
    // Its frame is not known before it is shown; the owner's is as wide or wider.
    const QWidget* top = owner->window();
    const QSize framed = size + top->frameGeometry().size() - top->geometry().size();
    place.setX(std::clamp(place.x(), free.left(), std::max(free.left(), free.right() + 1 - framed.width())));
    place.setY(std::clamp(place.y(), free.top(), std::max(free.top(), free.bottom() + 1 - framed.height())));
  }
  return place;
}

void RunWithProgressWindow(QWidget* owner, const QString& message, const std::function<void()>& work) {
  auto form = std::make_unique<TSaveLoadFrm>(owner);
  form->SetMessage(message);
  form->move(ProgressWindowPlace(owner, form->size()));
  form->show();
  // Painted before the work starts, which handles no events at all: under a window manager the
  // window is mapped a moment after show(), and painting before that shows an empty frame.
  QElapsedTimer waited;
  waited.start();
  while (!(form->windowHandle() && form->windowHandle()->isExposed()) && waited.elapsed() < 500)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  form->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  work();
}
