// The tool buttons of TRichEditPane: icons from the desktop's theme, or our own painted ones
// where the theme has none, with the command's caption as the tool tip.
#include "RichEditPane.h"

#include "IconPainter.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QToolBar>

namespace {

// Fills the two tool bars of the pane with their commands. FillBars looks each command up by name,
// gives it the theme's icon or a painted one, sets a tool tip, and appends it to FFormatting or
// FMain, so the order of the calls is the order of the buttons. Each painter hands a drawing
// function to PaintIcon and works on an area of about 16 by 16 units. The commands must exist
// before FillBars runs, because the action found is used at once.
struct TFace {
  explicit TFace(const QString& t) : text(t) {}
  QString text;
  bool bold = false, italic = false, underline = false, strike = false;
  // Left invalid by default, which means no stripe and the full height for the letter.
  QColor bar;  // a stripe under the letter (the colour commands)
};

// A letter or sign drawn in the palette's text colour, so that it shows on light and dark bars.
QIcon PaintedFace(const TFace& face) {
  // The ink is read once, here, and copied into the drawing function, so a later palette change
  // does not reach this icon.
  const QColor ink = QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
  return PaintIcon([face, ink](QPainter& p) {
    QFont f = QApplication::font();
    // Longer texts get smaller type to fit the width: "B" is drawn at 13 pixels, "ab" at 10 and
    // the three characters of "a→b" at 7.
    f.setPixelSize(face.text.size() > 2 ? 7 : face.text.size() > 1 ? 10 : 13);
    f.setBold(face.bold);
    f.setItalic(face.italic);
    f.setUnderline(face.underline);
    f.setStrikeOut(face.strike);
    p.setFont(f);
    p.setPen(ink);
    // With a stripe the text box moves up and ends at y = 13, just where the stripe begins, so the
    // letter is centred above it.
    const QRectF box = face.bar.isValid() ? QRectF(0, -1, 16, 14) : QRectF(0, 0, 16, 16);
    p.drawText(box, Qt::AlignCenter, face.text);
    if (face.bar.isValid())
      p.fillRect(QRectF(2, 13, 12, 3), face.bar);
  });
}

// Lines of text: a paragraph's alignment or indent.
QIcon PaintedLines(int kind) {
  const QColor ink = QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
  return PaintIcon([kind, ink](QPainter& p) {
    for (int i = 0; i < 5; ++i) {
      // Five lines at 2.5, 5.25, 8, 10.75 and 13.5, evenly spread about the middle of the icon.
      const qreal y = 2.5 + i * 2.75;
      const bool shortLine = i % 2 == 1;
      qreal x0 = 1.5, x1 = 14.5;
      switch (kind) {
        case 0: if (shortLine) x1 = 10; break;                 // left
        case 1: if (shortLine) { x0 = 4; x1 = 12; } break;     // centre
        case 2: if (shortLine) x0 = 6; break;                  // right
        case 3: break;                                          // justified
        // Kinds 4 and 5 land here: the three middle lines start at 7 and leave the left side free
        // for the triangle drawn below.
        default: if (i > 0 && i < 4) x0 = 7; break;             // indent, outdent
      }
      p.setPen(QPen(ink, 1.3));
      p.drawLine(QPointF(x0, y), QPointF(x1, y));
    }
    if (kind >= 4) {
      // Kind 4 (indent) has its tip at x = 5 and points right; kind 5 (outdent) swaps the x values
      // and points left.
      const bool in = kind == 4;
      QPolygonF tri;
      tri << QPointF(in ? 1.5 : 5, 5.5) << QPointF(in ? 5 : 1.5, 8) << QPointF(in ? 1.5 : 5, 10.5);
      p.setBrush(ink);
      p.setPen(Qt::NoPen);
      p.drawPolygon(tri);
    }
  });
}

// Three items with their marks: bullets (0), numbers (1) or boxes, one ticked (2).
QIcon PaintedList(int kind) {
  const QColor ink = QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
  return PaintIcon([kind, ink](QPainter& p) {
    QFont f = QApplication::font();
    f.setPixelSize(5);
    p.setFont(f);
    for (int i = 0; i < 3; ++i) {
      // Rows at 3, 8 and 13; the text line starts at x = 7, so the mark has the space left of it.
      const qreal y = 3 + i * 5;
      p.setPen(QPen(ink, 1.3));
      p.drawLine(QPointF(7, y), QPointF(15, y));
      if (kind == 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(3, y), 1.5, 1.5);
      } else if (kind == 1) {
        // The number is drawn with the pen set for the line above, in a box centred on the row.
        p.drawText(QRectF(0, y - 3, 6, 6), Qt::AlignCenter, QString::number(i + 1));
      } else {
        // A thinner pen for the box, and no fill, so that the tick in the first row stays visible.
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1, y - 2, 4, 4));
        if (i == 0)
          p.drawPolyline(QPolygonF({QPointF(1.5, y), QPointF(3, y + 1.5), QPointF(5.5, y - 2.5)}));
      }
    }
  });
}

}  // namespace

