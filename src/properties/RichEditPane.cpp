/*
 * Puts an RTF editor with toolbars, a popup menu and dialogs into one widget, and tells its host
 * by signal when the text should be written back. The pane owns the actions; the text widget
 * inside it passes keys, clicks, wheel turns and pasted data to the pane before falling back to
 * Qt. Menus, bars and keys share those actions, found by object name, so they must be created
 * before the bars and menus. Loading replaces the whole document, while an edit marks the pane
 * pending and starts a timer that ends in a flush. A process-wide list of living panes lets one
 * call flush them all.
 */
#include "RichEditPane.h"

#include "Prompter.h"
#include "Rtf.h"
#include "AddressOpening.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QImage>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextTable>
#include <QTimer>
#include <QWidgetAction>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <vector>

namespace {

// The constructor adds a pane and the destructor takes it out, so each pointer in the list is to a
// living pane. FlushPendingTextEdits relies on this to tell whether a pane still exists.
std::vector<TRichEditPane*>& Panes() {
  static std::vector<TRichEditPane*> panes;
  return panes;
}

// One set of hooks for all panes. A hook that is not set leaves the built-in dialog in use, as
// ChooseSymbol and ChooseTable show.
TRichEditPane::TDialogs& Dialogs() {
  static TRichEditPane::TDialogs dialogs;
  return dialogs;
}

const char* const RtfMime = "text/rtf";
const char* const RtfMimeAlt = "application/rtf";

// A word that is a web or mail address worth a link.
bool LooksLikeUrl(const QString& word) {
  static const char* const prefixes[] = {"http://", "https://", "ftp://", "www.", "mailto:", "file://"};
  for (const char* p : prefixes)
    if (word.startsWith(QLatin1String(p), Qt::CaseInsensitive) && word.size() > int(qstrlen(p)))
      return true;
  return false;
}

QString HrefOf(const QString& word) {
  return word.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ? QStringLiteral("http://") + word : word;
}

// The bars side by side where they fit, else one above the other; a bar still wider than the
// strip hands its last buttons on to rows of their own below, so that every button stays on show
// in a narrow window (a bar's extension menu hides them from view).
class TToolStrip : public QWidget {
public:
  using QWidget::QWidget;

  QSize minimumSizeHint() const override {
    // Any width will do: the buttons wrap.
    return QSize(0, QWidget::minimumSizeHint().height());
  }

protected:
  // Arrange can change the strip's height by adding rows, so only a change of width starts it.
  // FArranging stops a resize caused by the arranging itself from starting it again.
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (!FArranging && e->size().width() != e->oldSize().width())
      Arrange();
  }

private:
  // Name of the property in which a moved button remembers the bar it came from.
  static constexpr const char* Home = "jexHomeBar";

  // The overflow rows are direct children of the strip too, so they have to be filtered out to
  // leave the real bars.
  QList<QToolBar*> Bars() const {
    QList<QToolBar*> bars;
    for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
      if (!FMore.contains(bar))
        bars << bar;
    return bars;
  }

  // Starts from scratch each time: all moved buttons return to their bars, the direction is
  // chosen, then the buttons that do not fit are moved again. The result so depends on the current
  // width and not on the widths before it.
  void Arrange() {
    FArranging = true;
    // Every button goes home first, in its place.
    for (QToolBar* more : FMore)
      for (QAction* a : more->actions()) {
        // Stored as QObject* in the property, hence the cast back to a toolbar.
        auto* home = qobject_cast<QToolBar*>(a->property(Home).value<QObject*>());
        const QList<QAction*> after = a->property("jexHomeNext").value<QList<QAction*>>();
        more->removeAction(a);
        // A separator hidden at the start of a row must show again in its own bar, where it does
        // separate something.
        if (a->property("jexRowStart").toBool()) {
          a->setProperty("jexRowStart", false);
          a->setVisible(true);
        }
        if (!home)
          continue;
        // Goes in front of the first of its former followers that is already back. With none back
        // yet the pointer stays null, and insertAction then appends, which is right for buttons
        // that return in their old order.
        QAction* before = nullptr;
        for (QAction* n : after)
          if (home->actions().contains(n)) {
            before = n;
            break;
          }
        home->insertAction(before, a);
      }
    auto* box = static_cast<QBoxLayout*>(layout());
    const QList<QToolBar*> bars = Bars();
    // Each bar counts with one spacing. Bars of 300 and 200 with a spacing of 4 want 508, so at a
    // width of 507 they are stacked and at 508 they stand side by side.
    int wanted = 0;
    for (QToolBar* bar : bars)
      wanted += bar->sizeHint().width() + box->spacing();
    const auto direction = wanted <= width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (box->direction() != direction)
      box->setDirection(direction);
    if (direction == QBoxLayout::TopToBottom) {
      // At least 1, so that a strip without width yet still gives a usable limit.
      const int room = std::max(1, width());
      int used = 0; // overflow rows in use
      for (QToolBar* bar : bars) {
        // The buttons that do not fit, from the last one back; a widget of its own stays.
        QList<QAction*> moving;
        // Takes the bar's last button off and puts it at the front of the moving list, which keeps
        // the list in bar order. With A B C D, D leaves first with no followers, then C with D,
        // then B with C and D; these follower lists are what the way home uses.
        auto takeLast = [&] {
          QAction* last = bar->actions().last();
          QList<QAction*> next; // where it goes home: before the first of these still there
          moving.prepend(last);
          for (QAction* m : moving)
            if (m != last)
              next << m;
          last->setProperty(Home, QVariant::fromValue<QObject*>(bar));
          last->setProperty("jexHomeNext", QVariant::fromValue(next));
          bar->removeAction(last);
        };
        // One action stays in the bar however narrow the strip is. The size hint is asked again
        // after each removal, so the loop stops at the first width that fits.
        while (bar->actions().size() > 1 && bar->sizeHint().width() > room &&
               !qobject_cast<QWidgetAction*>(bar->actions().last()))
          takeLast();
        // A separator does not end a bar.
        while (bar->actions().size() > 1 && bar->actions().last()->isSeparator())
          takeLast();
        // The first overflow row goes below the bar itself and each further one below the row
        // before it, so the buttons read on in order from top to bottom.
        QWidget* anchor = bar;
        while (!moving.isEmpty()) {
          // The row index runs on over all bars, so two bars do not share a row.
          QToolBar* more = MoreRow(used++, bar, box, anchor);
          anchor = more;
          QAction* first = moving.takeFirst();
          if (first->isSeparator()) {
            // A row does not start with a separator.
            first->setProperty("jexRowStart", true);
            first->setVisible(false);
          }
          more->addAction(first);
          // Fills the row until one button too many makes it wider than the room, then takes that
          // one back for the next row. The first button stays even if it alone is too wide;
          // without that the outer loop would not end.
          while (!moving.isEmpty()) {
            more->addAction(moving.first());
            if (more->sizeHint().width() > room && more->actions().size() > 1) {
              more->removeAction(moving.first());
              break;
            }
            moving.removeFirst();
          }
        }
      }
      // Rows left over from a narrower layout are kept for later use and only hidden.
      for (int i = used; i < FMore.size(); ++i)
        FMore[i]->hide();
    } else {
      for (QToolBar* more : FMore)
        more->hide();
    }
    FArranging = false;
  }

  // Gives the overflow row with this index, making rows as needed, and styles it like the bar
  // whose buttons it takes over. The rows are children of the strip, which frees them.
  QToolBar* MoreRow(int index, QToolBar* like, QBoxLayout* box, QWidget* anchor) {
    while (FMore.size() <= index) {
      auto* more = new QToolBar(this);
      more->setObjectName(QStringLiteral("MoreTools%1").arg(FMore.size() + 1));
      FMore << more;
    }
    QToolBar* more = FMore[index];
    more->setIconSize(like->iconSize());
    more->setToolButtonStyle(like->toolButtonStyle());
    // Right below the bar (or the row) whose buttons come before its own.
    box->removeWidget(more);
    // The row is taken out of the layout before the anchor's index is asked for, so that its old
    // place cannot shift the place it goes to.
    box->insertWidget(box->indexOf(anchor) + 1, more);
    more->show();
    return more;
  }

  // Overflow rows in order of use. They are reused from one Arrange to the next, and the first
  // ones in the list are the ones on show.
  QList<QToolBar*> FMore;
  bool FArranging = false;
};

} // namespace

