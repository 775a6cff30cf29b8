// The property window base and the project and pool windows.
#include "Container.h"
#include "ContainerProp.h"
#include "DragObjects.h"
#include "Items.h"
#include "PoolProp.h"
#include "PropertyWindows.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// An item window standing in for the ones other parts of the program provide.
class TFakeItemPrp : public TPropertyFrm {
public:
  using TPropertyFrm::TPropertyFrm;
  TPoolItem* Item = nullptr;
  // Typed while the item is alive: once it is deleted, only its address may be used.
  TNoteItem* Note = nullptr;
  TSheetItem* Sheet = nullptr;
  int Stores = 0;
  // The base class reads the shown item through this untyped pointer, so it has to turn null once
  // ClearItem has run.
  void* GetItem() const override { return Item; }
  // The container and the typed pointers are set before ShowItem, because UpdateItem relies on
  // them to judge membership and to fill the caption.
  void ShowProjectItem(TContainer* project, TPoolItem* item) override {
    SetContainer(project);
    Item = item;
    // The casts happen here, while the object exists; a dynamic_cast inside UpdateItem could run
    // on a deleted item. At most one of Note and Sheet ends up set.
    Note = dynamic_cast<TNoteItem*>(item);
    Sheet = dynamic_cast<TSheetItem*>(item);
    // A page whose item went away has its name field hidden, so showing the next item must bring
    // the field back.
    ED_Caption->show();
    ShowItem();
  }
  bool UpdateItem(bool Store) override {
    // This test comes before any access to the item: with membership lost, the method returns
    // without counting a store or reading the caption. With neither pointer set, the condition is
    // false and the update goes on.
    if (Note ? MembershipLost(Note) : Sheet && MembershipLost(Sheet))
      return true;
    if (Store)
      ++Stores;
    else if (Note)
      ED_Caption->setText(QString::fromStdString(Note->Caption()));
    return TPropertyFrm::UpdateItem(Store);
  }
  void ClearItem() override {
    // All three pointers go together; a leftover Note or Sheet would make the next UpdateItem ask
    // about an item the page no longer shows.
    Item = nullptr;
    Note = nullptr;
    Sheet = nullptr;
    TPropertyFrm::ClearItem();
  }
};

// A page host as the navigator has one: a window with some other control that holds the focus
// and the property window embedded beside it.
struct THost {
  // Declared first, since the initializers of the two pointers below pass its address as parent.
  // As their Qt parent it also deletes them.
  QWidget Window;
  QLineEdit* Other = new QLineEdit(&Window);
  TFakeItemPrp* Page = new TFakeItemPrp(&Window);
  THost() {
    auto* layout = new QVBoxLayout(&Window);
    layout->addWidget(Other);
    layout->addWidget(Page);
    Window.show();
    Window.activateWindow();
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow. The wait matters: hasFocus() is true only inside the active window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
    Other->setFocus();
  }
};

// The defaults give a plain note; an aggregation note passes a kind and the sheet it stands for,
// as Project does with kind 0 and S.
TNote Note(const char* caption, int kind = -1, TSheetItem* agg = nullptr) {
  TNote n;
  n.Caption = caption;
  n.NoteKind = kind;
  n.AggSheet = agg;
  return n;
}

// The tests count on this content and order: one sheet, then the notes A (row 0) and Plan (row 1),
// two relation types but a single link. Declare it before the windows that show it, so that it
// outlives them.
struct Project {
  TContainer P;
  TSheetItem* S;
  TNoteItem* A;
  TNoteItem* Agg;
  Project() {
    P.SetFileName("/home/u/Ideas.jex");
    TSheet s;
    s.Caption = "Plan";
    S = P.AddSheet(s);
    A = P.AddNote(Note("A"));
    Agg = P.AddNote(Note("Plan", 0, S));
    TRelation r;
    // Two relation types against one link let the count test tell which of the two a label shows.
    P.AddRelation(r);
    P.AddRelation(r);
    P.PlaceNote(A, S);
    P.PlaceNote(Agg, S);
    P.AddLink(A, Agg, P.Relation(0), S);
  }
};

} // namespace

