// The two orders of the navigator tree.
#include "NavSort.h"
#include "FakeTreeControl.h"
#include "NavFixture.h"
#include "NavTree.h"
#include "Settings.h"
#include "TestPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Captions = std::vector<std::string>;

// A line holds an identifier, a caption and further data, separated by the byte 0xFF. Mode 1 has
// one more number before the caption, and mode 3 starts with a line that is not an entry: its 5
// for Alpha is ignored and the 2 from the next line counts.
TEST(ChronoKeys, ReadsIdentifierAndCaptionPerFileKind) {
  struct Case {
    const char* Name;
    int Mode;
    std::string Data;
    std::string Caption;
    int Key; // -1: absent
  } cases[] = {
      {"note file", 2,
       "0\xFF"
       "B\xFFx\r\n1\xFF"
       "A\xFFy\r\n",
       "A", 1},
      {"later line overrides", 2,
       "3\xFF"
       "A\xFF\r\n7\xFF"
       "A\xFF\r\n",
       "A", 7},
      {"caption must match exactly", 2,
       "3\xFF"
       "a\xFF\r\n",
       "A", -1},
      {"attachment file skips the note number", 1,
       "4\xFF"
       "9\xFF"
       "Doc\xFFpath\r\n",
       "Doc", 4},
      {"sheet file skips its header line", 3,
       "5\xFF"
       "Alpha\xFF\r\n2\xFF"
       "Alpha\xFF\r\n",
       "Alpha", 2},
      {"last line without line end", 2,
       "0\xFF"
       "B\xFF\r\n6\xFF"
       "A\xFFz",
       "A", 6},
  };
  for (const Case& c : cases) {
    const TChronoKeyTable table = ReadChronoKeys(c.Data, c.Mode);
    const auto it = table.Keys.find(c.Caption);
    EXPECT_EQ(it == table.Keys.end() ? -1 : it->second, c.Key) << c.Name;
  }
  // The first line has the identifier x1, the second a valid 2 for the same caption. A must still
  // be listed in Bad, so a good line does not hide a broken one.
  const TChronoKeyTable bad = ReadChronoKeys("x1\xFF"
                                             "A\xFF\r\n2\xFF"
                                             "A\xFF\r\n",
                                             2);
  EXPECT_TRUE(bad.Bad.count("A"))
      << "a broken identifier is remembered even when a later line is fine";
}

// The name is cut at its first dot, so Plan.second.jex gives Plan_Att.dat and not
// Plan.second_Att.dat.
TEST(ChronoKeys, DataFileFollowsTheProjectFileName) {
  EXPECT_EQ(ChronoDataFile("/p/Plan.second.jex", 1), "/p/Plan_Att.dat");
  EXPECT_EQ(ChronoDataFile("/p/Plan.jex", 2), "/p/Plan_Not.dat");
  EXPECT_EQ(ChronoDataFile("/p/Plan.jex", 3), "/p/Plan_Sht.dat");
}

class ChronoSortTest : public ::testing::Test {
protected:
  QTemporaryDir Dir;
  // Members are destroyed in reverse order, so Nav goes before the tree and the project it is
  // attached to. Keep this order when adding members.
  TNavFixture F;
  TFakeTree Tree;
  TNavTree Nav;
  TScopedTestPrompter Prompts;

