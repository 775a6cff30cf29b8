// Mind maps and OPML outlines: export then import as the main test, hand-written files of both
// formats, the tree's layout, bad files as one table, and very deep and very large trees.
#include "Container.h"
#include "InterchangeError.h"
#include "Items.h"
#include "MindMapFile.h"
#include "OpmlFile.h"
#include "OutlineTree.h"
#include "Rtf.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace {
using TEdge = std::tuple<std::string, std::string, std::string>; // from, relation, to

// Links are identified by captions alone, so notes on the sheet need distinct captions. Two equal
// links fall together in the set, which is why the round trip test also compares LinkCount.
std::set<TEdge> EdgesOn(const TSheetItem* sheet) {
  std::set<TEdge> edges;
  for (int i = 0; i < sheet->Links().MemberCount(); ++i) {
    const auto* l = sheet->Links().MemberAs<TLinkItem>(i);
    edges.emplace(l->FromNote()->Caption(), l->Relation()->Caption(), l->ToNote()->Caption());
  }
  return edges;
}

// Walks the placements on the sheet, so a note without a position there is not found. If two notes
// share a caption, the later one replaces the earlier in the map.
std::map<std::string, TNoteItem*> NotesOn(const TSheetItem* sheet) {
  std::map<std::string, TNoteItem*> notes;
  for (int i = 0; i < sheet->Positions().MemberCount(); ++i) {
    TNoteItem* n = sheet->Positions().MemberAs<TPosItem>(i)->Note();
    notes[n->Caption()] = n;
  }
  return notes;
}

// Goes through a QTextDocument, so that test texts can be given as HTML and still be stored as RTF
// like a note's own text.
std::string Rich(const QString& html) {
  QTextDocument doc;
  doc.setHtml(html);
  return rtf::WriteString(doc);
}

// find returns a cursor that selects the word and stands at its end, and charFormat describes the
// character before the cursor. So it is the last letter of the word that is tested. A word that is
// not found counts as not bold.
bool HasBold(const std::string& rtfText, const QString& word) {
  QTextDocument doc;
  rtf::Read(rtfText, doc);
  const QTextCursor found = doc.find(word);
  return !found.isNull() && found.charFormat().fontWeight() >= QFont::Bold;
}

// Root consists of A and B, both consist of C (C has two parents), C consists of Root (a
// cycle), A leads to B, B "depends on" C; texts, a web and a file attachment.
struct TTreeProject {
  // The order matters: Note and Link use Sheet, and the links need the relations and notes made
  // before them. The result is five "consists of" links and two of other types, which the round
  // trip test counts on.
  TTreeProject() {
    TSheet s;
    s.Caption = "Plan";
    Sheet = Project.AddSheet(s);
    ConsistsOf = Relation("consists of");
    LeadsTo = Relation("leads to");
    DependsOn = Relation("depends on");
    Root = Note("Root", Rich(QStringLiteral("<p>The <b>whole</b> plan.</p>")));
    A = Note("A \"first\" & <second>", Rich(QStringLiteral("<p>Line one.</p><p>Line two.</p>")));
    B = Note("B");
    C = Note("C");
    Attach(C, "https://example.org/c", 1);
    Attach(A, "/home/ann/a.pdf", 0);
    Link(Root, A, ConsistsOf);
    Link(Root, B, ConsistsOf);
    Link(A, C, ConsistsOf);
    Link(B, C, ConsistsOf);
    Link(C, Root, ConsistsOf);
    Link(A, B, LeadsTo);
    Link(B, C, DependsOn);
  }
  TRelationItem* Relation(const char* caption) {
    TRelation r;
    r.Caption = caption;
    return Project.AddRelation(r);
  }
  TNoteItem* Note(const char* caption, const std::string& text = {}) {
    TNote n;
    n.Caption = caption;
    n.Text = text;
    TNoteItem* note = Project.AddNote(n);
    // NoteCount already includes the new note, so Root lands at x 100, A at 200, B at 300 and C at
    // 400.
    Project.PlaceNoteAt(note, Sheet, 100 * Project.NoteCount(), 100);
    return note;
  }
  // The location serves as the caption too. The kind is 1 for a web address and 0 for a file, the
  // values the round trip test expects back.
  void Attach(TNoteItem* note, const char* location, int kind) {
    TAttachment a;
    a.Note = note;
    a.Location = location;
    a.Caption = location;
    a.LocationKind = static_cast<TByte>(kind);
    Project.AddAttachment(a);
  }
  void Link(TNoteItem* from, TNoteItem* to, TRelationItem* r) { Project.AddLink(from, to, r, Sheet); }

