#include "model/edit/hint_markers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "model/document/characters.h"
#include "model/document/layers.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/hints/hint_lookup.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/mlist.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect_ops.h"

namespace {

constexpr Fixed kRowPixels = 8 << 16;
// The hint layer's place in a view's layer list.
constexpr int32_t kHintLayer = 3;
constexpr uint16_t kHintMoved = 0x200;
constexpr uint16_t kHintSetEditedByHand = kHintSetFixed;
constexpr int32_t kCleanupConflicts = 8;

// The span of a hint's edges: a stem's two, a four-value hint's four.
void Span(ObjRef list, const Hint& h, Fixed& lo, Fixed& hi) {
  const int32_t n = std::min<int32_t>(HintValueCount(list), 4);
  lo = hi = h.v[0];
  for (int32_t i = 1; i < std::max<int32_t>(n, 2); ++i) {
    lo = std::min(lo, h.v[i]);
    hi = std::max(hi, h.v[i]);
  }
}

struct Band {
  Fixed lo, hi;  // along the stacking axis
  Fixed a, b;    // across it
};

// Walks the markers of one direction (0: rows of x hints, 1: columns of y hints) that a
// rectangle's band reaches: `visit`(type, index, hint, hit, row position, edge span) for
// every hint, hit telling whether its marker lies in the band. A band thinner than 2 internal
// units is widened by an eighth of a row on both sides; a band that ends before the first
// row reaches nothing and visits nothing.
template <class Visit>
void WalkMarkers(ObjRef set, int direction, Fixed base, Fixed row, Band band, Visit&& visit) {
  if (int64_t{band.hi} - band.lo < InternalToFontUnits(2 * kFixedOne)) {
    band.lo -= row / 8;
    band.hi += row / 8;
  }
  if (int64_t{band.hi} < int64_t{base} + 2 * int64_t{row}) return;
  int64_t position = int64_t{base} + row;  // the first marker takes the second row
  for (int32_t type : {direction, direction + 2}) {
    const ObjRef list = ExistingHintList(set, type);
    for (int32_t i = 0, n = ExistingHintCount(set, type); i < n; ++i) {
      position += row;
      const Hint h = HintAtIndex(list, i);
      Fixed lo = 0, hi = 0;
      Span(list, h, lo, hi);
      const bool on_row = position >= band.lo && position <= band.hi;
      const bool across = hi >= band.a && lo <= band.b;
      visit(type, i, h, on_row && across, static_cast<Fixed>(position), lo, hi);
    }
  }
}

void SelectDirection(ObjRef set, int direction, Fixed base, Fixed row, Band band, bool extend, HintHit& hit,
                     int32_t& recorded) {
  const Fixed centre = static_cast<Fixed>((int64_t{band.a} + band.b) / 2);
  WalkMarkers(set, direction, base, row, band,
              [&](int32_t type, int32_t i, Hint h, bool hit_now, Fixed, Fixed, Fixed) {
                const ObjRef list = ExistingHintList(set, type);
                const uint16_t old = h.flags;
                if (hit_now) {
                  ++hit.hits;
                  h.flags = extend ? h.flags ^ kHintSelected : h.flags | kHintSelected;
                  if (type == direction && std::llabs(int64_t{h.v[0]} - centre) <= row)
                    recorded = direction << 16 | i;
                } else if (!extend) {
                  h.flags &= ~kHintSelected;
                }
                if (h.flags != old) SetHintNdxFlags(list, i, h.flags);
              });
}

Band RowBand(const Rect& area) { return {area.top, area.bottom, area.left, area.right}; }
Band ColumnBand(const Rect& area) { return {area.left, area.right, area.top, area.bottom}; }

bool OnEdge(const std::vector<Fixed>& edges, Fixed v) {
  return std::find(edges.begin(), edges.end(), v) != edges.end();
}

std::vector<Fixed> SelectedEdges(ObjRef set, int direction) {
  std::vector<Fixed> edges;
  for (int32_t type : {direction, direction + 2}) {
    const ObjRef list = ExistingHintList(set, type);
    const int32_t values = std::min<int32_t>(HintValueCount(list), 4);
    for (int32_t i = 0, n = ExistingHintCount(set, type); i < n; ++i) {
      const Hint h = HintAtIndex(list, i);
      if (h.flags & kHintSelected) edges.insert(edges.end(), h.v, h.v + std::max<int32_t>(values, 2));
    }
  }
  return edges;
}

void SelectPointsOnHints(ObjRef character, ObjRef set, bool extend) {
  // x hints hold x edges, y hints y edges.
  const ObjRef outline = TagKnown(character, kTagPath) ? TagObject(character, kTagPath) : kNullObject;
  if (outline == kNullObject) return;
  const std::vector<Fixed> xs = SelectedEdges(set, 0), ys = SelectedEdges(set, 1);
  for (int32_t i = 0, n = PathCountTriples(outline); i < n; ++i) {
    PathTriple t{};
    PathGetTriple(outline, i, t);
    const uint16_t old = t.on.flags;
    if (!extend) t.on.flags &= ~kPointSelected;
    if (OnEdge(xs, t.on.x) || OnEdge(ys, t.on.y)) t.on.flags |= kPointSelected;
    if (t.on.flags != old) PathSetTriple(outline, i, t);
  }
}

// Moves hint `from` of the list `places` places on, keeping its record.
void MoveHint(ObjRef list, int32_t count, int32_t from, int32_t places) {
  std::vector<Hint> hints;
  for (int32_t i = 0; i < count; ++i) hints.push_back(HintAtIndex(list, i));
  const int32_t to = std::clamp(from + places, 0, count - 1);
  const Hint moved = hints[from];
  hints.erase(hints.begin() + from);
  hints.insert(hints.begin() + to, moved);
  for (int32_t i = 0; i < count; ++i) PutNdxHint(list, i, hints[i]);
}

// One list: first and last are the rows of its first and last hints.
bool DragList(ObjRef list, int32_t count, int64_t first, Fixed row, Fixed d) {
  bool moved_any = false;
  const int64_t last = first + int64_t{count - 1} * row;
  for (int32_t i = 0; i < count;) {
    Hint h = HintAtIndex(list, i);
    if (!(h.flags & kHintSelected) || (h.flags & kHintMoved)) {
      ++i;
      continue;
    }
    const int64_t at = first + int64_t{i} * row;
    const int64_t target = std::clamp<int64_t>(at + d, std::min(first, last), std::max(first, last));
    const auto places = static_cast<int32_t>(std::lround(static_cast<double>(target - at) / row));
    SetHintNdxFlags(list, i, h.flags | kHintMoved);
    if (places == 0) {
      ++i;
      continue;
    }
    MoveHint(list, count, i, places);
    moved_any = true;
    i = 0;
  }
  for (int32_t i = 0; i < count; ++i) SetHintNdxFlags(list, i, HintNdxFlags(list, i) & ~kHintMoved);
  return moved_any;
}

}  // namespace

