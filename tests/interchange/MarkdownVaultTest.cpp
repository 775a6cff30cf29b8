// Projects as folders of Markdown notes and canvases, and such folders, written by hand, into
// projects.
#include "Container.h"
#include "InterchangeError.h"
#include "InterchangeFixture.h"
#include "Items.h"
#include "MarkdownVault.h"
#include "Rtf.h"
#include "SyntheticProject.h"
#include "VaultNames.h"
#include "VaultSignature.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <gtest/gtest.h>
#include <map>

namespace {
// Makes the parent folders first, so that names such as "sub/Deep note.md" need no preparation. A
// failed ASSERT leaves only this helper: the calling test is marked as failed but runs on.
void Write(const QString& file, const QByteArray& data) {
  QDir().mkpath(QFileInfo(file).path());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
  f.write(data);
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A file that does
// not open gives a failure and empty data.
QByteArray Read(const QString& file) {
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
  return f.readAll();
}

// Says the first line that differs, which is all one needs of two large projects.
void ExpectSameLines(const std::vector<std::string>& got, const std::vector<std::string>& want, const char* what) {
  // A difference in length does not end the check: the common part is still compared, which
  // usually shows where a line was lost or added.
  EXPECT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
    if (got[i] != want[i]) {
      ADD_FAILURE() << what << " " << i << ":\n  got  " << got[i] << "\n  want " << want[i];
      return;
    }
}

// Lines are matched by index, so two signatures agree only if their lines also come in the same
// order.
void ExpectSame(const TVaultSignature& got, const TVaultSignature& want) {
  ExpectSameLines(got.Notes, want.Notes, "note");
  ExpectSameLines(got.Sheets, want.Sheets, "sheet");
  ExpectSameLines(got.Links, want.Links, "link");
}

// Gives the first note with exactly this caption, or nullptr. Where captions repeat, the later
// notes cannot be reached this way.
TNoteItem* NoteNamed(const TContainer& p, const std::string& caption) {
  for (int i = 0; i < p.NoteCount(); ++i)
    if (p.Note(i)->Caption() == caption)
      return p.Note(i);
  return nullptr;
}

// Every file below the folder, relative to it.
QStringList FilesBelow(const QString& folder) {
  QStringList out;
  // Hidden and system entries are listed too, so that a stray dot file written by an export would
  // show up in the comparisons.
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext())
    out << QDir(folder).relativeFilePath(it.next());
  // The iterator promises no order, and the callers compare with a fixed list.
  out.sort();
  return out;
}
} // namespace

