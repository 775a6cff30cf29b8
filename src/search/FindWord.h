#pragma once
// Whether a word occurs in a text, byte for byte. Searches read every note text of a project,
// mostly to the end (a word that matches nothing), so this is the inner loop of a search.
#include <string_view>

namespace search {

bool Contains(std::string_view text, std::string_view word);

}  // namespace search