HintRows HintMarkerRows(ObjRef character) {
  HintRows r;
  FixedPoint d{};
  graphics::GITransformDistance(0, kRowPixels, d);
  r.row = static_cast<Fixed>(std::llabs(d.y));
  Rect box = kEmptyRect;
  CharGetBBox(character, &box);
  const bool has_box = box.left <= box.right;
  const ObjRef font = CharFont(character);
  const Fixed ascent = font != kNullObject ? TagReal(font, kTagAscent) : 0;
  const Fixed width = TagReal(character, kTagWidth);
  r.x_base = has_box ? std::max(ascent, box.bottom) : ascent;
  r.y_base = has_box ? std::max(width, box.right) : width;
  return r;
}

int32_t HintMarkerExtent(ObjRef character, Rect& out, int32_t which) {
  const ObjRef set = CharacterHintSet(character);
  if (set == kNullObject) return 0;
  const HintRows rows = HintMarkerRows(character);
  int32_t counted = 0;
  for (int direction : {0, 1}) {
    int64_t position = direction == 0 ? rows.x_base : rows.y_base;
    for (int32_t type : {direction, direction + 2}) {
      const ObjRef list = ExistingHintList(set, type);
      for (int32_t i = 0, n = ExistingHintCount(set, type); i < n; ++i) {
        position += rows.row;
        const Hint h = HintAtIndex(list, i);
        const bool counts = which < 0 || ((which & (0x10 << type)) != 0 && (h.flags & kHintSelected) != 0);
        if (!counts) continue;
        ++counted;
        Fixed lo = 0, hi = 0;
        Span(list, h, lo, hi);
        const auto at = static_cast<Fixed>(position);
        if (direction == 0) {
          RectExtendByPoint(out, lo, at);
          RectExtendByPoint(out, hi, at);
        } else {
          RectExtendByPoint(out, at, lo);
          RectExtendByPoint(out, at, hi);
        }
      }
    }
  }
  return counted;
}

int32_t HintMarkerExtentIfShown(ObjRef character, ObjRef layers, Rect& out, int32_t which) {
  out = kEmptyRect;
  if (which >= 0 && layers != kNullObject && MListSize(layers) > kHintLayer) {
    int32_t flags = 0;
    GetSetLayerInfo(MListAt(layers, kHintLayer), nullptr, nullptr, &flags, true);
    if ((flags & (kLayerShown | kLayerActive)) == 0) return 0;  // as the hint display decides
  }
  return HintMarkerExtent(character, out, which);
}