TEST(MarkdownVault, RoundTripOfASmallProjectKeepsEverything) {
  TInterchangeFixture f;
  // An unplaced note with a link of its own, and text of every kind Markdown has.
  QTextDocument doc;
  doc.setMarkdown(QStringLiteral("# Heading\n\nText with ~~struck~~ and `code`.\n\n- [ ] open\n- [x] done\n  - nested\n\n"
                                 "| a | b |\n|---|---|\n| 1 | 2 |\n"));
  f.Unplaced->SetText(rtf::WriteString(doc));
  // The link is made on the budget sheet, and its colour and width differ from those of the
  // fixture's other links, so a link that came back with default values would not match the
  // signature.
  f.Link(f.Unplaced, f.Alpha, f.LeadsTo, 0x00FF00FF, f.Budget)->SetLineWidth(5);
  QTemporaryDir dir;
  const TVaultExport out = ExportMarkdownVault(f.Project, dir.path());
  // Alpha, Beta, Gamma and the aggregation note. The last one shares the caption "Budget" with a
  // sheet, yet neither file gets a number, because Budget.md and Budget.canvas differ in their
  // endings.
  EXPECT_EQ(out.Notes, 4);
  EXPECT_EQ(out.Sheets, 2);
  // Only the file attachment can be missing; the web address attached to the same note is not
  // looked for on disk.
  EXPECT_EQ(out.Missing, QStringList{QStringLiteral("/home/ann/report.pdf")});
  EXPECT_EQ(FilesBelow(dir.path()),
            (QStringList{"Alpha.md", "Beta.md", "Budget.canvas", "Budget.md", "Gamma.md", "Plan.canvas"}));

  TContainer back;
  const TVaultImport in = ImportMarkdownVault(back, dir.path());
  EXPECT_TRUE(in.Problems.isEmpty()) << in.Message().toStdString();
  ExpectSame(VaultSignatureOf(back, false), VaultSignatureOf(f.Project, false));
  // The relation types come back as types, not only as labels.
  ASSERT_EQ(back.RelationCount(), 2);
  EXPECT_EQ(back.Relation(0)->Caption(), "leads to");
  QTextDocument text;
  rtf::Read(NoteNamed(back, "Gamma")->Text(), text);
  // The signatures compare the two projects with each other. These checks look at the imported
  // text itself, so that formatting lost on both sides alike would still be noticed.
  EXPECT_EQ(text.begin().blockFormat().headingLevel(), 1);
  EXPECT_TRUE(text.find(QStringLiteral("struck")).charFormat().fontStrikeOut());
  EXPECT_EQ(text.find(QStringLiteral("open")).block().blockFormat().marker(), QTextBlockFormat::MarkerType::Unchecked);
  EXPECT_EQ(text.find(QStringLiteral("done")).block().blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
  ASSERT_NE(text.find(QStringLiteral("nested")).block().textList(), nullptr);
  // The list is one level below the outer one, whose items have indent 1.
  EXPECT_EQ(text.find(QStringLiteral("nested")).block().textList()->format().indent(), 2);
  EXPECT_NE(text.find(QStringLiteral("2")).currentTable(), nullptr);
}

TEST(MarkdownVault, RoundTripOfTheExampleProjectCopiesItsFiles) {
  TContainer example;
  example.LoadProject(JEX_EXAMPLE_DIR "/Wendrel.jex");
  QTemporaryDir dir;
  const TVaultExport out = ExportMarkdownVault(example, dir.path());
  EXPECT_TRUE(out.Missing.isEmpty());
  // The map is attached and is a note's picture too: copied once.
  EXPECT_EQ(out.Files, 7);
  // mid(12) cuts off "attachments/", which is 12 characters long, so "attachments/fells-map.png"
  // is compared byte for byte with "fells-map.png" in the example's own folder.
  for (const char* name : {"attachments/fells-map.png", "attachments/route-card.pdf", "attachments/logo-tent.png"})
    EXPECT_EQ(Read(dir.filePath(QLatin1String(name))), Read(QStringLiteral(JEX_EXAMPLE_DIR "/") + QLatin1String(name).mid(12)))
        << name;

  TContainer back;
  const TVaultImport in = ImportMarkdownVault(back, dir.path());
  EXPECT_TRUE(in.Problems.isEmpty()) << in.Message().toStdString();
  ExpectSame(VaultSignatureOf(back, true), VaultSignatureOf(example, true));
  // Files point into the folder they were copied to.
  const TNoteItem* trek = NoteNamed(back, "Wendrel Fells trek");
  ASSERT_NE(trek, nullptr);
  // The imported project refers to the copy inside the temporary folder by its full path, not to
  // the original picture, so the folder has to outlive these checks.
  EXPECT_EQ(rtf::Utf8ToQString(trek->PictureFile()), dir.filePath(QStringLiteral("attachments/fells-map.png")));
  EXPECT_TRUE(QFileInfo::exists(rtf::Utf8ToQString(trek->Attachments().MemberAs<TAttachItem>(0)->Location())));
}

TEST(MarkdownVault, RoundTripOfAGeneratedProject) {
  // Large enough to bring repeated captions, crowded notes and many links between the same few
  // sheets into one round trip, which the small projects above hardly do.
  TSyntheticSize size;
  size.Notes = 600;
  size.Sheets = 12;
  size.Positions = 1500;
  size.Links = 1200;
  size.Attachments = 150;
  size.TextBytes = 300;
  size.BusyNotes = 200;
  size.BusyLinks = 300;
  size.AggregationNotes = 8;
  TContainer project;
  GenerateProject(project, size, 7);
  QTemporaryDir dir;
  ExportMarkdownVault(project, dir.path());
  TContainer back;
  const TVaultImport in = ImportMarkdownVault(back, dir.path());
  EXPECT_TRUE(in.Problems.isEmpty()) << in.Message().toStdString();
  // The counts are compared with what the generator made, not with the sizes asked for. They come
  // before the signatures because a wrong count is easier to read than the first differing line.
  EXPECT_EQ(back.NoteCount(), project.NoteCount());
  EXPECT_EQ(back.PositionCount(), project.PositionCount());
  EXPECT_EQ(back.LinkCount(), project.LinkCount());
  EXPECT_EQ(back.AttachmentCount(), project.AttachmentCount());
  ExpectSame(VaultSignatureOf(back, false), VaultSignatureOf(project, false));
}

TEST(MarkdownVault, PicturesInTheTextGoToTheAttachmentsFolderAndComeBack) {
  TContainer project;
  QImage red(6, 4, QImage::Format_RGB32);
  red.fill(Qt::red);
  QTextDocument doc;
  QTextCursor c(&doc);
  c.insertText(QStringLiteral("Before "));
  // The resource and the image format below must use the same name, "red": the document finds the
  // pixels of an image only through that name.
  doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("red")), red);
  QTextImageFormat image;
  image.setName(QStringLiteral("red"));
  c.insertImage(image);
  c.insertText(QStringLiteral(" after"));
  TNote n;
  n.Caption = "With a picture";
  n.Text = rtf::WriteString(doc);
  project.AddNote(n);
  QTemporaryDir dir;
  ExportMarkdownVault(project, dir.path());
  const QString md = QString::fromUtf8(Read(dir.filePath(QStringLiteral("With a picture.md"))));
  // The file is named after the note, with the spaces of the caption turned into underscores, and
  // then numbered. Words on both sides of the picture show that it stays in its place in the line.
  EXPECT_TRUE(md.contains(QLatin1String("Before ![image](attachments/With_a_picture_picture_1.png) after"))) << md.toStdString();
  EXPECT_EQ(QImage(dir.filePath(QStringLiteral("attachments/With_a_picture_picture_1.png"))).size(), QSize(6, 4));

  TContainer back;
  ImportMarkdownVault(back, dir.path());
  QTextDocument again;
  rtf::Read(back.Note(0)->Text(), again);
  const QTextCharFormat f = again.find(QStringLiteral("after")).block().begin().fragment().charFormat();
  // Without this flag a text that came back with no image at all would pass, since the loop would
  // simply check nothing.
  bool found = false;
  // Walks the fragments of the first paragraph, where the picture was put between two pieces of
  // text.
  for (auto it = again.begin().begin(); !it.atEnd(); ++it)
    if (it.fragment().charFormat().isImageFormat()) {
      // A document may hold an image resource as a QImage or as the encoded bytes of a file.
      // Converting the wrong kind gives a null image, so both ways are tried and the one that
      // worked is used.
      const QImage img = again.resource(QTextDocument::ImageResource, QUrl(it.fragment().charFormat().toImageFormat().name())).value<QImage>();
      const QImage data = QImage::fromData(again.resource(QTextDocument::ImageResource, QUrl(it.fragment().charFormat().toImageFormat().name())).toByteArray());
      EXPECT_EQ((img.isNull() ? data : img).pixelColor(1, 1), QColor(Qt::red));
      found = true;
    }
  EXPECT_TRUE(found);
  (void)f;
}

