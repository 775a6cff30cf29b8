#pragma once
// TPlainTextCache: the text a user reads in a note's body or a sheet's description, kept per
// item so that repeated searches convert each rich text once. Stored texts are RTF documents;
// searching their markup would find "par" or "fonttbl" in every note and miss letters the RTF
// holds as escapes. The converter lives in a window-side layer (the engine stays free of the
// toolkit), so it is handed in as a function. An entry is valid while the item's text stamp is
// the one it was built from; stamps are never reused, so a freed item's address taken by a new
// item cannot revive a stale entry.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TContainer;

// Which pairs of neighbouring bytes occur in a text, case-folded and hashed to 512 bits. A word
// with a pair the text lacks cannot occur in it (whatever the case rules of the search: a
// case-sensitive hit is a hit of the folded word as well), so a search passes over most
// texts without reading them.
class TPairSet {
public:
  static unsigned Hash(unsigned char a, unsigned char b) { return (a * 31u + b) & 511u; }
  // The set of a text (folded here).
  static TPairSet Of(std::string_view text);
  // The hashes of a word's pairs (folded here).
  static std::vector<unsigned short> HashesOf(std::string_view word);

  void Add(unsigned hash) { FBits[hash >> 6] |= std::uint64_t{1} << (hash & 63); }
  bool Has(unsigned hash) const { return (FBits[hash >> 6] >> (hash & 63)) & 1; }
  bool HasAll(const std::vector<unsigned short>& hashes) const {
    for (unsigned short h : hashes)
      if (!Has(h)) return false;
    return true;
  }

private:
  std::array<std::uint64_t, 8> FBits{};
};

// A cached text with the pairs that occur in it.
struct TCachedText {
  std::string_view Text;
  const TPairSet* Pairs = nullptr;
};

class TPlainTextCache {
public:
  // RTF in, UTF-8 plain text out.
  using TProvider = std::function<std::string(const std::string& rtf)>;

  // Without a provider the stored text is searched as it is.
  explicit TPlainTextCache(TProvider provider = {}) : FProvider(std::move(provider)) {}

  // The plain text of the item's text, built when the stamp differs from the cached one.
  const std::string& Plain(const void* item, std::uint64_t stamp, const std::string& rich);
  // The same case-folded.
  const std::string& Lower(const void* item, std::uint64_t stamp, const std::string& rich);

  // Where a search meets the item: which pool (Lane, below LaneCount) and the item's position in
  // it. Searches walk the same pools in the same order every time, so the entry met at a
  // position the last time is tried before any hash lookup; that lookup per item was a large
  // part of a search that matches nothing.
  static constexpr int LaneCount = 2;
  struct TPlace {
    int Lane = 0;
    std::size_t Pos = 0;
  };
  // The views stay valid until the cache is next used.
  TCachedText Plain(const void* item, std::uint64_t stamp, const std::string& rich, TPlace place);
  TCachedText Lower(const void* item, std::uint64_t stamp, const std::string& rich, TPlace place);

  // Drops the entries of items for which `live` is false (deleted items).
  void Retain(const std::function<bool(const void*)>& live);

  std::size_t Size() const { return FEntries.size(); }
  // Conversions done so far (for tests: a second search must not convert again).
  std::uint64_t Conversions() const { return FConversions; }

  // One cache per project, shared by every search window and export over it. Entries of a
  // replaced project simply go stale (its items' stamps are never seen again).
  static std::shared_ptr<TPlainTextCache> ForProject(const TContainer* project, const TProvider& provider);

private:
  struct TEntry {
    std::uint64_t Stamp = 0;
    bool HasLower = false;
    std::string Plain;
    std::string Lower;
    TPairSet Pairs;
  };
  TEntry& Entry(const void* item, std::uint64_t stamp, const std::string& rich);
  // What a search met at a position: the texts are read from here without touching the entry
  // while the item and its stamp are the same.
  struct TSlot {
    const void* Item = nullptr;
    TEntry* Entry = nullptr;
    std::uint64_t Stamp = 0;
    std::string_view Plain;
    std::string_view Lower;
    bool HasLower = false;
    const TPairSet* Pairs = nullptr;
  };
  TSlot& Slot(const void* item, std::uint64_t stamp, const std::string& rich, TPlace place);
  const std::string& LowerOf(TEntry& e);
  TEntry& Refresh(TEntry& e, std::uint64_t stamp, const std::string& rich);

  TProvider FProvider;
  // Node-based: entry addresses stay valid while other entries come and go; FPlaces relies on it
  // and is emptied whenever entries are erased.
  std::unordered_map<const void*, TEntry> FEntries;
  std::array<std::vector<TSlot>, LaneCount> FPlaces;
  std::uint64_t FConversions = 0;
};