// The editor itself: RTF on the clipboard and in drops, links opened by a click.
class TRichTextEdit : public QTextEdit {
public:
  explicit TRichTextEdit(TRichEditPane* pane) : QTextEdit(pane), FPane(pane) {}

protected:
  // Used for copy, cut and drag. The caller takes ownership of the object returned, while Qt's own
  // data is only read and freed here.
  QMimeData* createMimeDataFromSelection() const override {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
      return QTextEdit::createMimeDataFromSelection();
    // Qt's own mime data lists a fixed set of formats; a plain copy can carry RTF as well.
    std::unique_ptr<QMimeData> base(QTextEdit::createMimeDataFromSelection());
    // The formats Qt offers are copied one by one, so other programs get what a plain QTextEdit
    // would give them, with RTF added.
    auto* data = new QMimeData;
    for (const QString& format : base->formats())
      data->setData(format, base->data(format));
    // The RTF writer takes a whole document, so the selection is put into a temporary one first.
    // It gets the editor's default font because text without a font of its own depends on it.
    QTextDocument copy;
    copy.setDefaultFont(document()->defaultFont());
    QTextCursor(&copy).insertFragment(cursor.selection());
    // Pictures live in the document's resources; the copy needs its own.
    for (QTextBlock b = copy.begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (f.isImageFormat()) {
          const QUrl name(f.toImageFormat().name());
          copy.addResource(QTextDocument::ImageResource, name,
                           document()->resource(QTextDocument::ImageResource, name));
        }
      }
    data->setData(QString::fromLatin1(RtfMime), rtf::Write(copy));
    return data;
  }

  // Has to accept what insertFromMimeData can handle, since Qt asks here before it offers a paste
  // or takes a drop.
  bool canInsertFromMimeData(const QMimeData* source) const override {
    return source->hasFormat(QString::fromLatin1(RtfMime)) || source->hasFormat(QString::fromLatin1(RtfMimeAlt)) ||
           source->hasImage() || source->hasUrls() || QTextEdit::canInsertFromMimeData(source);
  }

  // Tries the richest form first: RTF, then files and addresses, then a bare picture, and leaves
  // the rest to Qt. The first branch that inserts something ends the method.
  void insertFromMimeData(const QMimeData* source) override {
    QTextCursor cursor = textCursor();
    for (const char* mime : {RtfMime, RtfMimeAlt})
      if (source->hasFormat(QString::fromLatin1(mime))) {
        rtf::Insert(source->data(QString::fromLatin1(mime)), cursor);
        // textCursor() returns a copy, so the cursor used for the insertion is set back on the
        // editor.
        setTextCursor(cursor);
        return;
      }
    if (source->hasUrls()) {
      bool any = false;
      for (const QUrl& url : source->urls()) {
        // The picture test looks at the file and not only at its name. A local file that is no
        // readable picture becomes a link to itself.
        if (url.isLocalFile() && !QImageReader::imageFormat(url.toLocalFile()).isEmpty()) {
          // The call stands before "|| any" on purpose: the other way round, a picture after the
          // first success would be skipped by short-circuit evaluation.
          any = FPane->InsertPicture(url.toLocalFile()) || any;
          continue;
        }
        QTextCharFormat link = LinkFormat(url.toString());
        textCursor().insertText(url.isLocalFile() ? url.toLocalFile() : url.toString(), link);
        // The space carries an explicitly plain format, so the next address or typed word does not
        // continue the link.
        textCursor().insertText(QStringLiteral(" "), PlainAfterLink());
        any = true;
      }
      // If nothing could be inserted, as when each dropped picture failed to load, the data goes
      // on to the branches below.
      if (any)
        return;
    }
    // Data that carries text beside the picture is left to Qt, so that copied text does not arrive
    // as an image of itself.
    if (source->hasImage() && !source->hasText()) {
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      qvariant_cast<QImage>(source->imageData()).save(&buffer, "PNG");
      // The counter is shared with InsertPicture, so a name is not given out twice in one pane.
      // The name is the key under which the document finds the picture's bytes.
      const QString name = QStringLiteral("pasted-picture-%1").arg(++FPane->FPictureCount);
      document()->addResource(QTextDocument::ImageResource, QUrl(name), png);
      QTextImageFormat f;
      f.setName(name);
      textCursor().insertImage(f);
      return;
    }
    QTextEdit::insertFromMimeData(source);
  }

  // A click that toggles a check box is used up here and does not move the caret. For the rest,
  // the link under a Ctrl+click is only remembered; mouseReleaseEvent decides whether to open it.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && FPane->ToggleCheckAt(e->pos()))
      return;
    // only Ctrl+click follows a link: a plain click places the caret, so its text can be edited
    FPressedAnchor = e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier) ? anchorAt(e->pos())
                                                                                              : QString();
    QTextEdit::mousePressEvent(e);
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    QTextEdit::mouseReleaseEvent(e);
    // The link opens only if the button comes up over the same target and nothing got selected, so
    // dragging away cancels it. The base class runs first to bring the selection up to date.
    if (e->button() == Qt::LeftButton && !FPressedAnchor.isEmpty() && anchorAt(e->pos()) == FPressedAnchor &&
        !textCursor().hasSelection())
      FPane->OpenUrl(FPressedAnchor);
    FPressedAnchor.clear();
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    QTextEdit::mouseMoveEvent(e);
    const QString anchor = anchorAt(e->pos());
    viewport()->setCursor(!anchor.isEmpty() && (e->modifiers() & Qt::ControlModifier) ? Qt::PointingHandCursor
                                                                                       : Qt::IBeamCursor);
    // Runs on each mouse move, so the tooltip and the LinkHovered signal change only when the
    // target does. Leaving a link reports an empty string.
    if (anchor != FHoverAnchor) {
      FHoverAnchor = anchor;
      viewport()->setToolTip(anchor.isEmpty() ? QString()
                                              : anchor + QLatin1Char('\n') + TRichEditPane::tr("Ctrl+click to open"));
      emit FPane->LinkHovered(anchor);
    }
  }

  bool event(QEvent* e) override {
    // the pane's keys belong to the editor; a host window's shortcut on the same key must neither
    // take them nor make them ambiguous
    if (e->type() == QEvent::ShortcutOverride) {
      auto* key = static_cast<QKeyEvent*>(e);
      // Accepting the override makes Qt deliver the key as an ordinary key press, which
      // keyPressEvent then turns into the action.
      if (FPane->ActionForKey(QKeySequence(key->keyCombination()))) {
        e->accept();
        return true;
      }
    }
    return QTextEdit::event(e);
  }

  // The pane is asked in a fixed order: its shortcuts, list keys, then separators that may end an
  // address. A key reaches Qt only if none of them takes it.
  void keyPressEvent(QKeyEvent* e) override {
    if (QAction* a = FPane->ActionForKey(QKeySequence(e->keyCombination()))) {
      // The key is used up even when its action is disabled. Otherwise Ctrl+Z with nothing to undo
      // would fall through to QTextEdit's own handling.
      if (a->isEnabled())
        a->trigger();
      return;
    }
    if (FPane->ListKey(e->key(), e->modifiers()))
      return;
    if (FPane->KeyTyped(e->key(), e->text()))
      return;
    // Taken before the key changes the text: the word that ended lies before this position, not
    // before the new caret. A space that KeyTyped inserted does not come this far, as KeyTyped
    // sends WordEnded itself.
    const int before = textCursor().position();
    QTextEdit::keyPressEvent(e);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
      FPane->AfterListEnter();
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) &&
        e->modifiers() == Qt::NoModifier)
      emit FPane->WordEnded(e->key(), FPane->RunBefore(before));
  }

  void wheelEvent(QWheelEvent* e) override {
    // ZoomWheel says whether it used the turn; if not, the wheel scrolls as usual.
    if (FPane->ZoomWheel(e->angleDelta().y(), e->modifiers())) {
      e->accept();
      return;
    }
    QTextEdit::wheelEvent(e);
  }

  void paintEvent(QPaintEvent* e) override {
    // The text is painted first, so the grid lies on top of it.
    QTextEdit::paintEvent(e);
    if (FPane->FShowGrid)
      PaintGrid();
  }

public:
  // Lets the pane insert prepared data by the same rules as a paste; PasteSpecial uses it for
  // pictures.
  void InsertMime(const QMimeData* source) { insertFromMimeData(source); }
  // The look and target of a new link. Only link properties are set, so merging it into text keeps
  // the font and size.
  QTextCharFormat LinkFormat(const QString& href) const {
    QTextCharFormat f;
    f.setAnchor(true);
    f.setAnchorHref(HrefOf(href));
    f.setForeground(TRichEditPane::LinkColor(palette()));
    f.setFontUnderline(true);
    return f;
  }
  // What text after a link gets: the link's look and target end there.
  static QTextCharFormat PlainAfterLink() {
    // Switches each property off explicitly instead of leaving it out: a merge only changes what
    // is set, and a missing property would let the link's value live on.
    QTextCharFormat f;
    f.setAnchor(false);
    f.setAnchorHref(QString());
    f.setForeground(QBrush());
    f.setFontUnderline(false);
    return f;
  }

