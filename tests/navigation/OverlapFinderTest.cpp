// The overlap rules on their own: captions below two sheets, and the note a drag carries.
#include "OverlapFinder.h"

#include <gtest/gtest.h>

// Checks two functions that work on plain caption lists, without a window or project.
// OverlapCaptions gives one result for each equal pair, in the order of B, so a caption twice on
// one side and once on the other appears twice. OverlapDragNode turns the chosen captions into one
// node index, or -1 when none matches.
TEST(OverlapFinder, CaptionsBelowBothSheetsInTheOrderOfTheSecond) {
  struct Case {
    const char* Name;
    std::vector<TCaptionList> A, B;
    std::vector<std::string> Expected;
  } cases[] = {
      {"one shared", {{"P", "Q"}}, {{"Q", "R"}}, {"Q"}},
      {"order of B", {{"P", "Q", "R"}}, {{"R", "P"}}, {"R", "P"}},
      {"twice below A", {{"Q", "P", "Q"}}, {{"Q"}}, {"Q", "Q"}},
      {"twice below B", {{"Q"}}, {{"Q", "Q"}}, {"Q", "Q"}},
      {"same sheet", {{"P", "Q"}}, {{"P", "Q"}}, {"P", "Q"}},
      {"two sheets A", {{"P"}, {"P", "Q"}}, {{"P", "Q"}}, {"P", "P", "Q"}},
      {"two entries B", {{"P"}}, {{"P"}, {"P"}}, {"P", "P"}},
      {"case counts", {{"p"}}, {{"P"}}, {}},
      {"nothing below A", {{}}, {{"P"}}, {}},
      {"no sheet A", {}, {{"P"}}, {}},
      {"no sheet B", {{"P"}}, {}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OverlapCaptions(c.A, c.B), c.Expected) << c.Name;
}

TEST(OverlapFinder, DragTakesTheLastMatchOfTheLastMatchingEntry) {
  const TCaptionList nodes{"A", "B", "A", "C"};
  struct Case {
    std::vector<std::string> Chosen;
    int Expected;
  } cases[] = {
      {{}, -1},         {{"Z"}, -1},         {{"B"}, 1},      {{"A"}, 2} /* the later node */,
      {{"A", "B"}, 1},  {{"B", "A"}, 2},     {{"C", "Z"}, 3} /* an unmatched entry changes nothing */,
  };
  // The order of choosing decides before the node order: A then B gives 1, though A also stands at
  // 2, while B then A gives 2, the later of A's nodes 0 and 2.
  for (const Case& c : cases)
    EXPECT_EQ(OverlapDragNode(c.Chosen, nodes), c.Expected) << c.Chosen.size();
}
