/*
 * Drives three dialogs without a user: the two that choose a link's type, colour and width, and
 * the one that maintains the relation types. A test builds a small project, hands it to a form
 * with Prepare or SetContainer, works the controls or calls the click handlers, then reads the
 * Chosen fields or the project itself. Questions and messages mostly go to the fixture's scripted
 * prompter, whose answers must be queued before the click that asks for them and whose recorded
 * messages are cleared between steps. The type dialog edits rows first and touches the project at
 * OK, so its tests compare the rows with the stored types.
 */
#include "LinkForms.h"

#include "../common/ModalScript.h"
#include "RelationForm.h"
#include "SheetErrors.h"
#include "ShellOpen.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
// Two notes on two sheets and the relation types "Zeta" and "Alpha", stored in that order.
struct TLinkProject : TWindowFixture {
  // The stored order is the reverse of the sorted one, so a list that comes out as Alpha, Zeta
  // must have been sorted.
  TLinkProject() {
    // Drops the fixture's own relation type, which would otherwise show up in the lists and counts
    // below.
    Relation->Delete();
    Zeta = AddRelation("Zeta");
    Alpha = AddRelation("Alpha");
    Other = AddSheet("Other");
    A = Note("A", 10, 10);
    B = Note("B", 200, 100);
    // The same two notes also stand on the second sheet, so a link on one sheet can be told apart
    // from a link on the other.
    Place(A, 10, 10, Other);
    Place(B, 200, 100, Other);
  }
  TRelationItem *Zeta, *Alpha;
  TSheetItem* Other;
  TNoteItem *A, *B;
};

QStringList Entries(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i)
    out << box->itemText(i);
  return out;
}

// Reads column 0 of the top-level rows in the order shown, which differs from the stored order.
QStringList Rows(const QTreeWidget* list) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    out << list->topLevelItem(i)->text(0);
  return out;
}
} // namespace

// With one Zeta link from A to B on the first sheet, Zeta is refused there in both directions,
// while Alpha, or Zeta on the other sheet, is accepted.
TEST(NewLinkForm, OffersTheTypesSortedAndRefusesATypeTheTwoNotesHaveOnTheSheet) {
  TLinkProject f;
  f.Link(f.A, f.B, 1, f.Zeta);
  struct Case {
    TNoteItem* From;
    TNoteItem* To;
    TSheetItem* Sheet;
    const char* Type;
    bool Accepted;
  } cases[] = {
      {f.A, f.B, f.Sheet, "Zeta", false}, // the same link exists
      {f.A, f.B, f.Sheet, "Alpha", true},
      {f.B, f.A, f.Sheet, "Zeta", false}, // the other direction reads as the same link
      {f.B, f.A, f.Sheet, "Alpha", true},
      {f.A, f.B, f.Other, "Zeta", true},  // another sheet
  };
  for (const Case& c : cases) {
    f.Prompts.Messages.clear();
    // A new form for each case: ChosenRelation must be null after a refusal, which a form reused
    // after an accepted case could not show.
    TNewLinkForm form;
    form.Prepare(&f.Project, c.From, c.To, c.Sheet);
    EXPECT_EQ(Entries(form.CB_LinkType), (QStringList{"Alpha", "Zeta"}));
    EXPECT_EQ(form.CB_LinkType->currentText(), "Alpha");
    EXPECT_EQ(form.ED_LinkWidth->text(), "1");
    EXPECT_EQ(form.PN_LinkColor->Color(), 0u);
    // Saves a picture of the dialog for one case, for looking at; nothing checks it.
    if (c.Accepted && c.Sheet == f.Other) {
      form.show();
      const QString dir = qEnvironmentVariable("JEX_TEST_OUTPUT", "/tmp");
      form.grab().save(dir + "/newlinkform.png");
    }
    form.CB_LinkType->setCurrentText(c.Type);
    form.BTN_OkClick();
    EXPECT_EQ(form.result() == QDialog::Accepted, c.Accepted) << c.Type;
    if (c.Accepted) {
      EXPECT_TRUE(f.Prompts.Messages.isEmpty());
      EXPECT_EQ(form.ChosenRelation, c.Type == QString("Zeta") ? f.Zeta : f.Alpha);
      EXPECT_EQ(form.ChosenArrowKind, 2);
    } else {
      EXPECT_EQ(f.Prompts.MessageTexts(), QStringList{"Notes already have this type of relation..."});
      EXPECT_EQ(form.ChosenRelation, nullptr);
    }
  }
}

