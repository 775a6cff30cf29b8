/*
 * A fixed-size dialog with hand-placed children: a logo, the program's name and version, and a web
 * address that acts as a link. The constructor leaves the address label empty; showEvent fills or
 * hides it and centres the dialog each time it is shown. A left click on the label goes through
 * eventFilter to lbWebsiteClick, which reads the address again before opening it. F1 opens the
 * help page for the context number that is also stored as a property.
 */
#include "AboutForm.h"

#include "HelpPages.h"
#include "Logo.h"
#include "ShellOpen.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int AboutHelpContext = 2100;
}

Tfrm_about::Tfrm_about(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frm_about"));
  setWindowTitle(QStringLiteral("About Jexarium"));
  setFixedSize(265, 257);
  setProperty("helpContext", AboutHelpContext);

  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setGeometry(8, 8, 249, 125);
  auto* logo = new QLabel(panel);
  logo->setObjectName(QStringLiteral("img_dorvanelogo"));
  logo->setGeometry(7, 8, 234, 109);
  logo->setPixmap(DorvaneLogo(QSize(234, 109), devicePixelRatioF()));

  // With an empty version the text would end in a space; trimming leaves just the name.
  auto* program = new QLabel(QStringLiteral("Jexarium %1").arg(QCoreApplication::applicationVersion()).trimmed(), this);
  program->setObjectName(QStringLiteral("lbProgram"));
  program->setAlignment(Qt::AlignCenter);
  program->setGeometry(8, 142, 249, 20);
  QFont f = program->font();
  f.setBold(true);
  program->setFont(f);

  lbWebsite = new QLabel(this);
  lbWebsite->setObjectName(QStringLiteral("lbWebsite"));
  lbWebsite->setAlignment(Qt::AlignCenter);
  lbWebsite->setGeometry(8, 170, 249, 36);
  lbWebsite->setWordWrap(true);
  QFont u = lbWebsite->font();
  u.setUnderline(true);
  lbWebsite->setFont(u);
  QPalette pal = lbWebsite->palette();
  pal.setColor(QPalette::WindowText, QColor(0, 0, 200));
  lbWebsite->setPalette(pal);
  lbWebsite->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so its mouse releases are caught in eventFilter.
  lbWebsite->installEventFilter(this);

  btn_ok = new QPushButton(QStringLiteral("&Ok"), this);
  btn_ok->setObjectName(QStringLiteral("btn_ok"));
  btn_ok->setGeometry(95, 218, 75, 27);
  btn_ok->setDefault(true);
  connect(btn_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void Tfrm_about::showEvent(QShowEvent* event) {
  // The address is a setting and may have changed since the box was last shown.
  const QString address = MakerWebAddress();
  lbWebsite->setText(address);
  lbWebsite->setToolTip(address);
  // With no address set, the label is hidden so that no empty link area is left to click.
  lbWebsite->setVisible(!address.isEmpty());
  // The 265 by 257 box is placed 132 pixels left of and 128 above the centre of the usable screen
  // area; the window frame is not counted.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  QDialog::showEvent(event);
}

bool Tfrm_about::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbWebsite && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    lbWebsiteClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void Tfrm_about::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    OpenHelpPage(HelpContextPage(AboutHelpContext));
    return;
  }
  // QDialog closes on Escape and presses the default button on Enter, so the remaining keys have
  // to reach it.
  QDialog::keyPressEvent(event);
}

void Tfrm_about::lbWebsiteClick() {
  if (const QString address = MakerWebAddress(); !address.isEmpty())
    ShellOpen(address);
}
