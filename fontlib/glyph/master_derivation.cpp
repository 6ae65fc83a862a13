// Glyphs with derived masters: the derivation of a whole glyph and of its hint and guide
// records along master pairs (when an axis is removed), the doubling of the records (when an
// axis is added), and the layout copy of a one-master instance.
#include <cstring>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/master_pairs.h"

namespace fontlib {

namespace {

const NODE* FirstNode(const CONTOUR& c) { return reinterpret_cast<const NODE*>(c.nodes); }

// A contour of `count` masters whose nodes are the source's with every point interpolated.
CONTOUR* DeriveContour(const CONTOUR& source, int32_t count, const POINT* pairs, double t) {
  auto* out = new CONTOUR(count);
  out->ReserveBytes(static_cast<int64_t>(source.usedBytes) / source.masters * count + 2);
  const NODE* node = FirstNode(source);
  NODE_BUFFER buffer;
  for (int32_t i = 0; i < source.nodeCount; ++i, node = node->Next(source.masters)) {
    buffer.Init();
    buffer.SetFlags(node->Flags());
    for (int p = 0; p < node->PointCount(); ++p) {
      for (int32_t k = 0; k < count; ++k) {
        SHORTPOINT a = node->Point(source.masters, pairs[k].x, p);
        SHORTPOINT b = node->Point(source.masters, pairs[k].y, p);
        buffer.SetPoint(count, PairPoint(a, b, t), k, p);
      }
    }
    out->AppendNode(buffer);
  }
  return out;
}

// The pairs that double n masters: new master k repeats old master k mod n (at t = 0).
struct MasterPairs {
  POINT pairs[16];
  int32_t count;
  explicit MasterPairs(int32_t n) : count(2 * n > 16 ? 16 : 2 * n) {
    for (int32_t k = 0; k < count; ++k) pairs[k] = POINT(k % n, k % n);
  }
};

// Copies the name records of one guide direction (empty entries stay empty).
void CopyGuideNames(GuideNames* to, const GuideNames& from) {
  for (int32_t i = 0; i < from.count; ++i) {
    GUIDE_NAME* copy = nullptr;
    if (from.data[i] != nullptr) {
      copy = new GUIDE_NAME();
      copy->CopyFrom(*from.data[i]);
    }
    to->Append(&copy, 1);
  }
}

void CopyLinkList(HintLinks** to, const HintLinks* from) {
  delete *to;
  *to = from != nullptr ? new HintLinks(*from) : nullptr;
}

// Rebuilds every entry of a per-master list (stems or guides) through `make`, which writes
// the new entry's `newMasters` values from the old entry's.
template <typename List, typename Make>
void RebuildEntries(List* to, const List* from, Make make) {
  to->Reserve(from->count);
  for (int32_t i = 0; i < from->count; ++i) make(to->At(i), from->Get(i));
}

// A new glyph of `count` masters, every per-master value of master k interpolated at t
// between the source's masters pairs[k].x and pairs[k].y; the other parts copied.
GLYPH* DerivedGlyph(const GLYPH& source, int32_t count, const POINT* pairs, double t) {
  auto* g = new GLYPH(count);

  CONTOUR* outline = DeriveContour(source, count, pairs, t);
  g->CONTOUR::Assign(outline);
  delete outline;
  g->Compact(true);

  if (source.mask != nullptr) {
    g->mask = DeriveContour(*source.mask, count, pairs, t);
    g->maskWeights = source.maskWeights;
    std::memcpy(g->maskOffsets, source.maskOffsets, sizeof source.maskOffsets);
  }
  g->extraPoint = source.extraPoint;
  if (source.hints != nullptr) g->hints = source.hints->DeriveMasters(count, pairs, t);
  if (source.guides != nullptr) g->guides = source.guides->DeriveMasters(count, pairs, t);
  g->glyphClass = source.glyphClass;
  if (source.layout != nullptr) {
    g->layout = new GLYPH_LAYOUT();
    g->layout->Assign(source.layout);
    for (int32_t i = 0; i < g->layout->anchors.count; ++i) {
      InterpolatePositions(g->layout->anchors.data[i].positions, count, pairs, t);
    }
  }

  g->SetName(source.name, 0);
  g->SetNote(source.note);
  for (int32_t i = 0; i < source.namedPoints.count; ++i) {
    NAMED_POINT point;
    point.Init();
    point.Assign(source.namedPoints.data[i]);
    InterpolatePositions(point.positions, count, pairs, t);
    g->namedPoints.Append(&point, 1);
  }
  SetString(&g->extraText, source.extraText);
  g->CopyUnicodes(&source);
  g->identityChanged = source.identityChanged;
  g->label = source.label;
  g->userValue = source.userValue;

  for (int32_t k = 0; k < count; ++k) {
    const int32_t a = pairs[k].x, b = pairs[k].y;
    g->advances[k] = PairPoint(source.advances[a], source.advances[b], t);
    g->bottoms[k] = PairShort(source.bottoms[a], source.bottoms[b], t);
  }

  if (source.components != nullptr) {
    g->components = new GlyphComponents();
    g->components->CopyFrom(source.components);
    for (int32_t i = 0; i < source.components->count; ++i) {
      const COMPONENT& from = source.components->data[i];
      COMPONENT& to = g->components->data[i];
      for (int32_t k = 0; k < count; ++k) {
        const int32_t a = pairs[k].x, b = pairs[k].y;
        to.offsets[k] = PairPoint(from.offsets[a], from.offsets[b], t);
        to.scales[k].x = from.scales[a].x + (from.scales[b].x - from.scales[a].x) * t;
        to.scales[k].y = from.scales[a].y + (from.scales[b].y - from.scales[a].y) * t;
      }
    }
  }

  struct PairBlock {
    const ITEMARRAY<int32_t>& partners;
    const KERNVALUES* values;
    ITEMARRAY<int32_t>& newPartners;
    KERNVALUES*& newValues;
  };
  for (PairBlock list : {PairBlock{source.firstPairs, source.firstValues, g->firstPairs, g->firstValues},
                         PairBlock{source.secondPairs, source.secondValues, g->secondPairs, g->secondValues}}) {
    list.newPartners.CopyFrom(&list.partners);
    if (list.values == nullptr || list.partners.count == 0) continue;
    list.newValues = new KERNVALUES(count, true);
    list.newValues->Reserve(list.partners.count);
    for (int32_t i = 0; i < list.partners.count; ++i) {
      int16_t* to = list.newValues->At(i);
      if (i >= list.values->count) continue;  // a pair without its row keeps zeros
      const int16_t* from = list.values->data + static_cast<size_t>(i) * list.values->itemsPerEntry;
      for (int32_t k = 0; k < count; ++k) to[k] = PairShort(from[pairs[k].x], from[pairs[k].y], t);
    }
  }

  if (source.bitmap.IsEmpty()) {
    g->bitmap.Free();
    g->bitmapBox.SetEmpty();
  } else {
    source.bitmap.CopyTo(&g->bitmap);
    g->bitmapBox = source.bitmapBox;
  }
  g->flags = source.flags;
  // Bitmap strikes do not depend on the masters: the derived glyph keeps them, so that an
  // axis edit (which replaces the glyph by the new one) does not lose every strike.
  g->CopyStrikes(&source.strikes);
  return g;
}

}  // namespace

HINTS* HINTS::DeriveMasters(int32_t count, const POINT* pairs, double t) const {
  auto* out = new HINTS(count);
  CopyLinkList(&out->horizontalLinks, horizontalLinks);
  CopyLinkList(&out->verticalLinks, verticalLinks);
  for (int direction : {kHorizontal, kVertical}) {
    RebuildEntries(out->Stems(direction), Stems(direction), [&](STEM* to, const STEM* from) {
      for (int32_t k = 0; k < count; ++k) {
        const STEM& a = from[pairs[k].x];
        const STEM& b = from[pairs[k].y];
        to[k].position = PairShort(a.position, b.position, t);
        to[k].width = PairShort(a.width, b.width, t);
      }
    });
  }
  out->program.CopyFrom(&program);
  return out;
}

HINTS* HINTS::DoubleMasters() const {
  const MasterPairs doubled(masters);
  return DeriveMasters(doubled.count, doubled.pairs, 0.0);
}

HINTS2* HINTS2::DeriveMasters(int32_t count, const POINT* pairs, double t) const {
  auto* out = new HINTS2(count);
  for (int direction : {kHorizontal, kVertical}) {
    RebuildEntries(out->Guides(direction), Guides(direction), [&](GUIDE* to, const GUIDE* from) {
      for (int32_t k = 0; k < count; ++k) {
        const GUIDE& a = from[pairs[k].x];
        const GUIDE& b = from[pairs[k].y];
        to[k].position = PairShort(a.position, b.position, t);
        to[k].slope = PairShort(a.slope, b.slope, t);
      }
    });
  }
  CopyGuideNames(&out->horizontalNames, horizontalNames);
  CopyGuideNames(&out->verticalNames, verticalNames);
  return out;
}

HINTS2* HINTS2::DoubleMasters() const {
  const MasterPairs doubled(masters);
  return DeriveMasters(doubled.count, doubled.pairs, 0.0);
}

void GLYPH_LAYOUT::CopyForInstance(const GLYPH_LAYOUT* source, int32_t master, const MM_WEIGHTS* weights) {
  Assign(source);
  for (int32_t i = 0; i < anchors.count; ++i) anchors.data[i].ResolveMaster(master, weights);
}

GLYPH* GLYPH::DeriveMasters(int32_t count, const POINT* pairs, double t) {
  if (masters < 2 || count <= 0 || pairs == nullptr) return nullptr;
  if (count > 16) count = 16;
  for (int32_t k = 0; k < count; ++k) {
    // Pairs must name masters of this glyph; a pair that does not is refused whole.
    if (pairs[k].x < 0 || pairs[k].x >= masters || pairs[k].y < 0 || pairs[k].y >= masters) return nullptr;
  }
  return DerivedGlyph(*this, count, pairs, t);
}

GLYPH* GLYPH::DoubleMasters() {
  const int32_t n = masters;
  if (2 * n > 16) return nullptr;
  if (maskFlag) SwapMask(0);
  const MasterPairs doubled(n);
  GLYPH* g = DerivedGlyph(*this, doubled.count, doubled.pairs, 0.0);
  for (int32_t j = 0; j < n; ++j) g->maskOffsets[n + j] = maskOffsets[j];
  return g;
}

}  // namespace fontlib
