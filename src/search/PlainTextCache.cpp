/*
 * Keeps one converted plain text per item, with its case-folded form and the set of its byte
 * pairs, and converts again when the caller's stamp differs. Calls without a place look the item
 * up in a hash map; calls with one first try the slot last filled at that position. The folded
 * form is made on first request, not at conversion. Slots hold pointers and views into the
 * entries, so erasing entries must also empty the slots.
 */
#include "PlainTextCache.h"

#include "CaseFold.h"
#include "Utf8.h"

#include <map>

TPlainTextCache::TEntry& TPlainTextCache::Entry(const void* item, std::uint64_t stamp, const std::string& rich) {
  return Refresh(FEntries[item], stamp, rich);
}

TPlainTextCache::TSlot& TPlainTextCache::Slot(const void* item, std::uint64_t stamp, const std::string& rich,
                                              TPlace place) {
  // The lane is used unchecked as an index, so callers must test its range first, as both place
  // overloads do.
  auto& places = FPlaces[static_cast<std::size_t>(place.Lane)];
  if (place.Pos >= places.size()) places.resize(place.Pos + 1);
  TSlot& slot = places[place.Pos];
  // Stamp 0 is an item that keeps none: its entry is rebuilt every time.
  if (slot.Item == item && slot.Stamp == stamp && stamp != 0) return slot;
  // An item met again at its old position with a new stamp still has its entry here, which spares
  // the hash lookup.
  TEntry& e = slot.Item == item ? *slot.Entry : FEntries[item];
  Refresh(e, stamp, rich);
  // Filled after Refresh(), which may reassign the strings these views point into.
  slot = {item, &e, stamp, e.Plain, e.Lower, e.HasLower, &e.Pairs};
  return slot;
}

TPlainTextCache::TEntry& TPlainTextCache::Refresh(TEntry& e, std::uint64_t stamp, const std::string& rich) {
  if (e.Stamp != stamp || stamp == 0) {
    e.Stamp = stamp;
    e.Plain = FProvider ? FProvider(rich) : rich;
    e.Pairs = TPairSet::Of(e.Plain);
    e.HasLower = false;
    e.Lower.clear();
    e.Lower.shrink_to_fit();
    ++FConversions;
  }
  return e;
}

const std::string& TPlainTextCache::Plain(const void* item, std::uint64_t stamp, const std::string& rich) {
  return Entry(item, stamp, rich).Plain;
}

const std::string& TPlainTextCache::Lower(const void* item, std::uint64_t stamp, const std::string& rich) {
  return LowerOf(Entry(item, stamp, rich));
}

TCachedText TPlainTextCache::Plain(const void* item, std::uint64_t stamp, const std::string& rich, TPlace place) {
  // A lane out of range takes the hash lookup instead and leaves Pairs null.
  if (place.Lane < 0 || place.Lane >= LaneCount) return {Plain(item, stamp, rich)};
  const TSlot& slot = Slot(item, stamp, rich, place);
  return {slot.Plain, slot.Pairs};
}

TCachedText TPlainTextCache::Lower(const void* item, std::uint64_t stamp, const std::string& rich, TPlace place) {
  if (place.Lane < 0 || place.Lane >= LaneCount) return {Lower(item, stamp, rich)};
  TSlot& slot = Slot(item, stamp, rich, place);
  if (!slot.HasLower) {
    slot.Lower = LowerOf(*slot.Entry);
    slot.HasLower = true;
  }
  return {slot.Lower, slot.Pairs};
}

namespace {

// The pairs of a text as folded. ASCII is folded byte by byte as it is read; a text with other
// characters is folded first.
template <class F>
void ForEachFoldedPair(std::string_view text, F&& f) {
  // Declared outside the branch because `text` may view it until the loop ends.
  std::string folded;
  if (!utf8::IsAscii(text)) {
    casefold::FoldInto(text, folded);
    text = folded;
  }
  if (text.empty()) return;
  unsigned prev = casefold::FoldAscii(static_cast<unsigned char>(text[0]));
  for (std::size_t i = 1; i < text.size(); ++i) {
    const unsigned cur = casefold::FoldAscii(static_cast<unsigned char>(text[i]));
    f(TPairSet::Hash(static_cast<unsigned char>(prev), static_cast<unsigned char>(cur)));
    prev = cur;
  }
}

}  // namespace

// Example: "Ab" folds to bytes 97 and 98; 97 * 31 + 98 = 3105, and 3105 & 511 = 33, so bit 33 of
// the first 64-bit word is set.
TPairSet TPairSet::Of(std::string_view text) {
  TPairSet set;
  ForEachFoldedPair(text, [&set](unsigned h) { set.Add(h); });
  return set;
}

// A word of one byte has no pair, so its list is empty and HasAll() accepts any text for it.
std::vector<unsigned short> TPairSet::HashesOf(std::string_view word) {
  std::vector<unsigned short> hashes;
  ForEachFoldedPair(word, [&hashes](unsigned h) { hashes.push_back(static_cast<unsigned short>(h)); });
  return hashes;
}

const std::string& TPlainTextCache::LowerOf(TEntry& e) {
  if (!e.HasLower) {
    casefold::FoldInto(e.Plain, e.Lower);
    e.HasLower = true;
  }
  return e.Lower;
}

void TPlainTextCache::Retain(const std::function<bool(const void*)>& live) {
  std::erase_if(FEntries, [&live](const auto& kv) { return !live(kv.first); });
  for (auto& places : FPlaces) places.clear();
}

std::shared_ptr<TPlainTextCache> TPlainTextCache::ForProject(const TContainer* project, const TProvider& provider) {
  // Held weakly: the cache lives as long as some search of the project holds it.
  static std::map<const TContainer*, std::weak_ptr<TPlainTextCache>> caches;
  std::erase_if(caches, [](const auto& kv) { return kv.second.expired(); });
  // The provider counts only when a cache is made; a live cache keeps the one it has.
  std::weak_ptr<TPlainTextCache>& slot = caches[project];
  std::shared_ptr<TPlainTextCache> cache = slot.lock();
  if (!cache) {
    cache = std::make_shared<TPlainTextCache>(provider);
    slot = cache;
  }
  return cache;
}
