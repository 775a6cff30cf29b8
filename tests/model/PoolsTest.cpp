// Reading and writing the six data files: both generations, import shifts, IDLoad, bad input.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"

using namespace std::string_literals;

namespace {

// Switches the global IDLoad mode for one scope, so that a failed assertion or an exception cannot
// leave it on for later tests. The destructor always sets false and does not restore an earlier
// value, so guards of this kind must not be nested.
struct TIDLoadGuard {
  explicit TIDLoadGuard(bool on) { SetIDLoadMode(on); }
  ~TIDLoadGuard() { SetIDLoadMode(false); }
};

std::string Fixture(const std::string& name) { return (FixtureDir() / name).string(); }

}  // namespace

// Reads the fixture through every pool and checks that numbers in the files have become pointers
// to the right items. Loading must also leave the project unmodified, since nothing differs from
// the files yet.
TEST(LoadTest, CurrentGenerationFixtureLoadsEveryField) {
  TContainer p;
  p.LoadProject(Fixture("Plan.jex"));
  ASSERT_EQ(p.SheetCount(), 2);
  ASSERT_EQ(p.NoteCount(), 3);
  ASSERT_EQ(p.RelationCount(), 3);
  ASSERT_EQ(p.PositionCount(), 4);
  ASSERT_EQ(p.AttachmentCount(), 2);
  ASSERT_EQ(p.LinkCount(), 2);
  EXPECT_FALSE(p.IsModified());

  EXPECT_EQ(p.Sheet(0)->Description(), "{\\rtf1 main}");
  EXPECT_EQ(p.Sheet(1)->Color(), 12632256u);
  EXPECT_EQ(p.Sheet(1)->Zoom(), 100);
  EXPECT_EQ(p.Note(0)->Text(), "line1\r\nline2");
  EXPECT_EQ(p.Note(0)->PictureFile(), "pic.png");
  // A note that aggregates no sheet is stored with sheet number -1, which loads as a null pointer.
  // For this field -1 is valid, while a position that names sheet -1 is an error.
  EXPECT_EQ(p.Note(0)->AggSheet(), nullptr);
  EXPECT_TRUE(p.Note(1)->IsAggregation());
  EXPECT_EQ(p.Note(1)->AggSheet(), p.Sheet(1));
  EXPECT_EQ(p.Note(2)->LogoPos(), 4);
  EXPECT_EQ(p.Note(2)->Color(), 255u);
  EXPECT_EQ(p.Relation(1)->Caption(), "consists of");
  EXPECT_EQ(p.Position(2)->Note(), p.Note(2));
  EXPECT_EQ(p.Position(2)->Sheet(), p.Sheet(1));
  EXPECT_FALSE(p.Position(3)->IsPlaced());
  EXPECT_EQ(p.Attachment(0)->Description(), "first\r\nsecond");
  EXPECT_EQ(p.Attachment(1)->LocationKind(), 1);
  EXPECT_EQ(p.Attachment(1)->Note(), p.Note(2));
  const TLinkItem* l = p.Link(0);
  EXPECT_EQ(l->FromNote(), p.Note(0));
  EXPECT_EQ(l->ToNote(), p.Note(1));
  EXPECT_EQ(l->Relation(), p.Relation(0));
  EXPECT_EQ(l->Ctrl2Y(), -40);
  EXPECT_EQ(l->LineStyle(), 1);
  EXPECT_EQ(p.Link(1)->LineColor(), 255u);
  EXPECT_EQ(p.Link(1)->Index(), 1);
  EXPECT_EQ(p.Note(2)->Index(), 2);
  EXPECT_EQ(p.Note(2)->ID(), 2);
}

// Loading and saving must be exact inverses for files of the current generation. The six data
// files are compared as raw bytes, so a changed separator, line end or number format shows up.
TEST(LoadTest, SaveWritesTheLoadedFilesBackByteForByte) {
  TTempDir dir;
  TContainer p;
  p.LoadProject(Fixture("Plan.jex"));
  // Setting the text to what it already is must not alter its stored form; a line break converted
  // twice, for instance, would make _Not.dat differ.
  p.Note(0)->SetText(p.Note(0)->Text());
  p.SaveProject(dir / "Copy.jex");
  EXPECT_FALSE(p.IsModified());
  for (const char* suffix : {"_Sht.dat", "_Not.dat", "_Rel.dat", "_Pos.dat", "_Att.dat", "_Lnk.dat"})
    EXPECT_EQ(ReadBytes(dir / ("Copy"s + suffix)), ReadBytes(FixtureDir() / ("Plan"s + suffix))) << suffix;
}