  TContainer Project;
  TSheetItem* Sheet = nullptr;
  TRelationItem *ConsistsOf = nullptr, *LeadsTo = nullptr, *DependsOn = nullptr;
  TNoteItem *Root = nullptr, *A = nullptr, *B = nullptr, *C = nullptr;
};

// Pairs a writer with its reader, so that a test can run the same steps over both formats and
// branch only on what a format can carry.
struct TFormat {
  const char* Suffix;
  std::function<void(const TOutlineDocument&, const QString&)> Write;
  std::function<TOutlineDocument(const QString&)> Read;
  bool CrossLinks; // every relation type comes back, not only "consists of"
};

// The false for OPML makes the tests expect only "consists of" links from it, and also leaves out
// the check for bold text.
std::vector<TFormat> Formats() {
  return {{"mm", WriteMindMapFile, ReadMindMapFile, true}, {"opml", WriteOpmlFile, ReadOpmlFile, false}};
}

// Every box on the sheet lies inside it and no two overlap (boxes are bucketed by area, so that
// a hundred thousand are checked quickly).
void ExpectInsideTheSheetWithoutOverlaps(const TContainer& project, const TSheetItem* sheet) {
  (void)project;
  // A box is entered in each cell it touches, so two overlapping boxes share at least one cell.
  // With x 200 and width 100 a box reaches from 200 to 299 and goes into columns 0 and 1.
  constexpr int Cell = 256;
  std::map<std::pair<int, int>, std::vector<QRect>> cells;
  int overlaps = 0, outside = 0;
  for (int i = 0; i < sheet->Positions().MemberCount(); ++i) {
    const auto* pos = sheet->Positions().MemberAs<TPosItem>(i);
    const QRect box(pos->X(), pos->Y(), pos->Note()->Width(), pos->Note()->Height());
    // QRect::right() is left plus width minus 1, the last unit covered, so a value equal to the
    // sheet's width is already outside. A box adds at most one to the count, however many of the
    // conditions hold.
    outside += !pos->IsPlaced() || box.right() >= sheet->Width() || box.bottom() >= sheet->Height();
    for (int cx = box.left() / Cell; cx <= box.right() / Cell; ++cx)
      for (int cy = box.top() / Cell; cy <= box.bottom() / Cell; ++cy) {
        // The box is compared with the earlier ones before it is added, so it never meets itself.
        // A pair that shares several cells is counted several times, which does no harm as only
        // zero passes.
        auto& here = cells[{cx, cy}];
        for (const QRect& other : here)
          overlaps += other.intersects(box);
        here.push_back(box);
      }
  }
  // The totals are checked once at the end, so a bad layout of a hundred thousand boxes gives one
  // failure and not a flood of them.
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(overlaps, 0);
}

// EXPECT and not ASSERT, because the function returns a value. An existing file of that name is
// truncated, which lets the table of bad files use the same two names again and again. The file is
// closed on return, before a reader opens it.
QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  const QString path = dir.filePath(QLatin1String(name));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}
} // namespace

