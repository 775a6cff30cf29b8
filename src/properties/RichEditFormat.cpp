// The paragraph and character commands of TRichEditPane: alignment, indent, text and highlight
// colour, strikethrough, superscript, subscript and clearing the formatting.
#include "RichEditPane.h"

#include "ParagraphStyle.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QMenu>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>

#include <algorithm>
#include <vector>

namespace {

constexpr qreal kIndentStep = 48;  // pixels: half an inch at 96 dots per inch

}  // namespace

// Creates the commands under fixed names, by which the menu and the state updates find them again
// through Action.
void TRichEditPane::CreateFormatCommands() {
  auto on = [this](QAction* a, auto fn) { connect(a, &QAction::triggered, this, fn); };
  // The group is exclusive: checking one alignment unchecks the others, which
  // UpdateParagraphActions relies on.
  auto* group = new QActionGroup(this);
  struct TAlign {
    const char* name;
    const char* text;
    Qt::Key key;
    Qt::Alignment align;
  };
  static const TAlign aligns[] = {{"ActionAlignLeft", "Align &Left", Qt::Key_L, Qt::AlignLeft},
                                  {"ActionAlignCenter", "&Center", Qt::Key_E, Qt::AlignHCenter},
                                  {"ActionAlignRight", "Align &Right", Qt::Key_R, Qt::AlignRight},
                                  {"ActionAlignJustify", "&Justify", Qt::Key_J, Qt::AlignJustify}};
  for (const TAlign& a : aligns) {
    QAction* action = NewAction(a.name, tr(a.text), QKeySequence(Qt::CTRL | a.key));
    action->setCheckable(true);
    group->addAction(action);
    const Qt::Alignment align = a.align;
    on(action, [this, align] { SetAlignment(align); });
  }
  on(NewAction("ActionIndent", tr("&Increase Indent")), [this] { ChangeIndent(1); });
  on(NewAction("ActionOutdent", tr("&Decrease Indent")), [this] { ChangeIndent(-1); });
  on(NewAction("ActionTextColor", tr("Text &Color...")), [this] { ChooseColor(false); });
  on(NewAction("ActionHighlight", tr("&Highlight Color...")), [this] { ChooseColor(true); });
  QAction* strike = NewAction("ActionStrikeOut", tr("&Strikethrough"));
  strike->setCheckable(true);
  on(strike, [this] {
    QTextCharFormat f;
    // The new state is the opposite of the format at the cursor and goes to the whole selection,
    // so a mixed selection ends up uniform. Only this property is set, so the merge leaves the
    // others alone.
    f.setFontStrikeOut(!Editor()->currentCharFormat().fontStrikeOut());
    Editor()->mergeCurrentCharFormat(f);
    UpdateFormatActions();
  });
  struct TVertical {
    const char* name;
    const char* text;
    QTextCharFormat::VerticalAlignment align;
  };
  static const TVertical verticals[] = {{"ActionSuperscript", "Su&perscript", QTextCharFormat::AlignSuperScript},
                                        {"ActionSubscript", "Su&bscript", QTextCharFormat::AlignSubScript}};
  for (const TVertical& v : verticals) {
    QAction* action = NewAction(v.name, tr(v.text));
    // These two are not in an exclusive group, since such a group would not let the user switch
    // both off.
    action->setCheckable(true);
    const auto align = v.align;
    on(action, [this, align] {
      // a second time takes it back to the line
      QTextCharFormat f;
      // On subscript text, Superscript replaces the subscript; Superscript again gives normal
      // text.
      f.setVerticalAlignment(Editor()->currentCharFormat().verticalAlignment() == align
                                 ? QTextCharFormat::AlignNormal
                                 : align);
      Editor()->mergeCurrentCharFormat(f);
      UpdateFormatActions();
    });
  }
  on(NewAction("ActionClearFormat", tr("Clear F&ormatting"), QKeySequence(Qt::CTRL | Qt::Key_Space)),
     [this] { ClearFormatting(); });
}

