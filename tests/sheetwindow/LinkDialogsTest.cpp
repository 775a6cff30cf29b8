#include "LinkForms.h"
#include "RelationForm.h"
#include "SheetErrors.h"
#include "ShellOpen.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
// Two notes on two sheets and the relation types "Zeta" and "Alpha", stored in that order.
struct TLinkProject : TWindowFixture {
  TLinkProject() {
    Relation->Delete();
    Zeta = AddRelation("Zeta");
    Alpha = AddRelation("Alpha");
    Other = AddSheet("Other");
    A = Note("A", 10, 10);
    B = Note("B", 200, 100);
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

QStringList Rows(const QTreeWidget* list) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    out << list->topLevelItem(i)->text(0);
  return out;
}
} // namespace

TEST(NewLinkForm, OffersTheTypesSortedAndRefusesOnlyAnExactDuplicate) {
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
      {f.B, f.A, f.Sheet, "Zeta", true},  // the other direction
      {f.A, f.B, f.Other, "Zeta", true},  // another sheet
  };
  for (const Case& c : cases) {
    f.Prompts.Messages.clear();
    TNewLinkForm form;
    form.Prepare(&f.Project, c.From, c.To, c.Sheet);
    EXPECT_EQ(Entries(form.CB_LinkType), (QStringList{"Alpha", "Zeta"}));
    EXPECT_EQ(form.CB_LinkType->currentText(), "Alpha");
    EXPECT_EQ(form.ED_LinkWidth->text(), "1");
    EXPECT_EQ(form.PN_LinkColor->Color(), 0u);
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
  f.Prompts.ColourAnswers = {std::nullopt, QColor(0, 128, 255)};
  form.PN_LinkColorDblClick(); // cancelled: stays black
  EXPECT_EQ(form.PN_LinkColor->Color(), 0u);
  form.PN_LinkColorDblClick();
  EXPECT_EQ(form.PN_LinkColor->Color(), 0x00FF8000u);
  form.SP_LinkWidth->stepBy(20); // the arrows stop at 10
  EXPECT_EQ(form.ED_LinkWidth->text(), "10");
  EXPECT_TRUE(form.ED_LinkWidth->isReadOnly());
  form.BTN_OkClick();
  EXPECT_EQ(form.ChosenColor, 0x00FF8000u);
  EXPECT_EQ(form.ChosenWidth, 10);
  // The next use starts again from the defaults.
  form.Prepare(&f.Project, f.A, f.B, f.Sheet);
  EXPECT_EQ(form.PN_LinkColor->Color(), 0u);
  EXPECT_EQ(form.SP_LinkWidth->value(), 1);
}

TEST(NewLinkForm, TwoTypesOfOneNameResolveToTheEarlierOne) {
  TLinkProject f;
  TRelationItem* first = f.AddRelation("Same");
  f.AddRelation("Same");
  TNewLinkForm form;
  form.Prepare(&f.Project, f.A, f.B, f.Sheet);
  EXPECT_EQ(Entries(form.CB_LinkType), (QStringList{"Alpha", "Same", "Same", "Zeta"}));
  form.CB_LinkType->setCurrentIndex(2);
  form.BTN_OkClick();
  EXPECT_EQ(form.ChosenRelation, first);
}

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

  form.Prepare(&f.Project, link);
  form.CB_LinkType->setCurrentText("Alpha"); // A already leads to B with Alpha
  form.BTN_OkClick();
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_EQ(f.Prompts.MessageTexts(), QStringList{"Notes already have this type of relation..."});
}