TEST(PropertyFrm, ShowingAnItemClearsItemGoneAndLeavingTheNameStores) {
  Project p;
  int refreshes = 0;
  PropertyServices().RefreshSheetWindows = [&] { ++refreshes; };
  TFakeItemPrp window;
  window.show();
  window.ShowProjectItem(&p.P, p.A);
  EXPECT_FALSE(window.ItemGone);
  window.ED_Caption->setText(QStringLiteral("typed"));
  EXPECT_EQ(window.Stores, 0) << "typing alone stores nothing";
  // Sending the event directly makes the test independent of real focus changes. sendEvent does
  // not take ownership, so a stack object is fine.
  QFocusEvent leave(QEvent::FocusOut);
  QApplication::sendEvent(window.ED_Caption, &leave);
  EXPECT_EQ(window.Stores, 1);
  EXPECT_EQ(refreshes, 1) << "a store refreshes the sheet windows";

  TNoteItem* gone = p.A;
  gone->Delete();
  // The window learns of the deletion only at this call. It is a top-level window and hides
  // itself, while an embedded page in the same situation stays visible.
  window.UpdateItem(true);
  EXPECT_TRUE(window.ItemGone);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.Stores, 1) << "nothing is written to a deleted item";
  window.ShowProjectItem(&p.P, p.Agg);
  EXPECT_FALSE(window.ItemGone);
  // The callback captures the local counter by reference, so it must be removed before the test
  // returns.
  PropertyServices().RefreshSheetWindows = nullptr;
}

TEST(PropertyFrm, NameFieldStaysAsWideAsTheTitleStrip) {
  TFakeItemPrp window;
  window.show();
  for (int width : {475, 300, 812}) {
    window.resize(width, 146);
    // Lets pending layout and resize events run before the widths are compared.
    QApplication::processEvents();
    EXPECT_EQ(window.ED_Caption->width(), window.InfoBar->width()) << width;
    EXPECT_EQ(window.ED_Caption->height(), 21);
  }
}

TEST(ContainerPrp, CountsSheetsNotesLinksAndAttachments) {
  TContainerPrp window;
  // Before any project is shown, the label still holds its initial text instead of a number.
  EXPECT_EQ(window.LB_NumSheets->text(), QStringLiteral("Sheets#"));
  TContainer empty;
  window.ShowItem(&empty);
  for (QLabel* l :
       {window.LB_NumSheets, window.LB_NumNotes, window.LB_NumRelations, window.LB_NumAttach})
    EXPECT_EQ(l->text(), QStringLiteral("0"));
  Project p;
  window.ShowItem(&p.P);
  EXPECT_EQ(window.GetItem(), &p.P);
  EXPECT_EQ(window.InfoBarText(), QStringLiteral("Project - /home/u/Ideas.jex"));
  EXPECT_EQ(window.LB_NumSheets->text(), QStringLiteral("1"));
  EXPECT_EQ(window.LB_NumNotes->text(), QStringLiteral("2"));
  EXPECT_EQ(window.LB_NumRelations->text(), QStringLiteral("1")) << "links, not relation types";
  EXPECT_EQ(window.LB_NumAttach->text(), QStringLiteral("0"));
}

