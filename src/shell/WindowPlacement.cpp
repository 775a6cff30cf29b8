#include "WindowPlacement.h"

#include "JEXMain.h"
#include "StartForm.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {
QRect Framed(const QRect& place, const QMargins& frame) {
  return QRect(place.topLeft(), place.size() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
}

qint64 Area(const QRect& r) { return r.isEmpty() ? 0 : qint64(r.width()) * r.height(); }
} // namespace

QRect ScreenFor(const QRect& wanted, const QList<QRect>& screens, const QMargins& frame) {
  if (screens.isEmpty())
    return {};
  const QRect framed = Framed(wanted, frame);
  QRect best = screens.first();
  qint64 bestArea = 0;
  for (const QRect& s : screens) {
    const qint64 a = Area(s.intersected(framed));
    if (a > bestArea) {
      best = s;
      bestArea = a;
    }
  }
  return best;
}

QRect FitOnScreen(const QRect& wanted, const QRect& screen, const QMargins& frame) {
  if (screen.isEmpty())
    return wanted;
  const int frameW = frame.left() + frame.right(), frameH = frame.top() + frame.bottom();
  // A stored size may be nonsense (zero, negative): keep at least a usable window.
  const int w = std::clamp(wanted.width(), std::min(120, screen.width() - frameW), screen.width() - frameW);
  const int h = std::clamp(wanted.height(), std::min(80, screen.height() - frameH), screen.height() - frameH);
  const int x = std::clamp(wanted.x(), screen.left(), screen.left() + screen.width() - (w + frameW));
  const int y = std::clamp(wanted.y(), screen.top(), screen.top() + screen.height() - (h + frameH));
  return QRect(x, y, w, h);
}

QRect FitOnScreens(const QRect& wanted, const QList<QRect>& screens, const QMargins& frame) {
  return FitOnScreen(wanted, ScreenFor(wanted, screens, frame), frame);
}

QRect FirstStartPlace(const QRect& screen, const QMargins& frame, const QSize& least) {
  // Most of the screen, leaving a margin of the desktop around it; on a small screen at least
  // the size that shows the whole tool bar, as far as the screen allows.
  const QSize client =
      QSize(screen.width() * 85 / 100 - frame.left() - frame.right(), screen.height() * 85 / 100 - frame.top() - frame.bottom())
          .expandedTo(least)
          .boundedTo(QSize(screen.width() - frame.left() - frame.right(), screen.height() - frame.top() - frame.bottom()));
  const QSize framed = Framed(QRect(QPoint(), client), frame).size();
  const QPoint topLeft(screen.left() + (screen.width() - framed.width()) / 2,
                       screen.top() + (screen.height() - framed.height()) / 2);
  return FitOnScreen(QRect(topLeft, client), screen, frame);
}

QRect CentredOver(const QSize& size, const QRect& over, const QRect& screen, const QMargins& frame) {
  const QSize framed = Framed(QRect(QPoint(), size), frame).size();
  const QPoint topLeft = over.center() - QPoint(framed.width() / 2, framed.height() / 2) + QPoint(1, 1);
  return FitOnScreen(QRect(topLeft, size), screen, frame);
}

QList<QRect> ScreenAreas() {
  QList<QRect> out;
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (const QScreen* s : screens)
    out << s->availableGeometry();
  // The primary screen first: a place on none of them goes there.
  if (const QScreen* primary = QGuiApplication::primaryScreen()) {
    out.removeOne(primary->availableGeometry());
    out.prepend(primary->availableGeometry());
  }
  return out;
}

QMargins WindowFrame(const QWidget* w) {
  auto frameOf = [](const QWidget* x) {
    const QRect f = x->frameGeometry(), g = x->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
  };
  if (w && w->isVisible())
    return frameOf(w);
  for (QWidget* top : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(top) && top->isVisible())
      return frameOf(top);
  return {};
}

void PlaceWindow(QWidget* w, const QRect& wanted) {
  const QRect r = FitOnScreens(wanted, ScreenAreas(), WindowFrame(w));
  w->move(r.topLeft());
  w->resize(r.size());
}

namespace {
// Qt's own dialogs place and size themselves; ours are the small fixed ones.
bool IsOwnDialog(const QWidget* w) {
  return qobject_cast<const QDialog*>(w) && !qobject_cast<const QMessageBox*>(w) &&
         !qobject_cast<const QFileDialog*>(w) && !qobject_cast<const QColorDialog*>(w) &&
         !qobject_cast<const QFontDialog*>(w) && !qobject_cast<const QAbstractPrintDialog*>(w) &&
         !qobject_cast<const QInputDialog*>(w) && !qobject_cast<const QProgressDialog*>(w);
}

// Every dialog but the large ones the user may want to make larger still.
bool IsSmallDialog(const QWidget* w) {
  return qobject_cast<const QDialog*>(w) && !qobject_cast<const QFileDialog*>(w) &&
         !qobject_cast<const QColorDialog*>(w) && !qobject_cast<const QFontDialog*>(w) &&
         !qobject_cast<const QAbstractPrintDialog*>(w);
}

bool IsPlaceable(const QWidget* w) {
  if (!w->isWindow() || qobject_cast<const QMenu*>(w) || qobject_cast<const QMainWindow*>(w) ||
      qobject_cast<const TStartForm*>(w))
    return false;
  switch (w->windowType()) {
  case Qt::Window:
  case Qt::Dialog:
  case Qt::Sheet:
  case Qt::Tool:
    return true;
  default:
    return false;
  }
}

class TPlacementWatcher : public QObject {
public:
  explicit TPlacementWatcher(TJEXMain& main) : QObject(&main), Main(main) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
      return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !w->isWindow() || !IsPlaceable(w))
      return false;
    if (event->type() == QEvent::Show)
      Shown(w);
    else
      Hidden(w);
    return false;
  }