TEST(EditLinkForm, ARelationOutsideTheProjectIsAnError) {
  TLinkProject f;
  TLinkItem* link = f.Link(f.A, f.B, 1, f.Zeta);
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
    form.FormShow();
    FAIL() << "no error";
  } catch (const EInvalidPointer& e) {
    EXPECT_STREQ(e.what(), "TRelationForm: Member not initialized...");
  }
  form.SetContainer(&f.Project);
  form.FormShow();
  EXPECT_EQ(Rows(form.LV_Relations), (QStringList{"Alpha", "Zeta"}));
  EXPECT_EQ(TRelationForm::RowRelation(form.LV_Relations->topLevelItem(0)), f.Alpha);
  EXPECT_EQ(form.windowTitle(), "Relation Type Maintenance");
  EXPECT_EQ(form.LV_Relations->headerItem()->text(0), "Relation type");
  form.show();
  form.grab().save(qEnvironmentVariable("JEX_TEST_OUTPUT", "/tmp") + "/relationform.png");
}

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
  EXPECT_EQ(f.Prompts.Inputs, QStringList{"Create new relation|Relation type |New Relation"});
  EXPECT_EQ(Rows(form.LV_Relations), (QStringList{"Alpha", "Zeta", "Fresh"}));
  EXPECT_EQ(f.Project.RelationCount(), 2); // nothing stored yet

  for (int i = 0; i < 3; ++i)
    form.LV_Relations->topLevelItem(i)->setSelected(true);
  f.Prompts.Answers = {TPrompter::No};
  form.BTN_DeleteClick();
  // From the last row to the first: the new row (kept after No), Zeta (used), Alpha (unused).
  EXPECT_EQ(f.Prompts.MessageTexts(),
            (QStringList{"Delete relation type ?", "Relation \"Zeta\" is still used by 2 link(s)"}));
  EXPECT_EQ(f.Prompts.Messages.front().MessageKind, TPrompter::Kind::Confirmation);
  EXPECT_EQ(Rows(form.LV_Relations), (QStringList{"Zeta", "Fresh"}));
  EXPECT_EQ(f.Project.RelationCount(), 1); // Alpha is gone at once
  EXPECT_EQ(f.Project.Relation(0), f.Zeta);

  form.LV_Relations->clearSelection();
  form.LV_Relations->topLevelItem(1)->setSelected(true);
  f.Prompts.Answers = {TPrompter::Yes};
  form.BTN_DeleteClick();
  EXPECT_EQ(Rows(form.LV_Relations), QStringList{"Zeta"});

  form.reject(); // closing without OK keeps the deletion
  EXPECT_EQ(f.Project.RelationCount(), 1);
  EXPECT_EQ(f.Project.LinkCount(), 2);
}

TEST(RelationForm, OkRefusesTwinNamesThenStoresRenamesAndNewTypes) {
  TLinkProject f;
  TRelationForm form;
  form.SetContainer(&f.Project);
  form.FormShow();
  f.Prompts.InputAnswers = {QString("New Relation"), QString("New Relation"), QString("")};
  form.BTN_AddClick();
  form.BTN_AddClick();
  form.BTN_OkClick();
  EXPECT_EQ(f.Prompts.MessageTexts(), QStringList{"There are relation types with similar names..."});
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_EQ(f.Project.RelationCount(), 2);

  form.LV_Relations->topLevelItem(3)->setText(0, "new relation"); // case counts
  form.LV_Relations->topLevelItem(0)->setText(0, "Alpha 2");
  form.BTN_AddClick(); // an empty name is accepted too
  form.BTN_OkClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(f.Alpha->Caption(), "Alpha 2");
  ASSERT_EQ(f.Project.RelationCount(), 5);
  EXPECT_EQ(f.Project.Relation(2)->Caption(), "New Relation");
  EXPECT_EQ(f.Project.Relation(3)->Caption(), "new relation");
  EXPECT_EQ(f.Project.Relation(4)->Caption(), "");
}

TEST(RelationForm, TheCommandShowsTheDialogOnTheProjectAndRefreshesSheets) {
  TLinkProject f;
  f.Prompts.InputAnswers = {QString("Causes")};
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
  SetShellOpener([&opened](const QUrl& url) {
    opened = url;
    return true;
  });
  TRelationForm form;
  form.Button1Click();
  SetShellOpener({});
  EXPECT_TRUE(opened.toString().endsWith("html/createrelationtype.htm")) << opened.toString().toStdString();
}
