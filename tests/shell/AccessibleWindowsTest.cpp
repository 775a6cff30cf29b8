// Every control of the main dialogs can be reached with Tab and tells a screen reader its name.
#include "AttachmentProp.h"
#include "AutoSaveForm.h"
#include "Container.h"
#include "Items.h"
#include "JEXMain.h"
#include "LinkForms.h"
#include "Navigator.h"
#include "NoteProp.h"
#include "PoolProp.h"
#include "RelationForm.h"
#include "SearchForm.h"
#include "SheetProp.h"
#include "ShellTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// The loop in the test owns the window that Make returns and destroys it before building the next
// row's, so no two of these windows are open together. Name serves only to label failures.
struct TWindowCase {
  const char* Name;
  std::function<std::unique_ptr<QWidget>(TJEXMain&, TContainer&)> Make;
  // Controls that Tab must reach in this order (by object name), each at most once before the
  // next; others may come between them.
  QStringList Order;
};

// The widgets Tab visits from the window's first control, once round the chain.
QList<QWidget*> TabChain(QWidget& window) {
  // Collected in the order Tab visits them, since the caller checks positions in this list.
  QList<QWidget*> chain;
  QWidget* w = &window;
  // The focus chain is a ring, so coming back to the window ends the walk; the bound of 2000 steps
  // ends it if the window is never met again.
  for (int guard = 0; guard < 2000; ++guard) {
    w = w->nextInFocusChain();
    if (w == &window)
      break;
    // Visibility and enabling are judged relative to the window, which leaves out controls on
    // hidden tab pages. A widget with ClickFocus alone lacks the TabFocus bit and is skipped, and
    // so is one with a focus proxy, because the proxy receives the focus in its place.
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&window) && w->isEnabledTo(&window) &&
        !w->focusProxy())
      chain << w;
  }
  return chain;
}

QString AccessibleName(QWidget* w) {
  // A widget without an accessible interface and one whose name is only blanks both give an empty
  // string, so callers need a single isEmpty check.
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name).trimmed() : QString();
}

// The parent's object name helps to find a control that has no name of its own; a widget without a
// parent gives an empty one.
QString Describe(QWidget* w) {
  return QString::fromLatin1(w->metaObject()->className()) + " '" + w->objectName() + "' in '" +
         (w->parentWidget() ? w->parentWidget()->objectName() : QString()) + "'";
}

// Both parameters go unused; they are there so that the function fits TWindowCase::Make.
template <class T> std::unique_ptr<QWidget> Make(TJEXMain&, TContainer&) {
  return std::make_unique<T>();
}

// A property window showing an item of the project, as the user meets it.
template <class T> auto Showing(TPoolItem* (*item)(TContainer&)) {
  // The item is looked up when the row runs, not when the table is built. As item is a plain
  // function pointer, the lambdas passed in must state TPoolItem* as their return type.
  return [item](TJEXMain&, TContainer& project) {
    auto w = std::make_unique<T>();
    w->ShowProjectItem(&project, item(project));
    return std::unique_ptr<QWidget>(std::move(w));
  };
}

} // namespace

class AccessibleWindowsTest : public ShellTest {};