// Old records spread their texts over separate lines and lack some fields. After one load and save
// the project is in the current form: one line per record, with breaks inside a text stored as
// \xFE.
TEST(LoadTest, OldGenerationFilesLoadAndAreSavedInTheCurrentOne) {
  TTempDir dir;
  TContainer p;
  p.LoadProject(Fixture("Old.jex"));
  ASSERT_EQ(p.SheetCount(), 2);
  ASSERT_EQ(p.NoteCount(), 2);
  EXPECT_EQ(p.Sheet(0)->Description(), "desc a\r\ndesc b\r\n");
  // The old sheet record has no Aux1, so the loader supplies 10. The saved file further down shows
  // that 10 written out as an ordinary field for both sheets.
  EXPECT_EQ(p.Sheet(0)->Aux1(), 10);
  EXPECT_EQ(p.Sheet(0)->Aux2(), 1);
  EXPECT_EQ(p.Sheet(1)->Description(), "\r\n");
  EXPECT_EQ(p.Sheet(1)->Aux2(), 3);
  EXPECT_EQ(p.Note(0)->Text(), "first line\r\nsecond line");
  EXPECT_EQ(p.Note(0)->AggSheet(), nullptr);
  EXPECT_EQ(p.Note(1)->Text(), "only");
  EXPECT_EQ(p.Note(1)->AggSheet(), p.Sheet(1));
  EXPECT_EQ(p.Link(0)->ToNote(), p.Note(1));

  p.SaveProject(dir / "New.jex");
  EXPECT_EQ(ReadBytes(dir / "New_Not.dat"),
            "0\xFFOld one\xFF\xFF\xFF-1\xFF" "80\xFF" "50\xFF" "65535\xFF" "16\xFF" "0\xFF" "1\xFF" "10\xFF"
            "first line\xFEsecond line\xFF-1\r\n"
            "1\xFFSingle\xFF\xFF\xFF" "0\xFF" "80\xFF" "50\xFF" "65535\xFF" "16\xFF" "0\xFF" "1\xFF" "10\xFFonly\xFF" "1\r\n"s);
  // Only the sheet file opens with a marker line. The trailing break of the old description is
  // kept as a last \xFE, so reading the new file gives the same text as the old one did.
  EXPECT_EQ(ReadBytes(dir / "New_Sht.dat"),
            "New0123456789\r\n"
            "0\xFFOld sheet\xFF" "16777215\xFF" "9999\xFF" "9999\xFF" "80\xFF" "10\xFF" "1\xFF" "desc a\xFE" "desc b\xFE\xFF\r\n"
            "1\xFFTwo\xFF" "255\xFF" "500\xFF" "400\xFF" "50\xFF" "10\xFF" "3\xFF\xFE\xFF\r\n"s);
  TContainer again;
  again.LoadProject(dir / "New.jex");
  EXPECT_EQ(again.Note(0)->Text(), p.Note(0)->Text());
  EXPECT_EQ(again.Sheet(0)->Description(), p.Sheet(0)->Description());
}

// The same record is read in two ways. Behind the marker its seventh field, 5, is Aux1; without
// the marker the record counts as old and Aux1 becomes the supplied 10.
TEST(LoadTest, GenerationIsChosenByTheFirstLine) {
  struct Case {
    const char* Name;
    std::string Data;
    std::string Caption;
    int Aux1;
  };
  const std::string record = "0\xFFS\xFF" "1\xFF" "2\xFF" "3\xFF" "4\xFF" "5\xFF" "6\xFF" "d\xFF\r\n"s;
  for (const Case& c : {Case{"marker", "New0123456789\r\n" + record, "S", 5},
                        // Any other first line is an old-generation record: seven fields, no Aux1.
                        Case{"no marker", record, "S", 10},
                        Case{"marker with blank", "New0123456789 \r\n" + record, "", 0}}) {
    TContainer p;
    // An empty caption in the table stands for a case that must fail. One blank after the marker
    // is enough: the line no longer matches, is taken for an old record itself and cannot be read
    // as one.
    if (c.Caption.empty()) {
      EXPECT_THROW(p.SheetPool().LoadData(c.Data, "X_Sht.dat"), TModelError) << c.Name;
      continue;
    }
    p.SheetPool().LoadData(c.Data, "X_Sht.dat");
    ASSERT_EQ(p.SheetCount(), 1) << c.Name;
    EXPECT_EQ(p.Sheet(0)->Caption(), c.Caption) << c.Name;
    EXPECT_EQ(p.Sheet(0)->Aux1(), c.Aux1) << c.Name;
  }
}

