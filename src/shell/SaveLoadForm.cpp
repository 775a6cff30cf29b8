/*
 * Shows a small fixed-size window with a message while a piece of work runs on the same thread.
 * The work blocks the event loop, so the window is painted before it starts and cannot show
 * progress during it.
 */
#include "SaveLoadForm.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>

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

void RunWithProgressWindow(QWidget* owner, const QString& message, const std::function<void()>& work) {
  auto form = std::make_unique<TSaveLoadFrm>(owner);
  form->SetMessage(message);
  const int h = owner ? owner->height() : 0;
  const int w = owner ? owner->width() : 0;
  // An owner of 1000 by 700 puts the window at (850, 620). A null owner is allowed and counts as 0
  // by 0.
  form->move(w - 150, h - 80);
  form->show();
  // Paint it once; no user input is handled while the work runs.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  work();
}