TEST_F(AccessibleWindowsTest, EveryControlHasANameAndTabReachesTheMainOnesInOrder) {
  // Declared before any window, so both outlive the windows that point into them.
  TJEXMain main;
  TContainer project;
  project.SetFileName(Path("Ideas.jex").toStdString());
  // One sheet, one note lying on it and one attachment of that note: the rows below fetch them
  // with index 0, so they must exist before the first window is made.
  TSheet sheet;
  sheet.Caption = "Plan";
  TSheetItem* plan = project.AddSheet(sheet);
  TNote note;
  note.Caption = "Garden";
  TNoteItem* garden = project.AddNote(note);
  project.PlaceNote(garden, plan);
  TAttachment attachment;
  attachment.Note = garden;
  attachment.Caption = "Seeds";
  project.AddAttachment(attachment);

  const TWindowCase cases[] = {
      {"navigator",
       [](TJEXMain&, TContainer& p) {
         RegisterNoteWindow();
         auto nav = std::make_unique<TNavForm>();
         nav->AttachProject(&p);
         // The property panel beside the tree shows the chosen note.
         auto* tree = nav->findChild<QTreeWidget*>(QStringLiteral("TV_Container"));
         // MatchRecursive alone means an exact text match at every depth of the tree, not just
         // among the top-level items.
         const QList<QTreeWidgetItem*> found = tree->findItems("Garden", Qt::MatchRecursive);
         if (!found.isEmpty()) {
           // Choosing the item in code is not a mouse click, so the click handler is called by
           // hand to bring up the note's page.
           tree->setCurrentItem(found.first());
           nav->TreeClicked();
         }
         return std::unique_ptr<QWidget>(std::move(nav));
       },
       {"TV_Container", "ED_Caption", "RichViewEdit1", "LV_LinksFrom", "LV_LinksTo",
        "LV_Contents"}},
      {"note",
       Showing<TNotePrp>([](TContainer& p) -> TPoolItem* { return p.Note(0); }),
       {"ED_Caption", "RichViewEdit1", "qt_tabwidget_tabbar", "LV_LinksFrom", "LV_LinksTo",
        "LV_Contents"}},
      {"sheet",
       Showing<TSheetPrp>([](TContainer& p) -> TPoolItem* { return p.Sheet(0); }),
       {"ED_Caption", "PN_SheetColor", "ED_SheetWidth", "ED_SheetHeight", "RichViewEdit2",
        "LV_Contents"}},
      {"attachment",
       Showing<TAttachPrp>([](TContainer& p) -> TPoolItem* { return p.Attachment(0); }),
       {"ED_Caption", "ED_AttachFile", "BTN_File", "ED_AttachURL", "BTN_URL", "BTN_Open"}},
      {"sheet pool", Make<TSheetPoolPrp>, {"LV_Contents"}},
      {"note pool", Make<TNotePoolPrp>, {"LV_Contents"}},
      {"attachment pool", Make<TAttachPoolPrp>, {"LV_Contents"}},
      {"search",
       Make<TfrmSearch>,
       {"qt_tabwidget_tabbar", "cbGlobalText1", "cbGlobalText2", "cbGlobalText3", "cbGlobalText4",
        "chk_globaltextcasesensitive", "btn_search"}},
      {"new link",
       Make<TNewLinkForm>,
       {"CB_LinkType", "PN_LinkColor", "SP_LinkWidth", "BTN_Ok", "BTN_Cancel"}},
      {"edit link",
       Make<TEditLinkForm>,
       {"CB_LinkType", "PN_LinkColor", "SP_LinkWidth", "BTN_Ok", "BTN_Cancel"}},
      {"relations",
       Make<TRelationForm>,
       {"LV_Relations", "BTN_Add", "BTN_Delete", "BTN_Ok", "BTN_Cancel"}},
      {"auto-save",
       [](TJEXMain& m, TContainer&) { return std::unique_ptr<QWidget>(new TfrmAutoSave(m)); },
       {"edWorkFileAutoSaveHours", "edWorkFileAutoSaveMinutes", "btnLocateBackupWorkfiles",
        "edBackupWorkFileAutoSaveHours", "edBackupWorkFileAutoSaveMinutes", "btnSetAutoSave"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<QWidget> window = c.Make(main, project);
    window->show();
    // Stops the whole test rather than this row, as an ASSERT returns from the function.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QList<QWidget*> chain = TabChain(*window);
    // With an empty chain the loop below would check nothing and still pass.
    EXPECT_FALSE(chain.isEmpty());
    QStringList names;
    for (QWidget* w : chain) {
      names << w->objectName();
      EXPECT_FALSE(AccessibleName(w).isEmpty()) << Describe(w).toStdString();
    }
    // Buttons kept out of the Tab chain (tool bar buttons) are still told to a screen reader.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
      if (b->isVisibleTo(window.get()) && !chain.contains(b)) {
        EXPECT_FALSE(AccessibleName(b).isEmpty()) << Describe(b).toStdString();
      }
    // Position in names from which the next wanted control is searched. If "TV_Container" is found
    // at 0 and "ED_Caption" at 2, at goes from 0 to 1 and then to 3.
    qsizetype at = 0;
    for (const QString& wanted : c.Order) {
      // The result is either at least at or -1, so the check fails exactly when the control is
      // absent from the rest of the chain. In that case at stays put, and the remaining names are
      // still compared from the last match.
      const qsizetype found = names.indexOf(wanted, at);
      EXPECT_GE(found, at) << wanted.toStdString()
                           << " out of order in: " << names.join(", ").toStdString();
      if (found >= 0) {
        at = found + 1;
      }
    }
  }
}