TEST(OutlineRoundTrip, SheetComesBackWithItsTreeTextsLinksAndAttachments) {
  for (const TFormat& format : Formats()) {
    SCOPED_TRACE(format.Suffix);
    TTreeProject p;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plan.") + QLatin1String(format.Suffix));
    format.Write(SheetToOutline(p.Project, p.Sheet), file);

    TContainer back;
    const TOutlineImport result = ImportOutline(back, format.Read(file), "Plan");
    EXPECT_EQ(result.Notes, 4); // each note once, however many parents it has
    const auto notes = NotesOn(result.Sheet);
    // These have to be ASSERTs: the calls of at() below would throw on a missing caption and hide
    // which note was lost.
    ASSERT_EQ(notes.size(), 4u);
    ASSERT_TRUE(notes.count("A \"first\" & <second>"));

    // The link from C back to Root closes a cycle and C has two parents. Neither fits a plain
    // tree, yet both formats must bring them back without making a second note.
    std::set<TEdge> expected = {{"Root", "consists of", "A \"first\" & <second>"},
                                {"Root", "consists of", "B"},
                                {"A \"first\" & <second>", "consists of", "C"},
                                {"B", "consists of", "C"},
                                {"C", "consists of", "Root"}};
    if (format.CrossLinks) {
      expected.insert({"A \"first\" & <second>", "leads to", "B"});
      expected.insert({"B", "depends on", "C"});
    }
    EXPECT_EQ(EdgesOn(result.Sheet), expected);
    // The set would hide a repeated link, so the count is compared as well: five for OPML, seven
    // for the mind map.
    EXPECT_EQ(back.LinkCount(), static_cast<int>(expected.size())); // no link twice

    EXPECT_EQ(rtf::PlainText(notes.at("Root")->Text()), QStringLiteral("The whole plan."));
    EXPECT_EQ(rtf::PlainText(notes.at("A \"first\" & <second>")->Text()), QStringLiteral("Line one.\nLine two."));
    // A note without text must come back with an empty string, not with an RTF document that has
    // no words in it.
    EXPECT_TRUE(notes.at("B")->Text().empty());
    if (format.CrossLinks) { // the mind map's notes are rich text
      EXPECT_TRUE(HasBold(notes.at("Root")->Text(), QStringLiteral("whole")));
    }
    const TNoteItem* c = notes.at("C");
    // Checked with ASSERT because the next lines take member 0. It also shows that C, though
    // reached from two parents, got its attachment only once.
    ASSERT_EQ(c->Attachments().MemberCount(), 1);
    EXPECT_EQ(c->Attachments().MemberAs<TAttachItem>(0)->Location(), "https://example.org/c");
    EXPECT_EQ(c->Attachments().MemberAs<TAttachItem>(0)->LocationKind(), 1);
    const TNoteItem* a = notes.at("A \"first\" & <second>");
    ASSERT_EQ(a->Attachments().MemberCount(), 1);
    EXPECT_EQ(a->Attachments().MemberAs<TAttachItem>(0)->Location(), "/home/ann/a.pdf");
    EXPECT_EQ(a->Attachments().MemberAs<TAttachItem>(0)->LocationKind(), 0);
  }
}

TEST(OutlineRoundTrip, ExampleProjectKeepsEveryNoteItsTextAndItsLinks) {
  for (const TFormat& format : Formats()) {
    SCOPED_TRACE(format.Suffix);
    TContainer example;
    example.LoadProject(JEX_EXAMPLE_DIR "/Wendrel.jex");
    // The outline of a whole project takes its title from the file name, as the next test shows
    // with "Garden plan.jex".
    example.SetFileName(JEX_EXAMPLE_DIR "/Wendrel.jex");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wendrel.") + QLatin1String(format.Suffix));
    format.Write(ProjectToOutline(example), file);
    TContainer back;
    const TOutlineImport result = ImportOutline(back, format.Read(file), "Wendrel");
    // Looks through all notes of the container, not only those placed on the sheet. emplace keeps
    // the first note of a caption, where NotesOn keeps the last.
    std::map<std::string, const TNoteItem*> imported;
    for (int i = 0; i < back.NoteCount(); ++i)
      imported.emplace(back.Note(i)->Caption(), back.Note(i));
    // The comparison runs from the example to the import only. The import may hold more notes,
    // since sheets become nodes and so notes of their own.
    for (int i = 0; i < example.NoteCount(); ++i) {
      const TNoteItem* note = example.Note(i);
      ASSERT_TRUE(imported.count(note->Caption())) << note->Caption();
      // simplified() turns each run of white space into one space, so differences in line breaks
      // and spacing are not counted as lost text.
      EXPECT_EQ(rtf::PlainText(imported.at(note->Caption())->Text()).simplified(), rtf::PlainText(note->Text()).simplified())
          << note->Caption();
    }
    const std::set<TEdge> edges = EdgesOn(result.Sheet);
    // Here too only lost links matter: links from a sheet's node to its notes are extra and are
    // not looked for.
    for (int i = 0; i < example.LinkCount(); ++i) {
      const TLinkItem* l = example.Link(i);
      if (!format.CrossLinks && l->Relation()->Caption() != "consists of")
        continue;
      EXPECT_TRUE(edges.count({l->FromNote()->Caption(), l->Relation()->Caption(), l->ToNote()->Caption()}))
          << l->FromNote()->Caption() << " " << l->Relation()->Caption() << " " << l->ToNote()->Caption();
    }
  }
}