private:
  // Dotted lines around the cells of tables drawn without borders, so their shape shows while
  // editing (never printed).
  void PaintGrid() {
    // Layout rectangles are in document coordinates, so the painter is shifted by the scroll
    // position. Only tables directly in the text are drawn, not tables inside a cell.
    QPainter p(viewport());
    p.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    p.setPen(QPen(palette().mid().color(), 0, Qt::DotLine));
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const QRectF visible(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                         viewport()->height());
    for (QTextFrame* frame : document()->rootFrame()->childFrames()) {
      auto* table = qobject_cast<QTextTable*>(frame);
      // A table with a border of its own shows its shape already.
      if (!table || table->format().border() > 0)
        continue;
      const QRectF box = layout->frameBoundingRect(table);
      if (!box.intersects(visible))
        continue;
      p.drawRect(box);
      // Starts at the far edge and is lowered to the leftmost cell that begins in the column. A
      // column in which no cell begins, because merged cells cover it, keeps the edge value, and
      // its line falls on the outer box.
      std::vector<qreal> colLeft(table->columns(), box.right());
      std::vector<qreal> rowTop(table->rows(), box.bottom());
      for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
          const QTextTableCell cell = table->cellAt(r, c);
          // For a place covered by a merged cell, cellAt returns the merged cell, whose row or
          // column differs. Skipping it measures each cell once, at its top left place.
          if (cell.row() != r || cell.column() != c)
            continue;
          const QRectF b = layout->blockBoundingRect(cell.firstCursorPosition().block());
          // The text block lies inside the padding, so the padding is taken off to reach the
          // cell's edge: a block at 120 with padding 3 gives a line at 117.
          colLeft[c] = std::min(colLeft[c], b.left() - table->format().cellPadding());
          rowTop[r] = std::min(rowTop[r], b.top() - table->format().cellPadding());
        }
      // Starts at 1 because the outer box has drawn the left edge; the rows below do the same for
      // the top.
      for (int c = 1; c < table->columns(); ++c)
        p.drawLine(QPointF(colLeft[c], box.top()), QPointF(colLeft[c], box.bottom()));
      for (int r = 1; r < table->rows(); ++r)
        p.drawLine(QPointF(box.left(), rowTop[r]), QPointF(box.right(), rowTop[r]));
    }
  }

  TRichEditPane* FPane;
  // Target under the last Ctrl+press, empty for other presses; it lives until the button is
  // released.
  QString FPressedAnchor;
  // Target last reported through LinkHovered, kept to notice a change.
  QString FHoverAnchor;
};

// ---- the pane

TRichEditPane::TRichEditPane(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FEdit = new TRichTextEdit(this);
  FEdit->setObjectName(QStringLiteral("RichViewEdit1"));
  FEdit->setAcceptRichText(true);
  FEdit->setTabChangesFocus(false);
  FEdit->setContextMenuPolicy(Qt::CustomContextMenu);
  // Without tracking, move events come only while a button is down, and links would not react to
  // the mouse passing over them.
  FEdit->setMouseTracking(true);
  FEdit->setLineWrapMode(QTextEdit::WidgetWidth);
  FWriteBackTimer = new QTimer(this);
  FWriteBackTimer->setSingleShot(true);
  FWriteBackTimer->setInterval(400);
  connect(FWriteBackTimer, &QTimer::timeout, this, &TRichEditPane::FlushPendingEdit);

  // These steps have to come before CreateBars and CreateMenus, because CreateMenus looks the
  // actions up by name and puts them in at once.
  CreateActions();
  CreateStyleCommands();
  CreateFormatCommands();
  CreateLinkCommands();
  CreateListCommands();
  CreateZoomCommands();
  CreateMarkdownCommands();
  CreateBars();
  CreateMenus();
  // The parent of the formatting bar is the strip that CreateBars made, so this adds both bars.
  layout->addWidget(FFormatting->parentWidget());
  layout->addWidget(FEdit, 1);

  // The signal belongs to the document, not to the editor, so LoadRtf has to connect it again for
  // each document it brings in.
  connect(FEdit->document(), &QTextDocument::contentsChange, this, &TRichEditPane::ContentsChanged);
  connect(FEdit, &QTextEdit::currentCharFormatChanged, this, [this] { UpdateFormatActions(); });
  connect(FEdit, &QTextEdit::cursorPositionChanged, this, [this] {
    UpdateTableActions();
    UpdateStyleBox();
    UpdateParagraphActions();
    UpdateListActions();
  });
  connect(FEdit, &QTextEdit::customContextMenuRequested, this, &TRichEditPane::ShowPopup);
  connect(FEdit, &QTextEdit::undoAvailable, Action(QStringLiteral("rvActionUndo1")), &QAction::setEnabled);
  connect(FEdit, &QTextEdit::redoAvailable, Action(QStringLiteral("rvActionRedo1")), &QAction::setEnabled);
  // The signals above report only changes, so the state for a fresh document is set by hand.
  Action(QStringLiteral("rvActionUndo1"))->setEnabled(false);
  Action(QStringLiteral("rvActionRedo1"))->setEnabled(false);
  UpdateTableActions();
  // Registered last, when the pane is complete and able to flush.
  Panes().push_back(this);
}

TRichEditPane::~TRichEditPane() {
  auto& panes = Panes();
  panes.erase(std::remove(panes.begin(), panes.end(), this), panes.end());
}

QTextEdit* TRichEditPane::Editor() const {
  return FEdit;
}

// Searches the pane's children and gives null for an unknown name. Callers here use the result
// without a check, so a name must match the one given to NewAction.
QAction* TRichEditPane::Action(const QString& objectName) const {
  return findChild<QAction*>(objectName);
}

// Finds the first of the pane's actions that has this key, enabled or not. Both the shortcut
// override and the key press ask here, so they agree on which keys belong to the pane.
QAction* TRichEditPane::ActionForKey(const QKeySequence& key) const {
  if (key.isEmpty())
    return nullptr;
  for (QAction* a : actions())
    if (a->shortcuts().contains(key))
      return a;
  return nullptr;
}

