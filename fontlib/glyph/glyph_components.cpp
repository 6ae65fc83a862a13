// Components of a glyph: resolving them into outlines, adding them, keeping their glyph
// indexes valid when the font's glyph list changes; and measuring a glyph (its box with
// components and slant, its extent at a level, its bitmap box and its view).
#include <algorithm>
#include <type_traits>
#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/glyph/tt_commands.h"
#include "fontlib/glyph/view_context.h"
#include "fontlib/outline/filter_iterators.h"
#include "fontlib/outline/segments.h"

namespace fontlib {

namespace {

const NODE* FirstNode(const CONTOUR& c) { return reinterpret_cast<const NODE*>(c.nodes); }

// The phantom points of a merged component are held under these marks until the glyph's
// final node count is known; -1 already means "no point" in a command.
constexpr int32_t kPhantomMarkFirst = -1000001;
constexpr int32_t kPhantomMarkSecond = -1000002;

// Applies f to every point parameter of the program's commands.
template <typename F>
void ForEachPointParameter(TTH_BASIC_INTERPRETER& commands, F f) {
  for (int32_t i = 0; i < commands.CommandCount(); ++i) {
    TTH_COMMAND* command = commands.Command(i);
    for (int32_t j = 0; j < command->PointParameterCount() && j < command->parameterCount; ++j) f(command->parameters[j]);
  }
}

void MarkPhantoms(TTH_BASIC_INTERPRETER& commands, int32_t offset) {
  ForEachPointParameter(commands, [offset](int32_t& p) {
    if (p == offset) p = kPhantomMarkFirst;
    else if (p == offset + 1) p = kPhantomMarkSecond;
  });
}

void ResolvePhantoms(TTH_BASIC_INTERPRETER& commands, int32_t count) {
  ForEachPointParameter(commands, [count](int32_t& p) {
    if (p == kPhantomMarkFirst) p = count;
    else if (p == kPhantomMarkSecond) p = count + 1;
  });
}

// Appends a resolved component glyph's nodes and, when asked, its hints renumbered.
void AppendComponentGlyph(GLYPH* glyph, const GLYPH* part, bool withHints) {
  const int32_t before = glyph->nodeCount;
  glyph->AppendNodes(part, 0, part->nodeCount);
  if (withHints && part->HasParts(kPartHorizontalStems | kPartVerticalStems | kPartHorizontalLinks |
                                  kPartVerticalLinks)) {
    if (glyph->hints == nullptr) glyph->hints = new HINTS(glyph->masters);
    glyph->hints->Merge(part->hints, before);
  }
}

// Whether both handles lie within the box of the curve's ends: the curve then stays inside
// that box, which is its box (the one its extremes would give).
inline bool HandlesWithinEnds(const POINT& p0, const POINT& p1, const POINT& p2, const POINT& p3) {
  const auto within = [](int32_t v, int32_t a, int32_t b) { return v >= std::min(a, b) && v <= std::max(a, b); };
  return within(p1.x, p0.x, p3.x) && within(p2.x, p0.x, p3.x) && within(p1.y, p0.y, p3.y) && within(p2.y, p0.y, p3.y);
}

// Adds the box of a cubic with a handle outside its ends' box to the box, through its extremes.
void ExtendByCurveExtremes(BOX* box, const POINT& p0, const POINT& p1, const POINT& p2,
                           const POINT& p3) {
  const IBOX b = CURVE(p0, p1, p2, p3).Bounds();
  box->Extend(SHORTPOINT(b.min.x, b.min.y));
  box->Extend(SHORTPOINT(b.max.x, b.max.y));
}

// The box of an outline whose node points come from `pointsOf` (node, out) -> count; its nodes
// are laid out for `masters` masters (the outline's count, or 1 known where it is called).
template <typename PointsOf>
void MeasureOutline(const CONTOUR& outline, int32_t masters, BOX* box, PointsOf pointsOf) {
  POINT previous;
  POINT points[kMaxNodePoints];
  const NODE* node = FirstNode(outline);
  for (int32_t i = 0; i < outline.nodeCount; ++i, node = node->Next(masters)) {
    pointsOf(node, points);
    if (node->GetType() != kNodeCubic) {
      box->Extend(points[0].ToShortPoint());
    } else if (HandlesWithinEnds(previous, points[1], points[2], points[0])) {
      // The curve's box is its ends' (most curves): added here without its extremes.
      box->Extend(previous.ToShortPoint());
      box->Extend(points[0].ToShortPoint());
    } else {
      ExtendByCurveExtremes(box, previous, points[1], points[2], points[0]);
    }
    previous = points[0];
  }
}

// Pair partners and their value rows of one list.
struct PairRows {
  ITEMARRAY<int32_t>& partners;
  KERNVALUES* values;