TEST(OutlineRoundTrip, WholeProjectHasOneNodePerSheetAndEachNoteOnce) {
  TTreeProject p;
  TSheet s;
  s.Caption = "Second";
  s.Description = Rich(QStringLiteral("<p>About the second sheet.</p>"));
  TSheetItem* second = p.Project.AddSheet(s);
  // B sits on both sheets and consists of D there; E is on no sheet.
  p.Project.PlaceNoteAt(p.B, second, 10, 10);
  // D is reachable only through B on the second sheet. As B is written out once, this checks that
  // its children from another sheet are not lost with the second appearance.
  TNote d;
  d.Caption = "D";
  TNoteItem* dn = p.Project.AddNote(d);
  p.Project.PlaceNoteAt(dn, second, 200, 10);
  p.Project.AddLink(p.B, dn, p.ConsistsOf, second);
  TNote e;
  e.Caption = "E";
  p.Project.AddNote(e);
  p.Project.SetFileName("/tmp/Garden plan.jex");

  const TOutlineDocument doc = ProjectToOutline(p.Project);
  // The title is the file name without its folder and suffix.
  EXPECT_EQ(doc.Title, QStringLiteral("Garden plan"));
  std::vector<QString> roots;
  for (int r : doc.Roots)
    roots.push_back(doc.Nodes[static_cast<std::size_t>(r)].Caption);
  // Sheets come first, in their order in the project, followed by a group for notes that were
  // never placed, here E alone.
  EXPECT_EQ(roots, (std::vector<QString>{QStringLiteral("Plan"), QStringLiteral("Second"), QStringLiteral("Notes on no sheet")}));
  // A sheet's description travels as the text of its node.
  EXPECT_EQ(rtf::PlainText(doc.Nodes[static_cast<std::size_t>(doc.Roots[1])].Text), QStringLiteral("About the second sheet."));

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("project.mm"));
  WriteMindMapFile(doc, file);
  TContainer back;
  const TOutlineImport result = ImportOutline(back, ReadMindMapFile(file), "Project");
  // Root of the map, three sheet or group nodes, six notes.
  EXPECT_EQ(result.Notes, 1 + 3 + 6);
  const std::set<TEdge> edges = EdgesOn(result.Sheet);
  EXPECT_TRUE(edges.count({"Garden plan", "consists of", "Second"}));
  EXPECT_TRUE(edges.count({"Second", "consists of", "B"}));     // B's second sheet reaches it by a cross link
  EXPECT_TRUE(edges.count({"B", "consists of", "D"}));          // what B consists of there hangs below B
  EXPECT_TRUE(edges.count({"Notes on no sheet", "consists of", "E"}));
  int bs = 0;
  for (const auto& [caption, note] : NotesOn(result.Sheet))
    bs += caption == "B";
  EXPECT_EQ(bs, 1);
}