void HintsSetSelected(ObjRef character, bool on) {
  const ObjRef set = CharacterHintSet(character);
  for (int32_t type = 0; type < 4; ++type) {
    const ObjRef list = ExistingHintList(set, type);
    for (int32_t i = 0, n = ExistingHintCount(set, type); i < n; ++i) {
      const uint16_t f = HintNdxFlags(list, i);
      SetHintNdxFlags(list, i, on ? f | kHintSelected : f & ~kHintSelected);
    }
  }
}

bool SelectHintsInRect(ObjRef character, const Rect& area, int32_t mode, HintHit* hit) {
  const ObjRef set = CharacterHintSet(character);
  if (set == kNullObject) return false;
  const bool extend = (mode & kHintSelectExtend) != 0;
  if (!extend) HintsSetSelected(character, false);
  const HintRows rows = HintMarkerRows(character);
  HintHit found;
  int32_t recorded = -1;
  SelectDirection(set, 0, rows.x_base, rows.row, RowBand(area), extend, found, recorded);
  SelectDirection(set, 1, rows.y_base, rows.row, ColumnBand(area), extend, found, recorded);
  if (found.hits == 0) return false;
  if (found.hits == 1 && recorded >= 0) {
    found.index = static_cast<uint16_t>(recorded & 0xFFFF);
    found.type = static_cast<uint8_t>(recorded >> 16);
    found.flags = kHintHitEdge;
  }
  if (mode & kHintSelectPoints) SelectPointsOnHints(character, set, extend);
  if (hit != nullptr) *hit = found;
  return true;
}

std::vector<HintMarker> HintMarkersHitRect(ObjRef character, const Rect& area) {
  std::vector<HintMarker> hit;
  const ObjRef set = CharacterHintSet(character);
  if (set == kNullObject) return hit;
  const HintRows rows = HintMarkerRows(character);
  const auto collect = [&](int direction) {
    return [&, direction](int32_t type, int32_t i, const Hint& h, bool on, Fixed position, Fixed lo, Fixed hi) {
      if (!on) return;
      Rect box = kEmptyRect;
      const Fixed half = rows.row / 2;
      if (direction == 0) {
        RectFromPoints(box, lo, position - half, hi, position + half);
      } else {
        RectFromPoints(box, position - half, lo, position + half, hi);
      }
      hit.push_back({type, i, h, box});
    };
  };
  WalkMarkers(set, 0, rows.x_base, rows.row, RowBand(area), collect(0));
  WalkMarkers(set, 1, rows.y_base, rows.row, ColumnBand(area), collect(1));
  return hit;
}

void HintWidthsBeforeChange(ObjRef character) {
  const ObjRef font = CharFont(character), set = CharacterHintSet(character);
  if (font != kNullObject && set != kNullObject) RemoveHintSetsAll(font, set);
}

void HintWidthsAfterChange(ObjRef character) {
  const ObjRef font = CharFont(character), set = CharacterHintSet(character);
  if (font != kNullObject && set != kNullObject) CopyHintSetsAll(font, set);
}

bool FlipCharHint(ObjRef character, int32_t type, int32_t index) {
  const ObjRef set = CharacterHintSet(character);
  const ObjRef list = ExistingHintList(set, type);
  if (list == kNullObject || index < 0 || index >= ExistingHintCount(set, type)) return false;
  Hint h = HintAtIndex(list, index);
  std::swap(h.v[0], type < 2 ? h.v[1] : h.v[2]);
  if (type >= 2) std::swap(h.v[1], h.v[3]);
  PutNdxHint(list, index, h);
  SetCharHintFlags(set, kHintSetEditedByHand);
  return true;
}

bool DragHintMarkers(ObjRef character, Fixed dx, Fixed dy) {
  const ObjRef set = CharacterHintSet(character);
  if (set == kNullObject) return false;
  const HintRows rows = HintMarkerRows(character);
  if (rows.row <= 0) return false;
  const bool vertical = std::llabs(dy) >= std::llabs(dx);
  const int direction = vertical ? 0 : 1;
  const Fixed d = vertical ? dy : dx;
  const Fixed base = vertical ? rows.x_base : rows.y_base;
  const int32_t stems = ExistingHintCount(set, direction);
  bool moved = DragList(ExistingHintList(set, direction), stems,
                        int64_t{base} + 2 * int64_t{rows.row}, rows.row, d);
  moved |= DragList(ExistingHintList(set, direction + 2), ExistingHintCount(set, direction + 2),
                    int64_t{base} + (2 + int64_t{stems}) * rows.row, rows.row, d);
  if (moved) {
    CharCleanupHints(set, kCleanupConflicts);
    SetCharHintFlags(set, GetCharHintFlags(set) | kHintSetEditedByHand);
  }
  return moved;
}