QAction* TRichEditPane::NewAction(const char* name, const QString& text, const QKeySequence& key) {
  auto* a = new QAction(text, this);
  a->setObjectName(QString::fromLatin1(name));
  if (!key.isEmpty()) {
    a->setShortcut(key);
    // The keys act in the editor, not wherever the host window has the focus.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  // Needed beyond the shortcut itself: ActionForKey walks the pane's action list, and an action
  // missing there would have no working key in the editor.
  addAction(a);
  return a;
}

void TRichEditPane::CreateActions() {
  using TC = TableCommand;
  // Connects to triggered, which setChecked does not emit. That lets UpdateFormatActions set the
  // check marks without running the commands. Handlers may take the checked state or leave it out.
  auto on = [this](QAction* a, auto fn) { connect(a, &QAction::triggered, this, fn); };
  on(NewAction("ToolButton66", tr("Date and &Time")), [this] { InsertDateTime(); });
  QAction* bold = NewAction("rvActionFontBold1", tr("&Bold"), QKeySequence(Qt::CTRL | Qt::Key_B));
  bold->setCheckable(true);
  on(bold, [this] {
    // from the text, not the button: a style change may have made the text bold or plain
    const bool b = FEdit->currentCharFormat().fontWeight() < QFont::DemiBold;
    QTextCharFormat f;
    f.setFontWeight(b ? QFont::Bold : QFont::Normal);
    FEdit->mergeCurrentCharFormat(f);
    // The click has already flipped the button, which may not match what the text became, so the
    // button is set from the text again.
    UpdateFormatActions();
  });
  QAction* italic = NewAction("rvActionFontItalic1", tr("&Italic"), QKeySequence(Qt::CTRL | Qt::Key_I));
  italic->setCheckable(true);
  on(italic, [this] {
    const bool b = !FEdit->currentCharFormat().fontItalic();
    QTextCharFormat f;
    f.setFontItalic(b);
    FEdit->mergeCurrentCharFormat(f);
    UpdateFormatActions();
  });
  QAction* underline = NewAction("rvActionFontUnderline1", tr("&Underline"), QKeySequence(Qt::CTRL | Qt::Key_U));
  underline->setCheckable(true);
  on(underline, [this](bool b) {
    QTextCharFormat f;
    f.setFontUnderline(b);
    FEdit->mergeCurrentCharFormat(f);
  });
  on(NewAction("rvActionFonts1", tr("&Font...")), [this] { ChooseFont(); });
  on(NewAction("rvActionReplace1", tr("&Replace..."), QKeySequence(Qt::CTRL | Qt::Key_H)), [this] { FindDialog(true); });
  on(NewAction("rvActionUndo1", tr("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z)), [this] { FEdit->undo(); });
  on(NewAction("rvActionRedo1", tr("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y)), [this] { FEdit->redo(); });
  on(NewAction("rvActionInsertPicture1", tr("&Picture...")), [this] { ChoosePicture(); });
  on(NewAction("rvActionInsertTable1", tr("&Insert Table...")), [this] { ChooseTable(); });
  on(NewAction("rvActionFind1", tr("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F)), [this] { FindDialog(false); });
  on(NewAction("rvActionFindNext1", tr("Find &Next"), QKeySequence(Qt::Key_F3)), [this] {
    // With no search text yet there is nothing to repeat, so F3 opens the dialog instead.
    if (FFindText.isEmpty())
      FindDialog(false);
    else
      FindNext();
  });
  on(NewAction("rvActionPrintPreview1", tr("P&rint Preview...")), [this] { PrintPreview(); });
  on(NewAction("rvActionPrint1", tr("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P)), [this] { PrintDialog(); });
  on(NewAction("rvActionCut1", tr("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X)), [this] { FEdit->cut(); });
  on(NewAction("rvActionCopy1", tr("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C)), [this] { FEdit->copy(); });
  on(NewAction("EditPaste1", tr("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V)), [this] { FEdit->paste(); });
  on(NewAction("rvActionPasteSpecial1", tr("Paste &Special...")), [this] { PasteSpecial(); });
  on(NewAction("rvActionInsertSymbol1", tr("&Symbol...")), [this] { ChooseSymbol(); });
  QAction* wrap = NewAction("rvActionWordWrap1", tr("&Word Wrap"));
  wrap->setCheckable(true);
  wrap->setChecked(true);
  on(wrap, [this](bool b) { FEdit->setLineWrapMode(b ? QTextEdit::WidgetWidth : QTextEdit::NoWrap); });
  on(NewAction("BrowseURL1", tr("&Browse URL")), [this] { OpenUrl(UrlAtCaret()); });

  struct TTableItem {
    const char* Name;
    const char* Text;
    TC Command;
  };
  static const TTableItem table[] = {
      {"rvActionTableInsertColLeft1", "Insert Column &Left", TC::InsertColumnLeft},
      {"rvActionTableInsertColRight1", "Insert Column &Right", TC::InsertColumnRight},
      {"rvActionTableInsertRowsAbove1", "Insert Row &Above", TC::InsertRowAbove},
      {"rvActionTableInsertRowsBelow1", "Insert Row &Below", TC::InsertRowBelow},
      {"rvActionTableMergeCells1", "&Merge Cells", TC::MergeCells},
      {"rvActionTableSelectCell1", "Select C&ell", TC::SelectCell},
      {"rvActionTableSelectCols1", "Select Col&umns", TC::SelectColumns},
      {"rvActionTableCellAllBorders1", "&All Borders", TC::AllBorders},
      {"rvActionTableCellBottomBorder1", "&Bottom Border", TC::BottomBorder},
      {"rvActionTableCellLeftBorder1", "&Left Border", TC::LeftBorder},
      {"rvActionTableCellNoBorders1", "&No Borders", TC::NoBorders},
      {"rvActionTableCellRightBorder1", "&Right Border", TC::RightBorder},
      {"rvActionTableCellTopBorder1", "&Top Border", TC::TopBorder},
      {"rvActionTableCellVAlignBottom1", "Align Cell To The &Bottom", TC::AlignBottom},
      {"rvActionTableCellVAlignDefault1", "&Default Cell Vertical Alignment", TC::AlignDefault},
      {"rvActionTableCellVAlignMiddle1", "Align Cell To The &Middle", TC::AlignMiddle},
      {"rvActionTableCellVAlignTop1", "Align Cell To The &Top", TC::AlignTop},
      {"rvActionTableDeleteCols1", "Delete &Columns", TC::DeleteColumns},
      {"rvActionTableDeleteRows1", "Delete R&ows", TC::DeleteRows},
      {"rvActionTableDeleteTable1", "&Delete Table", TC::DeleteTable},
  };
  // All of these end in RunTableCommand. The command is copied into the handler, so a new table
  // command needs a line above and a case there.
  for (const TTableItem& t : table) {
    const TC command = t.Command;
    on(NewAction(t.Name, QString::fromLatin1(t.Text)), [this, command] { RunTableCommand(command); });
  }
  on(NewAction("rvActionTableProperties1", tr("Table &Properties...")), [this] { TablePropertiesDialog(); });
  on(NewAction("rvActionTableSplitCells1", tr("&Split Cells...")), [this] { SplitCellsDialog(); });
  QAction* grid = NewAction("rvActionTableGrid1", tr("Show &Grid Lines"));
  grid->setCheckable(true);
  grid->setChecked(true);
  on(grid, [this](bool b) {
    FShowGrid = b;
    FEdit->viewport()->update();
  });
}

void TRichEditPane::CreateBars() {
  auto* strip = new TToolStrip(this);
  strip->setObjectName(QStringLiteral("CoolBar1"));
  strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // TToolStrip casts its layout to QBoxLayout and turns its direction, so the layout must be of
  // this type.
  auto* row = new QBoxLayout(QBoxLayout::LeftToRight, strip);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  FFormatting = new QToolBar(tr("Formatting"), strip);
  FFormatting->setObjectName(QStringLiteral("Formatting"));
  FMain = new QToolBar(tr("Main"), strip);
  FMain->setObjectName(QStringLiteral("Main"));
  for (QToolBar* bar : {FFormatting, FMain}) {
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    row->addWidget(bar);
  }
  // Takes up the spare width, so the bars keep to the left when they stand side by side.
  row->addStretch(1);

  FillBars();
}

void TRichEditPane::CreateMenus() {
  FPopup = new QMenu(this);
  FPopup->setObjectName(QStringLiteral("PopupMenu1"));
  FEditMenu = FPopup->addMenu(tr("&Edit"));
  FEditMenu->setObjectName(QStringLiteral("EditMenu"));
  auto add = [this](QMenu* m, const char* name) { m->addAction(Action(QString::fromLatin1(name))); };
  // An empty name stands for a separator. The actions are the pane's own, not copies, so enabling
  // one shows in each menu or bar that holds it.
  for (const char* n : {"rvActionUndo1", "rvActionRedo1", "", "rvActionCut1", "rvActionCopy1", "EditPaste1",
                        "rvActionPasteSpecial1", "ActionPasteMarkdown", "ActionCopyMarkdown", "", "rvActionFind1", "rvActionFindNext1", "rvActionReplace1", "",
                        "rvActionInsertSymbol1", "rvActionInsertPicture1", "rvActionWordWrap1", "BrowseURL1"}) {
    if (*n)
      add(FEditMenu, n);
    else
      FEditMenu->addSeparator();
  }
  FFormatMenu = FPopup->addMenu(tr("F&ormat"));
  FFormatMenu->setObjectName(QStringLiteral("FormatMenu"));
  AddFormatMenu(FFormatMenu);
  FTableMenu = FPopup->addMenu(tr("&Table"));
  FTableMenu->setObjectName(QStringLiteral("TableMenu"));
  // UpdateTableActions walks this menu to enable or disable its entries, so an action listed here
  // follows the caret in and out of tables.
  for (const char* n :
       {"rvActionInsertTable1", "rvActionTableInsertColLeft1", "rvActionTableInsertColRight1",
        "rvActionTableInsertRowsAbove1", "rvActionTableInsertRowsBelow1", "rvActionTableMergeCells1",
        "rvActionTableProperties1", "rvActionTableSelectCell1", "rvActionTableSelectCols1",
        "rvActionTableSplitCells1", "rvActionTableGrid1", "rvActionTableCellAllBorders1",
        "rvActionTableCellBottomBorder1", "rvActionTableCellLeftBorder1", "rvActionTableCellNoBorders1",
        "rvActionTableCellRightBorder1", "rvActionTableCellTopBorder1", "rvActionTableCellVAlignBottom1",
        "rvActionTableCellVAlignDefault1", "rvActionTableCellVAlignMiddle1", "rvActionTableCellVAlignTop1",
        "rvActionTableDeleteCols1", "rvActionTableDeleteRows1", "rvActionTableDeleteTable1"})
    add(FTableMenu, n);
}

void TRichEditPane::ShowPopup(const QPoint& pos) {
  // Brings the entries up to date just before they show. The menu runs until it is closed, so the
  // lines after exec see the text as the chosen command left it.
  UpdateTableActions();
  Action(QStringLiteral("EditPaste1"))->setEnabled(FEdit->canPaste());
  const bool selection = FEdit->textCursor().hasSelection();
  Action(QStringLiteral("rvActionCut1"))->setEnabled(selection);
  Action(QStringLiteral("rvActionCopy1"))->setEnabled(selection);
  Action(QStringLiteral("BrowseURL1"))->setEnabled(!UrlAtCaret().isEmpty());
  FPopup->exec(FEdit->viewport()->mapToGlobal(pos));
  // Their keys work whenever there is something to cut or copy.
  Action(QStringLiteral("rvActionCut1"))->setEnabled(true);
  Action(QStringLiteral("rvActionCopy1"))->setEnabled(true);
}

// ---- loading and writing back

// A hyperlink read from RTF carries whatever look its writer gave it, often none: without one it
// gets the look of a link typed here, so that it shows as something to click.
void TRichEditPane::ShowLinksAsLinks(QTextDocument& doc) const {
  // Links without a look of their own get ours; links coloured for another background (the light
  // theme's blue on a dark one) get a colour readable on this one.
  const QColor base = FEdit->palette().color(QPalette::Base);
  const QColor readable = LinkColor(FEdit->palette());
  // Changing a format can split or join the fragments being walked, so the ranges are noted first.
  // Colour changes do not move text, and the positions stay valid in the second pass.
  std::vector<std::pair<int, int>> bare, faint;  // position, length: changed after the walk
  std::vector<std::pair<int, int>> onMarker;
  const QColor text = FEdit->palette().color(QPalette::Text);
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat f = fragment.charFormat();
      // text in the palette's colour on a highlight it does not stand out from (light on yellow)
      if (!f.isAnchor() && f.hasProperty(QTextFormat::BackgroundBrush) &&
          !f.hasProperty(QTextFormat::ForegroundBrush) && f.background().style() != Qt::NoBrush &&
          Contrast(text, f.background().color()) < 3.0)
        onMarker.emplace_back(fragment.position(), fragment.length());
      if (!f.isAnchor() || f.anchorHref().isEmpty())
        continue;
      // A link without colour and underline gets both. One with a colour too close to the
      // background gets only a new colour and keeps its underline or lack of one. An underlined
      // link without a colour stays as it is.
      if (!f.hasProperty(QTextFormat::ForegroundBrush) && !f.fontUnderline())
        bare.emplace_back(fragment.position(), fragment.length());
      else if (f.hasProperty(QTextFormat::ForegroundBrush) && Contrast(f.foreground().color(), base) < 3.0)
        faint.emplace_back(fragment.position(), fragment.length());
    }
  QTextCharFormat look;
  look.setForeground(readable);
  look.setFontUnderline(true);
  QTextCharFormat recolour;
  recolour.setForeground(readable);
  QTextCursor cursor(&doc);
  for (const auto& [position, length] : onMarker) {
    cursor.setPosition(position);
    // charFormat() describes the character before the cursor, so the cursor stands one past the
    // start to read the run's own highlight. For a run at 10 of length 5 it reads at 11, then
    // extends to 15 with the anchor still at 10.
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    QTextCharFormat ink;
    ink.setForeground(ReadableOn(cursor.charFormat().background().color()));
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(ink);
  }
  // Merging changes only the colour, and for bare links the underline; font, size and target stay.
  for (const auto* list : {&bare, &faint})
    for (const auto& [position, length] : *list) {
      cursor.setPosition(position);
      cursor.setPosition(position + length, QTextCursor::KeepAnchor);
      cursor.mergeCharFormat(list == &bare ? look : recolour);
    }
}

void TRichEditPane::LoadRtf(const std::string& rtf) {
  // Must come first: the last edits belong to the old text and would be lost with its document.
  FlushPendingEdit();
  // Keeps ContentsChanged from taking the loading for an edit until the flag is cleared near the
  // end.
  FLoading = true;
  // Read into a document no editor shows yet: laying out once at the end is far cheaper than
  // following every insertion. The new document starts with an empty undo history.
  QTextDocument* old = FEdit->document();
  auto* doc = new QTextDocument(this);
  doc->setDefaultFont(old->defaultFont());
  // Reading and recolouring are not steps a user could undo, and recording them would cost time
  // and memory.
  doc->setUndoRedoEnabled(false);
  rtf::Read(rtf, *doc);
  ShowLinksAsLinks(*doc);
  doc->setUndoRedoEnabled(true);
  doc->setModified(false);
  // The editor frees its own first document itself; the ones read here are the pane's.
  const bool ours = old->parent() == this;
  FEdit->setDocument(doc);
  if (FZoom != 100)
    ApplyZoom();
  // Deleted only after the editor has taken the new document, as it used the old one until then.
  if (ours)
    delete old;
  connect(doc, &QTextDocument::contentsChange, this, &TRichEditPane::ContentsChanged);
  FEdit->moveCursor(QTextCursor::Start);
  Action(QStringLiteral("rvActionUndo1"))->setEnabled(false);
  Action(QStringLiteral("rvActionRedo1"))->setEnabled(false);
  UpdateTableActions();
  UpdateFormatActions();
  UpdateStyleBox();
  FLoading = false;
  // A freshly loaded text has nothing to write back, even if something on the way here set the
  // flag or started the timer.
  FPending = false;
  FWriteBackTimer->stop();
}

std::string TRichEditPane::Rtf() const {
  return rtf::WriteString(*FEdit->document());
}

// Starting the timer again restarts its wait, so a write-back comes only after a pause. With 400
// ms and changes at 0, 300 and 600, it comes at 1000. Edited goes out at each change, WriteBack
// once.
void TRichEditPane::ContentsChanged(int, int removed, int added) {
  // A format-only change reports removed == added; it is an edit all the same.
  if (FLoading || (removed == 0 && added == 0))
    return;
  FPending = true;
  FWriteBackTimer->start();
  emit Edited();
}

void TRichEditPane::FlushPendingEdit() {
  FWriteBackTimer->stop();
  if (!FPending)
    return;
  // Cleared before the signal, so a receiver that flushes or loads text again does not cause a
  // second write-back of the same edit.
  FPending = false;
  emit WriteBack();
}

// Forgets the pending state without sending WriteBack; the text in the editor stays as it is.
void TRichEditPane::DiscardPendingEdit() {
  FWriteBackTimer->stop();
  FPending = false;
}

void TRichEditPane::SetWriteBackDelay(int ms) {
  FWriteBackTimer->setInterval(ms);
}

void TRichEditPane::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A hidden pane may not be used again soon, so its edits do not wait for the timer.
  FlushPendingEdit();
}

void FlushPendingTextEdits() {
  // A write-back may close a window and so free a pane: work on a copy and re-check.
  const std::vector<TRichEditPane*> panes = Panes();
  // A pointer from the copy is only compared until it is found in the current list; a pane freed
  // by an earlier write-back is not touched.
  for (TRichEditPane* p : panes)
    if (std::find(Panes().begin(), Panes().end(), p) != Panes().end())
      p->FlushPendingEdit();
}

// An empty name or a size of 0 or less leaves that part of the font alone. The default font set
// here is handed on by LoadRtf to each new document.
void TRichEditPane::SetTextStyle(const QString& fontName, int pointSize) {
  QFont f = FEdit->document()->defaultFont();
  if (!fontName.isEmpty())
    f.setFamily(fontName);
  if (pointSize > 0)
    f.setPointSize(pointSize);
  FEdit->document()->setDefaultFont(f);
  FEdit->setCurrentFont(f);
}

// ---- typing

bool TRichEditPane::KeyTyped(int key, const QString& text) {
  const bool separator = key == Qt::Key_Tab || key == Qt::Key_Space || text == QLatin1String(",") ||
                         text == QLatin1String(";");
  if (!separator || QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier))
    return false;
  if (!DetectUrlBeforeCaret()) {
    // Right after a link the link must not go on.
    QTextCursor c = FEdit->textCursor();
    if (!c.charFormat().isAnchor())
      return false;
  }
  QTextCursor c = FEdit->textCursor();
  // The position before the separator, for WordEnded: RunBefore should give the word without the
  // space.
  const int before = c.position();
  QTextCharFormat plain = c.charFormat();
  // The merge switches the link off and the clears then remove the leftover properties, so the
  // text after it carries no trace of a link. Font, size and weight carry over.
  plain.merge(TRichTextEdit::PlainAfterLink());
  plain.clearProperty(QTextFormat::AnchorHref);
  plain.clearProperty(QTextFormat::IsAnchor);
  plain.clearForeground();
  c.insertText(key == Qt::Key_Tab ? QStringLiteral("\t") : text, plain);
  FEdit->setTextCursor(c);
  // The inserted separator is plain already; this makes the next typed characters plain too.
  FEdit->setCurrentCharFormat(plain);
  // Of the separators handled here only the space reports a finished word, in line with
  // keyPressEvent, which reports space and Enter.
  if (key == Qt::Key_Space)
    emit WordEnded(key, RunBefore(before));
  return true;
}

bool TRichEditPane::DetectUrlBeforeCaret() {
  QTextCursor c = FEdit->textCursor();
  if (c.hasSelection())
    return false;
  const QTextBlock block = c.block();
  const QString text = block.text();
  const int end = c.positionInBlock();
  // Walks back to the last white space or the start of the paragraph. In "see word" with the caret
  // at 8 it stops at 4, and the word is characters 4 to 7.
  int start = end;
  while (start > 0 && !text.at(start - 1).isSpace())
    --start;
  // Trailing punctuation of a sentence is not part of the address.
  QString word = text.mid(start, end - start);
  if (!LooksLikeUrl(word))
    return false;
  // Already linked to this target: reporting success without touching the text avoids an edit that
  // changes nothing.
  if (c.charFormat().isAnchor() && c.charFormat().anchorHref() == HrefOf(word))
    return true;
  // A cursor of its own does the formatting, so the user's caret and selection stay where they
  // are.
  QTextCursor w(block);
  w.setPosition(block.position() + start);
  w.setPosition(block.position() + end, QTextCursor::KeepAnchor);
  w.mergeCharFormat(FEdit->LinkFormat(word));
  return true;
}

// Gives the text in front of a position, but only as far back as the formatting is the same. In a
// run starting at 10, position 14 gives its first 4 characters. At the start of a paragraph no run
// holds the character before, and the result is empty.
QString TRichEditPane::RunBefore(int position) const {
  if (position <= 0)
    return {};
  const QTextBlock block = FEdit->document()->findBlock(position - 1);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    if (f.contains(position - 1))
      return f.text().left(position - f.position());
  }
  return {};
}

QString TRichEditPane::UrlAtCaret() const {
  // charFormat() looks at the character before the caret, so this covers the inside and the end of
  // a link. The start of a link needs the look ahead below; without any link, selected text serves
  // as the address.
  QTextCursor c = FEdit->textCursor();
  if (c.charFormat().isAnchor())
    return c.charFormat().anchorHref();
  if (!c.hasSelection()) {
    // The caret at the start of a link counts too.
    QTextCursor n = c;
    n.movePosition(QTextCursor::NextCharacter);
    if (n.charFormat().isAnchor())
      return n.charFormat().anchorHref();
  }
  return c.selectedText().trimmed();
}

bool TRichEditPane::OpenUrl(const QString& href) {
  return OpenAddress(href);
}

// ---- commands

void TRichEditPane::InsertDateTime() {
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  FEdit->textCursor().insertText(locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                                 locale.toString(now.time(), QLocale::ShortFormat));
}

// Puts the picture's bytes into the document and an image that refers to them at the caret. A file
// that cannot be opened or read as a picture gives false and leaves the text unchanged.
bool TRichEditPane::InsertPicture(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  QByteArray data = file.readAll();
  QBuffer buffer(&data);
  QImageReader reader(&buffer);
  // Asked of the reader before the picture is decoded; a format that cannot tell its size counts
  // as unreadable here.
  const QSize size = reader.size();
  if (!reader.canRead() || size.isEmpty())
    return false;
  // PNG and JPEG go into the text as they are; anything else as PNG.
  if (!data.startsWith("\x89PNG") && !data.startsWith("\xFF\xD8")) {
    const QImage image = QImage::fromData(data);
    if (image.isNull())
      return false;
    // Reuses the same array for the PNG bytes. The picture is decoded by now, and the reader,
    // whose buffer looks at this array, is not used again.
    data.clear();
    QBuffer out(&data);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
  }
  // The running number keeps the same file inserted twice, or two files of one name, from sharing
  // a resource.
  const QString name = QStringLiteral("picture-%1-%2").arg(++FPictureCount).arg(QFileInfo(fileName).fileName());
  FEdit->document()->addResource(QTextDocument::ImageResource, QUrl(name), data);
  QTextImageFormat f;
  f.setName(name);
  f.setWidth(size.width());
  f.setHeight(size.height());
  FEdit->textCursor().insertImage(f);
  return true;
}

void TRichEditPane::InsertSymbol(QChar symbol) {
  FEdit->textCursor().insertText(QString(symbol));
}

// Returns null for sizes below 1; otherwise the table fills the text width and the caret moves
// into its first cell, ready for typing.
QTextTable* TRichEditPane::InsertTable(int rows, int columns) {
  if (rows < 1 || columns < 1)
    return nullptr;
  QTextTableFormat f;
  f.setBorder(1);
  f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  f.setBorderCollapse(true);
  f.setCellPadding(3);
  f.setCellSpacing(0);
  f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
  QTextCursor c = FEdit->textCursor();
  QTextTable* table = c.insertTable(rows, columns, f);
  FEdit->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
  return table;
}

bool TRichEditPane::FindText(const QString& text, QTextDocument::FindFlags flags) {
  // Remembered so that F3 can repeat the search with the same text and options.
  FFindText = text;
  FFindFlags = flags;
  return FindNext();
}

bool TRichEditPane::FindNext() {
  if (FFindText.isEmpty())
    return false;
  QTextDocument* doc = FEdit->document();
  QTextCursor found = doc->find(FFindText, FEdit->textCursor(), FFindFlags);
  // Nothing between the caret and the end, so it searches once more from the other end: from the
  // start when going forward, from the end when going back. A single match is therefore found
  // again and again.
  if (found.isNull()) {
    QTextCursor from(doc);
    if (FFindFlags & QTextDocument::FindBackward)
      from.movePosition(QTextCursor::End);
    found = doc->find(FFindText, from, FFindFlags);
  }
  if (found.isNull())
    return false;
  FEdit->setTextCursor(found);
  return true;
}

bool TRichEditPane::ReplaceNext(const QString& text, const QString& replacement, QTextDocument::FindFlags flags) {
  QTextCursor c = FEdit->textCursor();
  const Qt::CaseSensitivity cs = flags & QTextDocument::FindCaseSensitively ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // Replaces only if the selection is the searched text, as after an earlier find. The first click
  // so selects a match and the second replaces it and moves on. The result tells whether another
  // match was found, not whether something was replaced.
  if (c.hasSelection() && c.selectedText().compare(text, cs) == 0) {
    c.insertText(replacement);
    FEdit->setTextCursor(c);
  }
  return FindText(text, flags);
}

int TRichEditPane::ReplaceAll(const QString& text, const QString& replacement, QTextDocument::FindFlags flags) {
  if (text.isEmpty())
    return 0;
  QTextDocument* doc = FEdit->document();
  // Always runs from start to end, whatever direction the dialog shows.
  flags &= ~QTextDocument::FindBackward;
  int count = 0;
  QTextCursor edit(doc);
  // Edit blocks belong to the document, so the changes made through the other cursor below fall
  // into this one as well.
  edit.beginEditBlock();  // one undo step
  QTextCursor at(doc);
  for (;;) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again: "aba" with a to aa becomes "aabaa" after 2 replacements.
    at = doc->find(text, at, flags);
    if (at.isNull())
      break;
    at.insertText(replacement);
    ++count;
  }
  edit.endEditBlock();
  return count;
}

void TRichEditPane::PrintTo(QPrinter& printer) const {
  FEdit->document()->print(&printer);
}

void TRichEditPane::PrintDialog() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  // Offers the selection as a range only when there is one; QTextEdit's print then keeps to the
  // range the user chose.
  if (FEdit->textCursor().hasSelection())
    dialog.setOption(QAbstractPrintDialog::PrintSelection);
  if (dialog.exec() == QDialog::Accepted)
    FEdit->print(&printer);
}

void TRichEditPane::PrintPreview() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog preview(&printer, this);
  // The preview asks for the pages again when its settings change, so they are painted on request.
  // The printer is local and lives as long as the dialog runs.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { PrintTo(*p); });
  preview.exec();
}

void TRichEditPane::ChooseFont() {
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, FEdit->currentFont(), this, tr("Font"));
  if (!ok)
    return;
  QTextCharFormat format;
  // Merges only the properties the chosen font sets itself, so the others in a mixed selection are
  // left alone.
  format.setFont(f, QTextCharFormat::FontPropertiesSpecifiedOnly);
  FEdit->mergeCurrentCharFormat(format);
}

void TRichEditPane::ChoosePicture() {
  TPrompter::FileRequest r;
  r.Title = tr("Insert Picture");
  r.Filter = QStringLiteral("Pictures (*.png;*.jpg;*.jpeg;*.bmp;*.gif)|*.png;*.jpg;*.jpeg;*.bmp;*.gif|All Files (*.*)|*.*");
  r.FileMustExist = true;
  const QString file = Prompter().OpenFile(r);
  if (!file.isEmpty() && !InsertPicture(file))
    Prompter().Message(tr("Cannot read the picture %1").arg(file), TPrompter::Kind::Error, TPrompter::Ok);
}

namespace {

// A grid of characters to pick one from.
bool SymbolDialog(QWidget* parent, QChar& symbol) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QObject::tr("Symbol"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* grid = new QTableWidget(&dialog);
  grid->setObjectName(QStringLiteral("SymbolGrid"));
  QList<QChar> chars;
  // Leaves out 0xAD, the soft hyphen, which would show as an empty cell.
  for (char16_t c = 0xA1; c <= 0x17F; ++c)
    if (c != 0xAD)
      chars << QChar(c);
  for (char16_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030,
                     0x20AC, 0x2122, 0x2190, 0x2191, 0x2192, 0x2193, 0x2194, 0x21D2, 0x2200, 0x2202, 0x2203,
                     0x2205, 0x2208, 0x2211, 0x221A, 0x221E, 0x2248, 0x2260, 0x2264, 0x2265, 0x25A0, 0x25CF,
                     0x2605, 0x2610, 0x2611, 0x2713, 0x2717, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03C0, 0x03A3,
                     0x03A9, 0x03BC})
    chars << QChar(c);
  const int columns = 16;
  grid->setColumnCount(columns);
  // Rounds up, so a part row gets a row of its own: 268 characters in 16 columns give (268 + 15) /
  // 16 = 17 rows, the last with 12 characters.
  grid->setRowCount((chars.size() + columns - 1) / columns);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  for (int i = 0; i < chars.size(); ++i) {
    auto* item = new QTableWidgetItem(QString(chars[i]));
    item->setTextAlignment(Qt::AlignCenter);
    grid->setItem(i / columns, i % columns, item);
  }
  grid->resizeColumnsToContents();
  grid->setMinimumSize(columns * 30, 260);
  layout->addWidget(grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(grid, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
  // The cells behind the last character hold no item, so OK on one of them counts as no choice.
  // The symbol is written only on success.
  if (dialog.exec() != QDialog::Accepted || !grid->currentItem() || grid->currentItem()->text().isEmpty())
    return false;
  symbol = grid->currentItem()->text().at(0);
  return true;
}

// Two numbers, as for a table's rows and columns.
bool SizeDialog(QWidget* parent, const QString& title, int& rows, int& columns) {
  QDialog dialog(parent);
  dialog.setWindowTitle(title);
  auto* form = new QFormLayout(&dialog);
  auto* r = new QSpinBox(&dialog);
  auto* c = new QSpinBox(&dialog);
  // The ranges come before the values, because a spin box cuts a value to its current range and
  // the default ends at 99.
  r->setRange(1, 500);
  c->setRange(1, 64);
  r->setValue(rows);
  c->setValue(columns);
  form->addRow(QObject::tr("&Rows:"), r);
  form->addRow(QObject::tr("&Columns:"), c);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  rows = r->value();
  columns = c->value();
  return true;
}

} // namespace

// Read access to the hooks shared by all panes; SetDialogs replaces the whole set at once.
const TRichEditPane::TDialogs& TRichEditPane::DialogHooks() {
  return Dialogs();
}

void TRichEditPane::SetDialogs(const TDialogs& dialogs) {
  Dialogs() = dialogs;
}

void TRichEditPane::ChooseSymbol() {
  QChar symbol;
  // A set hook answers in place of the dialog, so the command can run without a window on screen.
  const bool ok = Dialogs().Symbol ? Dialogs().Symbol(symbol) : SymbolDialog(this, symbol);
  if (ok)
    InsertSymbol(symbol);
}

void TRichEditPane::ChooseTable() {
  int rows = 2, columns = 2;
  const bool ok = Dialogs().TableSize ? Dialogs().TableSize(rows, columns)
                                      : SizeDialog(this, tr("Insert Table"), rows, columns);
  if (ok)
    InsertTable(rows, columns);
}

void TRichEditPane::SplitCellsDialog() {
  QTextTable* table = FEdit->textCursor().currentTable();
  if (!table)
    return;
  const QTextTableCell cell = table->cellAt(FEdit->textCursor());
  // The proposal is the finest split possible, back to the single cells that were merged. A size
  // that SplitCell turns down leaves the table as it was.
  int rows = cell.rowSpan(), columns = cell.columnSpan();
  const bool ok = Dialogs().TableSize ? Dialogs().TableSize(rows, columns)
                                      : SizeDialog(this, tr("Split Cells"), rows, columns);
  if (ok)
    SplitCell(rows, columns);
}

bool TRichEditPane::SplitCell(int rows, int columns) {
  QTextCursor c = FEdit->textCursor();
  QTextTable* table = c.currentTable();
  if (!table)
    return false;
  const QTextTableCell cell = table->cellAt(c);
  // Spans and position are read before the split, since splitting changes them.
  const int spanR = cell.rowSpan(), spanC = cell.columnSpan();
  // A merged cell splits into equal parts of the cells it covers.
  if (rows < 1 || columns < 1 || spanR % rows != 0 || spanC % columns != 0 || rows * columns == 1)
    return false;
  const int row = cell.row(), column = cell.column();
  // Takes the merge apart into single cells, then joins them again in blocks. A cell of 4 by 2
  // split into 2 rows and 1 column has parts of 2 by 2, merged at the first and the third row.
  table->splitCell(row, column, 1, 1);
  const int partR = spanR / rows, partC = spanC / columns;
  if (partR * partC > 1)
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < columns; ++k)
        table->mergeCells(row + r * partR, column + k * partC, partR, partC);
  UpdateTableActions();
  return true;
}

void TRichEditPane::TablePropertiesDialog() {
  QTextTable* table = FEdit->textCursor().currentTable();
  if (!table)
    return;
  // A copy that keeps the properties the dialog does not show; they go back unchanged with
  // setFormat.
  QTextTableFormat f = table->format();
  QDialog dialog(this);
  dialog.setWindowTitle(tr("Table Properties"));
  auto* form = new QFormLayout(&dialog);
  auto* border = new QSpinBox(&dialog);
  border->setRange(0, 10);
  border->setValue(int(f.border()));
  auto* padding = new QSpinBox(&dialog);
  padding->setRange(0, 40);
  padding->setValue(int(f.cellPadding()));
  auto* spacing = new QSpinBox(&dialog);
  spacing->setRange(0, 40);
  spacing->setValue(int(f.cellSpacing()));
  auto* width = new QSpinBox(&dialog);
  width->setRange(0, 100);
  width->setSuffix(QStringLiteral(" %"));
  // The lowest value, 0, shows as this text and stands for no fixed share of the width, both when
  // reading the format and when writing it back.
  width->setSpecialValueText(tr("automatic"));
  width->setValue(f.width().type() == QTextLength::PercentageLength ? int(f.width().rawValue()) : 0);
  form->addRow(tr("&Border width:"), border);
  form->addRow(tr("Cell &padding:"), padding);
  form->addRow(tr("Cell &spacing:"), spacing);
  form->addRow(tr("&Width:"), width);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted)
    return;
  f.setBorder(border->value());
  f.setCellPadding(padding->value());
  f.setCellSpacing(spacing->value());
  f.setWidth(width->value() ? QTextLength(QTextLength::PercentageLength, width->value()) : QTextLength());
  table->setFormat(f);
}

// Applies a command to the selected block of cells, or to the caret's cell if none are selected.
// Returns false when the caret is outside a table or there is too little to merge.
bool TRichEditPane::RunTableCommand(TableCommand command) {
  using TC = TableCommand;
  QTextCursor c = FEdit->textCursor();
  QTextTable* table = c.currentTable();
  if (!table)
    return false;
  int firstRow, rowCount, firstCol, colCount;
  c.selectedTableCells(&firstRow, &rowCount, &firstCol, &colCount);
  // A negative row means no cells are selected. The caret's cell then counts with its full span,
  // so a row inserted below a merged cell goes below all of it.
  if (firstRow < 0) {
    const QTextTableCell cell = table->cellAt(c);
    firstRow = cell.row();
    firstCol = cell.column();
    rowCount = cell.rowSpan();
    colCount = cell.columnSpan();
  }
  auto eachCell = [&](auto fn) {
    for (int r = firstRow; r < firstRow + rowCount; ++r)
      for (int k = firstCol; k < firstCol + colCount; ++k) {
        QTextTableCell cell = table->cellAt(r, k);
        // Visits a merged cell once, at its top left place, and skips the other places it covers.
        if (cell.row() == r && cell.column() == k) {
          QTextTableCellFormat f = cell.format().toTableCellFormat();
          fn(f);
          // The format is a copy, so the change takes effect only when it is set back.
          cell.setFormat(f);
        }
      }
  };
  // Sets all four sides each time: those not asked for are removed. The left border command thus
  // leaves a cell with only a left line.
  auto borders = [&](bool top, bool left, bool bottom, bool right) {
    const QBrush ink(palette().text().color());
    eachCell([&](QTextTableCellFormat& f) {
      auto side = [&](bool on, auto width, auto style, auto brush) {
        (f.*width)(on ? 1 : 0);
        (f.*style)(on ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
        (f.*brush)(on ? ink : QBrush());
      };
      side(top, &QTextTableCellFormat::setTopBorder, &QTextTableCellFormat::setTopBorderStyle,
           &QTextTableCellFormat::setTopBorderBrush);
      side(left, &QTextTableCellFormat::setLeftBorder, &QTextTableCellFormat::setLeftBorderStyle,
           &QTextTableCellFormat::setLeftBorderBrush);
      side(bottom, &QTextTableCellFormat::setBottomBorder, &QTextTableCellFormat::setBottomBorderStyle,
           &QTextTableCellFormat::setBottomBorderBrush);
      side(right, &QTextTableCellFormat::setRightBorder, &QTextTableCellFormat::setRightBorderStyle,
           &QTextTableCellFormat::setRightBorderBrush);
    });
    // Cell borders take the place of the table's own lines.
    QTextTableFormat tf = table->format();
    // With its border at 0 the table also gets the dotted guide lines from PaintGrid, so cells
    // left without lines can still be seen while editing.
    if (tf.border() > 0) {
      tf.setBorder(0);
      tf.setBorderCollapse(true);
      table->setFormat(tf);
    }
  };
  auto align = [&](QTextCharFormat::VerticalAlignment a) {
    eachCell([&](QTextTableCellFormat& f) { f.setVerticalAlignment(a); });
  };
  switch (command) {
  case TC::InsertColumnLeft:
    // New columns and rows go in front of the index given, so this one takes the first column. To
    // the right or below, the index is the first one past the block: columns 1 and 2 give 1 + 2 =
    // 3.
    table->insertColumns(firstCol, 1);
    break;
  case TC::InsertColumnRight:
    table->insertColumns(firstCol + colCount, 1);
    break;
  case TC::InsertRowAbove:
    table->insertRows(firstRow, 1);
    break;
  case TC::InsertRowBelow:
    table->insertRows(firstRow + rowCount, 1);
    break;
  case TC::MergeCells:
    if (rowCount * colCount < 2)
      return false;
    table->mergeCells(firstRow, firstCol, rowCount, colCount);
    break;
  case TC::SelectCell: {
    const QTextTableCell cell = table->cellAt(c);
    QTextCursor s = cell.firstCursorPosition();
    // Ends at the last position inside the cell, so the selection covers its content and does not
    // reach the next cell.
    s.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    FEdit->setTextCursor(s);
    break;
  }
  case TC::SelectColumns: {
    // Runs from the top cell of the first column to the bottom cell of the last, which Qt treats
    // as a block of cells and not as running text.
    QTextCursor s = table->cellAt(0, firstCol).firstCursorPosition();
    s.setPosition(table->cellAt(table->rows() - 1, firstCol + colCount - 1).lastCursorPosition().position(),
                  QTextCursor::KeepAnchor);
    FEdit->setTextCursor(s);
    break;
  }
  case TC::AllBorders:
    borders(true, true, true, true);
    break;
  case TC::BottomBorder:
    borders(false, false, true, false);
    break;
  case TC::LeftBorder:
    borders(false, true, false, false);
    break;
  case TC::NoBorders:
    borders(false, false, false, false);
    break;
  case TC::RightBorder:
    borders(false, false, false, true);
    break;
  case TC::TopBorder:
    borders(true, false, false, false);
    break;
  case TC::AlignBottom:
    align(QTextCharFormat::AlignBottom);
    break;
  case TC::AlignDefault:
    align(QTextCharFormat::AlignNormal);
    break;
  case TC::AlignMiddle:
    align(QTextCharFormat::AlignMiddle);
    break;
  case TC::AlignTop:
    align(QTextCharFormat::AlignTop);
    break;
  case TC::DeleteColumns:
    if (colCount >= table->columns())
      table->removeRows(0, table->rows());  // no column left: the table goes
    else
      table->removeColumns(firstCol, colCount);
    break;
  case TC::DeleteRows:
    // Qt deletes a table when its last row goes, which DeleteTable and the case of all columns
    // also rely on.
    table->removeRows(firstRow, rowCount);
    break;
  case TC::DeleteTable:
    table->removeRows(0, table->rows());
    break;
  }
  // A delete may have freed the table, so it is not used from here on; the update asks the editor
  // for the current one.
  UpdateTableActions();
  return true;
}

// Shows the format at the caret on the buttons. setChecked does not emit triggered, so this does
// not format the text again.
void TRichEditPane::UpdateFormatActions() {
  const QTextCharFormat f = FEdit->currentCharFormat();
  Action(QStringLiteral("rvActionFontBold1"))->setChecked(f.fontWeight() >= QFont::Bold);
  Action(QStringLiteral("rvActionFontItalic1"))->setChecked(f.fontItalic());
  Action(QStringLiteral("rvActionFontUnderline1"))->setChecked(f.fontUnderline());
  Action(QStringLiteral("ActionStrikeOut"))->setChecked(f.fontStrikeOut());
  // Superscript and subscript are values of one property, so at most one of the two can be
  // checked.
  Action(QStringLiteral("ActionSuperscript"))->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSuperScript);
  Action(QStringLiteral("ActionSubscript"))->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSubScript);
}

void TRichEditPane::UpdateTableActions() {
  QTextCursor c = FEdit->textCursor();
  QTextTable* table = c.currentTable();
  // Switches the whole menu by whether the caret is in a table, except inserting a table and the
  // grid, which make sense anywhere. Merge and split are narrowed further below, so this has to
  // come first.
  for (QAction* a : FTableMenu->actions())
    if (a->objectName() != QLatin1String("rvActionInsertTable1") && a->objectName() != QLatin1String("rvActionTableGrid1"))
      a->setEnabled(table != nullptr);
  if (table) {
    int r, rows, col, cols;
    c.selectedTableCells(&r, &rows, &col, &cols);
    // Merging needs a selection of at least two cells; splitting needs a cell that was merged
    // before.
    Action(QStringLiteral("rvActionTableMergeCells1"))->setEnabled(r >= 0 && rows * cols > 1);
    const QTextTableCell cell = table->cellAt(c);
    Action(QStringLiteral("rvActionTableSplitCells1"))->setEnabled(cell.rowSpan() > 1 || cell.columnSpan() > 1);
  }
}

void TRichEditPane::PasteSpecial() {
  // The data belongs to the clipboard and may change while the dialog is open, so each choice
  // below takes its own copy of what it will insert.
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data)
    return;
  struct TChoice {
    QString Text;
    std::function<void()> Paste;
  };
  // Filled from the richest form to plain text. The rows of the list match these entries by index,
  // and the first is selected at the start.
  QList<TChoice> choices;
  for (const char* mime : {RtfMime, RtfMimeAlt})
    if (data->hasFormat(QString::fromLatin1(mime))) {
      const QByteArray bytes = data->data(QString::fromLatin1(mime));
      choices << TChoice{tr("Rich Text Format"), [this, bytes] {
                           QTextCursor c = FEdit->textCursor();
                           rtf::Insert(bytes, c);
                         }};
      // Both names stand for the same RTF, so one entry is enough.
      break;
    }
  if (data->hasHtml()) {
    const QString html = data->html();
    choices << TChoice{tr("Formatted text (HTML)"), [this, html] { FEdit->textCursor().insertHtml(html); }};
  }
  if (data->hasImage()) {
    // Holds only the picture, without text or addresses, so that InsertMime takes its picture
    // branch.
    auto* copy = new QMimeData;
    copy->setImageData(data->imageData());
    // Shared, because std::function has to be copyable; the data is freed with the last copy of
    // the choice.
    std::shared_ptr<QMimeData> keep(copy);
    choices << TChoice{tr("Picture"), [this, keep] { FEdit->InsertMime(keep.get()); }};
  }
  if (data->hasText()) {
    const QString text = data->text();
    choices << TChoice{tr("Unformatted text"), [this, text] { FEdit->textCursor().insertText(text); }};
  }
  if (choices.isEmpty())
    return;
  QDialog dialog(this);
  dialog.setWindowTitle(tr("Paste Special"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(tr("Paste as:"), &dialog));
  auto* list = new QListWidget(&dialog);
  for (const TChoice& c : choices)
    list->addItem(c.Text);
  list->setCurrentRow(0);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  if (dialog.exec() == QDialog::Accepted && list->currentRow() >= 0)
    choices[list->currentRow()].Paste();
}

void TRichEditPane::FindDialog(bool replace) {
  QDialog dialog(this);
  dialog.setWindowTitle(replace ? tr("Replace") : tr("Find"));
  auto* form = new QFormLayout(&dialog);
  // Starts with the selected text, or else with the text of the last search.
  auto* what = new QLineEdit(FEdit->textCursor().hasSelection() ? FEdit->textCursor().selectedText() : FFindText,
                             &dialog);
  what->setObjectName(QStringLiteral("FindWhat"));
  form->addRow(tr("Fi&nd what:"), what);
  QLineEdit* with = nullptr;
  if (replace) {
    with = new QLineEdit(&dialog);
    form->addRow(tr("Re&place with:"), with);
  }
  auto* matchCase = new QCheckBox(tr("Match &case"), &dialog);
  auto* wholeWord = new QCheckBox(tr("Match &whole word only"), &dialog);
  auto* up = new QCheckBox(tr("Search &up"), &dialog);
  // Case and whole word carry over from the last search, while the direction starts downwards each
  // time.
  matchCase->setChecked(FFindFlags & QTextDocument::FindCaseSensitively);
  wholeWord->setChecked(FFindFlags & QTextDocument::FindWholeWords);
  form->addRow(matchCase);
  form->addRow(wholeWord);
  form->addRow(up);
  auto* buttons = new QDialogButtonBox(&dialog);
  // The action role keeps the dialog open after a click, so one can go from match to match.
  QPushButton* next = buttons->addButton(tr("Find &Next"), QDialogButtonBox::ActionRole);
  next->setDefault(true);
  QPushButton* one = replace ? buttons->addButton(tr("&Replace"), QDialogButtonBox::ActionRole) : nullptr;
  QPushButton* all = replace ? buttons->addButton(tr("Replace &All"), QDialogButtonBox::ActionRole) : nullptr;
  buttons->addButton(QDialogButtonBox::Close);
  form->addRow(buttons);
  // Reads the boxes at the time of the click, so changed options count for the next search. The
  // widget pointers are captured by value and stay valid while the dialog runs.
  auto flags = [=] {
    QTextDocument::FindFlags f;
    if (matchCase->isChecked())
      f |= QTextDocument::FindCaseSensitively;
    if (wholeWord->isChecked())
      f |= QTextDocument::FindWholeWords;
    if (up->isChecked())
      f |= QTextDocument::FindBackward;
    return f;
  };
  auto notFound = [this, what] {
    Prompter().Message(tr("Cannot find \"%1\"").arg(what->text()), TPrompter::Kind::Information, TPrompter::Ok);
  };
  connect(next, &QPushButton::clicked, &dialog, [=, this] {
    if (!FindText(what->text(), flags()))
      notFound();
  });
  if (one)
    connect(one, &QPushButton::clicked, &dialog, [=, this] {
      if (!ReplaceNext(what->text(), with->text(), flags()))
        notFound();
    });
  if (all)
    connect(all, &QPushButton::clicked, &dialog, [=, this] {
      // The count is shown even when it is 0, so this button needs no message of its own for text
      // that was not found.
      const int n = ReplaceAll(what->text(), with->text(), flags());
      Prompter().Message(tr("%1 replacements made").arg(n), TPrompter::Kind::Information, TPrompter::Ok);
    });
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  dialog.exec();
}
