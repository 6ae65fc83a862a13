// Copying a glyph's visual hinting program from another font: every zone and stem the
// program names is mapped to the matching zone or stem of this context's font, which gains
// the zones and stems it lacks. Point parameters stay as they are.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "truetype/tt_hint_commands.h"
#include "truetype/tt_interpreter.h"

namespace fontlib {

namespace {

constexpr int32_t kMostZonesOfAKind = 12;
// Source zone and stem numbers the maps cover; commands naming others stay unchanged.
constexpr int32_t kMapSize = 64;
constexpr int32_t kNotLookedUp = -1;
constexpr int32_t kNoZone = -2;

struct ZoneTarget {
  int32_t state = kNotLookedUp;  // kNotLookedUp, kNoZone, or 0 when found
  bool bottom = false;
  int32_t index = 0;
};

class Importer {
 public:
  Importer(TTH_INTERPRETER& destination, TTH_INTERPRETER& source, FONT& sourceFont)
      : dst_(destination), src_(source), sourceFont_(sourceFont) {
    hStemMap_.assign(kMapSize, -2);
    vStemMap_.assign(kMapSize, -2);
    zoneMap_.assign(kMapSize, ZoneTarget{});
  }

  void Run() {
    for (int32_t i = 0; i < src_.CommandCount(); ++i) {
      TTH_COMMAND* c = src_.Command(i);
      switch (c->code) {
        case kTthALIGNTOP:
          ZoneStep(i, src_.bottomZonesFU.count + c->parameters[1]);
          break;
        case kTthALIGNBOTTOM:
          ZoneStep(i, c->parameters[1]);
          break;
        case kTthSINGLELINKH:
        case kTthDOUBLELINKH:
          StemStep(c, false);
          break;
        case kTthSINGLELINKV:
        case kTthDOUBLELINKV:
          StemStep(c, true);
          break;
        default:
          break;
      }
    }
  }

 private:
  void ToAlignment(int32_t i) {
    TTH_COMMAND*& slot = src_.commands.data[i];
    TTH_COMMAND* replacement = new TTH_COMMAND_ALIGNV(slot->parameters[0], 0);
    delete slot;
    slot = replacement;
  }

  void ZoneStep(int32_t i, int32_t k) {
    if (k < 0 || k >= kMapSize || k >= src_.bottomZonesFU.count + src_.topZonesFU.count) return;
    TTH_COMMAND* c = src_.Command(i);
    ZoneTarget& target = zoneMap_[static_cast<size_t>(k)];
    if (target.state == kNotLookedUp) Look(k, &target);
    if (target.state == kNoZone) {
      ToAlignment(i);
    } else {
      c->parameters[1] = target.index;
    }
  }

  void Look(int32_t k, ZoneTarget* target) {
    const bool bottom = k < src_.bottomZonesFU.count;
    const int32_t bottoms = dst_.bottomZonesFU.count;
    for (int32_t d = 0; d < bottoms + dst_.topZonesFU.count; ++d) {
      // Zones of the other kind are never matched, even with the same position and width.
      if ((d < bottoms) != bottom) continue;
      const int32_t r = dst_.CompareZones(src_, d, k);
      if (r <= 0) continue;
      const int32_t index = bottom ? d : d - bottoms;
      if (r == 3)
        Widen(bottom, index,
              bottom ? src_.bottomZonesFU.data[k]
                     : src_.topZonesFU.data[k - src_.bottomZonesFU.count]);
      *target = ZoneTarget{0, bottom, index};
      return;
    }
    ITEMARRAY<TTH_ZONE>& list = bottom ? dst_.bottomZonesFU : dst_.topZonesFU;
    const int32_t n = list.count;
    if (n >= kMostZonesOfAKind) {
      target->state = kNoZone;
      return;
    }
    const TTH_ZONE s =
        bottom ? src_.bottomZonesFU.data[k] : src_.topZonesFU.data[k - src_.bottomZonesFU.count];
    list.Append(&s, 1);
    if (dst_.font != nullptr) {
      ITEMARRAY<TT_ZONE>& records =
          bottom ? dst_.font->ttInfo.bottomZones : dst_.font->ttInfo.topZones;
      TT_ZONE z;
      z.Clear();
      z.position = static_cast<int16_t>(s.position);
      z.width = static_cast<int16_t>(s.width);
      std::snprintf(z.name, sizeof z.name, "%s: %d", bottom ? "b" : "t", records.count);
      records.Append(&z, 1);
    }
    *target = ZoneTarget{0, bottom, n};
  }

  // The destination zone grows to cover the source zone (in the context only).
  void Widen(bool bottom, int32_t index, const TTH_ZONE& s) {
    TTH_ZONE& d = bottom ? dst_.bottomZonesFU.data[index] : dst_.topZonesFU.data[index];
    if (bottom) {
      const int32_t position = std::max(s.position, d.position);
      d.width =
          static_cast<int16_t>(position - std::min(s.position - s.width, d.position - d.width));
      d.position = static_cast<int16_t>(position);
    } else {
      const int32_t position = std::min(s.position, d.position);
      d.width =
          static_cast<int16_t>(std::max(s.position + s.width, d.position + d.width) - position);
      d.position = static_cast<int16_t>(position);
    }
  }

  void StemStep(TTH_COMMAND* c, bool horizontal) {
    const int32_t s = c->parameters[2];
    std::vector<int32_t>& map = horizontal ? hStemMap_ : vStemMap_;
    ITEMARRAY<int32_t>& srcStems = horizontal ? src_.hStemsFU : src_.vStemsFU;
    if (s < 0 || s >= kMapSize || s >= srcStems.count) return;
    int32_t& target = map[static_cast<size_t>(s)];
    if (target < 0) {
      ITEMARRAY<int32_t>& stems = horizontal ? dst_.hStemsFU : dst_.vStemsFU;
      for (int32_t j = 0; j < stems.count && target < 0; ++j) {
        if ((horizontal ? dst_.SameHStem(src_, j, s) : dst_.SameVStem(src_, j, s)) == 1) target = j;
      }
      if (target < 0) {
        target = stems.count;
        stems.Append(&srcStems.data[s], 1);
        const ITEMARRAY<TT_STEM>& from =
            horizontal ? sourceFont_.ttInfo.hStems : sourceFont_.ttInfo.vStems;
        if (dst_.font != nullptr && s < from.count) {
          TT_STEM copy = from.data[s];
          (horizontal ? dst_.font->ttInfo.hStems : dst_.font->ttInfo.vStems).Append(&copy, 1);
        }
      }
    }
    c->parameters[2] = target;
  }

  TTH_INTERPRETER& dst_;
  TTH_INTERPRETER& src_;
  FONT& sourceFont_;
  std::vector<ZoneTarget> zoneMap_;
  std::vector<int32_t> hStemMap_, vStemMap_;
};

}  // namespace

void TTH_INTERPRETER::ImportProgram(FONT* sourceFont, GLYPH* g, ITEMARRAY<GLYPH*>* glyphList) {
  if (sourceFont == nullptr || g == nullptr || g->ttInstructions == nullptr ||
      g->ttInstructionCount == 0)
    return;
  TTH_INTERPRETER source;
  source.LoadFontHints(sourceFont);
  source.LoadGlyph(g,
                   glyphList != nullptr ? glyphList : (font != nullptr ? font->glyphs : nullptr));
  source.LoadProgram(g);
  Importer(*this, source, *sourceFont).Run();
  source.StoreProgram(g);
}

}  // namespace fontlib