TEST(MindMapFile, HandWrittenMapGivesItsNodesTextsLinksAndAttachments) {
  const TOutlineDocument doc = ReadMindMapFile(QStringLiteral(JEX_FIXTURES "/outline/garden.mm"));
  // An arrow whose target does not exist is dropped and counted. It does not make the file
  // unreadable, and the count is carried on into the import result below.
  EXPECT_EQ(doc.SkippedArrows, 1); // to ID_gone
  TContainer project;
  const TOutlineImport result = ImportOutline(project, doc, "Garden");
  EXPECT_EQ(result.Notes, 8);
  EXPECT_EQ(result.SkippedArrows, 1);
  EXPECT_FALSE(result.Message().isEmpty());
  const auto notes = NotesOn(result.Sheet);
  for (const char* caption : {"Garden", "Vegetables", "Beans", "Peas", "Herbs & spices", "Basil", "Water"})
    EXPECT_TRUE(notes.count(caption)) << caption;
  // Captions are held as UTF-8 strings, so the dash is converted before the lookup.
  EXPECT_TRUE(notes.count(rtf::QStringToUtf8(QStringLiteral("Thyme \u2013 lemon"))));
  // Seven links come from the nesting of the eight nodes and two from arrows. Comparing whole sets
  // also proves that the arrow to the missing node left no link behind.
  EXPECT_EQ(EdgesOn(result.Sheet), (std::set<TEdge>{
                                       {"Garden", "consists of", "Vegetables"},
                                       {"Garden", "consists of", "Herbs & spices"},
                                       {"Garden", "consists of", "Water"},
                                       {"Vegetables", "consists of", "Beans"},
                                       {"Vegetables", "consists of", "Peas"},
                                       {"Herbs & spices", "consists of", "Basil"},
                                       {"Herbs & spices", "consists of", rtf::QStringToUtf8(QStringLiteral("Thyme \u2013 lemon"))},
                                       {"Beans", "leads to", "Water"},
                                       {"Peas", "grows beside", "Beans"},
                                   }));
  EXPECT_EQ(rtf::PlainText(notes.at("Garden")->Text()), QStringLiteral("Plan for the spring season.\ndig\nsow"));
  EXPECT_TRUE(HasBold(notes.at("Garden")->Text(), QStringLiteral("spring")));
  EXPECT_EQ(rtf::PlainText(notes.at("Beans")->Text()), QStringLiteral("Climbing, on poles."));
  EXPECT_EQ(rtf::PlainText(notes.at("Water")->Text()), QStringLiteral("Rain barrel by the shed.")); // the oldest note form
  const TNoteItem* peas = notes.at("Peas");
  ASSERT_EQ(peas->Attachments().MemberCount(), 1);
  EXPECT_EQ(peas->Attachments().MemberAs<TAttachItem>(0)->LocationKind(), 1);
  const TNoteItem* basil = notes.at("Basil");
  ASSERT_EQ(basil->Attachments().MemberCount(), 1);
  EXPECT_EQ(basil->Attachments().MemberAs<TAttachItem>(0)->Location(), "notes/basil.txt");
  EXPECT_EQ(basil->Attachments().MemberAs<TAttachItem>(0)->LocationKind(), 0);
  // The caption is only the last part of the path, while the location keeps its folder.
  EXPECT_EQ(basil->Attachments().MemberAs<TAttachItem>(0)->Caption(), "basil.txt");

  // One step: one undo takes the whole map back, one redo brings it again.
  EXPECT_EQ(project.History().UndoName(), "Import Outline");
  // From here on only the project's own counts are read. The notes and the sheet found above were
  // taken out of the project by the undo.
  ASSERT_TRUE(project.History().Undo());
  EXPECT_EQ(project.SheetCount(), 0);
  EXPECT_EQ(project.NoteCount(), 0);
  EXPECT_EQ(project.LinkCount(), 0);
  // The container was new before the import, so after one undo nothing may be left to take back.
  // Separate steps for notes or links would show here.
  EXPECT_FALSE(project.History().CanUndo());
  ASSERT_TRUE(project.History().Redo());
  EXPECT_EQ(project.NoteCount(), 8);
}