// A sheet file of zero bytes has no marker and still loads as an empty pool. Saving then writes
// the marker without any record, while the note file stays empty. No E.jex is created beforehand,
// so loading does not depend on a header being there.
TEST(LoadTest, EmptyFilesLoadAsEmptyPoolsAndAnEmptySheetPoolSavesItsMarker) {
  TTempDir dir;
  for (const char* suffix : {"_Sht.dat", "_Not.dat", "_Rel.dat", "_Pos.dat", "_Att.dat", "_Lnk.dat"})
    WriteBytes(dir / ("E"s + suffix), "");
  TContainer p;
  p.LoadProject(dir / "E.jex");
  EXPECT_EQ(p.SheetCount() + p.NoteCount() + p.RelationCount() + p.PositionCount() + p.AttachmentCount() +
                p.LinkCount(),
            0);
  p.SaveProject(dir / "E.jex");
  EXPECT_EQ(ReadBytes(dir / "E_Sht.dat"), "New0123456789\r\n");
  EXPECT_EQ(ReadBytes(dir / "E_Not.dat"), "");
}

TEST(LoadTest, TextsSurviveARoundTripExceptLoneLineFeeds) {
  TTempDir dir;
  TContainer p;
  TNote n;
  // Each \r is stored as one break and read back as \r\n, while \n is dropped. So the two \r\n
  // pairs come back unchanged, "2\nx" closes up to "2x", and the lone \r before y grows into \r\n.
  n.Text = "para 1\r\n\r\npara 2\nx\ry";
  p.AddNote(n);
  p.SaveProject(dir / "T.jex");
  TContainer q;
  q.LoadProject(dir / "T.jex");
  EXPECT_EQ(q.Note(0)->Text(), "para 1\r\n\r\npara 2x\r\ny");
}

