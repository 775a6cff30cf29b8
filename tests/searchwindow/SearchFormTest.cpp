/*
 * Drives the search window and its export dialog through simulated clicks and key presses, then
 * checks the result tree, the windows opened, the prompts and the files written. The window
 * fixture adds an aggregation note to a ready-made project, hooks the search services and shows
 * one window on it. A typical test fills a criterion, presses the find button and compares the
 * tree, flattened to indented text, with the lines it expects. Services, the shell opener and the
 * property window registry are shared by the whole process, so whoever sets them must reset them.
 * The export dialog is a shared instance too and is closed at the end of the tests that open it.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include "../common/FileSizeLimit.h"
#include "ColorPanel.h"
#include "DragObjects.h"
#include "ExportData.h"
#include "LockHolderProcess.h"
#include "ProjectLock.h"
#include "PropertyForm.h"
#include "PropertyWindows.h"
#include "SearchFixture.h"
#include "SearchForm.h"
#include "Settings.h"
#include "ShellOpen.h"
#include "TestPrompter.h"

namespace {

// A property window without content: it only remembers the item it was last asked to show, so a
// test can tell which hit reached which window.
class TFakeItemPrp : public TPropertyFrm {
public:
  using TPropertyFrm::TPropertyFrm;
  // Null until the first ShowProjectItem; the item is observed here, not owned.
  TPoolItem* Item = nullptr;
  void* GetItem() const override { return Item; }
  void ShowProjectItem(TContainer* project, TPoolItem* item) override {
    SetContainer(project);
    Item = item;
  }
};

// Registers fake item windows for the test's lifetime and records the windows made.
struct TFakeWindows {
  // In order of creation, so index and size tell which request made a window and whether an
  // existing one was reused. The pointers are only observed; nothing here deletes the windows.
  std::vector<std::pair<TPropertyKind, TFakeItemPrp*>> Made;
  // Each factory captures this, so the object has to stay where it was built until the destructor
  // has unregistered the factories.
  explicit TFakeWindows(std::initializer_list<TPropertyKind> kinds) {
    for (TPropertyKind k : kinds)
      RegisterPropertyWindow(k, [this, k](QWidget* parent) {
        auto* w = new TFakeItemPrp(parent);
        Made.emplace_back(k, w);
        return w;
      });
  }
  // Clears all three kinds, whichever were given to the constructor, so that no factory writes to
  // Made after it is gone.
  ~TFakeWindows() {
    for (TPropertyKind k : {TPropertyKind::Note, TPropertyKind::Sheet, TPropertyKind::Attach})
      RegisterPropertyWindow(k, nullptr);
  }
};

// A project with one search window on it, plus recorders for what the window asks of its services.
// Helpers act on W, so a test that deletes W has to put another window in its place before the
// fixture ends.
struct TWindowFixture : TSearchFixture {
  // The note tied to the Kitchen sheet through AggSheet. It brings the project to the five notes
  // that the tests count on.
  TNoteItem* Agg;
  TfrmSearch* W;
  int Stores = 0;
  // Sheets handed to the OpenSheet service, in order of the calls. Sheets shown in a property
  // window are recorded by TFakeWindows instead.
  std::vector<TSheetItem*> Opened;
  TWindowFixture() {
    TNote n;
    n.Caption = "Kitchen";
    n.NoteKind = 0;
    n.AggSheet = Kitchen;
    Agg = P.AddNote(n);
    // This callback and the next capture this, which is why the destructor has to empty the
    // services again.
    SearchServices().StorePropertyPages = [this] { ++Stores; };
    SearchServices().OpenSheet = [this](TSheetItem* s) { Opened.push_back(s); };
    W = new TfrmSearch;
    W->AttachProject(&P);
    W->show();
  }
  // The window goes first, while the services it may call still exist; only then are the callbacks
  // into this fixture dropped.
  ~TWindowFixture() {
    delete W;
    SearchServices() = {};
  }
  // Replaces the text of a line edit or of an editable combo box, whose inner line edit receives
  // the keys. The cast is unchecked, so any other kind of widget must not be passed.
  void Type(QWidget* target, const QString& text) {
    if (auto* combo = qobject_cast<QComboBox*>(target)) target = combo->lineEdit();
    static_cast<QLineEdit*>(target)->clear();
    QTest::keyClicks(target, text);
  }
  void Find() { QTest::mouseClick(W->btn_search, Qt::LeftButton); }
  // The tree as "caption" lines, children indented by two blanks.
  QStringList Tree() const {
    QStringList out;
    // A std::function, because the lambda has to call itself by name. Parents come before their
    // children: the root has depth 0, a branch depth 1, and a hit at depth 2 gets four blanks, as
    // in "    Rose bed".
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
      out << QString(depth * 2, ' ') + item->text(0);
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < W->trvSearchResults->topLevelItemCount(); ++i) walk(W->trvSearchResults->topLevelItem(i), 0);
    return out;
  }
  // Finds a node by its captions below the root, so "Notes/Apple tree" starts at the root's
  // children. The result is null when a part is missing; among siblings with the same caption the
  // last one wins.
  QTreeWidgetItem* Node(const QString& path) const {
    QTreeWidgetItem* item = W->trvSearchResults->topLevelItem(0);
    for (const QString& part : path.split('/')) {
      QTreeWidgetItem* next = nullptr;
      // The test of item lets the search run on through the remaining parts once one was not
      // found, ending in null.
      for (int i = 0; item && i < item->childCount(); ++i)
        if (item->child(i)->text(0) == part) next = item->child(i);
      item = next;
    }
    return item;
  }
  // The node must exist and be visible, since the click goes to the centre of its rectangle. That
  // rectangle is in viewport coordinates, hence the viewport as the target.
  void DoubleClick(QTreeWidgetItem* node) {
    W->trvSearchResults->setCurrentItem(node);
    const QPoint at = W->trvSearchResults->visualItemRect(node).center();
    QTest::mouseDClick(W->trvSearchResults->viewport(), Qt::LeftButton, {}, at);
  }
};

TEST(SearchForm, GlobalFindShowsHitsAndLeavesThePoolsWhole) {
  TWindowFixture f;
  EXPECT_FALSE(f.W->trvSearchResults->isVisible());
  // The blanks around the word are deliberate: the check of currentText below expects them to be
  // gone after the search.
  f.Type(f.W->cbGlobalText1, QStringLiteral("  garden "));
  f.Type(f.W->cbGlobalText2, QStringLiteral("plan"));
  QTest::keyClick(f.W->cbGlobalText2->lineEdit(), Qt::Key_Return);  // Enter presses "&Find now"
  EXPECT_TRUE(f.W->trvSearchResults->isVisible());
  EXPECT_EQ(f.Stores, 1) << "pending property edits are stored before searching";
  EXPECT_EQ(f.W->cbGlobalText1->currentText(), QStringLiteral("garden")) << "trimmed in place";
  // Both texts in the sheet's caption: the sheet and the notes placed on it are hits.
  EXPECT_EQ(f.Tree(), (QStringList{"Noname.jex", "  Sheets", "    Garden plan", "      Apple tree", "      Tree house",
                                   "  Notes", "    Apple tree", "      Pruning guide", "    Tree house",
                                   "  Attachments"}));
  // A search must leave no subset in force, or the rest of the program would see only the hits.
  // All five notes still count.
  EXPECT_FALSE(f.P.NotePool().SubsetActive());
  EXPECT_EQ(f.P.NoteCount(), 5);
  // Every press adds the text to the list, also an empty one and a repeat.
  f.Find();
  // Enter added "garden" once and the click just now added it again, which makes two. Box 3 was
  // empty both times and also holds two entries.
  EXPECT_EQ(f.W->cbGlobalText1->count(), 2);
  EXPECT_EQ(f.W->cbGlobalText3->count(), 2);
  EXPECT_EQ(f.W->cbGlobalText3->itemText(0), QString());
  // Runs only when the variable is set; its value is the folder for the pictures. It comes after
  // the checks because it changes the page, the criteria and the window size.
  if (qEnvironmentVariableIsSet("JEX_SCREENSHOTS")) {
    f.W->resize(240, 560);
    const QString dir = QString::fromLocal8Bit(qgetenv("JEX_SCREENSHOTS"));
    f.W->grab().save(dir + "/search-global.png");
    f.W->SearchKind->setCurrentIndex(1);
    f.W->chk_noteonsheetcolor->setChecked(true);
    f.W->edt_notememo->setText(QStringLiteral("sun basil"));
    f.Find();
    f.W->grab().save(dir + "/search-notes.png");
  }
}

// Enter finds in every criterion, where the key lands as the user types: an editable combo box
// keeps the focus itself.
TEST(SearchForm, EnterInEveryCriterionFinds) {
  TWindowFixture f;
  // Page is the index given to SelectScope. Hit is a whole line of the flattened tree, so its four
  // leading blanks are part of the comparison.
  struct Case {
    int Page;
    QWidget* Field;
    QString Text;
    QString Hit;
  } cases[] = {
      {0, f.W->cbGlobalText1, "rose", "    Rose bed"},
      {0, f.W->cbGlobalText2, "rose", "    Rose bed"},
      {0, f.W->cbGlobalText3, "rose", "    Rose bed"},
      {0, f.W->cbGlobalText4, "rose", "    Rose bed"},
      {1, f.W->edt_notecaption, "rose", "    Rose bed"},
      {1, f.W->edt_notememo, "sun", "    Rose bed"},
      {1, f.W->edt_noteonsheetcaption, "kitchen", "    Rose bed"},
      {2, f.W->edt_sheetcaption, "kitchen", "    Kitchen"},
      {3, f.W->edt_attachmentcaption, "basil", "    Basil recipe"},
      {3, f.W->edt_attachmentfilename, "pruning", "    Pruning guide"},
  };
  for (const Case& c : cases) {
    const std::string name = c.Field->objectName().toStdString();
    f.W->SelectScope(c.Page);
    // Empties what the previous case typed and hides its results, so each case starts from its own
    // criterion alone.
    QTest::mouseClick(f.W->btn_clear, Qt::LeftButton);
    // Without this a tree left over from the case before could make the visibility check below
    // pass.
    ASSERT_FALSE(f.W->trvSearchResults->isVisible());
    f.Type(c.Field, c.Text);
    // Sent to the field itself: for a combo box the key reaches the box and not its inner line
    // edit, which the first test covers.
    QTest::keyClick(c.Field, Qt::Key_Return);
    EXPECT_TRUE(f.W->trvSearchResults->isVisible()) << name;
    EXPECT_TRUE(f.Tree().contains(c.Hit)) << name << ": " << f.Tree().join('|').toStdString();
  }
  // The results are shown whole: every node with children open, the root current.
  QTreeWidgetItem* root = f.W->trvSearchResults->topLevelItem(0);
  EXPECT_EQ(f.W->trvSearchResults->currentItem(), root);
  // Walks the tree of the last case. Leaves are passed over, as being expanded means nothing for a
  // node without children.
  std::function<void(QTreeWidgetItem*)> open = [&](QTreeWidgetItem* item) {
    if (item->childCount() > 0) {
      EXPECT_TRUE(item->isExpanded()) << item->text(0).toStdString();
    }
    for (int i = 0; i < item->childCount(); ++i) open(item->child(i));
  };
  open(root);
}

TEST(SearchForm, HelpOpensTheSearchPage) {
  TWindowFixture f;
  QList<QUrl> opened;
  // Takes the place of the real opener, so no browser starts; returning true reports the page as
  // opened.
  SetShellOpener([&opened](const QUrl& url) {
    opened << url;
    return true;
  });
  QTest::mouseClick(f.W->BitBtn1, Qt::LeftButton);
  // Reset before the checks: a failing ASSERT leaves the test at once, and the opener would then
  // keep a reference to the local list.
  SetShellOpener({});
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened.first().path().endsWith(QStringLiteral("/html/search.htm"))) << opened.first().toString().toStdString();
}

namespace {
// Records, for every paint of a widget, whether the wait cursor was up and the widget had a size.
class TPaintRecorder : public QObject {
public:
  struct Paint {
    bool Waiting;
    QSize Size;
  };
  std::vector<Paint> Paints;
  // Install it on widgets only, because the watched object is cast without a check. Returning
  // false lets the event go on, so the widget still paints itself.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      // Null when no override cursor is set, so the pointer is tested before its shape is read.
      const QCursor* c = QApplication::overrideCursor();
      Paints.push_back({c && c->shape() == Qt::WaitCursor, static_cast<QWidget*>(watched)->size()});
    }
    return false;
  }
};
}  // namespace

// While a search runs the pointer waits and the busy bar is on screen; both go when it ends.
TEST(SearchForm, BusyWhileSearching) {
  TWindowFixture f;
  // Handles the paints still pending from showing the window, so that the recorder sees only those
  // that the search causes.
  QApplication::processEvents();
  TPaintRecorder recorder;
  f.W->ani_search->installEventFilter(&recorder);
  f.Type(f.W->cbGlobalText1, QStringLiteral("rose"));
  f.Find();
  // The loop below would pass without checking anything if no paint had been recorded.
  ASSERT_FALSE(recorder.Paints.empty()) << "the busy bar was never painted";
  for (const auto& paint : recorder.Paints) {
    EXPECT_TRUE(paint.Waiting);
    EXPECT_GT(paint.Size.width(), 20);
    EXPECT_GT(paint.Size.height(), 0);
  }
  EXPECT_FALSE(f.W->ani_search->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(SearchForm, PagesSearchTheirOwnScopeOnly) {
  TWindowFixture f;
  f.W->SelectScope(1);
  EXPECT_EQ(f.W->windowTitle(), QStringLiteral("Search")) << "selecting a scope runs no page change";
  // Typed in capitals on purpose: with the case box clear it still finds the aggregation note
  // "Kitchen". The sheet of that name stays out, since this page searches notes.
  f.Type(f.W->edt_notecaption, QStringLiteral("KITCHEN"));
  f.Find();
  EXPECT_EQ(f.Tree(), (QStringList{"Noname.jex", "  Notes", "    Kitchen"}));
  EXPECT_EQ(f.P.SheetCount(), 2);
  EXPECT_EQ(f.P.AttachmentCount(), 2);

  // A case flag of the Notes page does not reach the Attachments search.
  f.W->chk_notecaptioncasesensitive->setChecked(true);
  f.W->SelectScope(3);
  f.Type(f.W->edt_attachmentcaption, QStringLiteral("basil"));
  f.Find();
  EXPECT_EQ(f.Tree(), (QStringList{"Noname.jex", "  Attachments", "    Basil recipe", "      Herbs"}));

  f.W->SelectScope(2);
  // The word is not in the caption of "Garden plan". With the description box clear the branch
  // stays empty, and ticking it brings the sheet up with the notes placed on it.
  f.Type(f.W->edt_sheetcaption, QStringLiteral("lilies"));
  f.W->chk_Description->setChecked(false);
  f.Find();
  EXPECT_EQ(f.Tree(), (QStringList{"Noname.jex", "  Sheets"}));
  f.W->chk_Description->setChecked(true);
  f.Find();
  EXPECT_EQ(f.Tree(), (QStringList{"Noname.jex", "  Sheets", "    Garden plan", "      Apple tree", "      Tree house"}));
}

TEST(SearchForm, PageChangeClearsCriteriaAndKeepsLists) {
  TWindowFixture f;
  f.Type(f.W->cbGlobalText1, QStringLiteral("rose"));
  f.W->chk_globaltextcasesensitive->setChecked(true);
  f.Find();
  // Changing the tab itself runs the page change, which sets the title and clears the criteria;
  // SelectScope, used by the other tests, does not.
  f.W->SearchKind->setCurrentIndex(1);
  EXPECT_EQ(f.W->windowTitle(), QStringLiteral("Search Notes"));
  EXPECT_FALSE(f.W->trvSearchResults->isVisible());
  EXPECT_EQ(f.W->cbGlobalText1->currentText(), QString());
  // Only the edit text is cleared. The entry "rose" from the search above stays in the drop-down
  // list.
  EXPECT_EQ(f.W->cbGlobalText1->count(), 1);
  EXPECT_FALSE(f.W->chk_globaltextcasesensitive->isChecked());
  // This box is ticked in its cleared state, unlike the case box above it.
  EXPECT_TRUE(f.W->chk_Description->isChecked());
  EXPECT_FALSE(f.W->Engine()->Present(TSearchField::NoteCaption, 1));
  EXPECT_EQ(f.P.NotePool().Subset().size(), 5u);
}

TEST(SearchForm, ColourPanelsAndTheirHatch) {
  TWindowFixture f;
  TScopedTestPrompter prompter;
  f.W->SelectScope(1);
  TColorPanel* panel = f.W->pnl_notecolor;
  EXPECT_FALSE(panel->isEnabled());
  // The shape is the hatch that marks a panel as switched off: shown while its box is clear,
  // hidden once the box is ticked.
  EXPECT_TRUE(panel->Shape()->isVisible());
  // Checked before any "New search": the window background, which no note has.
  QTest::mouseClick(f.W->chk_notecolor, Qt::LeftButton);
  EXPECT_TRUE(panel->isEnabled());
  EXPECT_FALSE(panel->Shape()->isVisible());
  f.Find();
  EXPECT_EQ(f.Tree(), (QStringList{"Noname.jex", "  Notes"}));
  // After "New search" the panels are white and the box is clear again.
  QTest::mouseClick(f.W->btn_clear, Qt::LeftButton);
  EXPECT_FALSE(f.W->chk_notecolor->isChecked());
  EXPECT_TRUE(panel->Shape()->isVisible());
  QTest::mouseClick(f.W->chk_notecolor, Qt::LeftButton);
  f.Find();
  // "Herbs" is the white note, so it is the hit while the panel still has the white that "New
  // search" gave it.
  EXPECT_EQ(f.Tree(), (QStringList{"Noname.jex", "  Notes", "    Herbs", "      Basil recipe"}));
  // Clicking the panel chooses the colour.
  prompter.ColourAnswers.push_back(QColor(255, 0, 0));
  QTest::mouseClick(panel, Qt::LeftButton);
  // Red is the low byte of a stored colour, so QColor(255, 0, 0) becomes 0x000000FF.
  EXPECT_EQ(panel->Color(), 0x000000FFu);
  f.Find();
  EXPECT_EQ(f.Tree(), (QStringList{"Noname.jex", "  Notes", "    Rose bed"}));
  // The sheet panel opens on a double click only.
  f.W->SelectScope(2);
  QTest::mouseClick(f.W->chk_sheetcolor, Qt::LeftButton);
  prompter.ColourAnswers.push_back(QColor(0, 0, 255));
  QTest::mouseClick(f.W->pnl_sheetcolor, Qt::LeftButton);
  // Still white: the single click asked for no colour, so the queued blue is left for the double
  // click that follows.
  EXPECT_EQ(f.W->pnl_sheetcolor->Color(), 0x00FFFFFFu);
  QTest::mouseDClick(f.W->pnl_sheetcolor, Qt::LeftButton);
  EXPECT_EQ(f.W->pnl_sheetcolor->Color(), 0x00FF0000u);
  f.Find();
  // Compares only the first three lines, leaving out the notes listed below the sheet.
  EXPECT_EQ(f.Tree().mid(0, 3), (QStringList{"Noname.jex", "  Sheets", "    Garden plan"}));
}

// Stored colours are 0x00BBGGRR: a colour whose three channels differ is shown, chosen and
// searched as itself, never with its red and blue swapped.
TEST(SearchForm, ColourPanelsKeepTheChannelOrder) {
  TWindowFixture f;
  TScopedTestPrompter prompter;
  const TColor ochre = 0x00123456;  // red 0x56, green 0x34, blue 0x12
  const TColor swapped = 0x00563412;
  TSheet s;
  s.Caption = "Ochre";
  s.Color = ochre;
  // Both colours exist as a sheet and as a note lying on that sheet. A red and blue mix-up would
  // therefore find "Swapped" or "Lennahc" instead of simply finding nothing.
  TSheetItem* ochreSheet = f.P.AddSheet(s);
  s.Caption = "Swapped";
  s.Color = swapped;
  TSheetItem* swappedSheet = f.P.AddSheet(s);
  f.P.PlaceNoteAt(f.AddNote("Channel", ochre, Rtf("")), ochreSheet, 10, 10);
  f.P.PlaceNoteAt(f.AddNote("Lennahc", swapped, Rtf("")), swappedSheet, 10, 10);
  struct Case {
    int Page;
    QCheckBox* Check;
    TColorPanel* Panel;
    // Set for the sheet colour panel, which does not react to a single click.
    bool DoubleClick;
    QStringList Tree;
  } cases[] = {
      {1, f.W->chk_notecolor, f.W->pnl_notecolor, false, {"Noname.jex", "  Notes", "    Channel"}},
      {1, f.W->chk_noteonsheetcolor, f.W->pnl_noteonsheetcolor, false, {"Noname.jex", "  Notes", "    Channel"}},
      {2, f.W->chk_sheetcolor, f.W->pnl_sheetcolor, true, {"Noname.jex", "  Sheets", "    Ochre", "      Channel"}},
  };
  for (const Case& c : cases) {
    const std::string name = c.Panel->objectName().toStdString();
    f.W->SelectScope(c.Page);
    QTest::mouseClick(f.W->btn_clear, Qt::LeftButton);
    // The box was just cleared by "New search", so this click ticks it and enables the panel. The
    // other way round the click on the panel would come while it is disabled.
    QTest::mouseClick(c.Check, Qt::LeftButton);
    prompter.ColourAnswers.push_back(QColor(0x56, 0x34, 0x12));
    if (c.DoubleClick) QTest::mouseDClick(c.Panel, Qt::LeftButton);
    else QTest::mouseClick(c.Panel, Qt::LeftButton);
    EXPECT_EQ(c.Panel->Color(), ochre) << name;
    // Looks at what is painted as well as at the stored value, because a swap could happen in
    // drawing alone. The middle pixel keeps clear of the panel's edges.
    const QImage shown = c.Panel->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(0x56, 0x34, 0x12)) << name;
    f.Find();
    EXPECT_EQ(f.Tree(), c.Tree) << name;
  }
  // A colour set on the panel is shown as stored.
  f.W->SelectScope(1);
  // The second case left this box clear, so the click ticks it and takes the hatch away before the
  // panel is grabbed.
  QTest::mouseClick(f.W->chk_notecolor, Qt::LeftButton);
  f.W->pnl_notecolor->SetColor(swapped);
  const QImage shown = f.W->pnl_notecolor->grab().toImage();
  // 0x00563412 read from the low byte up is red 0x12, green 0x34 and blue 0x56.
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(0x12, 0x34, 0x56));
}

TEST(SearchForm, OpeningHits) {
  TWindowFixture f;
  TFakeWindows windows{TPropertyKind::Note, TPropertyKind::Sheet};  // no attachment window yet
  f.Find();  // nothing filled in: the tree shows the empty branches
  f.W->SelectScope(2);
  f.Find();
  // A double click on a sheet goes to the OpenSheet service and makes no property window; the
  // count of one after the next double click confirms that.
  f.DoubleClick(f.Node("Sheets/Kitchen"));
  EXPECT_EQ(f.Opened, std::vector<TSheetItem*>{f.Kitchen});

  f.W->SelectScope(1);
  f.Find();
  f.DoubleClick(f.Node("Notes/Kitchen"));
  ASSERT_EQ(windows.Made.size(), 1u);
  EXPECT_EQ(windows.Made[0].first, TPropertyKind::Sheet) << "an aggregation note opens its sheet";
  EXPECT_EQ(windows.Made[0].second->Item, f.Kitchen);
  // The window keeps separate memories for sheets and for notes, so the note opened next gets a
  // window of its own.
  EXPECT_EQ(f.W->RememberedSheetWindow(), windows.Made[0].second);
  EXPECT_TRUE(windows.Made[0].second->windowFlags() & Qt::WindowStaysOnTopHint);

  f.DoubleClick(f.Node("Notes/Rose bed"));
  ASSERT_EQ(windows.Made.size(), 2u);
  TFakeItemPrp* noteWindow = windows.Made[1].second;
  EXPECT_EQ(noteWindow->Item, f.Rose);
  EXPECT_EQ(f.W->RememberedNoteWindow(), noteWindow);
  // A click on another note shows it in the remembered note window.
  QTreeWidgetItem* apple = f.Node("Notes/Apple tree");
  f.W->trvSearchResults->setCurrentItem(apple);
  QTest::mouseClick(f.W->trvSearchResults->viewport(), Qt::LeftButton, {},
                    f.W->trvSearchResults->visualItemRect(apple).center());
  EXPECT_EQ(noteWindow->Item, f.Apple);
  // The count is unchanged: a single click reuses the remembered window and does not create one.
  EXPECT_EQ(windows.Made.size(), 2u);

  // "&Open...": enabled on items only; a sheet opens a floating sheet window on the left.
  f.W->trvSearchResults->setCurrentItem(f.Node("Notes"));
  EXPECT_FALSE(f.W->MI_Open->isEnabled());
  f.W->SelectScope(0);
  // Brings both the sheet "Garden plan" and the attachment "Pruning guide" into one tree, as the
  // steps below open one of each.
  f.Type(f.W->cbGlobalText1, QStringLiteral("garden pruning"));
  f.Find();
  f.W->trvSearchResults->setCurrentItem(f.Node("Sheets/Garden plan"));
  EXPECT_TRUE(f.W->MI_Open->isEnabled());
  f.W->MI_Open->trigger();
  ASSERT_EQ(windows.Made.size(), 3u);
  EXPECT_EQ(windows.Made[2].second->Item, f.Garden);
  EXPECT_EQ(windows.Made[2].second->geometry().topLeft(), QPoint(0, 71));
  EXPECT_EQ(windows.Made[2].second->width(), 250);
  // No attachment window is registered: nothing opens.
  f.W->trvSearchResults->setCurrentItem(f.Node("Attachments/Pruning guide"));
  f.W->MI_Open->trigger();
  EXPECT_EQ(windows.Made.size(), 3u);
  // A hit deleted since the search is not opened.
  QTreeWidgetItem* herbsNode = f.Node("Notes/Apple tree");
  f.Apple->Delete();
  f.W->trvSearchResults->setCurrentItem(herbsNode);
  f.W->MI_Open->trigger();
  EXPECT_EQ(windows.Made.size(), 3u);
}

TEST(SearchForm, DraggingHits) {
  TWindowFixture f;
  f.Type(f.W->cbGlobalText1, QStringLiteral("pruning garden"));
  f.Find();
  // StartDrag is called directly to get the dragged object without running a real drag. The result
  // owns that object, so the pointers cast from it are good only while it lives.
  auto note = f.W->StartDrag(f.Node("Notes/Apple tree"));
  auto* notes = dynamic_cast<TDragNotes*>(note.get());
  ASSERT_TRUE(notes);
  ASSERT_EQ(notes->Count(), 1);
  EXPECT_EQ(notes->Item(0), f.Apple);
  auto att = f.W->StartDrag(f.Node("Attachments/Pruning guide"));
  auto* attachments = dynamic_cast<TDragAttach*>(att.get());
  ASSERT_TRUE(attachments);
  EXPECT_EQ(attachments->Item(0), f.Guide);
  // Sheets and branch nodes give no drag object; of the nodes tried here only the note and the
  // attachment can be dragged.
  EXPECT_EQ(f.W->StartDrag(f.Node("Sheets/Garden plan")), nullptr);
  EXPECT_EQ(f.W->StartDrag(f.Node("Notes")), nullptr);
  EXPECT_FALSE(f.W->trvSearchResults->acceptDrops());
}

TEST(SearchForm, ClosingStoresThePlacementAndSeveralWindowsKeepTheirOwnResults) {
  TWindowFixture f;
  // Not deleted by the test: closing the window destroys it, which the QPointer below verifies.
  auto* other = new TfrmSearch;
  other->AttachProject(&f.P);
  other->show();
  f.Type(f.W->cbGlobalText1, QStringLiteral("rose"));
  f.Find();
  f.Type(other->cbGlobalText1, QStringLiteral("herbs"));
  QTest::mouseClick(other->btn_search, Qt::LeftButton);
  EXPECT_EQ(f.Tree(), (QStringList{"Noname.jex", "  Sheets", "  Notes", "    Rose bed", "  Attachments"}));
  // Child 1 of the root is the Notes branch, as a global search lists Sheets, Notes and
  // Attachments in that order.
  EXPECT_EQ(other->trvSearchResults->topLevelItem(0)->child(1)->child(0)->text(0), QStringLiteral("Herbs"));
  other->setGeometry(30, 40, 210, 500);
  // Read back from the window, since pos() includes a window frame and may differ from the 30, 40
  // just set.
  const QPoint at = other->pos();
  const QSize size = other->size();
  QPointer<TfrmSearch> gone = other;
  other->close();
  // Deletion on close is only queued by Qt. Sending the deferred delete events here carries it out
  // before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull()) << "a closed search window is destroyed, not hidden";
  TSettings s;
  EXPECT_EQ(s.ReadInteger(QStringLiteral("SearchTop")), at.y());
  EXPECT_EQ(s.ReadInteger(QStringLiteral("SearchLeft")), at.x());
  EXPECT_EQ(s.ReadInteger(QStringLiteral("SearchHeight")), size.height());
  EXPECT_EQ(s.ReadInteger(QStringLiteral("SearchWidth")), size.width());
}

// The whole file as raw bytes, with no line end translation. A file that cannot be opened gives an
// empty string.
std::string Bytes(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ExportDialog, ChecksTheTargetAsksBeforeReplacingAndExportsItsWindowsResults) {
  TWindowFixture f;
  TScopedTestPrompter prompter;
  QTemporaryDir dir;
  auto* other = new TfrmSearch;  // created last: the dialog still exports the window that opened it
  other->AttachProject(&f.P);
  f.Type(f.W->cbGlobalText1, QStringLiteral("rose"));
  f.Find();
  QTest::mouseClick(f.W->btnExport, Qt::LeftButton);
  // Returns the dialog that the button has just shown, not a new one, so its target is the window
  // whose button was clicked.
  TExpDataFrm& dialog = TExpDataFrm::Instance(nullptr);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.Target(), f.W);
  EXPECT_EQ(dialog.Mode(), QStringLiteral("ExSmall"));

  struct {
    QString Folder, Name;
    QString Message;
  } refused[] = {
      {QString(), QStringLiteral("out"), QStringLiteral("Please choose the folder to export to.")},
      {dir.path(), QString(), QStringLiteral("Please enter a file name for the exported project.")},
      {dir.path() + "/none", QStringLiteral("out"), QStringLiteral("does not exist")},
  };
  for (const auto& r : refused) {
    prompter.Messages.clear();
    dialog.mExDir->setText(r.Folder);
    dialog.edtExFn->setText(r.Name);
    // The handler is called directly for its result, which is false whenever nothing was exported.
    EXPECT_FALSE(dialog.btnImExClick());
    ASSERT_EQ(prompter.Messages.size(), 1);
    EXPECT_TRUE(prompter.Messages[0].Text.contains(r.Message)) << prompter.Messages[0].Text.toStdString();
    EXPECT_EQ(prompter.Messages[0].MessageKind, TPrompter::Kind::Error);
  }
  EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "nothing was written";

  // Folder from the folder dialog; the export runs the window's search again.
  prompter.FileAnswers.push_back(dir.path());
  QTest::mouseClick(dialog.btnExDir, Qt::LeftButton);
  EXPECT_EQ(dialog.mExDir->text(), QDir::toNativeSeparators(dir.path()));
  dialog.edtExFn->setText(QStringLiteral("roses"));
  prompter.Messages.clear();
  dialog.btnImEx->setFocus();
  QTest::mouseClick(dialog.btnImEx, Qt::LeftButton);
  EXPECT_TRUE(prompter.Messages.isEmpty());
  EXPECT_EQ(dialog.btnImEx->text(), QStringLiteral("Data exported!"));
  const QString notes = dir.path() + "/roses_Not.dat";
  // Ten bytes: the character 0, the byte 0xFF and the eight letters of "Rose bed". The only note
  // found by "rose" is thus the first record of the file.
  EXPECT_EQ(Bytes(notes).substr(0, 10), "0\xFFRose bed");
  EXPECT_FALSE(f.P.NotePool().SubsetActive());
  // Entering the name field turns the button's caption back from "Data exported!", ready for the
  // next export.
  dialog.edtExFn->setFocus();
  EXPECT_EQ(dialog.btnImEx->text(), QStringLiteral("&Export data !"));

  // The same name again: the question comes first; No leaves the files as they are.
  std::ofstream(notes.toStdString(), std::ios::binary) << "mine";
  prompter.Answers.push_back(TPrompter::No);
  EXPECT_FALSE(dialog.btnImExClick());
  // The successful export before left the list empty, so this one message is the question about
  // replacing.
  ASSERT_EQ(prompter.Messages.size(), 1);
  EXPECT_EQ(prompter.Messages[0].MessageKind, TPrompter::Kind::Confirmation);
  EXPECT_EQ(Bytes(notes), "mine");
  prompter.Answers.push_back(TPrompter::Yes);
  EXPECT_TRUE(dialog.btnImExClick());
  EXPECT_EQ(Bytes(notes).substr(0, 10), "0\xFFRose bed");

  // A full disk: the window says so, and the export there stays as it was, with nothing beside it.
  const std::string before = Bytes(notes);
  const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
  prompter.Messages.clear();
  // Answers the question about replacing, which is message 0; the write error then follows as
  // message 1.
  prompter.Answers.push_back(TPrompter::Yes);
  {
    // The block keeps the limit to this one export, so the checks after it read and list files
    // without it.
    TFileSizeLimit full(64);
    EXPECT_FALSE(dialog.btnImExClick());
  }
  ASSERT_EQ(prompter.Messages.size(), 2);
  EXPECT_EQ(prompter.Messages[1].MessageKind, TPrompter::Kind::Error);
  EXPECT_TRUE(prompter.Messages[1].Text.contains(QStringLiteral("Cannot write file"))) << prompter.Messages[1].Text.toStdString();
  EXPECT_EQ(Bytes(notes), before);
  // The same list as before, hidden files included, shows that the failed export left no partial
  // or temporary file.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);
  EXPECT_FALSE(f.P.NotePool().SubsetActive());

  // Once its window is gone the dialog writes nothing.
  dialog.edtExFn->setText(QStringLiteral("later"));
  delete f.W;
  // The fixture deletes W at its end. Pointing it at the second window avoids deleting the first
  // twice and gets the second one deleted as well.
  f.W = other;
  EXPECT_FALSE(dialog.btnImExClick());
  EXPECT_FALSE(QFile::exists(dir.path() + "/later.jex"));
  dialog.close();
}

TEST(ExportDialog, NeverExportsOverAnOpenProjectAndAsksBeforeAnotherProjectsDataFiles) {
  TWindowFixture f;
  TScopedTestPrompter prompter;
  QTemporaryDir dir;
  // A project P beside the export: its header and a data file.
  std::ofstream(dir.filePath("P.jex").toStdString(), std::ios::binary) << "[JEX]\r\nVersion=7.0\r\n";
  const QString pNotes = dir.filePath("P_Not.dat");
  std::ofstream(pNotes.toStdString(), std::ios::binary) << "P's own";
  f.Type(f.W->cbGlobalText1, QStringLiteral("rose"));
  f.Find();
  QTest::mouseClick(f.W->btnExport, Qt::LeftButton);
  TExpDataFrm& dialog = TExpDataFrm::Instance(nullptr);
  dialog.mExDir->setText(dir.path());
  const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

  // Open in another running copy (or in this one), under either name of its data files.
  for (const bool otherProcess : {true, false}) {
    // Both holders live inside the loop body, so the lock of the first pass is released before the
    // second pass takes its own, and none is held after the loop.
    std::unique_ptr<TLockHolderProcess> other;
    std::unique_ptr<TProjectLock> here;
    if (otherProcess) {
      other = std::make_unique<TLockHolderProcess>(dir.filePath("P.jex"));
      ASSERT_EQ(other->State(), QStringLiteral("locked"));
    } else {
      here = std::make_unique<TProjectLock>(dir.filePath("P.jex"));
      ASSERT_EQ(here->TryLock(), TProjectLock::TResult::Locked);
    }
    for (const char* name : {"P", "P.v2"}) {
      prompter.Messages.clear();
      // Two consents are queued although none may be used: an open project gives a plain error,
      // not a question that could be answered with Yes.
      prompter.Answers = {TPrompter::Yes, TPrompter::Yes};
      dialog.edtExFn->setText(QString::fromLatin1(name));
      EXPECT_FALSE(dialog.btnImExClick()) << name;
      ASSERT_EQ(prompter.Messages.size(), 1) << name;
      EXPECT_EQ(prompter.Messages[0].Text, QStringLiteral("%1.jex is open in JEX, in this or another running copy: "
                                                          "exporting there would replace its files while it is "
                                                          "open.\nChoose another name or folder.")
                                               .arg(QString::fromLatin1(name)));
      EXPECT_EQ(prompter.Messages[0].MessageKind, TPrompter::Kind::Error);
      EXPECT_EQ(Bytes(pNotes), "P's own") << name;
    }
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);

  // Not open: "P.v2" writes P's data files, which the user is asked about once; No is the default.
  dialog.edtExFn->setText(QStringLiteral("P.v2"));
  // No comes first, while the file still belongs to P; Yes then replaces it, which the check after
  // the loop confirms.
  for (const TPrompter::Button answer : {TPrompter::No, TPrompter::Yes}) {
    prompter.Messages.clear();
    prompter.Answers = {answer};
    EXPECT_EQ(dialog.btnImExClick(), answer == TPrompter::Yes);
    ASSERT_EQ(prompter.Messages.size(), 1) << prompter.MessageTexts().join('|').toStdString();
    EXPECT_EQ(prompter.Messages[0].Text,
              QStringLiteral("The data files of P.v2.jex (P_Sht.dat, P_Not.dat and four more) are also those of "
                             "P.jex in this folder: exporting as P.v2.jex replaces what P.jex holds.\n\n"
                             "Replace them?"));
    EXPECT_EQ(prompter.Messages[0].DefaultButton, TPrompter::No);
  }
  EXPECT_EQ(Bytes(pNotes).substr(0, 10), "0\xFFRose bed");
  dialog.close();
}

}  // namespace

// Types any text as key presses carrying it (QTest's typing knows Latin-1 keys only).
static void TypeText(QWidget* target, const QString& text) {
  if (auto* combo = qobject_cast<QComboBox*>(target)) target = combo->lineEdit();
  static_cast<QLineEdit*>(target)->clear();
  // Goes by code points, so a character that takes two UTF-16 units would still arrive as one key
  // press.
  for (const char32_t c : text.toUcs4()) {
    // Key code 0 names no key; the line edit inserts the text that the event carries.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&c, 1));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString::fromUcs4(&c, 1));
    QApplication::sendEvent(target, &release);
  }
}

// Each field's "Case sensitive" box governs its own field: with every other box of the page ticked
// a term typed in the other case still finds; with its own box ticked it finds nothing. Terms in
// any alphabet are typed and found as they are.
TEST(SearchForm, EachFieldsCaseBoxGovernsThatFieldAlone) {
  TWindowFixture f;
  // RTF writes characters as decimal code units: 1046 is the capital and 1078 the small letter,
  // and each "?" is the fallback for readers without Unicode. The memo term below, in two
  // capitals, therefore matches only when case is ignored.
  f.AddNote("Ωμέγα Дом", 0x0000FFFF, Rtf("\\u1046?\\u1078? text"));  // Жж
  // Text always differs from the stored wording in case alone, so the same search finds Hit with
  // Box clear and misses it with Box ticked.
  struct Case {
    int Page;
    QWidget* Field;
    QCheckBox* Box;
    QString Text;
    QString Hit;
  } cases[] = {
      {0, f.W->cbGlobalText1, f.W->chk_globaltextcasesensitive, "HERBS", "    Herbs"},
      {0, f.W->cbGlobalText1, f.W->chk_globaltextcasesensitive, "ΩΜΈΓΑ", "    Ωμέγα Дом"},
      {1, f.W->edt_notecaption, f.W->chk_notecaptioncasesensitive, "APPLE TREE", "    Apple tree"},
      {1, f.W->edt_notecaption, f.W->chk_notecaptioncasesensitive, "дОМ", "    Ωμέγα Дом"},
      {1, f.W->edt_notememo, f.W->chk_notememocasesensitive, "PRUNING", "    Apple tree"},
      {1, f.W->edt_notememo, f.W->chk_notememocasesensitive, "ЖЖ", "    Ωμέγα Дом"},
      {1, f.W->edt_noteonsheetcaption, f.W->chk_noteonsheetcaptioncasesensitive, "KITCHEN", "    Rose bed"},
      {2, f.W->edt_sheetcaption, f.W->chk_sheetcaptioncasesensitive, "GARDEN", "    Garden plan"},
      {3, f.W->edt_attachmentcaption, f.W->chk_attachmentcaptioncasesensitive, "BASIL", "    Basil recipe"},
      {3, f.W->edt_attachmentfilename, f.W->chk_attachmentfilenamecasesensitive, "PRUNING.PDF", "    Pruning guide"},
  };
  // Indexed by Case::Page, so the rows must stay in the order of the pages. The first page has a
  // single case box, which leaves no other to tick there.
  const QList<QCheckBox*> pageBoxes[] = {
      {f.W->chk_globaltextcasesensitive},
      {f.W->chk_notecaptioncasesensitive, f.W->chk_notememocasesensitive, f.W->chk_noteonsheetcaptioncasesensitive},
      {f.W->chk_sheetcaptioncasesensitive},
      {f.W->chk_attachmentcaptioncasesensitive, f.W->chk_attachmentfilenamecasesensitive},
  };
  for (const Case& c : cases) {
    const std::string name = c.Field->objectName().toStdString() + " " + c.Text.toStdString();
    f.W->SelectScope(c.Page);
    QTest::mouseClick(f.W->btn_clear, Qt::LeftButton);
    // Ticks every box of the page except the one under test, so a field that listened to a
    // neighbour's box would lose its hit.
    for (QCheckBox* box : pageBoxes[c.Page]) box->setChecked(box != c.Box);
    TypeText(c.Field, c.Text);
    // Makes sure the characters arrived unchanged before searching. A line edit has a "text"
    // property; a combo box has none, so its currentText is read instead.
    ASSERT_EQ(c.Field->property("text").isValid() ? c.Field->property("text").toString()
                                                 : static_cast<QComboBox*>(c.Field)->currentText(),
              c.Text);
    f.Find();
    EXPECT_TRUE(f.Tree().contains(c.Hit)) << name << ": " << f.Tree().join('|').toStdString();
    // The term stays in its field and only the box changes, so losing the hit can be due to
    // nothing else.
    c.Box->setChecked(true);
    f.Find();
    EXPECT_FALSE(f.Tree().contains(c.Hit)) << name << " with its box ticked: " << f.Tree().join('|').toStdString();
  }
}
