/*
 * Lets the user type a window's width and height. Leaving an edit, pressing Return in it and
 * clicking OK all end in Apply, which acts only on an edit the user has modified: it reads the
 * number, clamps it and hands it to the SetWidth or SetHeight callback. ShowFor fills the edits
 * with their modified flags down, so opening and closing the frame untouched sets nothing. Limit
 * is asked anew at each exit, so the upper bound may change while the frame is open.
 */
#include "SheetSize.h"

#include "Prompter.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <climits>

TSheet_Size::TSheet_Size(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("TSheet_Size1"));
  setAutoFillBackground(true);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(3, 3, 3, 3);
  row->setSpacing(3);
  const auto edit = [this, row](const char* name) {
    auto* e = new QLineEdit(QStringLiteral("9999"), this);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(4);
    // The pattern also accepts an empty edit, so Number still has to deal with text that is no
    // integer.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), e));
    // Four digits and the frame of the edit.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    e->installEventFilter(this);
    connect(e, &QLineEdit::returnPressed, this, [this, e] {
      if (e == ED_SheetWidth)
        ED_SheetWidthExit();
      else
        ED_SheetHeightExit();
    });
    row->addWidget(e);
    return e;
  };
  const auto label = [this, row](const char* name, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), this);
    l->setObjectName(QString::fromLatin1(name));
    l->setToolTip(QStringLiteral("Set sheet size"));
    row->addWidget(l);
    return l;
  };
  Label1 = label("Label1", "Width");
  ED_SheetWidth = edit("ED_SheetWidth");
  Label2 = label("Label2", "Height");
  ED_SheetHeight = edit("ED_SheetHeight");
  SheetSizeOK = new QPushButton(QStringLiteral("OK"), this);
  SheetSizeOK->setObjectName(QStringLiteral("SheetSizeOK"));
  row->addWidget(SheetSizeOK);
  connect(SheetSizeOK, &QPushButton::clicked, this, [this] { SheetSizeOKClick(); });
  adjustSize();
}

void TSheet_Size::SetColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Window, color);
  setPalette(p);
}

void TSheet_Size::ShowFor(QSize current) {
  for (auto [edit, value] : {std::pair{ED_SheetWidth, current.width()}, std::pair{ED_SheetHeight, current.height()}}) {
    edit->setText(QString::number(value));
    edit->setModified(false);
  }
  adjustSize();
  show();
  raise();
}

// Leaves value untouched on failure. An emptied edit fails the conversion and is reported with
// nothing between the quotes.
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

void TSheet_Size::Apply(QLineEdit* edit, int max, const std::function<void(int)>& set) {
  if (!edit->isModified())
    return;
  // Whatever happens, this text has had its answer: leaving the edit again asks nothing more.
  edit->setModified(false);
  int v = 0;
  if (!Number(edit, v))
    return;
  // std::clamp needs a low bound that is not above the high one, which the inner max ensures for a
  // small limit: a max of 80 gives the range 100 to 100. With a max of 800, 9999 becomes 800 and
  // 50 becomes 100.
  v = std::clamp(v, MinSide, std::max(MinSide, max));
  // Text set by code leaves the modified flag down, so showing the clamped number does not make it
  // pending again.
  edit->setText(QString::number(v));
  if (set)
    set(v);
}

void TSheet_Size::ED_SheetWidthExit() {
  // Without a Limit, only the edit's length of four digits caps the number.
  Apply(ED_SheetWidth, Limit ? Limit().width() : INT_MAX, SetWidth);
}

void TSheet_Size::ED_SheetHeightExit() {
  Apply(ED_SheetHeight, Limit ? Limit().height() : INT_MAX, SetHeight);
}

void TSheet_Size::SheetSizeOKClick() {
  // An edit that was already applied when it lost the focus to the button is skipped here, because
  // its modified flag is down.
  ED_SheetWidthExit();
  ED_SheetHeightExit();
  hide();
}

bool TSheet_Size::eventFilter(QObject* watched, QEvent* event) {
  // A focus loss that arrives while the frame is not visible applies nothing.
  if (event->type() == QEvent::FocusOut && isVisible()) {
    if (watched == ED_SheetWidth)
      ED_SheetWidthExit();
    else if (watched == ED_SheetHeight)
      ED_SheetHeightExit();
  }
  return QFrame::eventFilter(watched, event);
}