// Every case feeds raw bytes to one pool and expects an error that names the file, the line and
// the field. Records before the bad one stay in the pool: Kept counts them, and the bad record
// itself must not be among them.
TEST(LoadTest, MalformedFilesFailWithFileAndLine) {
  struct Case {
    const char* Kind;
    std::string Data;
    std::string Message;
    int Kept;
  };
  const std::string pos = "0\xFF" "0\xFF" "0\xFF" "1\xFF" "1\r\n"s;
  const std::string note = "0\xFFN\xFF\xFF\xFF-1\xFF" "80\xFF" "50\xFF" "65535\xFF" "16\xFF" "0\xFF" "1\xFF" "10\xFFt\xFF-1\r\n"s;
  // A number in the middle of a record counts only if a separator follows it. In 1, 0, 0, 10 the
  // 10 ends the line, so X is reported missing, not Y. The last field takes the rest of the line,
  // which is why a relation without its second separator reports its caption as a bad Aux. Stored
  // record numbers need not be unique: the case with the first record repeated keeps both.
  const Case cases[] = {
      {"pos", pos + "1\xFF" "0\xFF" "0\xFF" "1x\xFF" "1\r\n", "X_Pos.dat, line 2: X \"1x\" is not an integer", 1},
      {"pos", pos + "1\xFF" "0\xFF" "0\xFF" "10\r\n", "X_Pos.dat, line 2: X is missing", 1},
      {"pos", "0\xFF" "0\xFF-1\xFF" "1\xFF" "1\r\n", "X_Pos.dat, line 1: sheet number -1 does not exist", 0},
      {"pos", pos + pos + "2\xFF" "7\xFF" "0\xFF" "1\xFF" "1\r\n", "X_Pos.dat, line 3: note number 7 does not exist", 2},
      // Cut in the middle of the last record: a Y of 8360 would load as 83.
      {"pos", pos + "1\xFF" "0\xFF" "0\xFF" "1\xFF" "83", "X_Pos.dat, line 2: the record is cut off at the end of the file (its line has no end); the file is damaged", 1},
      {"rel", "0\xFFleads to\xFF" "0\r\n1\xFF" "assu", "X_Rel.dat, line 2: the record is cut off", 1},
      {"pos", "0\xFF" "0\xFF" "0\xFF" "1\xFF 1\r\n", "line 1: Y \" 1\" is not an integer", 0},
      {"pos", "0\xFF" "0\xFF" "0\xFF" "1\xFF" "99999999999\r\n", "Y \"99999999999\" is not an integer", 0},
      {"pos", "\r\n", "X_Pos.dat, line 1: position number is missing", 0},
      {"pos", "\x01\x02\xFE\xFF\x00\xFF\r\n"s, "X_Pos.dat, line 1: position number \"???\" is not an integer", 0},
      {"lnk", "0\xFF" "0\xFF" "0\xFF" "0\xFF" "5\xFF" "50\xFF" "50\xFF" "50\xFF" "50\xFF" "2\xFF" "1\xFF" "0\xFF" "1\xFF" "1\r\n",
       "X_Lnk.dat, line 1: relation type number 5 does not exist", 0},
      {"lnk", "0\xFF" "0\xFF" "0\xFF" "0\xFF" "0\xFF" "50\xFF" "50\xFF" "50\xFF" "50\xFF" "2\xFF" "1\r\n",
       "X_Lnk.dat, line 1: LineWidth is missing", 0},
      {"att", "0\xFF" "0\xFF" "A\xFF" "B\xFF" "C\xFF" "300\r\n", "X_Att.dat, line 1: LocationKind 300 is out of range 0..255", 0},
      {"att", "0\xFF" "9\xFF" "A\xFF" "B\xFF" "C\xFF" "0\r\n", "X_Att.dat, line 1: note number 9 does not exist", 0},
      {"not", note + "1\xFFN\xFF\xFF\xFF-1\xFF" "80\xFF" "50\xFF" "65535\xFF" "16\xFF" "0\xFF" "1\xFF" "10\xFFt\xFF" "3\r\n",
       "X_Not.dat, line 2: sheet number 3 does not exist", 1},
      {"not", "0\xFFN\xFF\xFF\xFF-1\xFF" "80\xFF" "50\xFF" "65535\xFF" "16\xFF" "0\xFF" "1\xFF" "10\xFFl1\xFE\r\n"s,
       "X_Not.dat, line 1: the record is cut off at the end of the file", 0},
      {"not", "0\xFFN\xFF\xFF\xFF-1\xFF" "80\xFF" "50\xFF" "65535\xFF" "16\xFF" "0\xFF" "1\xFF" "10\xFFt\r\n"s,
       "X_Not.dat, line 1: aggregated sheet number \"t\" is not an integer", 0},
      {"rel", "0\xFFleads to\r\n", "X_Rel.dat, line 1: Aux \"leads to\" is not an integer", 0},
      {"sht", "New0123456789\r\n0\xFFS\xFF" "1\xFF" "2\r\n", "X_Sht.dat, line 2: Width is missing", 0},
      {"sht", "0\xFFS\xFF" "1\xFF" "2\xFF" "3\xFF" "4\xFF" "5\xFF" "d\xFE", "X_Sht.dat, line 1: the record is cut off", 0},
  };
  for (const Case& c : cases) {
    TContainer p;
    TSheet s;
    // One sheet, one note and one relation type exist before loading, so references to number 0
    // resolve and 5, 7 or 9 do not. For the note, relation and sheet cases the target pool
    // therefore starts with one item, which is why the count is taken first and subtracted later.
    p.SheetPool().AddRecord(s);
    p.NotePool().AddRecord(TNote{});
    p.RelationPool().AddRecord(TRelation{});
    const std::string kind = c.Kind;
    TPool& pool = kind == "pos"   ? static_cast<TPool&>(p.PosPool())
                  : kind == "lnk" ? static_cast<TPool&>(p.LinkPool())
                  : kind == "att" ? static_cast<TPool&>(p.AttachPool())
                  : kind == "not" ? static_cast<TPool&>(p.NotePool())
                  : kind == "rel" ? static_cast<TPool&>(p.RelationPool())
                                  : static_cast<TPool&>(p.SheetPool());
    const int before = pool.Count();
    const std::string where = "X_"s + (kind == "pos" ? "Pos" : kind == "lnk" ? "Lnk" : kind == "att" ? "Att"
                                       : kind == "not" ? "Not" : kind == "rel" ? "Rel" : "Sht") + ".dat";
    try {
      pool.LoadData(c.Data, where);
      ADD_FAILURE() << "no error for: " << c.Message;
    } catch (const TModelError& e) {
      // The expected text only has to occur somewhere in the message, so some table entries leave
      // out the file name or the end of the sentence.
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
    EXPECT_EQ(pool.Count() - before, c.Kept) << c.Message;
  }
}

// Only the sheet file exists, so loading gets through the sheets and stops at the notes. The bar
// shows the same point: 0 at the start, 1 after the first file, and nothing after the error.
TEST(LoadTest, AMissingFileNamesItself) {
  TTempDir dir;
  TContainer p;
  TRecordingBar bar;
  p.SetProgressBar(&bar);
  WriteBytes(dir / "M_Sht.dat", "New0123456789\r\n");
  try {
    p.LoadProject(dir / "M.jex");
    FAIL();
  } catch (const TModelError& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "M_Not.dat"), std::string::npos) << e.what();
  }
  EXPECT_EQ(bar.Positions, (std::vector<int>{0, 1}));  // stopped after the sheets
}

