/*
 * Builds a fixed-size splash window and times how long it must stay. A timer started in the
 * constructor counts ticks in TickCount and raises ReadyToClose on the third; a click moves the
 * count ahead. The form does not close itself, it only sets the flag.
 */
#include "StartForm.h"

#include "Logo.h"

#include <QFrame>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

TStartForm::TStartForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("StartForm"));
  setFixedSize(253, 197);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setGeometry(0, 0, 253, 197);

  auto* logo = new QLabel(panel);
  logo->setObjectName(QStringLiteral("img_dorvanelogo"));
  logo->setGeometry(9, 8, 234, 109);
  logo->setPixmap(DorvaneLogo(QSize(234, 109), devicePixelRatioF()));
  logo->setScaledContents(true);

  auto* name = new QLabel(QStringLiteral("jexdesk"), panel);
  name->setObjectName(QStringLiteral("StaticText1"));
  name->setGeometry(9, 120, 234, 18);
  name->setAlignment(Qt::AlignCenter);
  QFont f = name->font();
  f.setBold(true);
  name->setFont(f);

  auto* bevel = new QFrame(panel);
  bevel->setObjectName(QStringLiteral("Bevel1"));
  bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  bevel->setGeometry(9, 140, 234, 4);

  StaticText2 = new QLabel(QStringLiteral("Opening last project..."), panel);
  StaticText2->setObjectName(QStringLiteral("StaticText2"));
  StaticText2->setGeometry(9, 148, 234, 18);

  PB_StartUp = new QProgressBar(panel);
  PB_StartUp->setObjectName(QStringLiteral("PB_StartUp"));
  PB_StartUp->setGeometry(9, 172, 234, 16);
  PB_StartUp->setTextVisible(false);
  PB_StartUp->setRange(0, 6);
  PB_StartUp->setValue(0);

  TR_KillTimer = new QTimer(this);
  TR_KillTimer->setObjectName(QStringLiteral("TR_KillTimer"));
  TR_KillTimer->setInterval(1000);
  connect(TR_KillTimer, &QTimer::timeout, this, &TStartForm::TR_KillTimerTimer);
  TR_KillTimer->start();

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TStartForm::ShowOpening(const QString& fileName) {
  const QString name = QFileInfo(fileName).fileName();
  const QFontMetrics metrics(StaticText2->font());
  // What is left for the name once the fixed words are drawn in the same font: if "Opening ..."
  // takes 64 of the 234 pixels, the name gets 170, and a wider one loses its middle but keeps its
  // start and its suffix.
  const int room = StaticText2->width() - metrics.horizontalAdvance(QStringLiteral("Opening ..."));
  StaticText2->setText(QStringLiteral("Opening %1...").arg(metrics.elidedText(name, Qt::ElideMiddle, room)));
  // The label may show a shortened name, so the full path goes here.
  StaticText2->setToolTip(QDir::toNativeSeparators(fileName));
}

void TStartForm::TR_KillTimerTimer() {
  ++TickCount;
  // Ticks 1 and 2 leave the flag alone; tick 3 sets it, about three seconds after construction.
  if (TickCount > 2)
    ReadyToClose = true;
}

// Moves the count but not the flag: the next tick, at most about a second later, makes it 4 and
// ends the wait.
void TStartForm::Clicked() { TickCount = 3; }

void TStartForm::mousePressEvent(QMouseEvent* event) {
  // Labels and the panel pass their clicks up to here.
  Clicked();
  event->accept();
}