// An empty name stands for a separator. The named actions have to be created before the menu is
// built.
void TRichEditPane::AddFormatMenu(QMenu* menu) {
  for (const char* n :
       {"rvActionFontBold1", "rvActionFontItalic1", "rvActionFontUnderline1", "ActionStrikeOut", "ActionSuperscript",
        "ActionSubscript", "", "ActionTextColor", "ActionHighlight", "rvActionFonts1", "ActionClearFormat", "",
        "ActionAlignLeft", "ActionAlignCenter", "ActionAlignRight", "ActionAlignJustify", "", "ActionIndent",
        "ActionOutdent", "", "ActionBulletList", "ActionNumberList", "ActionCheckList", "", "ActionInsertLink", "", "ActionStyleBody", "ActionStyleHeading1", "ActionStyleHeading2", "ActionStyleHeading3", "", "ActionZoomIn", "ActionZoomOut"}) {
    if (*n)
      menu->addAction(Action(QString::fromLatin1(n)));
    else
      menu->addSeparator();
  }
}

void TRichEditPane::SetAlignment(Qt::Alignment align) {
  Editor()->setAlignment(align);
  UpdateParagraphActions();
}

// Shifts each paragraph the selection touches, including one it merely ends at the start of. The
// edit block makes it a single undo step.
void TRichEditPane::ChangeIndent(int steps) {
  QTextCursor c = Editor()->textCursor();
  QTextDocument* doc = Editor()->document();
  const QTextBlock first = doc->findBlock(c.selectionStart());
  const QTextBlock last = doc->findBlock(c.selectionEnd());
  c.beginEditBlock();
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    // List items change their list level; only other paragraphs move by the left margin.
    if (QTextList* list = b.textList()) {
      ChangeListLevel(b, steps);
      (void)list;
    } else {
      QTextBlockFormat f = b.blockFormat();
      // The margin never goes below 0: from 48, one step out gives 0 and a further one stays at 0.
      f.setLeftMargin(std::max<qreal>(0, f.leftMargin() + steps * kIndentStep));
      // A cursor of its own, so the user's selection does not move.
      QTextCursor at(b);
      at.setBlockFormat(f);
    }
    // Tested after the work, so a selection within one paragraph still handles that paragraph.
    if (b == last)
      break;
  }
  c.endEditBlock();
}

// A merge can overwrite a property but not remove it. An invalid colour therefore stores an empty
// brush, with which Qt draws the text in the palette's colour.
void TRichEditPane::SetTextColor(const QColor& color) {
  QTextCharFormat f;
  if (color.isValid())
    f.setForeground(color);
  else
    f.setForeground(QBrush());
  Editor()->mergeCurrentCharFormat(f);
}

void TRichEditPane::SetHighlightColor(const QColor& color) {
  QTextCursor c = Editor()->textCursor();
  if (color.isValid()) {
    // text in the palette's colour that would not show on the highlight gets black or white
    const QColor text = Editor()->palette().color(QPalette::Text);
    // Text with a colour of its own and links keep their colour. For the rest, a contrast of 2.5
    // brings in the readable colour, while exactly 3.0 leaves the text as it is.
    ChangeSelectedFormats([&](QTextCharFormat& f) {
      f.setBackground(color);
      if (!f.hasProperty(QTextFormat::ForegroundBrush) && !f.isAnchor() && Contrast(text, color) < 3.0)
        f.setForeground(ReadableOn(color));
    });
    return;
  }
  // no highlight: the property goes, rather than a brush that paints nothing
  ChangeSelectedFormats([](QTextCharFormat& f) { f.clearBackground(); });
}

void TRichEditPane::ChooseColor(bool highlight) {
  const QTextCharFormat now = Editor()->currentCharFormat();
  // The choice starts from the colour at the cursor, even if the selection holds several.
  QColor color = highlight ? now.background().color() : now.foreground().color();
  bool ok;
  // A hook, when set, takes the place of the dialog, and its return value counts as the user's OK
  // or cancel.
  if (DialogHooks().Color) {
    ok = DialogHooks().Color(color, highlight);
  } else {
    QColorDialog dialog(color, this);
    dialog.setWindowTitle(highlight ? tr("Highlight Color") : tr("Text Color"));
    ok = dialog.exec() == QDialog::Accepted;
    color = dialog.selectedColor();
  }
  if (!ok)
    return;
  if (highlight)
    SetHighlightColor(color);
  else
    SetTextColor(color);
}