TEST(PoolPrp, ListsItemsWithTheirImages) {
  Project p;
  TNotePoolPrp notes;
  notes.ShowItem(&p.P.NotePool());
  EXPECT_EQ(notes.InfoBarText(), QStringLiteral("Project Notes"));
  ASSERT_EQ(notes.LV_Contents->columnCount(), 1);
  EXPECT_EQ(notes.LV_Contents->headerItem()->text(0), QStringLiteral("Name"));
  ASSERT_EQ(notes.LV_Contents->topLevelItemCount(), 2);
  EXPECT_EQ(notes.LV_Contents->topLevelItem(1)->text(0), QStringLiteral("Plan"));
  EXPECT_EQ(TPoolPrp::RowImage(notes.LV_Contents->topLevelItem(0)), 2);
  EXPECT_EQ(TPoolPrp::RowImage(notes.LV_Contents->topLevelItem(1)), 1) << "aggregation note";
  EXPECT_FALSE(notes.LV_ContentsDragOver());

  TSheetPoolPrp sheets;
  sheets.ShowItem(&p.P.SheetPool());
  EXPECT_EQ(sheets.InfoBarText(), QStringLiteral("Project Sheets"));
  EXPECT_EQ(TPoolPrp::RowImage(sheets.LV_Contents->topLevelItem(0)), 1);

  TContainer empty;
  // The same window goes from one row to none, so rows of the previous fill must disappear while
  // the header stays.
  sheets.ShowItem(&empty.SheetPool());
  EXPECT_EQ(sheets.LV_Contents->topLevelItemCount(), 0);
  EXPECT_EQ(sheets.LV_Contents->headerItem()->text(0), QStringLiteral("Name"));
  EXPECT_FALSE(sheets.LV_ContentsStartDrag()) << "an empty list offers nothing to drag";
}

TEST(PoolPrp, AttachmentIconsDoNotPileUpAcrossRefills) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.txt"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  Project p;
  // Every attachment belongs to note A. Kind 0 goes with a file path and kind 1 with a web
  // address.
  auto add = [&](const char* caption, const std::string& location, TByte kind) {
    TAttachment a;
    a.Note = p.A;
    a.Caption = caption;
    a.Location = location;
    a.LocationKind = kind;
    return p.P.AddAttachment(a);
  };
  add("file", path.toStdString(), 0);
  add("gone", dir.filePath(QStringLiteral("missing.txt")).toStdString(), 0);
  add("site", "https://example.org", 1);
  TAttachPoolPrp window;
  for (int round = 0; round < 3; ++round) {
    window.ShowItem(&p.P.AttachPool());
    // Five fixed images plus one icon for the only file that exists. If refills kept old icons,
    // the count would run 6, 7, 8.
    EXPECT_EQ(window.IL_Property.Count(), 5 + 1) << round;
  }
  // Index 5 is the first slot after the fixed images 0 to 4, so this row uses the icon added for
  // the file.
  EXPECT_EQ(TPoolPrp::RowImage(window.LV_Contents->topLevelItem(0)), 5);
  EXPECT_EQ(TPoolPrp::RowImage(window.LV_Contents->topLevelItem(1)), 3)
      << "a deleted file looks like an address";
  EXPECT_EQ(TPoolPrp::RowImage(window.LV_Contents->topLevelItem(2)), 3);
}

TEST(PoolPrp, DragCarriesEverySelectedRowChosenByTheFirstRow) {
  Project p;
  TSheet second;
  second.Caption = "Other";
  TSheetItem* other = p.P.AddSheet(second);
  TSheetPoolPrp sheets;
  sheets.ShowItem(&p.P.SheetPool());
  // Only the second row is selected, so a drag that took the first row or the whole list would
  // fail below.
  sheets.LV_Contents->topLevelItem(1)->setSelected(true);
  auto drag = sheets.LV_ContentsStartDrag();
  // The raw pointer is valid only as long as drag, which owns the object.
  auto* dragSheets = dynamic_cast<TDragSheets*>(drag.get());
  ASSERT_TRUE(dragSheets);
  ASSERT_EQ(dragSheets->Count(), 1);
  EXPECT_EQ(dragSheets->Item(0), other);
  EXPECT_TRUE(dragSheets->Source()->inherits("TPropertyFrm"));

  TNotePoolPrp notes;
  notes.ShowItem(&p.P.NotePool());
  notes.LV_Contents->selectAll();
  auto noteDrag = notes.LV_ContentsStartDrag();
  auto* dragNotes = dynamic_cast<TDragNotes*>(noteDrag.get());
  ASSERT_TRUE(dragNotes);
  EXPECT_EQ(dragNotes->Count(), 2);
  EXPECT_EQ(dragNotes->Item(0), p.A);
}