TEST(NewLinkForm, ColourAndWidthBecomeTheResults) {
  TLinkProject f;
  TNewLinkForm form;
  form.Prepare(&f.Project, f.A, f.B, f.Sheet);
  // The answers are used up in order: the empty one stands for a cancelled colour dialog, the
  // second for a picked colour.
  f.Prompts.ColourAnswers = {std::nullopt, QColor(0, 128, 255)};
  form.PN_LinkColorDblClick(); // cancelled: stays black
  EXPECT_EQ(form.PN_LinkColor->Color(), 0u);
  form.PN_LinkColorDblClick();
  // The colour is held as 0x00BBGGRR: blue 255 is FF, green 128 is 80 and red 0 is 00, giving
  // 00FF8000.
  EXPECT_EQ(form.PN_LinkColor->Color(), 0x00FF8000u);
  // Twenty steps up from 1 would reach 21.
  form.SP_LinkWidth->stepBy(20); // the arrows stop at 10
  EXPECT_EQ(form.ED_LinkWidth->text(), "10");
  form.BTN_OkClick();
  EXPECT_EQ(form.ChosenColor, 0x00FF8000u);
  EXPECT_EQ(form.ChosenWidth, 10);
  // The width can be typed too; what it cannot be is not taken.
  struct Case {
    const char* Typed;
    int Chosen;
  } typed[] = {{"7", 7}, {"0", 7}, {"3", 3}, {"12", 1}};
  // The form is not prepared again between the cases, so their order matters: "0" is not taken and
  // leaves the 7 of the case before. Of "12" the 1 is taken, but the 2 would make 12, above the
  // limit of 10, so 1 remains.
  for (const Case& c : typed) {
    SCOPED_TRACE(c.Typed);
    form.ED_LinkWidth->setFocus();
    form.ED_LinkWidth->selectAll();
    QTest::keyClicks(form.ED_LinkWidth, QString::fromLatin1(c.Typed));
    form.BTN_OkClick();
    EXPECT_EQ(form.ChosenWidth, c.Chosen);
  }
  // The next use starts again from the defaults.
  form.Prepare(&f.Project, f.A, f.B, f.Sheet);
  EXPECT_EQ(form.PN_LinkColor->Color(), 0u);
  EXPECT_EQ(form.SP_LinkWidth->value(), 1);
}

// The form finds the chosen type by its name, not by its row, so either of two twins gives the one
// stored first.
TEST(NewLinkForm, TwoTypesOfOneNameResolveToTheEarlierOne) {
  TLinkProject f;
  TRelationItem* first = f.AddRelation("Same");
  f.AddRelation("Same");
  TNewLinkForm form;
  form.Prepare(&f.Project, f.A, f.B, f.Sheet);
  EXPECT_EQ(Entries(form.CB_LinkType), (QStringList{"Alpha", "Same", "Same", "Zeta"}));
  // The list is Alpha, Same, Same, Zeta, so index 2 is the second twin.
  form.CB_LinkType->setCurrentIndex(2);
  form.BTN_OkClick();
  EXPECT_EQ(form.ChosenRelation, first);
}

// The edited link itself already joins the two notes with Zeta, so a plain duplicate check would
// refuse to keep Zeta. Changing to Alpha does collide, with the second link.
TEST(EditLinkForm, LoadsTheLinkAndKeepingItsTypeIsNeverADuplicate) {
  TLinkProject f;
  TLinkItem* link = f.Link(f.A, f.B, 1, f.Zeta);
  link->SetLineColor(0x000000FF);
  link->SetLineWidth(4);
  f.Link(f.A, f.B, 1, f.Alpha);
  TEditLinkForm form;
  form.Prepare(&f.Project, link);
  EXPECT_EQ(form.CB_LinkType->currentText(), "Zeta");
  EXPECT_EQ(form.PN_LinkColor->Color(), 0x000000FFu);
  EXPECT_EQ(form.SP_LinkWidth->value(), 4);
  EXPECT_EQ(form.ED_LinkWidth->text(), "4");
  EXPECT_EQ(form.OriginalRelation, f.Zeta);
  form.BTN_OkClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(f.Prompts.Messages.isEmpty());
  EXPECT_EQ(form.ChosenRelation, f.Zeta);
  EXPECT_EQ(form.ChosenWidth, 4);

  // The OK above left the result at Accepted, so the refusal below can be seen only if that has
  // been reset by then.
  form.Prepare(&f.Project, link);
  form.CB_LinkType->setCurrentText("Alpha"); // A already leads to B with Alpha
  form.BTN_OkClick();
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_EQ(f.Prompts.MessageTexts(), QStringList{"Notes already have this type of relation..."});
}

