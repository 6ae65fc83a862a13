// Small GSUB, GPOS and 'kern' tables for tests: a blob of big-endian fields whose 16-bit (or
// 32-bit) offsets point at child blobs, laid out after it when the blob is flattened. Offsets
// count from the start of the blob that holds them, as in the tables.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace fontlib::layout::testing {

struct Blob {
  std::vector<uint8_t> bytes;
  std::vector<std::pair<size_t, std::pair<int, Blob>>> children;  // (offset field position, (width, child))

  Blob& U8(uint32_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Blob& U16(uint32_t v) {
    bytes.push_back(static_cast<uint8_t>(v >> 8));
    bytes.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Blob& U16s(std::initializer_list<uint32_t> values) {
    for (uint32_t v : values) U16(v);
    return *this;
  }
  Blob& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
  Blob& Tag(const char* t) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(t[i]));
    return *this;
  }
  Blob& Off16(const Blob& child) { return Offset(2, child); }
  Blob& Off32(const Blob& child) { return Offset(4, child); }
  std::vector<uint8_t> Flatten() const {
    std::vector<uint8_t> out = bytes;
    for (const auto& [at, kid] : children) {
      std::vector<uint8_t> flat = kid.second.Flatten();
      const size_t offset = out.size();
      for (int i = 0; i < kid.first; ++i) out[at + i] = static_cast<uint8_t>(offset >> (8 * (kid.first - 1 - i)));
      out.insert(out.end(), flat.begin(), flat.end());
    }
    return out;
  }

 private:
  Blob& Offset(int width, const Blob& child) {
    children.push_back({bytes.size(), {width, child}});
    for (int i = 0; i < width; ++i) bytes.push_back(0);
    return *this;
  }
};

// Coverage format 1 of the glyph ids.
inline Blob Coverage(std::initializer_list<uint32_t> ids) {
  Blob b;
  b.U16(1).U16(static_cast<uint32_t>(ids.size())).U16s(ids);
  return b;
}

// A GSUB or GPOS table from its three lists.
inline std::vector<uint8_t> LayoutTable(const Blob& scripts, const Blob& features, const Blob& lookups) {
  Blob t;
  t.U32(0x00010000).Off16(scripts).Off16(features).Off16(lookups);
  return t.Flatten();
}

// A lookup of a type and flag with its subtables.
inline Blob Lookup(uint32_t type, uint32_t flag, std::initializer_list<Blob> subtables) {
  Blob b;
  b.U16(type).U16(flag).U16(static_cast<uint32_t>(subtables.size()));
  for (const Blob& s : subtables) b.Off16(s);
  return b;
}

inline Blob List(std::initializer_list<Blob> items) {
  Blob b;
  b.U16(static_cast<uint32_t>(items.size()));
  for (const Blob& i : items) b.Off16(i);
  return b;
}

// A FeatureList or ScriptList: tagged records.
inline Blob TaggedList(std::initializer_list<std::pair<const char*, Blob>> records) {
  Blob b;
  b.U16(static_cast<uint32_t>(records.size()));
  for (const auto& [tag, item] : records) b.Tag(tag).Off16(item);
  return b;
}

inline Blob Feature(std::initializer_list<uint32_t> lookups) {
  Blob b;
  b.U16(0).U16(static_cast<uint32_t>(lookups.size())).U16s(lookups);
  return b;
}

inline Blob LangSys(uint32_t required, std::initializer_list<uint32_t> features) {
  Blob b;
  b.U16(0).U16(required).U16(static_cast<uint32_t>(features.size())).U16s(features);
  return b;
}

// A Script with a default language system.
inline Blob Script(const Blob& defaultLangSys) {
  Blob b;
  b.Off16(defaultLangSys).U16(0);
  return b;
}

}  // namespace fontlib::layout::testing