TEST(PoolPrp, DoubleClickOpensTheItemsWindowWhenOneExists) {
  Project p;
  TNotePoolPrp notes;
  // The list passes this container on to the windows it opens, which is checked through
  // Container() below.
  notes.SetContainer(&p.P);
  notes.ShowItem(&p.P.NotePool());
  notes.LV_Contents->setCurrentItem(notes.LV_Contents->topLevelItem(1)); // the aggregation note
  EXPECT_EQ(notes.LV_ContentsDblClick(), nullptr) << "no sheet window exists yet: nothing happens";

  std::vector<TFakeItemPrp*> made;
  // The factory captures made by reference and stays registered until it is replaced by null at
  // the end of the test.
  RegisterPropertyWindow(TPropertyKind::Sheet, [&](QWidget* parent) {
    made.push_back(new TFakeItemPrp(parent));
    return made.back();
  });
  TPropertyFrm* opened = notes.LV_ContentsDblClick();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->GetItem(), p.S) << "an aggregation note opens its sheet";
  EXPECT_EQ(opened->Container(), &p.P);
  EXPECT_TRUE(opened->isWindow());
  EXPECT_TRUE(opened->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(opened->parentWidget(), &notes);
  EXPECT_NE(notes.LV_ContentsDblClick(), opened) << "each double click makes a new window";
  // Qt keeps the selection and the current item apart, so both are cleared to leave nothing to
  // open.
  notes.LV_Contents->clearSelection();
  notes.LV_Contents->setCurrentItem(nullptr);
  EXPECT_EQ(notes.LV_ContentsDblClick(), nullptr);
  RegisterPropertyWindow(TPropertyKind::Sheet, nullptr);
}

TEST(PropertyFrm, OnlyFloatingWindowsTakeTheFocusWhenShowingAnItem) {
  Project p;
  THost host;
  // Without this starting point, the check after ShowProjectItem would prove nothing about the
  // focus being left alone.
  ASSERT_TRUE(host.Other->hasFocus());
  host.Page->ShowProjectItem(&p.P, p.A);
  EXPECT_TRUE(host.Other->hasFocus()) << "an embedded page leaves the focus where it is";
  EXPECT_EQ(host.Page->ED_Caption->text(), QStringLiteral("A"));

  auto* floating = new TFakeItemPrp;
  floating->MakeFloating(&host.Window, true);
  floating->show();
  // Makes the window active for Qt at once, since its name field can report focus only in the
  // active window.
  QApplication::setActiveWindow(floating);
  ASSERT_EQ(QApplication::activeWindow(), floating);
  floating->ShowProjectItem(&p.P, p.A);
  EXPECT_TRUE(floating->ED_Caption->hasFocus()) << "a floating window is there to be typed in";
}

TEST(PropertyFrm, AnEmbeddedPageWhoseItemGoesClearsItselfAndShowsTheNextItem) {
  Project p;
  THost host;
  host.Page->ShowProjectItem(&p.P, p.A);
  p.A->Delete();
  // Although a store is requested, the lost membership is noticed first, so Stores stays 0 and the
  // page is cleared.
  host.Page->UpdateItem(true);
  EXPECT_TRUE(host.Page->ItemGone);
  EXPECT_TRUE(host.Page->isVisible()) << "the page stays usable";
  EXPECT_EQ(host.Page->GetItem(), nullptr);
  EXPECT_TRUE(host.Page->ED_Caption->text().isEmpty());
  EXPECT_FALSE(host.Page->ED_Caption->isVisible());
  EXPECT_EQ(host.Page->Stores, 0);
  host.Page->ShowProjectItem(&p.P, p.Agg);
  EXPECT_FALSE(host.Page->ItemGone);
  EXPECT_TRUE(host.Page->ED_Caption->isVisible());
  EXPECT_EQ(host.Page->ED_Caption->text(), QStringLiteral("Plan"));
}

