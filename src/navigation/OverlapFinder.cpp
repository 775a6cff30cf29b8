/*
 * Compares captions with plain nested loops, without sorting or removing duplicates, so the order
 * and the repeats of the input carry through.
 */
#include "OverlapFinder.h"

std::vector<std::string> OverlapCaptions(const std::vector<TCaptionList>& sheetsA,
                                         const std::vector<TCaptionList>& sheetsB) {
  std::vector<std::string> found;
  // A caption once below B and twice below the A sheets is listed twice.
  for (const TCaptionList& b : sheetsB)
    for (const std::string& caption : b)
      for (const TCaptionList& a : sheetsA)
        for (const std::string& other : a)
          if (other == caption)
            found.push_back(caption);
  return found;
}

int OverlapDragNode(const std::vector<std::string>& chosenEntries, const TCaptionList& nodeCaptions) {
  // Overwritten by each match.
  int found = -1;
  for (const std::string& entry : chosenEntries)
    for (int i = 0, n = static_cast<int>(nodeCaptions.size()); i < n; ++i)
      if (nodeCaptions[static_cast<std::size_t>(i)] == entry)
        found = i;
  return found;
}