  void SetUp() override {
    TSettings().WriteString(SettingNames::LastProject, Dir.filePath(QStringLiteral("Plan.jex")));
    Nav.Attach(&F.P, &Tree);
  }
  void TearDown() override { TSettings().DeleteValue(SettingNames::LastProject); }
  // Opening for writing replaces earlier content, and the file is closed when f goes out of scope,
  // so a sort started afterwards reads the complete data.
  void WriteNotes(const QByteArray& bytes) {
    QFile f(Dir.filePath(QStringLiteral("Plan_Not.dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // The navigator's chronological sort command on the fake tree.
  void SortNotes() {
    TChronoSorter sorter(Tree, 2);
    // Prepare comes before the sort because the comparator relies on the keys it loads. The sort
    // then covers the whole tree from the top, so the comparator also meets nodes outside the
    // Notes branch and must leave their order alone.
    sorter.Prepare(Nav.NotesNode);
    Tree.SortChildren(
        nullptr, [&](auto a, auto b) { return sorter.TV_ContainerCompare(a, b); }, true);
  }
};

TEST_F(ChronoSortTest, SavedIdentifiersOrderTheBranchAndNewItemsComeFirst) {
  // Saved: B with identifier 0, A with 1. "Beta" (aggregation) and the new C were never saved.
  WriteNotes("0\xFF"
             "B\xFF..\r\n1\xFF"
             "A\xFF..\r\n");
  // Only the caption in the tree changes, which is enough because the keys are looked up by
  // caption. A has key 1, B has 0 and C, being absent, gets 0 too; B and C tie and keep their
  // order, giving B, C, A.
  Tree.SetCaption(Tree.Child(Nav.NotesNode, 2), "C");
  SortNotes();
  EXPECT_EQ(Tree.Captions(Nav.NotesNode), (Captions{"B", "C", "A"}));
  EXPECT_EQ(Tree.Captions(Nav.Root), (Captions{"Attachments", "Notes", "Sheets"}));
  EXPECT_EQ(Tree.Captions(Tree.Child(Nav.SheetsNode, 0)), (Captions{"A", "B", "Beta"}))
      << "other levels stay";
  EXPECT_TRUE(Prompts.Messages.isEmpty());
}

TEST_F(ChronoSortTest, BranchesKeepTheirOrderUnderEveryMode) {
  // The swapped comparison puts the branches in descending order, so the first pass has real work
  // to do; the later modes must then leave the result as it is. No Prepare is needed, as the order
  // of the branches uses no saved keys.
  Tree.SortChildren(
      Nav.Root, [&](auto a, auto b) { return Tree.Caption(b).compare(Tree.Caption(a)); }, false);
  ASSERT_EQ(Tree.Captions(Nav.Root), (Captions{"Sheets", "Notes", "Attachments"}));
  for (int mode = 0; mode <= 3; ++mode) {
    TChronoSorter sorter(Tree, mode);
    Tree.SortChildren(
        nullptr, [&](auto a, auto b) { return sorter.TV_ContainerCompare(a, b); }, true);
    EXPECT_EQ(Tree.Captions(Nav.Root), (Captions{"Attachments", "Notes", "Sheets"})) << mode;
  }
}

// A sort compares many pairs, yet a missing file or a bad identifier may produce only one message,
// and the notes keep the order they had.
TEST_F(ChronoSortTest, UnusableFileIsReportedOnceAndLosesNoNode) {
  struct Case {
    const char* Name;
    bool Write;
    QByteArray Data;
  } cases[] = {{"missing file", false, {}},
               {"identifier not a number", true,
                "0\xFF"
                "B\xFF\r\nz\xFF"
                "A\xFF\r\n"}};
  for (const Case& c : cases) {
    // The missing file case needs the directory without a data file, so an old one is removed
    // before each round.
    QFile::remove(Dir.filePath(QStringLiteral("Plan_Not.dat")));
    if (c.Write)
      WriteNotes(c.Data);
    Prompts.Messages.clear();
    const Captions before = Tree.Captions(Nav.NotesNode);
    SortNotes();
    EXPECT_EQ(Prompts.Messages.size(), 1) << c.Name;
    EXPECT_EQ(Tree.Captions(Nav.NotesNode), before) << c.Name;
  }
  // Messages are cleared in each round, so this reads the one from the last case, where the
  // identifier is z.
  EXPECT_TRUE(Prompts.Messages.first().Text.contains(QStringLiteral("not a valid integer")));
}

// Each pair is compared both ways, as a sort needs opposite signs for swapped arguments. By plain
// character codes Banana would precede apple, since capitals come before small letters. Captions
// that differ only in case compare as equal.
TEST(AlphaOrder, IgnoresCase) {
  const std::vector<std::pair<std::string, std::string>> before = {
      {"apple", "Banana"}, {"Apple", "banana"}, {"alpha", "Beta"}, {"Zebra", "zoo"}};
  for (const auto& [a, b] : before) {
    EXPECT_LT(CompareCaptionsIgnoringCase(a, b), 0) << a << " " << b;
    EXPECT_GT(CompareCaptionsIgnoringCase(b, a), 0) << a << " " << b;
  }
  EXPECT_EQ(CompareCaptionsIgnoringCase("Same", "same"), 0);
}