// A link from B to A blocks a change to its type, just as one from A to B would. Keeping the
// link's own type passes even though a reversed twin of it exists.
TEST(EditLinkForm, RefusesATypeTheNotesHaveTheOtherWayRound) {
  TLinkProject f;
  TLinkItem* link = f.Link(f.A, f.B, 1, f.Zeta);
  f.Link(f.B, f.A, 1, f.Alpha);
  f.Link(f.B, f.A, 1, f.Zeta); // an older project may hold both directions of one type
  TEditLinkForm form;
  EXPECT_EQ(form.windowTitle(), "Edit Relation");
  struct Case {
    const char* Type;
    bool Accepted;
  } cases[] = {{"Alpha", false}, {"Zeta", true}};
  for (const Case& c : cases) {
    f.Prompts.Messages.clear();
    form.Prepare(&f.Project, link);
    form.CB_LinkType->setCurrentText(c.Type);
    // Clears the result so that the check sees this OK and not one from an earlier case.
    form.setResult(0);
    form.BTN_OkClick();
    EXPECT_EQ(form.result() == QDialog::Accepted, c.Accepted) << c.Type;
    EXPECT_EQ(f.Prompts.Messages.isEmpty(), c.Accepted) << c.Type;
  }
}

// Unlike the new-link dialog, which takes the first type of a name, this one must keep the very
// type the link has. Resolving by name would give the first "Same", which another link between
// these notes uses already.
TEST(EditLinkForm, KeepsTheLinksOwnTypeWhenAnEarlierTypeHasItsName) {
  TLinkProject f;
  TRelationItem* first = f.AddRelation("Same");
  TRelationItem* second = f.AddRelation("Same");
  f.Link(f.A, f.B, 1, first);
  TLinkItem* link = f.Link(f.A, f.B, 1, second);
  TEditLinkForm form;
  form.Prepare(&f.Project, link);
  form.BTN_OkClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(f.Prompts.Messages.isEmpty());
  EXPECT_EQ(form.ChosenRelation, second);
}

TEST(EditLinkForm, ARelationOutsideTheProjectIsAnError) {
  TLinkProject f;
  TLinkItem* link = f.Link(f.A, f.B, 1, f.Zeta);
  // This project is empty, so there is no type to fill the list with and Prepare throws.
  TContainer other; // the dialog is handed the wrong project
  TEditLinkForm form;
  try {
    form.Prepare(&other, link);
    FAIL() << "no error";
  } catch (const EInvalidPointer& e) {
    EXPECT_STREQ(e.what(), "TEditLinkForm: Empty List [No Relations]...");
  }
}

TEST(RelationForm, ListsTheTypesSortedAndNeedsAProject) {
  TLinkProject f;
  TRelationForm form;
  try {
    // Filling the list needs the project, so SetContainer has to come before FormShow.
    form.FormShow();
    FAIL() << "no error";
  } catch (const EInvalidPointer& e) {
    EXPECT_STREQ(e.what(), "TRelationForm: Member not initialized...");
  }
  form.SetContainer(&f.Project);
  form.FormShow();
  EXPECT_EQ(Rows(form.LV_Relations), (QStringList{"Alpha", "Zeta"}));
  // Sorted ignoring case, as the new-link dialog offers them.
  TRelation r;
  // In plain character order a lower-case "beta" would come after "Zeta"; its place between the
  // two others shows that case is ignored.
  r.Caption = "beta";
  f.Project.AddRelation(r);
  form.FormShow();
  EXPECT_EQ(Rows(form.LV_Relations), (QStringList{"Alpha", "beta", "Zeta"}));
  // A row carries the relation it stands for, so it can be traced back whatever its text or
  // position.
  EXPECT_EQ(TRelationForm::RowRelation(form.LV_Relations->topLevelItem(0)), f.Alpha);
  EXPECT_EQ(form.windowTitle(), "Relation Type Maintenance");
  EXPECT_EQ(form.LV_Relations->headerItem()->text(0), "Relation type");
  form.show();
  form.grab().save(qEnvironmentVariable("JEX_TEST_OUTPUT", "/tmp") + "/relationform.png");
}