TEST(MarkdownVault, HandWrittenFolder) {
  QTemporaryDir dir;
  const QString root = dir.path();
  // The front matter mixes what the import uses (caption, colour, width) with keys it has to step
  // over without a complaint, such as a nested map and lists in both notations. No height is
  // given, so that the canvas box has to supply it.
  Write(root + "/Ideas.md",
        "---\n"
        "caption: \"Big ideas\"\n"
        "color: '#336699'\n"
        "width: 150\n"
        "tags: [thinking, \"later, maybe\"]\n"
        "other:\n"
        "  nested: map\n"
        "aliases:\n"
        "  - Thoughts\n"
        "---\n"
        "## Goals\n"
        "\n"
        "1. first\n"
        "   - inner **bold**\n"
        "2. second\n"
        "\n"
        "- [x] done\n"
        "- [ ] to do\n"
        "\n"
        "See [[Plans#Goals|the plans]], [the deep one](sub/Deep%20note.md), [[Nowhere]] and ![[chart.png]].\n"
        "\n"
        "## Relations\n"
        "\n"
        "- assumes [[Plans]]\n");
  // Windows line ends and no front matter: the caption must then come from the file name, and no
  // carriage return may be left in the text.
  Write(root + "/Plans.md", "Plain text, no front matter.\r\nSecond line ~~gone~~.\r\n");
  // This note is on no canvas and is reached only through a relative link whose space is written
  // as %20.
  Write(root + "/sub/Deep note.md", "Back to [[Ideas]].\n");
  Write(root + "/attachments/Hidden.md", "not a note: the exported attachments live here\n");
  Write(root + "/.trash/Old.md", "hidden folders are passed over\n");
  // Of the four boxes the group becomes no note, two stand for files, and the text card becomes a
  // note of its own. The second edge has no label, so its relation has to come from a default.
  Write(root + "/Board.canvas", R"({
    "nodes":[
      {"id":"g","type":"group","x":-20,"y":0,"width":500,"height":300,"label":"A group"},
      {"id":"i","type":"file","x":0,"y":10,"width":160,"height":90,"file":"Ideas.md"},
      {"id":"p","type":"file","x":300,"y":10,"width":100,"height":60,"file":"Plans.md","color":"4"},
      {"id":"t","type":"text","x":0,"y":200,"width":120,"height":50,"text":"# A card\nwith *text*"}
    ],
    "edges":[
      {"id":"e1","fromNode":"i","toNode":"p","label":"assumes","color":"#ff0000"},
      {"id":"e2","fromNode":"t","toNode":"i"}
    ]})");

  TContainer p;
  const TVaultImport in = ImportMarkdownVault(p, root);
  EXPECT_EQ(in.Notes, 4); // three files and the text card
  EXPECT_EQ(p.NoteCount(), 4);
  ASSERT_EQ(p.SheetCount(), 1);
  TSheetItem* board = p.Sheet(0);
  EXPECT_EQ(board->Caption(), "Board");
  // The one box counted here is the group, which is passed over but still reported.
  EXPECT_NE(in.Message().indexOf(QLatin1String("Board.canvas: 1 boxes")), -1) << in.Message().toStdString();

  TNoteItem* ideas = NoteNamed(p, "Big ideas");
  TNoteItem* plans = NoteNamed(p, "Plans");
  TNoteItem* deep = NoteNamed(p, "Deep note");
  TNoteItem* card = NoteNamed(p, "A card");
  // The pointers are used without further checks from here on, so the test has to stop if one of
  // the notes was not found.
  ASSERT_TRUE(ideas && plans && deep && card);
  // The colour value keeps red in its lowest byte, the reverse of the written order: #336699 has
  // red 33, green 66 and blue 99, which gives 0x00996633.
  EXPECT_EQ(ideas->Color(), 0x00996633u);
  EXPECT_EQ(ideas->Width(), 150);
  EXPECT_EQ(ideas->Height(), 90);  // from its box, the front matter giving none
  EXPECT_EQ(plans->Width(), 100);
  // The box gives its colour as "4", one of the numbered canvas colours, and not as a hex value;
  // it comes out as the green #40c040.
  EXPECT_EQ(plans->Color(), 0x0040C040u);
  // Moved right so that the group's left edge (-20) would lie at 20.
  ASSERT_NE(p.FindPosition(ideas, board), nullptr);
  // The shift is 20 - (-20) = 40, applied to each box alike: 0 becomes 40 here, and 300 becomes
  // 340 for the next note. The group decides the shift although it is not imported itself.
  EXPECT_EQ(p.FindPosition(ideas, board)->X(), 40);
  EXPECT_EQ(p.FindPosition(plans, board)->X(), 340);
  // On no canvas: no place on any sheet.
  EXPECT_EQ(deep->Positions().MemberCount(), 0);

  // Links: the canvas's "assumes" is the Relations line's one; the wiki and relative links
  // are "leads to"; a link to a note the folder lacks is none.
  std::multiset<std::string> links;
  // A multiset leaves the order of the links open but still counts repeats, so a second "assumes"
  // made from both the edge and the Relations line would be seen.
  for (int i = 0; i < p.LinkCount(); ++i) {
    const TLinkItem* l = p.Link(i);
    links.insert(l->FromNote()->Caption() + " " + l->Relation()->Caption() + " " + l->ToNote()->Caption() + " on " + l->Sheet()->Caption());
  }
  // The wiki link from Ideas to Plans adds no "leads to", as the two are already joined by
  // "assumes". Links to and from "Deep note" are put on Board although that note has no place
  // there.
  EXPECT_EQ(links, (std::multiset<std::string>{"Big ideas assumes Plans on Board", "Big ideas leads to Deep note on Board",
                                                "Deep note leads to Big ideas on Board", "A card leads to Big ideas on Board"}));

  QTextDocument text;
  rtf::Read(ideas->Text(), text);
  EXPECT_EQ(text.begin().blockFormat().headingLevel(), 2);
  // The text starts at the first heading, so nothing of the front matter has slipped into it.
  EXPECT_EQ(text.begin().text(), QStringLiteral("Goals"));
  const QTextBlock inner = text.find(QStringLiteral("inner")).block();
  ASSERT_NE(inner.textList(), nullptr);
  // The inner item is a bullet inside a numbered list, so it must form a list of its own one level
  // down, while "first" below keeps the decimal style.
  EXPECT_EQ(inner.textList()->format().indent(), 2);
  EXPECT_TRUE(text.find(QStringLiteral("bold")).charFormat().font().bold());
  EXPECT_EQ(text.find(QStringLiteral("first")).block().textList()->format().style(), QTextListFormat::ListDecimal);
  EXPECT_EQ(text.find(QStringLiteral("done")).block().blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
  EXPECT_EQ(text.find(QStringLiteral("to do")).block().blockFormat().marker(), QTextBlockFormat::MarkerType::Unchecked);
  // The Relations section is the note's links, not its text.
  EXPECT_TRUE(text.find(QStringLiteral("Relations")).isNull());
  // A line break inside a paragraph is a space in Markdown.
  EXPECT_EQ(rtf::PlainText(plans->Text()).toStdString(), "Plain text, no front matter. Second line gone.");
  // The card's heading "# A card" has become the caption and is taken out of the text, leaving
  // only the line below it.
  EXPECT_EQ(rtf::PlainText(card->Text()).toStdString(), "with text");
}