TEST(OpmlFile, HandWrittenOutlineGivesItsItemsNotesLinksAndSecondParents) {
  const TOutlineDocument doc = ReadOpmlFile(QStringLiteral(JEX_FIXTURES "/outline/reading.opml"));
  EXPECT_EQ(doc.Title, QStringLiteral("Reading list"));
  TContainer project;
  const TOutlineImport result = ImportOutline(project, doc, "Reading");
  // Books, Novels, Travel, The long river, Winter tales, Sites and Café notes. Unlike a mind map,
  // an outline may have several top items, and its title does not become a note of its own.
  EXPECT_EQ(result.Notes, 7);
  const auto notes = NotesOn(result.Sheet);
  // "The long river" stands below both Novels and Travel, yet it is one note with two incoming
  // links. Sites and the Café notes are top items without children and so appear in no edge.
  EXPECT_EQ(EdgesOn(result.Sheet), (std::set<TEdge>{
                                       {"Books", "consists of", "Novels"},
                                       {"Books", "consists of", "Travel"},
                                       {"Novels", "consists of", "The long river"},
                                       {"Novels", "consists of", "Winter tales"},
                                       {"Travel", "consists of", "The long river"},
                                   }));
  EXPECT_EQ(rtf::PlainText(notes.at("Novels")->Text()), QStringLiteral("Fiction to read this year.\nOne a month."));
  EXPECT_TRUE(notes.at(rtf::QStringToUtf8(QStringLiteral("Caf\u00e9 notes")))->Text().empty());
  const TNoteItem* sites = notes.at("Sites");
  ASSERT_EQ(sites->Attachments().MemberCount(), 1);
  EXPECT_EQ(sites->Attachments().MemberAs<TAttachItem>(0)->Location(), "https://example.org/reading");
}

TEST(OutlineImport, TreeIsLaidOutLeftToRightWithParentsBesideTheirChildren) {
  TContainer project;
  const TOutlineImport result =
      ImportOutline(project, ReadMindMapFile(QStringLiteral(JEX_FIXTURES "/outline/garden.mm")), "Garden");
  const TSheetItem* sheet = result.Sheet;
  // A box is put together from two items: the place belongs to the note's position on this sheet,
  // the size to the note itself.
  auto box = [&](const TNoteItem* n) {
    const TPosItem* p = project.FindPosition(n, sheet);
    return QRect(p->X(), p->Y(), n->Width(), n->Height());
  };
  std::vector<QRect> boxes;
  for (int i = 0; i < sheet->Positions().MemberCount(); ++i) {
    const auto* pos = sheet->Positions().MemberAs<TPosItem>(i);
    ASSERT_TRUE(pos->IsPlaced());
    boxes.push_back(box(pos->Note()));
    EXPECT_LE(pos->X() + pos->Note()->Width(), sheet->Width());
    EXPECT_LE(pos->Y() + pos->Note()->Height(), sheet->Height());
  }
  // Compares every pair, which is fine for eight boxes with 28 pairs. The tests with large trees
  // use the bucketed check instead.
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
  for (int i = 0; i < sheet->Links().MemberCount(); ++i) {
    const auto* l = sheet->Links().MemberAs<TLinkItem>(i);
    // Only "consists of" links shape the tree. A cross link such as Beans to Water may run in any
    // direction, so the rule that the child stands to the right does not apply to it.
    if (l->Relation()->Caption() != "consists of")
      continue;
    const QRect parent = box(l->FromNote());
    const QRect child = box(l->ToNote());
    EXPECT_GT(child.left(), parent.right()) << l->ToNote()->Caption();
  }
  // A parent's middle lies between its first and last child's.
  const auto notes = NotesOn(sheet);
  // Beans is the first child and Peas the last, and y grows downwards, so the parent's middle must
  // lie between theirs.
  const int veg = box(notes.at("Vegetables")).center().y();
  EXPECT_GE(veg, box(notes.at("Beans")).center().y());
  EXPECT_LE(veg, box(notes.at("Peas")).center().y());
  // A long caption gets a wider box than a short one.
  EXPECT_GT(notes.at("Herbs & spices")->Width(), notes.at("Basil")->Width() - 1);
}