// A used type is kept with a message, an unused stored one leaves the list without a question and
// is deleted at OK, and a row not yet stored is asked about.
TEST(RelationForm, DeleteKeepsUsedTypesRemovesUnusedOnesAndAsksAboutNewRows) {
  TLinkProject f;
  f.Link(f.A, f.B, 1, f.Zeta);
  f.Link(f.B, f.A, 1, f.Zeta);
  TRelationForm form;
  form.SetContainer(&f.Project);
  form.FormShow();

  form.BTN_DeleteClick();
  EXPECT_EQ(f.Prompts.MessageTexts(), QStringList{"No relation selected !"});
  f.Prompts.Messages.clear();

  f.Prompts.InputAnswers = {QString("Fresh")};
  form.BTN_AddClick();
  // The prompter records an input as title, label and proposed text, joined by bars.
  EXPECT_EQ(f.Prompts.Inputs, QStringList{"Create new relation|Relation type |New Relation"});
  // A new row goes to the end and is not sorted in.
  EXPECT_EQ(Rows(form.LV_Relations), (QStringList{"Alpha", "Zeta", "Fresh"}));
  EXPECT_EQ(f.Project.RelationCount(), 2); // nothing stored yet

  for (int i = 0; i < 3; ++i)
    form.LV_Relations->topLevelItem(i)->setSelected(true);
  // One answer is enough, since the new row is the only one of the three that asks.
  f.Prompts.Answers = {TPrompter::No};
  form.BTN_DeleteClick();
  // From the last row to the first: the new row (kept after No), Zeta (used), Alpha (unused).
  EXPECT_EQ(f.Prompts.MessageTexts(),
            (QStringList{"Delete relation type ?", "Relation \"Zeta\" is still used by 2 link(s)"}));
  EXPECT_EQ(f.Prompts.Messages.front().MessageKind, TPrompter::Kind::Confirmation);
  EXPECT_EQ(Rows(form.LV_Relations), (QStringList{"Zeta", "Fresh"}));
  EXPECT_EQ(f.Project.RelationCount(), 2); // Alpha goes at OK
  EXPECT_EQ(form.PendingDeletes(), std::vector<TRelationItem*>{f.Alpha});

  form.LV_Relations->clearSelection();
  // With Alpha's row gone, index 1 is now "Fresh".
  form.LV_Relations->topLevelItem(1)->setSelected(true);
  f.Prompts.Answers = {TPrompter::Yes};
  form.BTN_DeleteClick();
  EXPECT_EQ(Rows(form.LV_Relations), QStringList{"Zeta"});

  form.BTN_OkClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  ASSERT_EQ(f.Project.RelationCount(), 1);
  EXPECT_EQ(f.Project.Relation(0), f.Zeta);
  EXPECT_EQ(f.Project.LinkCount(), 2);
}

