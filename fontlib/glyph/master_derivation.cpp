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
  const int32_t n = masters;
  auto* out = new HINTS(2 * n);
  CopyLinkList(&out->horizontalLinks, horizontalLinks);
  CopyLinkList(&out->verticalLinks, verticalLinks);
  for (int direction : {kHorizontal, kVertical}) {
    RebuildEntries(out->Stems(direction), Stems(direction), [n](STEM* to, const STEM* from) {
      for (int32_t k = 0; k < n; ++k) to[k] = to[n + k] = from[k];
    });
  }
  out->program.CopyFrom(&program);
  return out;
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
  const int32_t n = masters;
  auto* out = new HINTS2(2 * n);
  for (int direction : {kHorizontal, kVertical}) {
    RebuildEntries(out->Guides(direction), Guides(direction), [n](GUIDE* to, const GUIDE* from) {
      for (int32_t k = 0; k < n; ++k) to[k] = to[n + k] = from[k];
    });
  }
  CopyGuideNames(&out->horizontalNames, horizontalNames);
  CopyGuideNames(&out->verticalNames, verticalNames);
  return out;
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
  auto* g = new GLYPH(count);

  CONTOUR* outline = DeriveContour(*this, count, pairs, t);
  g->CONTOUR::Assign(outline);
  delete outline;
  g->Compact(true);

  if (mask != nullptr) {
    g->mask = DeriveContour(*mask, count, pairs, t);
    g->maskWeights = maskWeights;
    std::memcpy(g->maskOffsets, maskOffsets, sizeof maskOffsets);
  }
  g->extraPoint = extraPoint;
  if (hints != nullptr) g->hints = hints->DeriveMasters(count, pairs, t);
  if (guides != nullptr) g->guides = guides->DeriveMasters(count, pairs, t);
  if (layout != nullptr) {
    g->layout = new GLYPH_LAYOUT();
    g->layout->Assign(layout);
    for (int32_t i = 0; i < g->layout->anchors.count; ++i) {
      InterpolatePositions(g->layout->anchors.data[i].positions, count, pairs, t);
    }
  }

  g->SetName(name, 0);
  g->SetNote(note);
  for (int32_t i = 0; i < namedPoints.count; ++i) {
    NAMED_POINT point;
    point.Init();
    point.Assign(namedPoints.data[i]);
    InterpolatePositions(point.positions, count, pairs, t);
    g->namedPoints.Append(&point, 1);
  }
  SetString(&g->extraText, extraText);
  g->CopyUnicodes(this);
  g->identityChanged = identityChanged;
  g->label = label;

  for (int32_t k = 0; k < count; ++k) {
    const int32_t a = pairs[k].x, b = pairs[k].y;
    g->advances[k] = PairPoint(advances[a], advances[b], t);
    g->bottoms[k] = PairShort(bottoms[a], bottoms[b], t);
  }

  if (components != nullptr) {
    g->components = new GlyphComponents();
    g->components->CopyFrom(components);
    for (int32_t i = 0; i < components->count; ++i) {
      const COMPONENT& from = components->data[i];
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
  for (PairBlock list : {PairBlock{firstPairs, firstValues, g->firstPairs, g->firstValues},
                         PairBlock{secondPairs, secondValues, g->secondPairs, g->secondValues}}) {
    if (list.values == nullptr || list.partners.count == 0) continue;
    list.newPartners.CopyFrom(&list.partners);
    list.newValues = new KERNVALUES(count, true);
    list.newValues->Reserve(list.partners.count);
    for (int32_t i = 0; i < list.partners.count; ++i) {
      const int16_t* from = list.values->data + static_cast<size_t>(i) * list.values->itemsPerEntry;
      int16_t* to = list.newValues->At(i);
      for (int32_t k = 0; k < count; ++k) to[k] = PairShort(from[pairs[k].x], from[pairs[k].y], t);
    }
  }

  if (bitmap.IsEmpty()) {
    g->bitmap.Free();
    g->bitmapBox.SetEmpty();
  } else {
    bitmap.CopyTo(&g->bitmap);
    g->bitmapBox = bitmapBox;
  }
  g->flags = flags;
  // Bitmap strikes do not depend on the masters: the derived glyph keeps them, so that an
  // axis edit (which replaces the glyph by this one) does not lose every strike.
  g->CopyStrikes(&strikes);
  return g;
}

}  // namespace fontlib