// Applies a change to each run of equal format separately, so a run keeps whatever the change does
// not touch. The whole format is set back instead of merged, which lets a change also remove
// properties.
void TRichEditPane::ChangeSelectedFormats(const std::function<void(QTextCharFormat&)>& change) {
  QTextCursor c = Editor()->textCursor();
  // With nothing selected the change goes to the format of the text typed next.
  if (!c.hasSelection()) {
    QTextCharFormat f = Editor()->currentCharFormat();
    change(f);
    Editor()->setCurrentCharFormat(f);
    return;
  }
  QTextDocument* doc = Editor()->document();
  const int start = c.selectionStart(), end = c.selectionEnd();
  // the pieces first: changing formats while walking the fragments would move them
  struct TPiece {
    int from, to;
    QTextCharFormat format;
  };
  std::vector<TPiece> pieces;
  // A paragraph that starts exactly at the selection's end is left out.
  for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      // Clips the run to the selection. For a selection from 5 to 12, a run at 8 of length 10
      // gives 8 to 12, and a run from 0 to 5 gives 5 to 5 and is dropped.
      const int from = std::max(start, frag.position()), to = std::min(end, frag.position() + frag.length());
      if (from < to) {
        QTextCharFormat f = frag.charFormat();
        change(f);
        pieces.push_back({from, to, f});
      }
    }
  QTextCursor edit(doc);
  edit.beginEditBlock();
  // The stored positions stay right throughout, because formatting does not change the length of
  // the text.
  for (const TPiece& p : pieces) {
    edit.setPosition(p.from);
    edit.setPosition(p.to, QTextCursor::KeepAnchor);
    edit.setCharFormat(p.format);
  }
  edit.endEditBlock();
}

void TRichEditPane::ClearFormatting() {
  // back to the look of the paragraph's style; links stay links, pictures stay pictures
  const QFont body = Editor()->document()->defaultFont();
  QTextDocument* doc = Editor()->document();
  ChangeSelectedFormats([&](QTextCharFormat& f) {
    // A picture is held in its character format, so an empty format would lose it.
    if (f.isImageFormat())
      return;
    // Starts from an empty format and puts back only what makes a link: its target, colour and
    // underline.
    QTextCharFormat plain;
    if (f.isAnchor()) {
      plain.setAnchor(true);
      plain.setAnchorHref(f.anchorHref());
      plain.setForeground(LinkColor(Editor()->palette()));
      plain.setFontUnderline(true);
    }
    f = plain;
  });
  // then each paragraph's style look over it
  QTextCursor c = Editor()->textCursor();
  // Without a selection the format for typing is set directly to the style's look; for body text
  // that is the empty format.
  if (!c.hasSelection()) {
    QTextCharFormat f = rtf::StyleCharFormat(rtf::StyleOf(c.blockFormat()), body);
    if (rtf::StyleOf(c.blockFormat()) == rtf::TParaStyle::Body)
      f = QTextCharFormat();
    Editor()->setCurrentCharFormat(f);
  } else {
    const int start = c.selectionStart(), end = c.selectionEnd();
    QTextCursor edit(doc);
    edit.beginEditBlock();
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
      const rtf::TParaStyle style = rtf::StyleOf(b.blockFormat());
      // Body text is already plain after the first pass.
      if (style == rtf::TParaStyle::Body)
        continue;
      edit.setPosition(std::max(start, b.position()));
      // A block's length counts its paragraph mark, which is left out here. For a block at 10 of
      // length 6 and a selection from 12 to 40, the range is 12 to 15.
      edit.setPosition(std::min(end, b.position() + b.length() - 1), QTextCursor::KeepAnchor);
      // Merged, not set, so that the link targets and pictures kept above survive.
      edit.mergeCharFormat(rtf::StyleCharFormat(style, body));
    }
    edit.endEditBlock();
  }
  UpdateFormatActions();
}

void TRichEditPane::UpdateParagraphActions() {
  const Qt::Alignment align = Editor()->alignment() & Qt::AlignHorizontal_Mask;
  // Single bits are tested because the mask also lets the AlignAbsolute bit through, which would
  // spoil a comparison of the whole value. If no test matches, left is checked.
  const char* name = align & Qt::AlignHCenter   ? "ActionAlignCenter"
                     : align & Qt::AlignJustify ? "ActionAlignJustify"
                     : align & (Qt::AlignRight | Qt::AlignTrailing) && !(align & Qt::AlignLeft) ? "ActionAlignRight"
                                                                                                 : "ActionAlignLeft";
  // setChecked does not emit triggered, so marking the action does not run SetAlignment again.
  if (QAction* a = Action(QString::fromLatin1(name)))
    a->setChecked(true);
}