// Every number in the imported files is raised by the count the project already had of that kind.
// Position 1 becomes 3 + 1 = 4, its note 1 becomes 3 + 1 = 4 and its sheet 0 becomes 2 + 0 = 2.
TEST(ImportTest, NumbersAndReferencesAreShiftedByTheCountsBefore) {
  TSmallProject s;  // 3 notes, 2 sheets, 1 relation, 3 positions, 2 links
  TAttachment a;
  a.Note = s.A;
  s.P.AddAttachment(a);
  s.P.ImportProject(Fixture("Plan.jex"));
  // The import leaves the project unmodified, even though it was built and changed in memory just
  // before.
  EXPECT_FALSE(s.P.IsModified());
  ASSERT_EQ(s.P.NoteCount(), 6);
  ASSERT_EQ(s.P.SheetCount(), 4);
  ASSERT_EQ(s.P.PositionCount(), 7);
  // The stored position "1: note 1 on sheet 0" is the second imported note on the first imported sheet.
  TPosItem* pos = s.P.Position(4);
  EXPECT_EQ(pos->Note(), s.P.Note(4));
  EXPECT_EQ(pos->Sheet(), s.P.Sheet(2));
  EXPECT_EQ(pos->ID(), 4);
  EXPECT_EQ(pos->NoteIndex(), 4);
  EXPECT_EQ(pos->SheetIndex(), 2);
  EXPECT_EQ(pos->Index(), 4);
  EXPECT_EQ(s.P.Note(4)->AggSheet(), s.P.Sheet(3));
  EXPECT_EQ(s.P.Note(4)->AggSheetIndex(), 3);
  // Plan's first note stores -1 for no sheet. This value must not be shifted: -1 + 2 would give 1
  // and tie the note to S1.
  EXPECT_EQ(s.P.Note(3)->AggSheet(), nullptr);
  EXPECT_EQ(s.P.Attachment(2)->Note(), s.P.Note(5));
  // This is Plan's link 1 behind the two existing links. Its sheet 1 becomes 3, its source note 2
  // becomes 5, its target note 0 becomes 3 and its relation type 1 becomes 2.
  TLinkItem* link = s.P.Link(3);
  EXPECT_EQ(link->Sheet(), s.P.Sheet(3));
  EXPECT_EQ(link->FromNote(), s.P.Note(5));
  EXPECT_EQ(link->ToNote(), s.P.Note(3));
  EXPECT_EQ(link->Relation(), s.P.Relation(2));
  EXPECT_EQ(link->ID(), 3);
}

// Importing must recognise the old generation as loading does, including the supplied fields and
// texts of several lines. Old's note 1 becomes note 4, and its sheet 1 becomes sheet 3.
TEST(ImportTest, OldGenerationSheetsImportLikeTheyLoad) {
  TSmallProject s;
  s.P.ImportProject(Fixture("Old.jex"));
  ASSERT_EQ(s.P.SheetCount(), 4);
  EXPECT_EQ(s.P.Sheet(2)->Description(), "desc a\r\ndesc b\r\n");
  EXPECT_EQ(s.P.Sheet(3)->Aux2(), 3);
  EXPECT_EQ(s.P.Note(4)->AggSheet(), s.P.Sheet(3));
}

TEST(IDLoadTest, RecordsAreAddedWithoutIndexAndReferencesStillResolveByNumber) {
  // Declared before the container, so the mode stays on until the project has been destroyed and
  // is switched off only after that.
  TIDLoadGuard guard(true);
  TContainer p;
  p.LoadProject(Fixture("Plan.jex"));
  EXPECT_FALSE(p.IsModified());
  ASSERT_EQ(p.NoteCount(), 3);
  // Without this mode the same note refers to sheet 1, as the fixture test shows. Here the
  // aggregated sheet stays null, while the references of positions, attachments and links are
  // still set.
  EXPECT_EQ(p.Note(1)->AggSheet(), nullptr);
  EXPECT_EQ(p.Note(1)->Index(), -1);
  EXPECT_EQ(p.Sheet(1)->Index(), -1);
  EXPECT_EQ(p.Position(2)->Note(), p.Note(2));
  EXPECT_EQ(p.Position(2)->Index(), -1);
  EXPECT_EQ(p.Attachment(1)->Note(), p.Note(2));
  EXPECT_EQ(p.Link(1)->Relation(), p.Relation(1));
  // The link exists and can be reached by its place in the pool, but its index is not set, so a
  // search by index finds nothing and returns null.
  EXPECT_EQ(p.LinkWithIndex(1), nullptr);
}
