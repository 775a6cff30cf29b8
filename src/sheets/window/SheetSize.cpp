#include "SheetSize.h"

#include "Prompter.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TSheet_Size::TSheet_Size(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("TSheet_Size1"));
  setAutoFillBackground(true);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  const auto edit = [this](const char* name, int x) {
    auto* e = new QLineEdit(QStringLiteral("9999"), this);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(x, 4, 38, 22);
    e->setMaxLength(4);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), e));
    e->installEventFilter(this);
    return e;
  };
  const auto label = [this](const char* name, const char* text, int x) {
    auto* l = new QLabel(QString::fromLatin1(text), this);
    l->setObjectName(QString::fromLatin1(name));
    l->setToolTip(QStringLiteral("Set sheet size"));
    l->setGeometry(x, 4, 34, 22);
    return l;
  };
  Label1 = label("Label1", "Width", 3);
  ED_SheetWidth = edit("ED_SheetWidth", 37);
  Label2 = label("Label2", "Height", 78);
  ED_SheetHeight = edit("ED_SheetHeight", 113);
  SheetSizeOK = new QPushButton(QStringLiteral("OK"), this);
  SheetSizeOK->setObjectName(QStringLiteral("SheetSizeOK"));
  SheetSizeOK->setGeometry(154, 4, 34, 22);
  connect(SheetSizeOK, &QPushButton::clicked, this, [this] { SheetSizeOKClick(); });
}

void TSheet_Size::SetColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Window, color);
  setPalette(p);
}

bool TSheet_Size::Number(const QLineEdit* edit, int& value) {
  bool ok = false;
  const int v = edit->text().toInt(&ok);
  if (!ok) {
    Prompter().Message(QStringLiteral("'%1' is not a valid integer value").arg(edit->text()),
                       TPrompter::Kind::Error, TPrompter::Ok);
    return false;
  }
  value = v;
  return true;
}

void TSheet_Size::ED_SheetWidthExit() {
  int v = 0;
  if (Number(ED_SheetWidth, v) && SetWidth)
    SetWidth(v);
}

void TSheet_Size::ED_SheetHeightExit() {
  int v = 0;
  if (Number(ED_SheetHeight, v) && SetHeight)
    SetHeight(v);
}

bool TSheet_Size::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && isVisible()) {
    if (watched == ED_SheetWidth)
      ED_SheetWidthExit();
    else if (watched == ED_SheetHeight)
      ED_SheetHeightExit();
  }
  return QFrame::eventFilter(watched, event);
}