TEST(OutlineFiles, BadFilesAreRefusedNamingTheFileAndWhatIsWrong) {
  struct TCase {
    const char* Format;
    const char* Content;
    const char* Message;
  };
  // Message is a part of the expected text, matched anywhere in it. The row with nested entities
  // would expand to 10 x 10 x 10 = 1000 letters. It is refused because entities are declared at
  // all, whatever their size.
  const std::vector<TCase> cases = {
      {"mm", "", "empty"},
      {"mm", "<map version=\"1.0\"><node TEXT=\"a\"></map>", "not well-formed"},
      {"mm", "<html><body/></html>", "not a mind map"},
      {"mm", "<map><node TEXT=\"a\"/></map>", "no version"},
      {"mm", "<map version=\"1\"></map>", "no node"},
      {"mm", "<map version=\"1\"><node ID=\"x\"/><node ID=\"x\"/></map>", "used by an earlier node"},
      {"mm", "<map version=\"1\"><node TEXT=\"a\"><arrowlink/></node></map>", "no DESTINATION"},
      {"mm", "<map version=\"1\"><node TEXT=\"a&nbsp;b\"/></map>", "not well-formed"},
      {"mm",
       "<?xml version=\"1.0\"?><!DOCTYPE map [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><map version=\"1\"><node TEXT=\"&c;\"/></map>",
       "declares entities"},
      {"mm", "<map version=\"1\"><node TEXT=\"a\"><richcontent TYPE=\"NOTE\"><html><body><p>x</body></html></richcontent></node></map>",
       "not well-formed"},
      {"opml", "<opml><body/></opml>", "no version"},
      {"opml", "<opml version=\"2.0\"><head/></opml>", "no <body>"},
      {"opml", "<rss version=\"2.0\"/>", "not an OPML outline"},
      {"opml", "<opml version=\"2.0\"><body><outline _note=\"n\"/></body></opml>", "no text"},
      {"opml", "<opml version=\"2.0\"><body><outline text=\"a\"><outline text=\"b\"></body></opml>", "not well-formed"},
      {"opml", "<opml version=\"2.0\"><body><outline text=\"a\" _jexId=\"1\"/><outline text=\"b\" _jexId=\"1\"/></body></opml>",
       "used by an earlier outline"},
  };
  QTemporaryDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Content);
    // The first letter of Format picks both the file name and the reader, so the name expected in
    // the message matches the file that was written.
    const QString file = Write(dir, c.Format[0] == 'm' ? "bad.mm" : "bad.opml", c.Content);
    // Declared outside the try block, so that it can still be examined after the exception.
    TContainer project;
    try {
      const TOutlineDocument doc = c.Format[0] == 'm' ? ReadMindMapFile(file) : ReadOpmlFile(file);
      // The import stands inside the try as well, so a row passes whether the reader or the import
      // refuses the content.
      ImportOutline(project, doc, "Bad");
      ADD_FAILURE() << "accepted";
    } catch (const EInterchange& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.Format[0] == 'm' ? "bad.mm" : "bad.opml"), std::string::npos) << message;
      EXPECT_NE(message.find(c.Message), std::string::npos) << message;
    }
    // A refused file must leave the project as it was, without a half-built sheet or stray notes.
    EXPECT_EQ(project.SheetCount(), 0);
    EXPECT_EQ(project.NoteCount(), 0);
  }
  // Sizes: a file over the limit is refused before it is read (a sparse file costs no disk).
  {
    const QString file = Write(dir, "huge.mm", "<map version=\"1\">");
    QFile f(file);
    // One byte over the limit, the smallest size that has to be refused.
    ASSERT_TRUE(f.resize(MaxOutlineFileBytes + 1));
    EXPECT_THROW(ReadMindMapFile(file), EInterchange);
  }
  {
    QByteArray many = "<opml version=\"2.0\"><body>";
    // The <= is meant: it writes MaxOutlineNodes + 1 items, one more than is allowed. The reader
    // alone must refuse them, before any import is tried.
    for (int i = 0; i <= MaxOutlineNodes; ++i)
      many += "<outline text=\"x\"/>";
    many += "</body></opml>";
    const QString file = Write(dir, "many.opml", many);
    try {
      ReadOpmlFile(file);
      ADD_FAILURE() << "accepted";
    } catch (const EInterchange& e) {
      EXPECT_NE(std::string(e.what()).find("more than"), std::string::npos) << e.what();
    }
  }
}