TEST(MarkdownVault, BadInputIsRefusedOrMadeSafe) {
  // The control case: it is built like the broken canvases but has nothing wrong, so it must be
  // read without any report.
  const QByteArray okCanvas = R"({"nodes":[{"id":"a","type":"file","x":0,"y":0,"width":80,"height":50,"file":"A.md"}]})";
  // Each case is a folder described by its files. Refused set means the whole import has to throw;
  // Problem set means the folder is read but something in it is reported; both null means it is
  // read without a report.
  const struct {
    const char* Name;
    // Data with zero bytes in it needs its length given, as in the binary case with 11, because a
    // QByteArray made from a plain literal ends at the first zero.
    std::map<QString, QByteArray> Files;
    const char* Refused;  // the message's part, or nullptr when the folder is read
    const char* Problem;  // with Refused null: a part of what is reported as passed over
    // The notes that the import adds to those already in the project. Refused cases do not use it.
    int Notes;
  } cases[] = {
      {"a 50 MB note", {{"A.md", QByteArray(50 * 1024 * 1024, 'x')}}, "A.md is larger than 8 MB", nullptr, 0},
      {"binary junk", {{"A.md", QByteArray("PK\x03\x04\0\0\x14junk", 11)}}, "A.md is not a text file", nullptr, 0},
      {"not UTF-8", {{"A.md", "caf\xE9 au lait"}}, "A.md is not UTF-8 text", nullptr, 0},
      {"a damaged canvas", {{"A.md", "a"}, {"S.canvas", "{\"nodes\":["}}, "S.canvas: The file is not JSON", nullptr, 0},
      {"nothing to read", {{"readme.txt", "hello"}}, "holds no Markdown notes", nullptr, 0},
      {"front matter never closed", {{"A.md", "---\ncaption: x\n\nbody"}}, nullptr, "A.md: line 1: the front matter is never closed", 1},
      {"front matter junk", {{"A.md", "---\njust words\ncolor: red\nwidth: wide\ncaption: \"open\n---\n"}}, nullptr,
       "A.md: line 2: \"just words\" is not a key and a value", 1},
      {"a bad colour", {{"A.md", "---\ncolor: red\n---\n"}}, nullptr, "A.md: line 2: \"color\" is \"red\", not a colour", 1},
      {"a bad width", {{"A.md", "---\nwidth: -5\n---\n"}}, nullptr, "\"width\" is \"-5\", not a whole number from 20", 1},
      {"a canvas reaching out", {{"A.md", "a"}, {"S.canvas", R"({"nodes":[{"id":"a","type":"file","x":0,"y":0,"width":9,"height":9,"file":"../../etc/passwd.md"},{"id":"b","type":"file","x":0,"y":0,"width":9,"height":9,"file":"/etc/x.md"}]})"}},
       nullptr, "S.canvas: 2 boxes", 1},
      {"an attachment outside", {{"A.md", "x\n\n## Attachments\n\n- [secret](../../secret.pdf)\n"}}, nullptr,
       "A.md: the attachment \"../../secret.pdf\" lies outside the folder", 1},
      {"a picture outside", {{"A.md", "![x](../../../etc/logo.png)"}}, nullptr, "the picture \"../../../etc/logo.png\" is not a file in the folder", 1},
      {"a logo outside", {{"A.md", "---\nlogo: ../x.png\n---\n"}}, nullptr, "the logo \"../x.png\" lies outside the folder", 1},
      {"an aggregation of no sheet", {{"A.md", "---\nkind: aggregation\naggregates: Gone\n---\n"}}, nullptr,
       "the sheet \"Gone\" it stands for is not in the folder", 1},
      {"device and odd names", {{"CON.md", "a"}, {"nul.md", "b"}, {"A.md", "c"}}, nullptr, nullptr, 3},
      {"a well-formed canvas", {{"A.md", "a"}, {"S.canvas", okCanvas}}, nullptr, nullptr, 1},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    for (const auto& [name, data] : c.Files)
      Write(dir.filePath(name), data);
    // The import goes into a project that already has content, made anew for each case, so that a
    // refusal can be shown to leave that content alone and one case cannot disturb the next.
    TInterchangeFixture f;
    const TVaultSignature before = VaultSignatureOf(f.Project, false);
    const int notes = f.Project.NoteCount(), sheets = f.Project.SheetCount();
    if (c.Refused) {
      try {
        ImportMarkdownVault(f.Project, dir.path());
        ADD_FAILURE() << c.Name << ": accepted";
      } catch (const EInterchange& e) {
        // Only a part of the message is compared, which leaves its wording around that part free.
        EXPECT_NE(std::string(e.what()).find(c.Refused), std::string::npos) << c.Name << ": " << e.what();
      }
      // A refusal must come before anything is added. In the damaged canvas case A.md is fine by
      // itself, yet its note may not be left behind.
      ExpectSame(VaultSignatureOf(f.Project, false), before);
      // The fixture's own "leads to" and "depends on". Relation types are counted apart, so that
      // one created before the refusal does not go unnoticed.
      EXPECT_EQ(f.Project.RelationCount(), 2) << c.Name;
      continue;
    }
    TVaultImport in;
    try {
      in = ImportMarkdownVault(f.Project, dir.path());
    } catch (const EInterchange& e) {
      ADD_FAILURE() << c.Name << ": refused: " << e.what();
      continue;
    }
    // The fixture has 4 notes, so the three device and odd names, for example, must give 4 + 3 =
    // 7. Faulty entries cost only themselves: a note with a bad colour or width is still imported.
    EXPECT_EQ(f.Project.NoteCount(), notes + c.Notes) << c.Name;
    // Not an exact count, because the cases with a canvas may add a sheet; the ones that were
    // there must not be lost.
    EXPECT_GE(f.Project.SheetCount(), sheets) << c.Name;
    if (c.Problem)
      EXPECT_NE(in.Message().indexOf(QLatin1String(c.Problem)), -1) << c.Name << ": " << in.Message().toStdString();
    else
      EXPECT_TRUE(in.Problems.isEmpty()) << c.Name << ": " << in.Message().toStdString();
  }
}

