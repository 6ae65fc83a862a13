// A font's glyph numbers keyed by their glyph names: an open-addressed table (a power of two
// in size, at most half full) that answers a name in about one probe. It holds glyph numbers
// only, so it is valid while the font's glyphs and their names stay as they are.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "bytes/fnv_hash.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib {

class GlyphNameSlots {
 public:
  explicit GlyphNameSlots(const FONT& font) : font_(font) {
    size_t size = 16;
    while (size < 2 * static_cast<size_t>(font.GlyphCount())) size *= 2;
    slots_.assign(size, Slot{});
  }

  // Enters glyph g under its name. A glyph without a name is not entered; a name held
  // already keeps its glyph, which is returned. -1 when g was entered or has no name.
  int32_t Enter(int32_t g) {
    const char* name = NameOf(g);
    if (name == nullptr) return -1;
    const uint32_t hash = bytes::Fnv1a(name);
    Slot& slot = slots_[At(name, hash)];
    if (slot.glyph >= 0) return slot.glyph;
    slot = Slot{hash, g};
    return -1;
  }

  // The glyph held under the name, or -1.
  int32_t Find(const char* name) const { return name != nullptr ? slots_[At(name, bytes::Fnv1a(name))].glyph : -1; }

  // Holds glyph g (which bears this name) under the name in place of the one entered first.
  void Replace(const char* name, int32_t g) { slots_[At(name, bytes::Fnv1a(name))].glyph = g; }

 private:
  // A glyph number with the hash of its name, which spares most name comparisons.
  struct Slot {
    uint32_t hash = 0;
    int32_t glyph = -1;
  };

  const char* NameOf(int32_t g) const {
    const GLYPH* glyph = font_.GetGlyph(g);
    return glyph != nullptr ? glyph->GetName() : nullptr;
  }

  // The slot holding the name, or the free slot where it would go.
  size_t At(const char* name, uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.glyph < 0 || (slot.hash == hash && std::strcmp(NameOf(slot.glyph), name) == 0)) return at;
    }
  }

  const FONT& font_;
  std::vector<Slot> slots_;
};

}  // namespace fontlib
