#pragma once
// TRichEditPane: the rich-text editing pane of the windows that edit a text held as RTF (a note's
// text, a sheet's description). A QTextEdit under a tool strip ("Formatting" and "Main" bars) with
// a pop-up menu holding an "&Edit" and a "&Table" menu. Every command works on the document:
// bold, italic, underline, font, date and time, picture, symbol, tables, find, find next,
// replace, undo, redo, cut, copy, paste, paste special, word wrap, browse URL, print and print
// preview. Typing Tab, space, "," or ";" after a web address turns it into a link; Ctrl+click on a
// link opens it with the desktop's handler (a plain click places the caret in it), and the link
// under the mouse shows its address. Copies carry RTF; pasted or dropped RTF is read.
//
// The text and its owner:
//   LoadRtf(rtf)            shows a text. Showing is not editing: no Edited, no WriteBack, and
//                           the undo history starts empty. A pending edit of the text shown
//                           before is written back first.
//   Rtf()                   the document as RTF now (rtf::WriteString; tens of milliseconds on a
//                           1 MB text, so hosts call it from WriteBack, not per keystroke).
//   Edited()                signal, at once on every change the user makes; cheap to handle
//                           (hosts mark their item modified).
//   WriteBack()             signal: write Rtf() into the item now. Emitted once typing pauses
//                           (WriteBackDelay ms after the last change) and by FlushPendingEdit.
//   HasPendingEdit()        edits made and not yet written back.
//   FlushPendingEdit()      emits WriteBack now when an edit is pending.
//   DiscardPendingEdit()    forgets the pending edit (the item is gone).
//   FlushPendingTextEdits() every pane alive flushes; run before anything reads the items'
//                           texts (save, backup, search, export, another item shown).
//   WordEnded(key, run)     signal after Enter or space was typed (and after the link detection):
//                           run is the text of the run (stretch of one character format) that
//                           ended just before the typed key.
//   SetTextStyle(name, size) the font new text gets.
//   Editor()                the QTextEdit ("RichViewEdit1"); Action(objectName) a command.
#include <QTextDocument>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QColor;
class QComboBox;
class QImage;
class QPalette;
class QTextBlock;
class QTextCharFormat;
class QMenu;
class QPrinter;
class QTextCursor;
class QTextEdit;
class QTextTable;
class QTimer;
class QToolBar;
class TRichTextEdit;

class TRichEditPane : public QWidget {
  Q_OBJECT
public:
  explicit TRichEditPane(QWidget* parent = nullptr);
  ~TRichEditPane() override;

  void LoadRtf(const std::string& rtf);
  std::string Rtf() const;

  bool HasPendingEdit() const { return FPending; }
  void FlushPendingEdit();
  void DiscardPendingEdit();
  // Milliseconds of quiet after the last change before WriteBack (default 400).
  void SetWriteBackDelay(int ms);

  void SetTextStyle(const QString& fontName, int pointSize);

  QTextEdit* Editor() const;
  QAction* Action(const QString& objectName) const;
  QToolBar* FormattingBar() const { return FFormatting; }
  QToolBar* MainBar() const { return FMain; }
  // The pop-up menu of the editor: "&Edit" and "&Table" (hosts may add their own items).
  QMenu* PopupMenu() const { return FPopup; }
  QMenu* EditMenu() const { return FEditMenu; }
  QMenu* TableMenu() const { return FTableMenu; }
  QMenu* FormatMenu() const { return FFormatMenu; }

  // The commands, also reachable without their dialogs.
  void InsertDateTime();
  bool InsertPicture(const QString& fileName);
  void InsertSymbol(QChar symbol);
  QTextTable* InsertTable(int rows, int columns);
  // Finds the next match after the caret (wrapping once to the start); selects it.
  bool FindText(const QString& text, QTextDocument::FindFlags flags);
  bool FindNext();
  // Replaces the selection when it matches, then finds the next match.
  bool ReplaceNext(const QString& text, const QString& replacement, QTextDocument::FindFlags flags);
  int ReplaceAll(const QString& text, const QString& replacement, QTextDocument::FindFlags flags);
  // Makes the web address just before the caret a link; true when there was one.
  bool DetectUrlBeforeCaret();
  // The link at the caret, else the selected text; empty when neither.
  QString UrlAtCaret() const;
  bool OpenUrl(const QString& href);
  void PrintTo(QPrinter& printer) const;
  bool ShowGridLines() const { return FShowGrid; }