// Whatever was done in the dialog, Cancel (or closing it) leaves the project as it was; the same
// steps ended with OK are all stored.
TEST(RelationForm, CancelUndoesAddsRenamesAndDeletesOkStoresThem) {
  // Runs the same steps twice, ending once with Cancel and once with OK, on a project built anew
  // each time.
  for (const bool ok : {false, true}) {
    TLinkProject f;
    f.Link(f.A, f.B, 1, f.Zeta);
    TRelationItem* spare = f.AddRelation("Spare");
    TRelationForm form;
    form.SetContainer(&f.Project);
    form.FormShow();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_EQ(Rows(form.LV_Relations), (QStringList{"Alpha", "Spare", "Zeta"}));
    f.Prompts.InputAnswers = {QString("Causes")};
    QTest::mouseClick(form.BTN_Add, Qt::LeftButton);
    // The rows are Alpha, Spare, Zeta and the added Causes, so index 2 is Zeta.
    form.LV_Relations->topLevelItem(2)->setText(0, "Zeta 2");
    form.LV_Relations->topLevelItem(0)->setSelected(true); // Alpha, unused
    form.LV_Relations->topLevelItem(1)->setSelected(true); // Spare, unused
    QTest::mouseClick(form.BTN_Delete, Qt::LeftButton);
    EXPECT_EQ(Rows(form.LV_Relations), (QStringList{"Zeta 2", "Causes"}));
    QTest::mouseClick(ok ? form.BTN_Ok : form.BTN_Cancel, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    QStringList stored;
    for (int i = 0; i < f.Project.RelationCount(); ++i)
      stored << QString::fromStdString(f.Project.Relation(i)->Caption());
    if (ok) {
      EXPECT_EQ(stored, (QStringList{"Zeta 2", "Causes"}));
      // Looks the deleted type up in the pool by its old pointer instead of reading from it.
      EXPECT_FALSE(f.Project.RelationPool().Contains(spare));
    } else {
      EXPECT_EQ(stored, (QStringList{"Zeta", "Alpha", "Spare"}));
    }
    ASSERT_EQ(f.Project.LinkCount(), 1);
    // A rename changes the caption of the same relation object, so the link still points to it
    // either way.
    EXPECT_EQ(f.Project.Link(0)->Relation(), f.Zeta);
    // The next showing starts from the project again.
    form.FormShow();
    EXPECT_TRUE(form.PendingDeletes().empty());
    // That is two rows after OK and three after Cancel.
    EXPECT_EQ(form.LV_Relations->topLevelItemCount(), f.Project.RelationCount());
  }
}

// An empty or blank name, or the name of another type, is refused with a message, from the input
// box and from editing a row in place; the row keeps its name.
TEST(RelationForm, BlankAndTwinNamesAreRefusedAndTheOldNameKept) {
  TLinkProject f;
  TRelationForm form;
  form.SetContainer(&f.Project);
  form.FormShow();
  form.show();
  form.activateWindow();
  // The row editor is found further down through the focus widget, which needs an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  const QString blank = "A relation type needs a name.";
  struct Case {
    const char* Typed;
    QString Refusal; // empty: kept
  } cases[] = {{"", blank},
               {"   ", blank},
               {" Causes", {}},
               {"Alpha", "There is a relation type \"Alpha\" already."},
               {"alpha", {}}, // case counts
               {"Alpha 2", {}}};
  // Each text is tried twice, first as a new type and then as a new name for Zeta's row. Accepted
  // names stay on that row, so a later refusal must restore the last accepted one: "Alpha" is
  // refused while the row reads " Causes", its leading space kept.
  for (const Case& c : cases) {
    const bool kept = c.Refusal.isEmpty();
    const QStringList said = kept ? QStringList() : QStringList{c.Refusal};
    f.Prompts.Messages.clear();
    f.Prompts.InputAnswers = {QString(c.Typed)};
    form.BTN_AddClick();
    EXPECT_EQ(form.LV_Relations->topLevelItemCount(), kept ? 3 : 2) << "add " << c.Typed;
    EXPECT_EQ(f.Prompts.MessageTexts(), said) << "add " << c.Typed;
    // Takes the added row away again; otherwise the rename to the same text would be refused as a
    // twin.
    if (kept)
      delete form.LV_Relations->topLevelItem(2);

    // F2 on Zeta's row, the text typed over, Enter.
    f.Prompts.Messages.clear();
    QTreeWidgetItem* zeta = form.LV_Relations->topLevelItem(1);
    const QString before = zeta->text(0);
    form.LV_Relations->setFocus();
    form.LV_Relations->setCurrentItem(zeta);
    QTest::keyClick(form.LV_Relations, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // For the empty case no characters are typed, so the old text has to be deleted by a key of
    // its own.
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, c.Typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits the editor's text after the key
    // Qt holds back deferred deletes during processEvents called from here, so the closed editor
    // is deleted explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(); // and the refusal follows once the editor has closed
    EXPECT_EQ(zeta->text(0), kept ? QString(c.Typed) : before) << "rename " << c.Typed;
    EXPECT_EQ(f.Prompts.MessageTexts(), said) << "rename " << c.Typed;
  }
  form.BTN_OkClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // The last accepted rename is what OK stores.
  EXPECT_EQ(f.Zeta->Caption(), "Alpha 2");
}

// The same refusals through the real message box, answered with OK: its event loop runs while
// the row's editor is still closing.
TEST(RelationForm, ARefusedRenameSurvivesTheRealMessageBox) {
  TLinkProject f;
  // Takes the scripted prompter away so that the real message box opens; it is put back at the
  // end.
  SetPrompter(nullptr);
  TRelationForm form;
  form.SetContainer(&f.Project);
  form.FormShow();
  form.show();
  for (const char* typed : {"", "Alpha"}) {
    SCOPED_TRACE(typed);
    QStringList shown;
    // Must be in place before Return is pressed, as it answers the box that the refusal opens.
    TModalScript script(AcknowledgeMessages(shown));
    QApplication::setActiveWindow(&form);
    QTreeWidgetItem* zeta = form.LV_Relations->topLevelItem(1);
    form.LV_Relations->setFocus();
    form.LV_Relations->setCurrentItem(zeta);
    QTest::keyClick(form.LV_Relations, Qt::Key_F2);
    // Searched for among the list's children, so it does not depend on which widget has the focus.
    auto* editor = form.LV_Relations->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The refusal comes after the key press has returned, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 3000));
    // Gives a second box time to appear, so that the count of one means something.
    QTest::qWait(50);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(zeta->text(0), "Zeta");
  }
  form.BTN_OkClick();
  EXPECT_EQ(f.Zeta->Caption(), "Zeta");
  SetPrompter(&f.Prompts);
}