private:
  // Decorations chosen by the program: without them the desktop adds its own, maximise
  // included. Set on the native window as it is about to appear, so the widget is not made anew.
  static void Decorate(QWidget* w) {
    if (!IsSmallDialog(w) || w->property("jexDecorated").toBool())
      return;
    w->setProperty("jexDecorated", true);
    auto* d = static_cast<QDialog*>(w);
    d->setSizeGripEnabled(false);
    Qt::WindowFlags f = d->windowFlags();
    f &= ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowContextHelpButtonHint);
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (f == d->windowFlags())
      return;
    d->overrideWindowFlags(f);
    if (QWindow* native = d->windowHandle())
      native->setFlags(f);
  }

  void Shown(QWidget* w) {
    if (FInShown)
      return;
    FInShown = true;
    StepStartFormAside(w);
    Decorate(w);
    bool centred = false;
    if (!w->property("jexPlaced").toBool()) {
      w->setProperty("jexPlaced", true);
      if (IsOwnDialog(w))
        WidenForTitle(w);
      const bool parentless = qobject_cast<QDialog*>(w) && !w->parentWidget();
      centred = Opener(w) && (!w->testAttribute(Qt::WA_Moved) || w->pos() == QPoint(0, 0) || parentless);
    }
    Place(w, centred);
    // A window may still size itself as it shows (after this filter has seen the event): place
    // it again by its final size.
    QTimer::singleShot(0, w, [this, w = QPointer<QWidget>(w), centred, size = w->size()] {
      if (w && w->isVisible() && w->size() != size)
        Place(w, centred);
    });
    FInShown = false;
  }

  void Place(QWidget* w, bool centred) {
    QWidget* opener = centred ? Opener(w) : nullptr;
    if (!opener) {
      PlaceWindow(w, QRect(w->pos(), w->size()));
      return;
    }
    const QRect screen = ScreenFor(opener->frameGeometry(), ScreenAreas(), {});
    const QRect r = CentredOver(w->size(), opener->frameGeometry(), screen, WindowFrame(w));
    w->move(r.topLeft());
    w->resize(r.size());
  }

  void Hidden(QWidget* w) {
    if (w != Question)
      return;
    Question = nullptr;
    if (TStartForm* start = Main.StartForm(); start && start == AsideStart)
      start->show();
    AsideStart = nullptr;
  }

  // The start window stays on top of everything; a question asked during the start (a project
  // held by another copy, a load error) must not be hidden under it.
  void StepStartFormAside(QWidget* w) {
    TStartForm* start = Main.StartForm();
    if (!start || !start->isVisible() || Question)
      return;
    if (!qobject_cast<QMessageBox*>(w) && !qobject_cast<QDialog*>(w) && !w->isModal())
      return;
    Question = w;
    AsideStart = start;
    start->hide();
  }

  // The window it was opened from: its parent's window, else the window in front, else the
  // main window.
  QWidget* Opener(QWidget* w) const {
    if (QWidget* p = w->parentWidget(); p && p->window() != w && p->window()->isVisible())
      return p->window();
    if (QWidget* a = QApplication::activeWindow(); a && a != w && a->isVisible())
      return a;
    return Main.isVisible() ? &Main : nullptr;
  }

  static void WidenForTitle(QWidget* w) {
    // The desktop's title bar shows its buttons beside the title; room for three of them.
    QFont f = w->font();
    f.setBold(true);
    const int buttons = 3 * w->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int needed = QFontMetrics(f).horizontalAdvance(w->windowTitle()) + buttons + 24;
    if (w->width() >= needed)
      return;
    if (w->maximumWidth() < needed)
      w->setMaximumWidth(needed);
    if (w->minimumWidth() == w->maximumWidth() || w->minimumWidth() > needed)
      w->setMinimumWidth(needed);
    w->resize(needed, w->height());
  }

  TJEXMain& Main;
  QPointer<QWidget> Question;
  QPointer<TStartForm> AsideStart;
  bool FInShown = false;
};
} // namespace

void InstallWindowPlacement(TJEXMain& main) {
  if (main.property("jexPlacementWatched").toBool())
    return;
  main.setProperty("jexPlacementWatched", true);
  qApp->installEventFilter(new TPlacementWatcher(main));
}