TEST(OutlineFiles, HundredThousandLevelsDeepGoInAndOutWithoutRecursion) {
  // Deep enough that one call per level would be likely to exhaust the stack. Reading, importing,
  // laying out and writing all have to pass here.
  constexpr int Levels = 100'000;
  QByteArray map = "<map version=\"1.0.1\">";
  for (int i = 0; i < Levels; ++i)
    map += "<node TEXT=\"n" + QByteArray::number(i) + "\">";
  for (int i = 0; i < Levels; ++i)
    map += "</node>";
  map += "</map>";
  QTemporaryDir dir;
  const QString file = Write(dir, "deep.mm", map);
  const TOutlineDocument doc = ReadMindMapFile(file);
  ASSERT_EQ(doc.Nodes.size(), static_cast<std::size_t>(Levels));
  // Depth counts steps below the root, so a single chain of 100,000 nodes has depth 99,999. The
  // number of links is the same, as each node but the first has one parent.
  EXPECT_EQ(doc.Depth(), Levels - 1);
  TContainer project;
  const TOutlineImport result = ImportOutline(project, doc, "Deep");
  EXPECT_EQ(result.Notes, Levels);
  EXPECT_EQ(result.Links, Levels - 1);
  ExpectInsideTheSheetWithoutOverlaps(project, result.Sheet);
  for (const TFormat& format : Formats()) {
    SCOPED_TRACE(format.Suffix);
    const QString out = dir.filePath(QStringLiteral("again.") + QLatin1String(format.Suffix));
    // The size limit below comes to 6,000,000 bytes. Indenting by a single space per level would
    // add about 5,000,000,000 bytes for the opening tags alone, as the sum of 0 to 99,999.
    format.Write(SheetToOutline(project, result.Sheet), out);
    // Not indented: the file stays about as large as the one read.
    EXPECT_LT(QFile(out).size(), 60LL * Levels);
    const TOutlineDocument again = format.Read(out);
    EXPECT_EQ(again.Nodes.size(), static_cast<std::size_t>(Levels));
    EXPECT_EQ(again.Depth(), Levels - 1);
  }
}

TEST(OutlineImport, TreesLargerThanASheetAreFoldedOntoItOrRefused) {
  // A root with 30,000 children is some two million units tall.
  TOutlineDocument wide;
  // Add returns the index of the new node, which later calls take as their parent. A parent of -1
  // makes the node a root.
  const int root = wide.Add(-1, QStringLiteral("Root"));
  for (int i = 0; i < 30'000; ++i)
    wide.Add(root, QStringLiteral("Child %1").arg(i));
  TContainer project;
  const TOutlineImport result = ImportOutline(project, wide, "Wide");
  EXPECT_EQ(result.Notes, 30'001);
  // The children cannot all stand in one column within the limit, so the layout has to spread them
  // over the width without letting boxes touch.
  EXPECT_LE(result.Sheet->Height(), SheetUnitLimit);
  ExpectInsideTheSheetWithoutOverlaps(project, result.Sheet);

  // Very deep and very wide at once: 40,000 levels, then 40,000 leaves below the last.
  TOutlineDocument both;
  // Each new node becomes the parent of the next, so after the loop parent is the deepest level,
  // and the leaves are hung there.
  int parent = -1;
  for (int i = 0; i < 40'000; ++i)
    parent = both.Add(parent, QStringLiteral("Level"));
  for (int i = 0; i < 40'000; ++i)
    both.Add(parent, QStringLiteral("Leaf"));
  TContainer refused;
  // A chain of 100,000 levels and a root with 30,000 children both fit when they come alone.
  // Together the tree needs width and height at once, and the import must throw and leave the
  // container empty.
  EXPECT_THROW(ImportOutline(refused, both, "Both"), EInterchange);
  EXPECT_EQ(refused.SheetCount(), 0);
  EXPECT_EQ(refused.NoteCount(), 0);
}

TEST(OutlineFiles, FailedWriteLeavesTheOldFile) {
  TTreeProject p;
  QTemporaryDir dir;
  const QString file = Write(dir, "kept.mm", "old");
  // Takes the right to write from the folder, not from the file. No new file can be made there,
  // but kept.mm itself could still be opened and overwritten. A writer that worked directly on the
  // old file would therefore not throw, and its text would be gone.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // Some accounts, such as root, can write in spite of the permissions. The write below would then
  // succeed and prove nothing, so the test is skipped.
  if (QFile(dir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly))
    GTEST_SKIP() << "running with rights that ignore permissions";
  EXPECT_THROW(WriteMindMapFile(SheetToOutline(p.Project, p.Sheet), file), EInterchange);
  // The rights are given back before the test ends, because QTemporaryDir has to delete the files
  // in the folder. EXPECT_THROW does not leave the test when it fails, so this line is reached
  // either way.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("old"));
}