  // Paragraph styles (rtf::TParaStyle values): the caret's paragraph's, and giving the
  // paragraphs of the selection one ("CB_Style" on the Formatting bar, Ctrl+0 to Ctrl+3).
  int ParagraphStyle() const;
  void ApplyParagraphStyle(int style);
  // Paragraph and character commands on the selection (or the caret's paragraph and the text
  // typed next). Indenting a list item moves it a level deeper; an invalid colour removes it.
  void SetAlignment(Qt::Alignment align);
  void ChangeIndent(int steps);
  void SetTextColor(const QColor& color);
  void SetHighlightColor(const QColor& color);
  void ClearFormatting();
  // Makes the selection (or the link at the caret) a link to address; an empty address takes
  // the link away. With nothing selected and no link at the caret, text (or the address) goes in
  // as a new link.
  void SetLink(const QString& address, const QString& text = QString());
  // Lists: kind 0 bulleted, 1 numbered, 2 checklist. Toggling makes the selection's paragraphs
  // one list of that kind, or plain paragraphs when they all are one already.
  void ToggleList(int kind);
  static int ListKindAt(const QTextBlock& block);  // -1 when the block is in no list
  // The text's zoom in percent (Ctrl+wheel, Ctrl++ and Ctrl+-; 50 to 400); the text itself is
  // unchanged. With a setting name the zoom is read from and written to that setting, so each
  // kind of window keeps its own.
  int Zoom() const { return FZoom; }
  void SetZoom(int percent);
  void SetZoomSetting(const QString& valueName);
  // Markdown in and out ("Paste as &Markdown", "Copy as Mar&kdown").
  void PasteMarkdown(const QString& markdown);
  QString SelectionAsMarkdown() const;
  // A link colour readable on the palette's text background (its own link colour if it is).
  static QColor LinkColor(const QPalette& palette);
  static double Contrast(const QColor& a, const QColor& b);
  // Black or white, whichever reads better on the background.
  static QColor ReadableOn(const QColor& background);

  // Table commands on the table at the caret; false when the caret is in no table (or the
  // command cannot apply).
  enum class TableCommand {
    InsertColumnLeft, InsertColumnRight, InsertRowAbove, InsertRowBelow, MergeCells, SelectCell,
    SelectColumns, AllBorders, BottomBorder, LeftBorder, NoBorders, RightBorder, TopBorder,
    AlignBottom, AlignDefault, AlignMiddle, AlignTop, DeleteColumns, DeleteRows, DeleteTable
  };
  bool RunTableCommand(TableCommand command);
  // Splits the merged cell at the caret into rows x columns equal parts of the cells it covers.
  bool SplitCell(int rows, int columns);

  // Tests replace the dialogs of the commands with answers.
  struct TDialogs {
    std::function<bool(int& rows, int& columns)> TableSize;
    std::function<bool(QChar& symbol)> Symbol;
    std::function<bool(QColor& color, bool highlight)> Color;
    std::function<bool(QString& address, QString& text)> Link;
  };
  static void SetDialogs(const TDialogs& dialogs);

signals:
  void Edited();
  void WriteBack();
  void WordEnded(int key, const QString& run);
  // The address of the link under the mouse, empty when it leaves the link.
  void LinkHovered(const QString& address);

protected:
  void hideEvent(QHideEvent* event) override;

private:
  friend class TRichTextEdit;
  void ShowLinksAsLinks(QTextDocument& doc) const;
  void CreateActions();
  void CreateBars();
  void CreateMenus();
  void CreateStyleCommands();
  void FillBars();
  void CreateStyleBox(QToolBar* bar);
  void UpdateStyleBox();
  void CreateFormatCommands();
  void AddFormatMenu(QMenu* menu);
  void UpdateParagraphActions();
  void ChooseColor(bool highlight);
  void ChangeSelectedFormats(const std::function<void(QTextCharFormat&)>& change);
  void ChangeListLevel(const QTextBlock& block, int steps);
  static const TDialogs& DialogHooks();
  void CreateLinkCommands();
  void CreateListCommands();
  void UpdateListActions();
  bool ListKey(int key, Qt::KeyboardModifiers modifiers);
  void AfterListEnter();
  bool ToggleCheckAt(const QPoint& viewportPos);
  void CreateZoomCommands();
  void CreateMarkdownCommands();
  void ApplyZoom();
  bool ZoomWheel(int angleDelta, Qt::KeyboardModifiers modifiers);
  void ChooseLink();
  QTextCursor LinkAtCaret() const;
  void ChangeFormatsIn(const QTextCursor& range, const std::function<void(QTextCharFormat&)>& change);
  // The pane's own keys act in the editor even where the host window has the same ones.
  QAction* ActionForKey(const QKeySequence& key) const;
  QAction* NewAction(const char* name, const QString& text, const QKeySequence& key = {});
  void ContentsChanged(int position, int removed, int added);
  void UpdateFormatActions();
  void UpdateTableActions();
  void ShowPopup(const QPoint& pos);
  void FindDialog(bool replace);
  void TablePropertiesDialog();
  void SplitCellsDialog();
  void PasteSpecial();
  void PrintDialog();
  void PrintPreview();
  void ChooseFont();
  void ChoosePicture();
  void ChooseSymbol();
  void ChooseTable();
  bool KeyTyped(int key, const QString& text);
  QString RunBefore(int position) const;

  TRichTextEdit* FEdit = nullptr;
  QToolBar* FFormatting = nullptr;
  QToolBar* FMain = nullptr;
  QMenu* FPopup = nullptr;
  QMenu* FEditMenu = nullptr;
  QMenu* FTableMenu = nullptr;
  QMenu* FFormatMenu = nullptr;
  QComboBox* FStyleBox = nullptr;
  int FZoom = 100;
  QString FZoomSetting;
  std::unique_ptr<QImage> FZoomDevice;
  QTimer* FWriteBackTimer = nullptr;
  bool FLoading = false;
  bool FPending = false;
  bool FShowGrid = true;
  QString FFindText;
  QTextDocument::FindFlags FFindFlags;
  int FPictureCount = 0;
};

// Every pane alive writes its pending edit back now.
void FlushPendingTextEdits();