void TRichEditPane::FillBars() {
  // The painted icon is an argument, so it is built for every button, even when the theme's icon
  // is then used.
  auto add = [this](QToolBar* bar, const char* name, const char* theme, const QIcon& painted) {
    QAction* a = Action(QString::fromLatin1(name));
    a->setIcon(QIcon::fromTheme(QString::fromLatin1(theme), painted));
    // The "&" marking the access key is taken out of a copy, so the action's own text keeps it.
    // "Insert &Link..." with Ctrl+K gives "Insert Link... (Ctrl+K)". The tip is built once, so
    // texts and shortcuts have to be set before this.
    a->setToolTip(QString(a->text()).remove(QLatin1Char('&')) +
                  (a->shortcut().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(a->shortcut().toString(QKeySequence::NativeText))));
    bar->addAction(a);
  };
  auto face = [](const QString& text) { return PaintedFace(TFace(text)); };
  TFace b(QStringLiteral("B")), i(QStringLiteral("I")), u(QStringLiteral("U"));
  b.bold = true;
  i.italic = true;
  u.underline = true;
  TFace color(QStringLiteral("A")), mark(QStringLiteral("ab"));
  // Fixed sample colours; they do not follow the colour last applied to the text.
  color.bar = QColor(210, 40, 40);
  mark.bar = QColor(250, 220, 40);

  CreateStyleBox(FFormatting);
  add(FFormatting, "ToolButton66", "x-office-calendar", PaintIcon([](QPainter& p) { IconShapes::Clock(p, {8, 8}, 6.5); }));
  add(FFormatting, "rvActionFontBold1", "format-text-bold", PaintedFace(b));
  add(FFormatting, "rvActionFontItalic1", "format-text-italic", PaintedFace(i));
  add(FFormatting, "rvActionFontUnderline1", "format-text-underline", PaintedFace(u));
  add(FFormatting, "ActionTextColor", "format-text-color", PaintedFace(color));
  add(FFormatting, "ActionHighlight", "format-text-highlight", PaintedFace(mark));
  add(FFormatting, "rvActionFonts1", "preferences-desktop-font", face(QStringLiteral("F")));

  FFormatting->addSeparator();
  add(FFormatting, "ActionAlignLeft", "format-justify-left", PaintedLines(0));
  add(FFormatting, "ActionAlignCenter", "format-justify-center", PaintedLines(1));
  // The numbers 0, 1 and 2 mean the same kinds as in ToggleList. These actions are checkable, so
  // their buttons show the state that UpdateListActions sets.
  add(FFormatting, "ActionBulletList", "format-list-unordered", PaintedList(0));
  add(FFormatting, "ActionNumberList", "format-list-ordered", PaintedList(1));
  add(FFormatting, "ActionCheckList", "checkbox", PaintedList(2));
  add(FFormatting, "ActionOutdent", "format-indent-less", PaintedLines(5));
  add(FFormatting, "ActionIndent", "format-indent-more", PaintedLines(4));
  add(FMain, "rvActionReplace1", "edit-find-replace", face(QStringLiteral("a\u2192b")));
  add(FMain, "rvActionUndo1", "edit-undo", face(QStringLiteral("\u21B6")));
  add(FMain, "rvActionRedo1", "edit-redo", face(QStringLiteral("\u21B7")));
  FMain->addSeparator();
  add(FMain, "rvActionInsertPicture1", "insert-image", face(QStringLiteral("\u25A3")));
  add(FMain, "rvActionInsertTable1", "insert-table", face(QStringLiteral("\u25A6")));
  // Two rounded outlines that overlap between x = 7 and x = 9, like links of a chain.
  // CreateLinkCommands makes this action, so it has to run first.
  add(FMain, "ActionInsertLink", "insert-link", PaintIcon([](QPainter& p) {
        const QColor ink = QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
        p.setPen(QPen(ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(1.5, 5.5, 7.5, 5), 2.5, 2.5);
        p.drawRoundedRect(QRectF(7, 5.5, 7.5, 5), 2.5, 2.5);
      }));
  FMain->addSeparator();
  add(FMain, "rvActionFind1", "edit-find",
      PaintIcon([](QPainter& p) { IconShapes::Magnifier(p, {6.5, 6.5}, 4.5); }));
  add(FMain, "rvActionPrintPreview1", "document-print-preview",
      PaintIcon([](QPainter& p) {
        // The printer is kept to 12 units and drawn first, so that the magnifier lies over its
        // lower right corner.
        IconShapes::Printer(p, QRectF(0, 0, 12, 12));
        IconShapes::Magnifier(p, {11, 11}, 3);
      }));
  add(FMain, "rvActionPrint1", "document-print", PaintIcon([](QPainter& p) { IconShapes::Printer(p, QRectF(1, 1, 14, 14)); }));
}