TEST(MarkdownVault, LinksInTheFolderAreNotFollowed) {
  QTemporaryDir outside, dir;
  Write(outside.filePath(QStringLiteral("Secret.md")), "secret");
  Write(dir.filePath(QStringLiteral("A.md")), "a [[Secret]]");
  // The first argument is the target and the second the new link. One link leads to a folder and
  // the next to a single file, as the two are met in different ways when a folder is searched.
  ASSERT_TRUE(QFile::link(outside.path(), dir.filePath(QStringLiteral("linked"))));
  ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("Secret.md")), dir.filePath(QStringLiteral("Secret.md"))));
  TContainer p;
  ImportMarkdownVault(p, dir.path());
  ASSERT_EQ(p.NoteCount(), 1);
  EXPECT_EQ(p.Note(0)->Caption(), "A");
  // With Secret.md passed over, the wiki link in A.md names a note that does not exist here and so
  // gives no link.
  EXPECT_EQ(p.LinkCount(), 0);
}

TEST(MarkdownVault, CaptionsNeverNameAPlaceOutsideTheFolder) {
  TContainer p;
  // Captions with path parts, reserved device names, characters that file systems or wiki links
  // treat specially, nothing usable at all, and names that differ only in case or not at all.
  const char* captions[] = {"../../escape", "/etc/passwd", "CON", "nul.txt", "com1", "a:b*c?|d", "", "...", ".hidden",
                            "Plan", "plan", "Plan", "x[y]#z^", "tab\there",
                            "say \"hi\" \\ now", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"};
  for (const char* c : captions) {
    TNote n;
    n.Caption = c;
    p.AddNote(n);
  }
  TNote longOne;
  // Far longer than common file systems allow for one name, so the export has to shorten it.
  longOne.Caption = std::string(1000, 'L');
  p.AddNote(longOne);
  TSheet s;
  s.Caption = "../sheet";
  p.AddSheet(s);
  QTemporaryDir parent;
  // The folder does not exist yet. Giving it an empty parent makes anything written one level too
  // high visible.
  const QString folder = parent.filePath(QStringLiteral("out"));
  ExportMarkdownVault(p, folder);
  // Only the folder was made beside it.
  EXPECT_EQ(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"out"});
  QStringList files = FilesBelow(folder);
  // 16 captions, the long one and the sheet make 18. If two names had fallen together, one file
  // would have replaced the other and the count would be lower.
  EXPECT_EQ(files.size(), 18);
  // Separators turn into underscores and leading dots go, so "../../escape" becomes "_.._escape".
  // Device names get an underscore in front, and the empty caption and "..." both fall back to
  // "Note", the second one numbered. "plan" counts as taken after "Plan", since some file systems
  // ignore case.
  for (const char* expected : {"_.._escape.md", "_etc_passwd.md", "_CON.md", "_nul.txt.md", "_com1.md", "a_b_c__d.md", "Note.md",
                               "Note (2).md", "hidden.md", "Plan.md", "plan (2).md", "Plan (3).md", "x_y__z_.md", "tab_here.md", "say _hi_ _ now.md", "\u00e9t\u00e9 \u20ac.md",
                               "_sheet.canvas"})
    EXPECT_TRUE(files.contains(QString::fromUtf8(expected))) << expected << " in " << files.join(QLatin1String(" / ")).toStdString();
  // Measured in UTF-8 bytes and not in characters, as that is how many file systems limit a name.
  // This is also the check for the long caption, which the list above leaves out.
  for (const QString& f : files)
    EXPECT_LE(f.toUtf8().size(), 210) << f.toStdString();

  // Back in, the captions are the notes' own again.
  TContainer back;
  ImportMarkdownVault(back, folder);
  // File names such as "Plan (3)" or the shortened one cannot give the captions back, so this
  // holds only if the files carry the real captions inside.
  ExpectSame(VaultSignatureOf(back, false), VaultSignatureOf(p, false));
}

