/*
 * Keeps a font's alignment zones in step with its characters' outlines.
 * CharUpdateAlignmentClusters drives it: a character's old top and bottom leave the font's
 * clusters and the new ones enter, then, for character numbers 65 to 122 and a list that is not
 * fixed, FontBuildBlueZones refills the zone list from the largest clusters and
 * FontComputeBlueScale derives a value from the result. The previous edges stored under the
 * character's tags record what the clusters hold for it, so tags and clusters must change
 * together. The list stays sorted and spaced as long as zones enter through BlueZonesInsert.
 */
#include "model/hints/blue_zones.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "model/document/characters.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/hints/clusters.h"
#include "model/paths/path_bounds_memo.h"
#include "model/tag_numbers.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"
#include "runtime/numeric/xform.h"

namespace {

constexpr int32_t kFlagsOffset = 14;  // after the Sortable fields
constexpr Fixed kMargin = 3 * kFixedOne;

struct SampleSet {
  int32_t cluster;
  std::string_view letters;
};
// Bottom edges, then top edges, in the order the clusters are updated.
constexpr SampleSet kBottomSamples[] = {
    {kClusterBaseline, "ABCDEFGHIKLMNOPRSTUVWXYZabcdefhiklmnorstuvwxz"},
    {kClusterDescender, "gjpqy"},
};
// The letters i, j and t are in none of these sets, so their tops reach only kClusterAllTops; J
// and Q count for the cap height but not for the baseline.
constexpr SampleSet kTopSamples[] = {
    {kClusterCapHeight, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {kClusterXHeight, "acegmnopqrsuvwxyz"},
    {kClusterAscender, "bdfhkl"},
};

Fixed Gap() { return InternalToFontUnits(kMargin); }

// Element 0 (the most common) of the font's cluster of the type, as a zone of the kind.
bool MainZone(ObjRef font, int32_t type, uint32_t kind, BlueZoneRecord* zone) {
  ClusterElement e;
  if (!GetNdxCluster(GetClustersOfTypeOf(font, type), 0, &e)) return false;
  *zone = {kind, e.low, e.high};
  return true;
}

ObjRef FontZones(ObjRef font) {
  ObjRef zones = TagObject(font, kTagYZones);
  if (zones != kNullObject && IsKindOf(zones, kClassBlueZone)) return zones;
  zones = ObjectNew(kClassBlueZone);
  PutObject(font, kTagYZones, kTagHandOver, zones);
  return zones;
}

intptr_t BlueZoneTransformMethod(uint32_t self, MessageArgs args) {
  const auto& record = *args.Ptr<const XformRecord>(0);
  for (int32_t i = 0; i < ArrayGetCount(self); ++i) {
    BlueZoneRecord z = BlueZoneAt(self, i);
    z.low = TransformCoord(record, z.low, true);
    z.high = TransformCoord(record, z.high, true);
    BlueZonePut(self, i, z);
  }
  return 0;
}

intptr_t BlueZoneGetFlagsMethod(uint32_t self, MessageArgs) {
  return BlueZonesGetFlags(self);
}
intptr_t BlueZoneSetFlagsMethod(uint32_t self, MessageArgs args) {
  BlueZonesSetFlags(self, args.Int(0));
  return 0;
}

}  // namespace

int32_t BlueZonesGetFlags(ObjRef zones) { return LoadInstanceI32(zones, kFlagsOffset); }
void BlueZonesSetFlags(ObjRef zones, int32_t flags) { StoreInstanceI32(zones, kFlagsOffset, flags); }

// An element takes twelve bytes: kind at 0, low at 4, high at 8, as BlueZonePut writes them. An
// index out of range gives the default record, with kind and both edges 0.
BlueZoneRecord BlueZoneAt(ObjRef zones, int32_t index) {
  BlueZoneRecord z;
  if (index < 0 || index >= ArrayGetCount(zones)) return z;
  const uint8_t* at = ArrayItemPtr(HandleData(zones), index);
  std::memcpy(&z.kind, at, 4);
  std::memcpy(&z.low, at + 4, 4);
  std::memcpy(&z.high, at + 8, 4);
  return z;
}

void BlueZonePut(ObjRef zones, int32_t index, const BlueZoneRecord& z) {
  if (zones == kNullObject || index < 0 || index >= ArrayGetCount(zones)) return;
  uint8_t* at = ArrayItemPtr(HandleData(zones), index);
  std::memcpy(at, &z.kind, 4);
  std::memcpy(at + 4, &z.low, 4);
  std::memcpy(at + 8, &z.high, 4);
}

// Take a gap of 3 and the zones -10..0 and 500..510. A new zone 490..505 stops before the second,
// has its high cut to 497 and goes in as 490..497. A new zone 500..508 stops there too, but its
// high falls to 497, below its low, and it is refused.
bool BlueZonesInsert(ObjRef zones, BlueZoneRecord& zone) {
  if (zone.low == zone.high) {
    zone.low -= GetFontUnitsRatio();
    zone.high += GetFontUnitsRatio();
  }
  const Fixed gap = Gap();
  const int32_t count = ArrayGetCount(zones);
  int32_t i = 0;
  while (i < count && BlueZoneAt(zones, i).low < zone.low) ++i;
  const bool has_previous = i > 0;
  const Fixed previous_high = has_previous ? BlueZoneAt(zones, i - 1).high : 0;
  if (i == count) {
    if (count > 0) zone.low = std::max(zone.low, previous_high + gap);
    if (zone.high < zone.low) return false;
    // The list must grow first, as BlueZonePut ignores an index at the count.
    AtomSetSize(zones, count + 1);
    BlueZonePut(zones, count, zone);
    return true;
  }
  zone.high = std::min(zone.high, BlueZoneAt(zones, i).low - gap);
  if (zone.high < zone.low) return false;
  if (has_previous) {
    zone.low = std::max(zone.low, previous_high + gap);
    if (zone.high < zone.low) return false;
  }
  ArrayShift(zones, i, 1);
  BlueZonePut(zones, i, zone);
  return true;
}

void FontBuildBlueZones(ObjRef font, ObjRef* zones) {
  if (*zones == kNullObject) {
    *zones = ObjectNew(kClassBlueZone);
  } else {
    AtomSetSize(*zones, 0);
  }
  const ObjRef clusters = TagObject(font, kTagClusters);
  // MainZone would make the missing object by way of GetClustersOfTypeOf, so a font without
  // clusters leaves here with an empty list.
  if (clusters == kNullObject || !IsKindOf(clusters, kClassClusters)) return;

  BlueZoneRecord baseline;
  if (!MainZone(font, kClusterBaseline, kZoneBaseline, &baseline)) {
    baseline = {kZoneBaseline, -Gap(), Gap()};
  }
  // The insert widens a flat baseline in place, and the tests below measure from the widened
  // edges.
  BlueZonesInsert(*zones, baseline);

  // Without capital letters the cap-height zone stands where nothing can clash with it: the
  // x-height and ascender zones are then judged against the baseline alone.
  BlueZoneRecord cap;
  const bool have_cap = MainZone(font, kClusterCapHeight, kZoneTop, &cap);
  if (have_cap) {
    // A copy goes in, because the insert clips its argument and the tests below need the cluster's
    // own edges.
    BlueZoneRecord z = cap;
    if (z.low >= baseline.high + kMargin) BlueZonesInsert(*zones, z);
  }

  BlueZoneRecord x;
  if (MainZone(font, kClusterXHeight, kZoneTop, &x) && x.low >= baseline.high + kMargin &&
      (!have_cap || x.high <= cap.low - kMargin)) {
    BlueZonesInsert(*zones, x);
  }

  BlueZoneRecord ascender;
  if (MainZone(font, kClusterAscender, kZoneTop, &ascender)) {
    bool fits = ascender.low < ascender.high;
    if (have_cap) {
      // With a cap zone 700..710 and the margin of 3, an ascender 705..730 is cut to 713..730 and
      // one of 690..705 to 690..697. One of 702..708 lies within the cap zone, clears neither side
      // and is dropped.
      if (cap.high < ascender.high) {
        ascender.low = std::max(ascender.low, cap.high + kMargin);
      } else if (ascender.low < cap.low) {
        ascender.high = std::min(ascender.high, cap.low - kMargin);
      }
      fits = ascender.low < ascender.high &&
             (ascender.low >= cap.high + kMargin || ascender.high <= cap.low - kMargin);
    }
    if (fits) BlueZonesInsert(*zones, ascender);
  }

  BlueZoneRecord descender;
  if (MainZone(font, kClusterDescender, kZoneBottom, &descender) && descender.high <= baseline.low - kMargin) {
    BlueZonesInsert(*zones, descender);
  }
}

void FontComputeBlueScale(ObjRef font, ObjRef zones) {
  EmUnitScope scales(TagReal(font, kTagEm), GetInternalUnitsPerEm());
  // The floor is 22 thousandths of the em: 22 for an em of 1000, which a zone 30 high would raise
  // to 30. With no zones the floor stands.
  Fixed scale = FixedMulDiv(22 * kFixedOne, GetFontUnitsPerEm(), 1000 * kFixedOne);
  for (int32_t i = 0; i < ArrayGetCount(zones); ++i) {
    const BlueZoneRecord z = BlueZoneAt(zones, i);
    scale = std::max(scale, z.high - z.low);
  }
  PutReal(font, kTagBlueScale, 0, scale);
}

void CharUpdateAlignmentClusters(ObjRef character) {
  const ObjRef font = CharFont(character);
  if (font == kNullObject) return;
  Rect box{};
  const ObjRef path = TagObject(character, kTagPath);
  if (path != kNullObject) {
    PathGetBBoxRemembered(path, box);
  } else {
    box = {0, 0, 0, 0};
  }
  // In the path's box y grows from `top` to `bottom`, so the character's upper edge is box.bottom.
  const Fixed top = box.bottom;
  const Fixed bottom = box.top;
  const bool non_empty = top > bottom;
  // Both tags are written at the first entry and removed together, so the bottom one answers for
  // both.
  const bool known = TagKnown(character, kTagPreviousBottom);
  const Fixed old_bottom = known ? TagReal(character, kTagPreviousBottom) : 0;
  const Fixed old_top = known ? TagReal(character, kTagPreviousTop) : 0;
  // An empty outline counts as a change of both edges, so that its old values leave the clusters.
  const bool top_changed = !(known && non_empty && top == old_top);
  const bool bottom_changed = !(known && non_empty && bottom == old_bottom);
  if (!top_changed && !bottom_changed) return;

  if (known) {
    if (top_changed) FontClusterRemove(font, old_top, kClusterAllTops);
    if (bottom_changed) FontClusterRemove(font, old_bottom, kClusterAllBottoms);
  }
  if (non_empty) {
    if (top_changed) {
      FontClusterAdd(font, top, kClusterAllTops);
      PutReal(character, kTagPreviousTop, 0, top);
      Send(character, kMsgTagDictChanged, kTagPreviousTop);
    }
    if (bottom_changed) {
      FontClusterAdd(font, bottom, kClusterAllBottoms);
      PutReal(character, kTagPreviousBottom, 0, bottom);
      Send(character, kMsgTagDictChanged, kTagPreviousBottom);
    }
  } else if (known) {
    RemoveTag(character, kTagPreviousTop);
    RemoveTag(character, kTagPreviousBottom);
  }

  const int32_t number = TagLong(character, kTagCharNum);
  if (number < 65 || number > 122) return;
  const char letter = static_cast<char>(number);
  // When the bottom of `p` moves from -200 to -210, -200 leaves the descender cluster and -210
  // enters it; the baseline set lacks the letter and is passed over.
  auto update = [&](const SampleSet& set, Fixed old_value, Fixed value) {
    if (set.letters.find(letter) == std::string_view::npos) return;
    if (known) FontClusterRemove(font, old_value, set.cluster);
    if (non_empty) FontClusterAdd(font, value, set.cluster);
  };
  if (bottom_changed) {
    for (const SampleSet& set : kBottomSamples) update(set, old_bottom, bottom);
  }
  if (top_changed) {
    for (const SampleSet& set : kTopSamples) update(set, old_top, top);
  }

  ObjRef zones = FontZones(font);
  // The clusters are already up to date at this point, so a fixed list stops only the rebuild.
  if ((BlueZonesGetFlags(zones) & kZonesFixed) != 0) return;
  // The list is not null here, so it is refilled in place and the font's tag needs no new value.
  FontBuildBlueZones(font, &zones);
  FontComputeBlueScale(font, zones);
}

void InstallBlueZoneMethods() {
  DefineMethod(kClassBlueZone, kMsgTransform, BlueZoneTransformMethod);
  DefineMethod(kClassBlueZone, kMsgGetFlags, BlueZoneGetFlagsMethod);
  DefineMethod(kClassBlueZone, kMsgSetFlags, BlueZoneSetFlagsMethod);
}
