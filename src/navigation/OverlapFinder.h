#pragma once
// Which notes lie on two sheets at once, worked out from the captions below the sheets' nodes
// in the navigator tree. Notes are matched by caption, not by identity: two notes of the same
// name count as the same note. Plain C++, so the rules are tested without any window.
#include <string>
#include <vector>

// The captions below each sheet node, in tree order.
using TCaptionList = std::vector<std::string>;

// For each sheet B in order, each caption below it that equals a caption below one of the
// sheets A, once per equal pair: the captions of the notes on both.
std::vector<std::string> OverlapCaptions(const std::vector<TCaptionList>& sheetsA,
                                         const std::vector<TCaptionList>& sheetsB);

// The note a drag from the overlap list carries: going through the chosen entries in order and,
// for each, through the note nodes in pool order, the last node whose caption equals the entry.
// Gives that node's index in nodeCaptions, or -1 when no entry matches.
int OverlapDragNode(const std::vector<std::string>& chosenEntries, const TCaptionList& nodeCaptions);