// Twins can come from a project file; the dialog does not make any.
TEST(RelationForm, OkRefusesTwinNamesThenStoresRenamesAndNewTypes) {
  TLinkProject f;
  // Makes a stored pair of twins, which the first OK must refuse.
  TRelationItem* zeta2 = f.AddRelation("Zeta");
  TRelationForm form;
  form.SetContainer(&f.Project);
  form.FormShow();
  // The third answer stays queued until the Add after the first OK.
  f.Prompts.InputAnswers = {QString("New Relation"), QString("New Relation"), QString("")};
  form.BTN_AddClick();
  form.BTN_AddClick();
  EXPECT_EQ(f.Prompts.MessageTexts(), QStringList{"There is a relation type \"New Relation\" already."});
  // Three stored types and one new row; the second "New Relation" was refused.
  EXPECT_EQ(form.LV_Relations->topLevelItemCount(), 4);
  f.Prompts.Messages.clear();
  form.BTN_OkClick();
  EXPECT_EQ(f.Prompts.MessageTexts(), QStringList{"There are relation types with similar names..."});
  EXPECT_NE(form.result(), QDialog::Accepted);
  // A refused OK stores nothing, not even the valid new row.
  EXPECT_EQ(f.Project.RelationCount(), 3);

  ASSERT_EQ(Rows(form.LV_Relations), (QStringList{"Alpha", "Zeta", "Zeta", "New Relation"}));
  form.LV_Relations->topLevelItem(2)->setText(0, "zeta"); // case counts
  form.LV_Relations->topLevelItem(0)->setText(0, "Alpha 2");
  form.BTN_AddClick(); // an empty name is refused
  EXPECT_EQ(form.LV_Relations->topLevelItemCount(), 4);
  form.BTN_OkClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(f.Alpha->Caption(), "Alpha 2");
  // Which of the twins stands in row 2 is left open, so the test asks that exactly one of them was
  // renamed.
  EXPECT_EQ((f.Zeta->Caption() == "zeta") + (zeta2->Caption() == "zeta"), 1);
  ASSERT_EQ(f.Project.RelationCount(), 4);
  EXPECT_EQ(f.Project.Relation(3)->Caption(), "New Relation");
}

TEST(RelationForm, TheCommandShowsTheDialogOnTheProjectAndRefreshesSheets) {
  TLinkProject f;
  f.Prompts.InputAnswers = {QString("Causes")};
  // Stands in for the modal loop: it works the dialog as a user would and hands back its result,
  // so ShowRelationTypes returns without waiting.
  SetModalRunner([](QWidget& window) {
    auto& form = dynamic_cast<TRelationForm&>(window);
    EXPECT_EQ(form.LV_Relations->topLevelItemCount(), 2);
    form.BTN_AddClick();
    form.BTN_OkClick();
    return form.result();
  });
  QWidget owner;
  ShowRelationTypes(&owner, f.Project);
  EXPECT_EQ(f.Project.RelationCount(), 3);
  EXPECT_EQ(f.SheetWindowRefreshes, 1);
  EXPECT_EQ(RelationForm(&owner), RelationForm(nullptr)); // one dialog for the program
}

TEST(RelationForm, HelpOpensItsPage) {
  QUrl opened;
  // Catches the address instead of opening a browser; returning true reports success.
  SetShellOpener([&opened](const QUrl& url) {
    opened = url;
    return true;
  });
  TRelationForm form;
  form.Button1Click();
  // The opener refers to a local variable, so it is removed before the test ends.
  SetShellOpener({});
  EXPECT_TRUE(opened.toString().endsWith("html/createrelationtype.htm")) << opened.toString().toStdString();
}
