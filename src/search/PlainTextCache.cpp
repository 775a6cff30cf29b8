#include "PlainTextCache.h"

#include "Cp1252Lower.h"

#include <map>

TPlainTextCache::TEntry& TPlainTextCache::Entry(const void* item, std::uint64_t stamp, const std::string& rich) {
  return Refresh(FEntries[item], stamp, rich);
}

TPlainTextCache::TEntry& TPlainTextCache::Entry(const void* item, std::uint64_t stamp, const std::string& rich,
                                                TPlace place) {
  if (place.Lane < 0 || place.Lane >= LaneCount) return Entry(item, stamp, rich);
  auto& places = FPlaces[static_cast<std::size_t>(place.Lane)];
  if (place.Pos < places.size() && places[place.Pos].first == item)
    return Refresh(*places[place.Pos].second, stamp, rich);
  TEntry& e = FEntries[item];
  if (place.Pos >= places.size()) places.resize(place.Pos + 1, {nullptr, nullptr});
  places[place.Pos] = {item, &e};
  return Refresh(e, stamp, rich);
}

TPlainTextCache::TEntry& TPlainTextCache::Refresh(TEntry& e, std::uint64_t stamp, const std::string& rich) {
  if (e.Stamp != stamp || stamp == 0) {
    e.Stamp = stamp;
    e.Plain = FProvider ? FProvider(rich) : rich;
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

const std::string& TPlainTextCache::Plain(const void* item, std::uint64_t stamp, const std::string& rich,
                                          TPlace place) {
  return Entry(item, stamp, rich, place).Plain;
}

const std::string& TPlainTextCache::Lower(const void* item, std::uint64_t stamp, const std::string& rich,
                                          TPlace place) {
  return LowerOf(Entry(item, stamp, rich, place));
}

const std::string& TPlainTextCache::LowerOf(TEntry& e) {
  if (!e.HasLower) {
    cp1252::LowerInto(e.Plain, e.Lower);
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
  std::weak_ptr<TPlainTextCache>& slot = caches[project];
  std::shared_ptr<TPlainTextCache> cache = slot.lock();
  if (!cache) {
    cache = std::make_shared<TPlainTextCache>(provider);
    slot = cache;
  }
  return cache;
}