TEST(MarkdownVault, NeverWritesThroughALinkInTheFolder) {
  QTemporaryDir outside, dir;
  const QString victim = outside.filePath(QStringLiteral("victim.txt"));
  Write(victim, "keep me");
  // The fixture's note "Alpha" is exported as Alpha.md, exactly where this link waits; opening it
  // for writing would change the file it points to.
  ASSERT_TRUE(QFile::link(victim, dir.filePath(QStringLiteral("Alpha.md"))));
  TInterchangeFixture f;
  try {
    ExportMarkdownVault(f.Project, dir.path());
    ADD_FAILURE() << "wrote through the link";
  } catch (const EInterchange& e) {
    EXPECT_NE(std::string(e.what()).find("Alpha.md in the folder is a link"), std::string::npos) << e.what();
  }
  // The exception alone does not prove enough: the file could have been emptied before the link
  // was noticed.
  EXPECT_EQ(Read(victim), "keep me");
  // The attachments folder as a link to elsewhere is refused too.
  QTemporaryDir dir2;
  ASSERT_TRUE(QFile::link(outside.path(), dir2.filePath(QStringLiteral("attachments"))));
  TContainer example;
  // The example is used here because it has files to copy into the attachments folder. The
  // fixture's only file attachment does not exist, so it would copy none.
  example.LoadProject(JEX_EXAMPLE_DIR "/Wendrel.jex");
  EXPECT_THROW(ExportMarkdownVault(example, dir2.path()), EInterchange);
  // Nothing may have been copied through the linked folder before the refusal.
  EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files), QStringList{"victim.txt"});
}

TEST(MarkdownVault, UniqueNamesCountOnPastTakenOnes) {
  TUniqueNames names;
  // The order of these calls matters, since each name depends on those taken before it. "A (2)" is
  // taken as a plain name first, so the counting has to step over it.
  EXPECT_EQ(names.Take(QStringLiteral("A (2)"), QStringLiteral(".md")), QStringLiteral("A (2).md"));
  EXPECT_EQ(names.Take(QStringLiteral("A"), QStringLiteral(".md")), QStringLiteral("A.md"));
  // "a" equals the taken "A" when case is ignored, and number 2 is gone, so it gets 3; the next
  // "A" gets 4.
  EXPECT_EQ(names.Take(QStringLiteral("a"), QStringLiteral(".md")), QStringLiteral("a (3).md"));
  EXPECT_EQ(names.Take(QStringLiteral("A"), QStringLiteral(".md")), QStringLiteral("A (4).md"));
  // The ending is part of what has to be unique, so a canvas may share its name with a note and
  // starts without a number.
  EXPECT_EQ(names.Take(QStringLiteral("A"), QStringLiteral(".canvas")), QStringLiteral("A.canvas"));
}