  void Remove(int32_t i) {
    partners.Remove(i, 1, false);
    if (values != nullptr && i < values->count) values->Remove(i, 1, false);
  }
};

}  // namespace

namespace {

// Nested components are drawn in to this depth; a glyph list that refers to itself or fans
// out stops at a fixed number of parts per decomposition.
constexpr int32_t kMaxComponentNesting = 16;
constexpr int32_t kMaxNestedParts = 4096;

// A copy of the referenced glyph with its mask taken as its outline; null when the index
// lies outside the list.
GLYPH* CopyReferenced(const COMPONENT& component, const GLYPH_LIST* list) {
  const GLYPH* referenced = list != nullptr ? list->Get(component.glyph) : nullptr;
  if (referenced == nullptr) return nullptr;
  auto* copy = new GLYPH(referenced);
  if (copy->maskFlag) {
    if (copy->mask != nullptr) copy->CONTOUR::Assign(copy->mask);
    copy->FreeMask();
    copy->maskFlag = 0;
  }
  return copy;
}

// The outline a component draws of the glyph it refers to: its mask when its mask flag is
// set and it has one.
const CONTOUR& DrawnOutline(const GLYPH& referenced) {
  return referenced.maskFlag && referenced.mask != nullptr
             ? *referenced.mask
             : static_cast<const CONTOUR&>(referenced);
}

// What a decomposition reads of the referenced glyph, copied to be placed: its drawn outline,
// its hints and its components, with nothing else of the glyph (names, pairs, programs,
// images).
GLYPH* CopyPlaceable(const GLYPH& referenced) {
  auto* copy = new GLYPH(referenced.masters);
  copy->CONTOUR::CopyFrom(&DrawnOutline(referenced));
  if (referenced.hints != nullptr) {
    copy->hints = new HINTS(referenced.masters);
    copy->hints->Assign(referenced.hints);
  }
  if (referenced.components != nullptr) {
    copy->components = new GlyphComponents();
    copy->components->CopyFrom(referenced.components);
  }
  return copy;
}

// Moves every point of `count` nodes of M masters from `node` on to move(point, master).
template <typename Move>
void MovePoints(NODE* node, int32_t count, int32_t M, Move move) {
  for (int32_t i = 0; i < count; ++i, node = node->Next(M)) {
    for (int p = 0; p < node->PointCount(); ++p) {
      for (int32_t m = 0; m < M; ++m) node->SetPoint(M, move(node->Point(M, m, p), m), m, p);
    }
  }
}

// Moves and scales `count` nodes of M masters from `node` on as the component places them.
// Points keep the low 16 bits of where they land, so the sums wrap.
void PlacePoints(const COMPONENT& component, NODE* node, int32_t count, int32_t M) {
  bool unscaled = true;
  for (int32_t m = 0; m < M && unscaled; ++m) unscaled = component.scales[m].x == 1.0 && component.scales[m].y == 1.0;
  if (unscaled) {
    // Most components only move their glyph: a whole coordinate scaled by 1 rounds to itself.
    MovePoints(node, count, M, [&component](SHORTPOINT pt, int32_t m) {
      return SHORTPOINT(WrapAdd(component.offsets[m].x, pt.x), WrapAdd(component.offsets[m].y, pt.y));
    });
    return;
  }
  MovePoints(node, count, M, [&component](SHORTPOINT pt, int32_t m) {
    return SHORTPOINT(WrapAdd(component.offsets[m].x, RoundToInt(pt.x * component.scales[m].x)),
                      WrapAdd(component.offsets[m].y, RoundToInt(pt.y * component.scales[m].y)));
  });
}

// Moves and scales the stems of the first M masters as the component places them.
void PlaceStems(const COMPONENT& component, HINTS* hints, int32_t M, int32_t firstHorizontal = 0,
                int32_t firstVertical = 0) {
  for (int direction : {kHorizontal, kVertical}) {
    HINTS_STEMS* stems = hints->Stems(direction);
    for (int32_t i = direction == kHorizontal ? firstHorizontal : firstVertical; i < stems->count; ++i) {
      STEM* values = stems->At(i);
      for (int32_t m = 0; m < M; ++m) {
        const int32_t d =
            direction == kHorizontal ? component.offsets[m].y : component.offsets[m].x;
        const double s = direction == kHorizontal ? component.scales[m].y : component.scales[m].x;
        const int32_t p = WrapAdd(d, RoundToInt(values[m].position * s));
        const int32_t top = WrapAdd(d, RoundToInt((values[m].position + values[m].width) * s));
        values[m].position = LowShort(p);
        values[m].width = LowShort(WrapSub(top, p));
      }
    }
  }
}

// Moves and scales the copy's points and stems as the component places it, in every master.
void Place(const COMPONENT& component, GLYPH* copy) {
  PlacePoints(component, reinterpret_cast<NODE*>(copy->nodes), copy->nodeCount, copy->masters);
  if (copy->hints != nullptr) PlaceStems(component, copy->hints, copy->masters);
}

// Draws a referenced glyph without components of its own to draw into the glyph: its drawn
// outline appended and then placed where it landed, and when asked its hints merged and
// placed, as appending its placed copy would leave them.
void DrawPlaced(GLYPH* glyph, const COMPONENT& component, const GLYPH& referenced, bool withHints) {
  const CONTOUR& outline = DrawnOutline(referenced);
  const int32_t before = glyph->nodeCount;
  const uint32_t landing = glyph->usedBytes;
  glyph->AppendNodes(&outline, 0, outline.nodeCount);
  if (glyph->nodeCount > before)
    PlacePoints(component, reinterpret_cast<NODE*>(glyph->nodes + landing),
                glyph->nodeCount - before, glyph->masters);
  if (withHints && referenced.HasParts(kPartHorizontalStems | kPartVerticalStems |
                                       kPartHorizontalLinks | kPartVerticalLinks)) {
    if (glyph->hints == nullptr) glyph->hints = new HINTS(glyph->masters);
    HINTS* own = glyph->hints;
    const HINTS* source = referenced.hints;
    if (own != source && own->horizontal->itemsPerEntry == source->horizontal->itemsPerEntry &&
        own->vertical->itemsPerEntry == source->vertical->itemsPerEntry) {
      // Merging appends the stems as they are, after those the glyph holds (to an empty
      // list); stems of the same layout are placed there, where they landed.
      const int32_t firstHorizontal = own->horizontal->count, firstVertical = own->vertical->count;
      own->Merge(source, before);
      PlaceStems(component, own, outline.masters, firstHorizontal, firstVertical);
    } else {
      HINTS placed(referenced.masters);
      placed.Assign(source);
      PlaceStems(component, &placed, outline.masters);
      own->Merge(&placed, before);
    }
  }
}

struct Nesting {
  int32_t depth = 0;
  int32_t partsLeft = kMaxNestedParts;
};

// DecomposeComponents at one level: each part is the referenced glyph with its own
// components drawn in first (one level deeper), then placed.
int Decompose(GLYPH* glyph, const GLYPH_LIST* list, uint32_t flags, Nesting* nesting) {
  if (!glyph->HasParts(kPartComponents) || list == nullptr) return 0;
  glyph->ClearTrueTypeGlyph();
  const bool merging = (flags & 2) && glyph->nodeCount == 0;
  TTH_BASIC_INTERPRETER collector;
  int32_t offset = 0;
  for (int32_t k = 0; k < glyph->components->count && nesting->partsLeft > 0; ++k) {
    const COMPONENT& component = glyph->components->data[k];
    if (component.glyph < 0) continue;
    if (merging && component.scales[0].x == 1.0 && component.scales[0].y == 1.0) {
      const GLYPH* referenced = list->Get(component.glyph);
      if (referenced != nullptr) {
        collector.DecodeProgram(referenced->ttInstructions, referenced->ttInstructionCount, offset);
        offset += referenced->nodeCount;
        MarkPhantoms(collector, offset);
      }
    }
    const GLYPH* referenced = list->Get(component.glyph);
    if (referenced == nullptr) continue;
    --nesting->partsLeft;
    if (!referenced->HasParts(kPartComponents) || nesting->depth >= kMaxComponentNesting) {
      DrawPlaced(glyph, component, *referenced, (flags & 4) != 0);
      continue;
    }
    // Its own components are drawn into a copy first, one level deeper.
    GLYPH* part = CopyPlaceable(*referenced);
    ++nesting->depth;
    Decompose(part, list, 1 | (flags & 4), nesting);
    --nesting->depth;
    Place(component, part);
    AppendComponentGlyph(glyph, part, (flags & 4) != 0);
    delete part;
  }
  if (flags & 1) {
    delete glyph->components;
    glyph->components = nullptr;
  }
  if (merging) {
    ResolvePhantoms(collector, glyph->nodeCount);
    if (glyph->ttInstructions != nullptr) collector.DecodeProgram(glyph->ttInstructions, glyph->ttInstructionCount, 0);
    glyph->ClearTrueTypeInstructions();
    glyph->ttInstructions = collector.EncodeProgram(&glyph->ttInstructionCount);
  } else {
    glyph->ClearTrueTypeInstructions();
  }
  return 1;
}

}  // namespace

GLYPH* COMPONENT::MakeGlyph(const GLYPH_LIST* list) const {
  GLYPH* copy = CopyReferenced(*this, list);
  if (copy != nullptr) Place(*this, copy);
  return copy;
}

int GLYPH::DecomposeComponents(const GLYPH_LIST* list, uint32_t flags) {
  Nesting nesting;
  return Decompose(this, list, flags, &nesting);
}

void GLYPH::DecomposeComponent(int32_t k, const GLYPH_LIST* list) {
  if (components == nullptr || components->count == 0 || k < 0 || k >= components->count ||
      list == nullptr) {
    return;
  }
  ClearTrueTypeData();
  GLYPH* part = components->data[k].MakeGlyph(list);
  if (part != nullptr) {
    AppendComponentGlyph(this, part, true);
    delete part;
  }
  components->Remove(k, 1, false);
  if (components->count == 0) {
    delete components;
    components = nullptr;
  }
}

int GLYPH::AddComponent(VIEW_CONTEXT* view, int32_t a, const GLYPH_LIST* list, const SHORTPOINT* offsets,
                        uint32_t flags) {
  const GLYPH* referenced = list != nullptr ? list->Get(a) : nullptr;
  if (referenced == nullptr) return 0;
  const bool referencedHasComponents = referenced->components != nullptr && referenced->components->count > 0;
  if (referenced->nodeCount > 0 && referencedHasComponents) return 0;
  if (flags & 2) return 1;

  SHORTPOINT placed[16];
  for (int32_t m = 0; m < 16; ++m) placed[m] = offsets != nullptr && m < masters ? offsets[m] : SHORTPOINT();
  if (view != nullptr && offsets != nullptr) {
    POINT target(offsets[0].x, offsets[0].y);
    if (view->scaling != nullptr) target = view->scaling->FromViewPoint(target.x, target.y);
    for (int32_t s = 0; s < masters && s < 16; ++s) {
      BOX box;
      referenced->GetBounds(s < referenced->masters ? s : 0, &box, nullptr, 0.0, 1);
      placed[s] = SHORTPOINT(target.x - (box.min.x + box.max.x) / 2, target.y - (box.min.y + box.max.y) / 2);
    }
  }
  if (components == nullptr) components = new GlyphComponents();
  auto append = [this](int32_t glyphIndex, const SHORTPOINT* base, const COMPONENT* from) {
    COMPONENT c;
    c.Init();
    c.glyph = glyphIndex;
    for (int32_t m = 0; m < 16; ++m) {
      c.offsets[m] = from != nullptr ? from->offsets[m].Sum(base[m]) : base[m];
      if (from != nullptr) c.scales[m] = from->scales[m];
    }
    components->Append(&c, 1);
  };
  if (referencedHasComponents) {
    for (int32_t i = 0; i < referenced->components->count; ++i) {
      const COMPONENT& nested = referenced->components->data[i];
      append(nested.glyph, placed, &nested);
    }
  } else {
    append(a, placed, nullptr);
  }
  if (flags & 4) CopyWidths(referenced);
  return 1;
}

namespace {

// Moves the glyph's references to other glyphs through `mapped` (old index -> new index, or
// a negative value for a removed glyph). Pairs with a removed partner go; a component of a
// removed glyph goes too, or with flags 2 is resolved into the outline. Flag 1 keeps the
// indexes of pairs (and, without flags 2, of components) as they are.
template <typename Mapped>
int RenumberReferences(GLYPH* glyph, Mapped mapped, const GLYPH_LIST* list, uint32_t flags) {
  int removed = 0;
  for (PairRows pairs : {PairRows{glyph->firstPairs, glyph->firstValues},
                         PairRows{glyph->secondPairs, glyph->secondValues}}) {
    for (int32_t i = 0; i < pairs.partners.count;) {
      int32_t& partner = pairs.partners.data[i];
      if (partner < 0) {  // no glyph: nothing to renumber
        ++i;
        continue;
      }
      const int32_t to = mapped(partner);
      if (to < 0) {
        pairs.Remove(i);
        removed = 1;
        continue;
      }
      if (!(flags & 1)) partner = to;
      ++i;
    }
  }
  for (int32_t k = 0; glyph->components != nullptr && k < glyph->components->count;) {
    COMPONENT& component = glyph->components->data[k];
    if (component.glyph < 0) {  // no glyph: nothing to renumber
      ++k;
      continue;
    }
    const int32_t to = mapped(component.glyph);
    if (to < 0) {
      if (flags & 2) {
        glyph->DecomposeComponent(k, list);
      } else {
        glyph->components->Remove(k, 1, false);
        removed = 1;
      }
      continue;
    }
    if ((flags & 2) || !(flags & 1)) component.glyph = to;
    ++k;
  }
  return removed;
}

}  // namespace

int GLYPH::RemoveGlyphRange(int32_t a, int32_t b, const GLYPH_LIST* list, uint32_t flags) {
  const int32_t c = b - a + 1;
  return RenumberReferences(
      this, [a, b, c](int32_t g) { return g >= a && g <= b ? -1 : (g > b ? g - c : g); }, list, flags);
}

int GLYPH::RemapGlyphs(const int32_t* map, int32_t mapCount, const GLYPH_LIST* list, uint32_t flags) {
  if (map == nullptr) return 0;
  // An index the map does not cover keeps its glyph.
  return RenumberReferences(
      this, [map, mapCount](int32_t g) { return g >= 0 && g < mapCount ? map[g] : g; }, list, flags);
}

namespace {

// Extends the box by the outline's points in master m (the first master for a master it does
// not have), each taken through `place` and then slanted.
template <typename Place>
void MeasureInMaster(const CONTOUR& outline, int32_t m, double slant, BOX* box, Place place) {
  if (m < 0 || m >= outline.masters) m = 0;
  // The walk made apart with and without the slant, so that an upright box (most are) asks
  // nothing of the slant point by point, and apart for an outline of one master (most are),
  // whose points' places are then known as the walk is compiled.
  const auto measure = [&](auto slanted, auto oneMaster) {
    const int32_t masters = decltype(oneMaster)::value ? 1 : outline.masters;
    const int32_t master = decltype(oneMaster)::value ? 0 : m;
    MeasureOutline(outline, masters, box, [&](const NODE* node, POINT* out) {
      for (int p = 0; p < node->PointCount(); ++p) {
        const SHORTPOINT s = place(node->Point(masters, master, p), master);
        int32_t x = s.x;
        if constexpr (decltype(slanted)::value) x = LowShort(x + RoundToInt(slant * s.y));
        out[p] = POINT(x, s.y);
      }
    });
  };
  const bool oneMaster = outline.masters == 1;
  if (slant != 0.0) {
    oneMaster ? measure(std::true_type{}, std::true_type{})
              : measure(std::true_type{}, std::false_type{});
  } else {
    oneMaster ? measure(std::false_type{}, std::true_type{})
              : measure(std::false_type{}, std::false_type{});
  }
}

}  // namespace

void GLYPH::GetBounds(int32_t m, BOX* box, const GLYPH_LIST* list, double slant, uint32_t flags) const {
  box->SetEmpty();
  if (list != nullptr && components != nullptr) {
    // Each part measured as its placed copy (MakeGlyph) would measure: the referenced glyph's
    // outline, its mask when its mask flag is set, each point moved and scaled as Place moves
    // it, without making the copy.
    for (int32_t k = 0; k < components->count; ++k) {
      const COMPONENT& component = components->data[k];
      const GLYPH* referenced = list->Get(component.glyph);
      if (referenced == nullptr) continue;
      const CONTOUR& part = referenced->maskFlag && referenced->mask != nullptr ? *referenced->mask : static_cast<const CONTOUR&>(*referenced);
      BOX partBox;
      MeasureInMaster(part, m, slant, &partBox, [&component](SHORTPOINT pt, int32_t master) {
        return SHORTPOINT(WrapAdd(component.offsets[master].x, RoundToInt(pt.x * component.scales[master].x)),
                          WrapAdd(component.offsets[master].y, RoundToInt(pt.y * component.scales[master].y)));
      });
      if (!partBox.IsEmpty()) box->Union(partBox);
    }
  }
  const CONTOUR* outline = (flags & 1) && maskFlag && mask != nullptr ? mask : this;
  MeasureInMaster(*outline, m, slant, box, [](SHORTPOINT pt, int32_t) { return pt; });
  if (box->IsEmpty()) box->SetEmpty();
}

int32_t GLYPH::OutlineLeftEdge(int32_t m) const {
  if (nodeCount == 0) return 0;
  if (m < 0 || m >= masters) m = 0;
  // As MeasureOutline walks the outline, along x alone.
  int32_t left = INT32_MAX;
  POINT previous;
  const NODE* node = FirstNode(*this);
  for (int32_t i = 0; i < nodeCount; ++i, node = node->Next(masters)) {
    const POINT end = POINT::FromShortPoint(node->Point(masters, m, 0));
    int32_t x = end.x;
    if (node->GetType() == kNodeCubic) {
      int32_t high = 0;
      CURVE(previous, POINT::FromShortPoint(node->Point(masters, m, 1)), POINT::FromShortPoint(node->Point(masters, m, 2)),
            end)
          .AxisBounds(0, &x, &high);
    }
    left = std::min(left, static_cast<int32_t>(LowShort(x)));
    previous = end;
  }
  return left;
}

void GLYPH::GetViewBounds(const VIEW_CONTEXT& view, BOX* box, const GLYPH_LIST* list, double slant,
                          uint32_t flags) const {
  box->SetEmpty();
  if (list != nullptr && components != nullptr) {
    for (int32_t k = 0; k < components->count; ++k) {
      GLYPH* part = components->data[k].MakeGlyph(list);
      if (part == nullptr) continue;
      BOX partBox;
      part->GetViewBounds(view, &partBox, nullptr, slant, flags);
      if (!partBox.IsEmpty()) box->Union(partBox);
      delete part;
    }
  }
  const CONTOUR* outline = (flags & 1) && maskFlag && mask != nullptr ? mask : this;
  MeasureOutline(*outline, outline->masters, box, [&](const NODE* node, POINT* out) {
    view.NodeViewPoints(node, outline->masters, out, slant);
  });
  if (box->IsEmpty()) box->SetEmpty();
}

int GLYPH::GetBarExtent(int32_t m, int32_t y, int32_t* min, int32_t* max, const GLYPH_LIST* list) const {
  const GLYPH* measured = this;
  GLYPH* resolved = nullptr;
  if (list != nullptr && components != nullptr && components->count > 0) {
    resolved = new GLYPH(this);
    resolved->DecomposeComponents(list, 0);
    measured = resolved;
  }
  BAR_ITERATOR bar(y);
  RENDER_CONTOUR_ITERATOR render(&bar);
  const LIBRARY_OPTIONS* options = LibraryOptions();
  const int32_t skip = options != nullptr && options->protectMarkedPaths ? 1 : 0;
  const_cast<GLYPH*>(measured)->Iterate(&render, m, 0, skip);
  delete resolved;
  if (bar.minX == 1000000) return 0;
  if (min != nullptr) *min = bar.minX;
  if (max != nullptr) *max = bar.maxX;
  return 1;
}

int32_t GLYPH::ComponentsInBox(const VIEW_CONTEXT& view, const BOX& box, ITEMARRAY<int32_t>* out,
                               const GLYPH_LIST* list) const {
  out->Clear();
  if (components == nullptr) return 0;
  for (int32_t k = 0; k < components->count; ++k) {
    GLYPH* part = components->data[k].MakeGlyph(list);
    if (part == nullptr) continue;
    BOX b;
    part->GetViewBounds(view, &b, list, 0.0, 0);
    delete part;
    if (b.IsEmpty()) continue;
    if (b.max.x >= box.min.x && b.min.x <= box.max.x && b.max.y >= box.min.y && b.min.y <= box.max.y) {
      out->Append(&k, 1);
    }
  }
  return out->count;
}

void GLYPH::FitImageBox(int32_t m, const GLYPH_LIST* list, int32_t height) {
  if (bitmap.IsEmpty()) return;
  int32_t left = 0, bottom = 0, right = 0, top = 0;
  bitmap.InkBounds(&left, &bottom, &right, &top);
  int32_t inkOriginX = 0, inkOriginY = 0;
  if (right < left) {
    left = bottom = 0;
    right = bitmap.width - 1;
    top = bitmap.height - 1;
  } else {
    inkOriginX = left;
    inkOriginY = bitmap.height - 1 - top;
  }
  const int32_t inkWidth = right - left > 1 ? right - left : 1;
  const int32_t inkHeight = top - bottom > 1 ? top - bottom : 1;
  double scale;
  SHORTPOINT origin;
  if (HasParts(kPartDrawable)) {
    BOX box;
    GetBounds(m, &box, list, 0.0, 1);
    const double sx = static_cast<double>(box.Width()) / inkWidth;
    const double sy = static_cast<double>(box.Height()) / inkHeight;
    scale = sx < sy ? sx : sy;
    origin = box.min;
  } else {
    scale = bitmap.height > 1 ? static_cast<double>(height) / (bitmap.height - 1) : height;
  }
  const int32_t minX = origin.x - RoundToInt(inkOriginX * scale);
  const int32_t minY = origin.y - RoundToInt(inkOriginY * scale);
  bitmapBox.min = SHORTPOINT(minX, minY);
  bitmapBox.max = SHORTPOINT(minX + RoundToInt((bitmap.width - 1) * scale),
                             minY + RoundToInt((bitmap.height - 1) * scale));
}

}  // namespace fontlib
