/*
 * Caches united outlines in one process-wide map, keyed by the raw bytes of the request. Find and
 * Keep build the key with the same KeyOf, so a lookup matches only a bit-identical request. Keep
 * also tracks the size of keys and answers and empties the whole store before it would exceed the
 * limit.
 */
#include "fontlib/glyph/united_paths.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace fontlib {
namespace {

// Bytes of keys and answers kept at most; a large font's outlines take a few megabytes.
constexpr size_t kMostKeptBytes = size_t{64} << 20;

struct Store {
  std::unordered_map<std::string, std::vector<OverlapPath>> answers;
  size_t bytes = 0;
};

Store& Kept() {
  static Store store;
  return store;
}

template <class T>
void Put(std::string* key, const T& value) {
  // Copies the object's bytes, so T must hold no padding or pointers, which would make equal
  // requests differ.
  key->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Every bit of the request: the service, the rule and each path's points, exactly.
std::string KeyOf(OverlapService service, const std::vector<OverlapPath>& in, bool evenOdd) {
  size_t size = sizeof service + sizeof evenOdd;
  for (const OverlapPath& path : in) {
    size += sizeof path.segments.size() + sizeof path.start +
            path.segments.size() * (sizeof(OverlapSegment::kind) + sizeof(OverlapSegment::pts));
  }
  std::string key;
  key.reserve(size);
  Put(&key, service);
  Put(&key, evenOdd);
  for (const OverlapPath& path : in) {
    // The segment count marks where each path ends; without it, differently divided paths could
    // give the same key.
    Put(&key, path.segments.size());
    Put(&key, path.start);
    for (const OverlapSegment& s : path.segments) {
      Put(&key, s.kind);
      Put(&key, s.pts);
    }
  }
  return key;
}

size_t BytesOf(const std::vector<OverlapPath>& paths) {
  size_t n = 0;
  for (const OverlapPath& path : paths) n += sizeof path + path.segments.size() * sizeof(OverlapSegment);
  return n;
}

}  // namespace

const std::vector<OverlapPath>* FindUnitedPaths(OverlapService service,
                                                const std::vector<OverlapPath>& in, bool evenOdd) {
  const Store& store = Kept();
  // Saves building a key, which can be large, when nothing can match.
  if (store.answers.empty()) return nullptr;
  const auto found = store.answers.find(KeyOf(service, in, evenOdd));
  return found != store.answers.end() ? &found->second : nullptr;
}

void KeepUnitedPaths(OverlapService service, const std::vector<OverlapPath>& in, bool evenOdd,
                     const std::vector<OverlapPath>& united) {
  std::string key = KeyOf(service, in, evenOdd);
  const size_t bytes = key.size() + BytesOf(united);
  // Such an answer would not fit even in an empty store, so the others are not dropped for it.
  if (bytes > kMostKeptBytes) return;
  Store& store = Kept();
  // With 60 MiB kept, a 5 MiB entry clears everything and the total restarts at 5 MiB. Pointers
  // returned by FindUnitedPaths dangle after this.
  if (store.bytes + bytes > kMostKeptBytes) ForgetUnitedPaths();
  // emplace leaves an existing answer in place, and its bytes must not be counted twice.
  if (store.answers.emplace(std::move(key), united).second) store.bytes += bytes;
}

void ForgetUnitedPaths() {
  Store& store = Kept();
  store.answers.clear();
  store.bytes = 0;
}

}  // namespace fontlib
