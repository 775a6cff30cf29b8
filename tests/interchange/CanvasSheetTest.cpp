#include "CanvasSheet.h"
#include "InterchangeError.h"
#include "InterchangeFixture.h"
#include "Markdown.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <tuple>

namespace {
QByteArray Fixture(const char* name) {
  QFile f(QStringLiteral(JEX_FIXTURES "/canvas/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

// The notes placed on a sheet by caption: position, size, colour.
std::map<std::string, std::tuple<int, int, int, int, TColor>> PlacedNotes(TSheetItem* sheet) {
  std::map<std::string, std::tuple<int, int, int, int, TColor>> out;
  for (TPoolItem* item : sheet->Positions()) {
    auto* pos = static_cast<TPosItem*>(item);
    if (pos->IsPlaced())
      out[pos->Note()->Caption()] = {pos->X(), pos->Y(), pos->Note()->Width(), pos->Note()->Height(), pos->Note()->Color()};
  }
  return out;
}

// Links of a sheet as (from caption, to caption, relation caption, colour).
std::multiset<std::tuple<std::string, std::string, std::string, TColor>> Links(TSheetItem* sheet) {
  std::multiset<std::tuple<std::string, std::string, std::string, TColor>> out;
  for (TPoolItem* item : sheet->Links()) {
    auto* l = static_cast<TLinkItem*>(item);
    out.insert({l->FromNote()->Caption(), l->ToNote()->Caption(), l->Relation()->Caption(), l->LineColor()});
  }
  return out;
}

TNoteItem* NoteOn(TSheetItem* sheet, const std::string& caption) {
  for (TPoolItem* item : sheet->Positions())
    if (static_cast<TPosItem*>(item)->Note()->Caption() == caption)
      return static_cast<TPosItem*>(item)->Note();
  return nullptr;
}
} // namespace

TEST(CanvasExport, SheetMatchesHandWrittenFile) {
  TInterchangeFixture f;
  const QByteArray written = WriteCanvas(SheetToCanvas(f.Project, f.Sheet));
  EXPECT_EQ(QString::fromUtf8(written).toStdString(), QString::fromUtf8(Fixture("plan.canvas")).toStdString());
}

TEST(CanvasExport, EverySheetGetsItsOwnFileAndSameNamesDoNotCollide) {
  TInterchangeFixture f;
  TSheet s;
  s.Caption = "plan"; // differs from "Plan" only in case
  f.Project.AddSheet(s);
  s.Caption = "a/b: c?";
  f.Project.AddSheet(s);
  QTemporaryDir dir;
  EXPECT_EQ(ExportAllSheetsToCanvas(f.Project, dir.path()), 4);
  for (const char* name : {"Plan.canvas", "Budget.canvas", "plan (2).canvas", "a_b_ c_.canvas"})
    EXPECT_TRUE(QFile::exists(dir.filePath(QLatin1String(name)))) << name;
  // The aggregation note names the canvas its sheet was written to.
  const TCanvasDocument plan = ReadCanvasFile(dir.filePath(QStringLiteral("Plan.canvas")));
  EXPECT_EQ(plan.Nodes.size(), 5u); // Alpha, its two attachments, Beta, Budget
}

TEST(CanvasImport, EveryNodeTypeAndEdgeKind) {
  TInterchangeFixture f;
  const int relationsBefore = f.Project.RelationCount();
  const TCanvasDocument doc = ReadCanvas(Fixture("all_types.canvas"));
  const TCanvasImport result = ImportCanvas(f.Project, doc, "Imported");
  ASSERT_NE(result.Sheet, nullptr);
  EXPECT_EQ(result.Sheet->Caption(), "Imported");
  // Missing end, and a node joined to itself.
  EXPECT_EQ(result.SkippedEdges, 2);
  EXPECT_NE(result.Message().toStdString().find("2 connections were left out"), std::string::npos);

  // The canvas reaches x = -100, y = -50: everything moves right by 120 and down by 70.
  const auto notes = PlacedNotes(result.Sheet);
  const std::map<std::string, std::tuple<int, int, int, int, TColor>> expected = {
      {"Launch plan", {120, 70, 250, 120, 0x004040FB}},           // preset "1"
      {"Budget", {520, 70, 200, 80, 0x00563412}},                 // "#123456"
      {"spec.pdf#Scope", {120, 370, 300, 200, 0x0000FFFF}},       // file node, default colour
      {"https://example.org/board", {520, 370, 300, 100, 0x0000FFFF}},
      {"Phase one", {20, 20, 900, 700, 0x00F0F0F0}},              // group without a colour
      {"Tiny", {1020, 70, 20, 20, 0x0000FFFF}},                   // 5 x 5 grows to the smallest box
  };
  EXPECT_EQ(notes, expected);
  EXPECT_EQ(result.Notes, 6);

  // The group is placed first, so that it is drawn behind its members.
  EXPECT_EQ(static_cast<TPosItem*>(result.Sheet->Positions().Member(0))->Note()->Caption(), "Phase one");

  // Text: heading marks leave the caption, the rest is rich text.
  TNoteItem* launch = NoteOn(result.Sheet, "Launch plan");
  ASSERT_NE(launch, nullptr);
  EXPECT_EQ(rtf::PlainText(launch->Text()).toStdString(), "Ship it soon.\nfirst\nsecond");
  QTextDocument text;
  rtf::Read(launch->Text(), text);
  EXPECT_TRUE(text.find(QStringLiteral("soon")).charFormat().font().bold());
  EXPECT_NE(text.findBlockByNumber(1).textList(), nullptr);
  // A file node tied to it by a plain edge is its attachment; others are notes with one.
  ASSERT_EQ(launch->Attachments().MemberCount(), 1);
  EXPECT_EQ(launch->Attachments().MemberAs<TAttachItem>(0)->Location(), "notes/minutes.md");
  EXPECT_EQ(launch->Attachments().MemberAs<TAttachItem>(0)->LocationKind(), 0);
  TNoteItem* file = NoteOn(result.Sheet, "spec.pdf#Scope");
  ASSERT_EQ(file->Attachments().MemberCount(), 1);
  EXPECT_EQ(file->Attachments().MemberAs<TAttachItem>(0)->Location(), "docs/spec.pdf");
  TNoteItem* web = NoteOn(result.Sheet, "https://example.org/board");
  ASSERT_EQ(web->Attachments().MemberCount(), 1);
  EXPECT_EQ(web->Attachments().MemberAs<TAttachItem>(0)->LocationKind(), 1);

  // Labels name relation types; "leads to" exists already, "funds" is made; an arrow only at
  // the start turns the link round.
  const std::multiset<std::tuple<std::string, std::string, std::string, TColor>> links = {
      {"Launch plan", "Budget", "leads to", 0},
      {"Budget", "Launch plan", "funds", 0x00FF0000},
      {"https://example.org/board", "spec.pdf#Scope", "leads to", 0},
  };
  EXPECT_EQ(Links(result.Sheet), links);
  EXPECT_EQ(f.Project.RelationCount(), relationsBefore + 1);
}

TEST(CanvasImport, RoundTripKeepsNotesLinksAndFormatting) {
  TInterchangeFixture f;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Plan.canvas"));
  WriteCanvasFile(SheetToCanvas(f.Project, f.Sheet), file);

  TContainer other;
  const TCanvasImport result = ImportCanvas(other, ReadCanvasFile(file), ImportedSheetCaption(other, file));
  ASSERT_NE(result.Sheet, nullptr);
  EXPECT_EQ(result.Sheet->Caption(), "Plan");
  EXPECT_EQ(result.SkippedEdges, 0);

  // Same notes, places, sizes and colours; the aggregation note comes back as a note naming
  // the other sheet's canvas.
  auto before = PlacedNotes(f.Sheet);
  auto budget = before.extract("Budget");
  before["Budget.canvas"] = budget.mapped();
  EXPECT_EQ(PlacedNotes(result.Sheet), before);
  EXPECT_EQ(Links(result.Sheet), Links(f.Sheet));

  // The attachments return to their note.
  TNoteItem* alpha = NoteOn(result.Sheet, "Alpha");
  ASSERT_NE(alpha, nullptr);
  ASSERT_EQ(alpha->Attachments().MemberCount(), 2);
  EXPECT_EQ(alpha->Attachments().MemberAs<TAttachItem>(0)->Location(), "/home/ann/report.pdf");
  EXPECT_EQ(alpha->Attachments().MemberAs<TAttachItem>(1)->Location(), "https://example.org/x");
  EXPECT_EQ(alpha->Attachments().MemberAs<TAttachItem>(1)->LocationKind(), 1);

  // Words and the formatting Markdown carries.
  EXPECT_EQ(rtf::PlainText(alpha->Text()), rtf::PlainText(f.Alpha->Text()));
  QTextDocument doc;
  rtf::Read(alpha->Text(), doc);
  EXPECT_TRUE(doc.find(QStringLiteral("bold")).charFormat().font().bold());
  EXPECT_TRUE(doc.find(QStringLiteral("italic")).charFormat().font().italic());
  EXPECT_TRUE(doc.find(QStringLiteral("site")).charFormat().isAnchor());
  EXPECT_EQ(doc.find(QStringLiteral("site")).charFormat().anchorHref().toStdString(), "https://example.org");
  ASSERT_NE(doc.find(QStringLiteral("one")).block().textList(), nullptr);
  EXPECT_EQ(NoteOn(result.Sheet, "Beta")->Text(), "");
}

// The curve handles, pen and relation type of every link on a sheet, by its notes' captions.
std::multiset<std::tuple<std::string, std::string, std::string, int, int, int, int, int, int>> Lines(TSheetItem* sheet) {
  std::multiset<std::tuple<std::string, std::string, std::string, int, int, int, int, int, int>> out;
  for (TPoolItem* item : sheet->Links()) {
    auto* l = static_cast<TLinkItem*>(item);
    out.insert({l->FromNote()->Caption(), l->ToNote()->Caption(), l->Relation()->Caption(), l->LineStyle(),
                l->LineWidth(), l->Ctrl1X(), l->Ctrl1Y(), l->Ctrl2X(), l->Ctrl2Y()});
  }
  return out;
}

TEST(CanvasImport, OurOwnFieldsBringBackRelationsCurvesAndTheSheet) {
  TInterchangeFixture f;
  f.Sheet->Links().MemberAs<TLinkItem>(0)->SetLineWidth(6);
  TAttachment about;
  about.Note = f.Beta;
  about.Caption = "Minutes";
  about.Location = "/home/ann/minutes.txt";
  about.Description = "Who said what,\r\nand when.";
  f.Project.AddAttachment(about);
  f.Alpha->SetPictureFile("/home/ann/map.png");
  f.Alpha->SetLogoFile("/home/ann/tent.png");
  f.Alpha->SetLogoPos(5);
  TCanvasDocument doc = SheetToCanvas(f.Project, f.Sheet);
  // Someone edited the labels elsewhere; the relation type still comes back.
  for (TCanvasEdge& e : doc.Edges)
    if (!e.Label.isEmpty())
      e.Label = QStringLiteral("changed");
  doc = ReadCanvas(WriteCanvas(doc));

  // Another project, which has a sheet of the aggregated sheet's name.
  TContainer other;
  TSheet budget;
  budget.Caption = "Budget";
  budget.Color = 0x00C0C0C0;  // an aggregation note has its sheet's colour
  TSheetItem* otherBudget = other.AddSheet(budget);
  const TCanvasImport result = ImportCanvas(other, doc, "Plan");
  ASSERT_NE(result.Sheet, nullptr);
  EXPECT_EQ(Lines(result.Sheet), Lines(f.Sheet));
  EXPECT_EQ(result.Sheet->Color(), f.Sheet->Color());
  EXPECT_EQ(result.Sheet->Width(), 1000);
  EXPECT_EQ(result.Sheet->Height(), 800);
  EXPECT_EQ(PlacedNotes(result.Sheet), PlacedNotes(f.Sheet));
  TNoteItem* agg = NoteOn(result.Sheet, "Budget");
  ASSERT_NE(agg, nullptr);
  EXPECT_TRUE(agg->IsAggregation());
  EXPECT_EQ(agg->AggSheet(), otherBudget);
  EXPECT_EQ(agg->Attachments().MemberCount(), 0);
  TNoteItem* alpha = NoteOn(result.Sheet, "Alpha");
  EXPECT_EQ(alpha->PictureFile(), "/home/ann/map.png");
  EXPECT_EQ(alpha->LogoFile(), "/home/ann/tent.png");
  EXPECT_EQ(alpha->LogoPos(), 5);
  TNoteItem* beta = NoteOn(result.Sheet, "Beta");
  ASSERT_EQ(beta->Attachments().MemberCount(), 1);
  EXPECT_EQ(beta->Attachments().MemberAs<TAttachItem>(0)->Caption(), "Minutes");
  EXPECT_EQ(beta->Attachments().MemberAs<TAttachItem>(0)->Description(), "Who said what,\r\nand when.");
  EXPECT_EQ(result.Placed, 0);
  EXPECT_EQ(result.Notes, 3);
}

TEST(CanvasImport, IntoItsOwnProjectPlacesTheSameNotesAgain) {
  TInterchangeFixture f;
  QTemporaryDir dir;
  f.Project.SetFileName(dir.filePath(QStringLiteral("plan.jex")).toStdString());
  const QByteArray written = WriteCanvas(SheetToCanvas(f.Project, f.Sheet));
  // Renamed since: no longer the note the canvas showed, so it is copied.
  f.Beta->SetCaption("Beta renamed");
  const int notes = f.Project.NoteCount(), attachments = f.Project.AttachmentCount();
  const TCanvasImport result = ImportCanvas(f.Project, ReadCanvas(written), "Plan again");
  EXPECT_EQ(result.Placed, 2);  // Alpha and the aggregation note
  EXPECT_EQ(result.Notes, 1);   // Beta as it was
  EXPECT_EQ(f.Project.NoteCount(), notes + 1);
  EXPECT_EQ(f.Project.AttachmentCount(), attachments);
  EXPECT_EQ(NoteOn(result.Sheet, "Alpha"), f.Alpha);
  EXPECT_EQ(NoteOn(result.Sheet, "Budget"), f.Agg);
  EXPECT_NE(NoteOn(result.Sheet, "Beta"), nullptr);
  EXPECT_TRUE(f.Alpha->IsPlacedOn(f.Sheet));
  EXPECT_TRUE(f.Alpha->IsPlacedOn(result.Sheet));
  EXPECT_EQ(result.Sheet->Links().MemberCount(), 2);

  // The same file in another project, or in this one under another name, makes new notes.
  for (const char* name : {"other.jex", ""}) {
    TInterchangeFixture g;
    if (*name)
      g.Project.SetFileName(dir.filePath(QLatin1String(name)).toStdString());
    const int before = g.Project.NoteCount();
    const TCanvasImport again = ImportCanvas(g.Project, ReadCanvas(written), "Plan again");
    EXPECT_EQ(again.Placed, 0) << name;
    EXPECT_EQ(g.Project.NoteCount(), before + 3) << name;
  }
}

TEST(CanvasImport, SheetCaptionAvoidsTakenNames) {
  TInterchangeFixture f;
  EXPECT_EQ(ImportedSheetCaption(f.Project, QStringLiteral("/x/Ideas.canvas")), "Ideas");
  EXPECT_EQ(ImportedSheetCaption(f.Project, QStringLiteral("/x/plan.canvas")), "plan (2)");
  TSheet s;
  s.Caption = "plan (2)";
  f.Project.AddSheet(s);
  EXPECT_EQ(ImportedSheetCaption(f.Project, QStringLiteral("/x/plan.canvas")), "plan (3)");
}

TEST(Markdown, FormattingBothWays) {
  QTextDocument doc;
  doc.setHtml(QStringLiteral("<p>a <b>b</b> <i>c</i> <a href=\"https://e.org\">d</a></p><ol><li>x</li><li>y</li></ol>"));
  const QString md = RtfToMarkdown(rtf::WriteString(doc));
  for (const char* part : {"\\*\\*b\\*\\*", " \\*c\\* ", "\\[d\\]\\(https://e.org\\)", "\\n1\\. +x\\n", "\\n2\\. +y"})
    EXPECT_TRUE(md.contains(QRegularExpression(QLatin1String(part)))) << part << " in " << md.toStdString();
  EXPECT_EQ(RtfToMarkdown(""), "");
  EXPECT_EQ(MarkdownToRtf(QStringLiteral("  \n\n ")), "");
  // Markup in a foreign text stays text.
  const std::string rtf = MarkdownToRtf(QStringLiteral("<img src=\"/etc/passwd\"> <b>x</b>"));
  EXPECT_EQ(rtf::PlainText(rtf).toStdString(), "<img src=\"/etc/passwd\"> <b>x</b>");
}