TEST(PoolPrp, RowsOfItemsDeletedElsewhereAreNeitherOpenedNorDragged) {
  Project p;
  TNote extra;
  extra.Caption = "C";
  // Added last, so the rows are A, Plan, C.
  TNoteItem* c = p.P.AddNote(extra);
  int made = 0;
  RegisterPropertyWindow(TPropertyKind::Note, [&](QWidget* parent) {
    ++made;
    return new TFakeItemPrp(parent);
  });
  TNotePoolPrp notes;
  notes.SetContainer(&p.P);
  notes.ShowItem(&p.P.NotePool());
  ASSERT_EQ(notes.LV_Contents->topLevelItemCount(), 3);
  QTreeWidgetItem* rowA = notes.LV_Contents->topLevelItem(0);
  // Row 0 now refers to a deleted item, so the list must check that a row is alive before using
  // its pointer.
  p.A->Delete(); // the list is not refilled
  EXPECT_FALSE(notes.RowAlive(rowA));
  notes.LV_Contents->setCurrentItem(rowA);
  EXPECT_EQ(notes.LV_ContentsDblClick(), nullptr);
  // The factory is not even called for a dead row.
  EXPECT_EQ(made, 0);
  EXPECT_EQ(notes.LV_ContentsStartDrag(), nullptr) << "only a deleted item is selected";

  // Three rows are selected but one is dead, so the drag holds two items, still in list order.
  notes.LV_Contents->selectAll();
  auto drag = notes.LV_ContentsStartDrag();
  auto* dragNotes = dynamic_cast<TDragNotes*>(drag.get());
  ASSERT_TRUE(dragNotes);
  ASSERT_EQ(dragNotes->Count(), 2);
  EXPECT_EQ(dragNotes->Item(0), p.Agg);
  EXPECT_EQ(dragNotes->Item(1), c);
  RegisterPropertyWindow(TPropertyKind::Note, nullptr);
}

TEST(PoolPrp, WindowsOpenedFromAListCloseWhenTheProjectIsReplaced) {
  Project p;
  RegisterPropertyWindow(TPropertyKind::Note,
                         [](QWidget* parent) { return new TFakeItemPrp(parent); });
  THost host;
  auto* notes = new TNotePoolPrp(&host.Window);
  // A child added to a window that is already visible stays hidden until it is shown explicitly.
  notes->show();
  notes->SetContainer(&p.P);
  notes->ShowItem(&p.P.NotePool());
  notes->LV_Contents->setCurrentItem(notes->LV_Contents->topLevelItem(0));
  // QPointer turns null when the window is destroyed, which makes the deletion observable without
  // touching freed memory.
  QPointer<TPropertyFrm> opened = notes->LV_ContentsDblClick();
  ASSERT_TRUE(opened);
  ASSERT_TRUE(opened->isVisible());
  auto* standalone = new TFakeItemPrp;
  standalone->MakeFloating(&host.Window, true);
  standalone->show();

  CloseFloatingPropertyWindows();
  // No event loop runs here, so deletions requested with deleteLater are carried out by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(opened.isNull()) << "a window opened from a list goes with the project";
  // Unlike the window opened from the list, this one is only hidden: the object is still there to
  // be asked.
  EXPECT_FALSE(standalone->isVisible());
  EXPECT_TRUE(host.Page->isVisible()) << "embedded pages are not floating windows";
  EXPECT_TRUE(notes->isVisible());
  notes->LV_Contents->setCurrentItem(notes->LV_Contents->topLevelItem(0));
  EXPECT_TRUE(notes->LV_ContentsDblClick()) << "the list still opens windows afterwards";
  RegisterPropertyWindow(TPropertyKind::Note, nullptr);
}
