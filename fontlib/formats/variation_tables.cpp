#include "fontlib/formats/variation_tables.h"

#include <algorithm>
#include <cmath>

#include "bytes/reader.h"
#include "bytes/tag.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/formats/glyph_variations.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/ot_buffer.h"

namespace fontlib {

namespace {

constexpr uint32_t kFvarAxisRecordSize = 20;
constexpr uint32_t kGvarHeaderSize = 20;

std::span<const uint8_t> OwnedSource(const OTF_TABLE& table, FONT* font) {
  if (table.owner == nullptr) throw OT_EXCEPTION{kOtNoOwner};
  if (font == nullptr) throw OT_EXCEPTION{kOtNoFont};
  if (!table.owner->hasSource) throw OT_EXCEPTION{kOtNoSource};
  return table.SourceBytes();
}

int16_t RoundClamp16(double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); }

// The glyph's points as the variation data numbers them: one per outline node, then the four
// phantom points (left and right side, top and bottom). False for a glyph whose nodes are not
// all single points (cubic curves) or that has none.
bool GlyphPoints(const GLYPH& g, std::vector<int32_t>* x, std::vector<int32_t>* y, std::vector<uint16_t>* ends) {
  if (g.nodeCount <= 0) return false;
  const NODE* node = g.GetNode(0);
  for (int32_t n = 0; n < g.nodeCount && node != nullptr; ++n, node = node->Next(g.masters)) {
    if (node->PointCount() != 1) return false;
    if (n > 0 && node->GetType() == kNodeMove) ends->push_back(static_cast<uint16_t>(n - 1));
    const SHORTPOINT p = node->Point(g.masters, 0, 0);
    x->push_back(p.x), y->push_back(p.y);
  }
  ends->push_back(static_cast<uint16_t>(g.nodeCount - 1));
  const int32_t advance = g.advances[0].x;
  for (const auto& [px, py] : {std::pair{0, 0}, std::pair{advance, 0}, std::pair{0, 0}, std::pair{0, 0}})
    x->push_back(px), y->push_back(py);
  return true;
}

}  // namespace

FVAR_TABLE::FVAR_TABLE(FONT* target) : OTF_TABLE(bytes::Tag("fvar")), font(target) {}

int32_t FVAR_TABLE::Read() { return ReadFrom(OwnedSource(*this, font)); }

int32_t FVAR_TABLE::ReadFrom(std::span<const uint8_t> data) {
  if (font == nullptr) throw OT_EXCEPTION{kOtNoFont};
  bytes::Reader r(data);
  version = r.U32();
  const uint16_t offsetToData = r.U16();
  r.U16();  // countSizePairs
  axisCount = r.U16();
  const uint16_t axisSize = r.U16();
  if (!r.ok() || axisSize < kFvarAxisRecordSize || !r.Contains(offsetToData, uint64_t{axisCount} * axisSize))
    throw OT_EXCEPTION{kOtPastEnd};
  for (uint16_t a = 0; a < axisCount; ++a) {
    r.Seek(offsetToData + uint64_t{a} * axisSize);
    const uint32_t tag = r.U32();
    char name[5] = {};
    for (int k = 0; k < 4; ++k) name[k] = static_cast<char>(tag >> (24 - 8 * k));
    // The axis values, flags, name ID and the instances play no part in the master model.
    if (!font->AddAxis(name)) break;
  }
  state = kTableHeld;
  return 0;
}

GVAR_TABLE::GVAR_TABLE(FONT* target) : OTF_TABLE(bytes::Tag("gvar")), font(target) {}

int32_t GVAR_TABLE::Read() { return ReadFrom(OwnedSource(*this, font)); }

int32_t GVAR_TABLE::ReadFrom(std::span<const uint8_t> data) {
  if (font == nullptr) throw OT_EXCEPTION{kOtNoFont};
  bytes::Reader r(data);
  version = r.U32();
  axisCount = r.U16();
  sharedTupleCount = r.U16();
  const uint32_t sharedTuplesAt = r.U32();
  if (!r.ok()) throw OT_EXCEPTION{kOtPastEnd};
  const int32_t fontAxes = font->design != nullptr ? font->design->Axes() : 0;
  if (axisCount != fontAxes) throw OT_EXCEPTION{kOtAxisCountMismatch};
  // The shared tuples have as many coordinates as the font has axes.
  if (!r.Contains(sharedTuplesAt, uint64_t{sharedTupleCount} * axisCount * 2)) throw OT_EXCEPTION{kOtPastEnd};
  r.Seek(sharedTuplesAt);
  sharedTuples.assign(sharedTupleCount, std::vector<int16_t>(axisCount));
  tupleMaster.assign(sharedTupleCount, -1);
  for (uint16_t t = 0; t < sharedTupleCount; ++t) {
    int32_t nonZero = 0, axis = -1;
    for (uint16_t a = 0; a < axisCount; ++a) {
      sharedTuples[t][a] = r.I16();
      if (sharedTuples[t][a] != 0) ++nonZero, axis = a;
    }
    if (nonZero == 1) tupleMaster[t] = 1 << axis;
  }
  GlyphVariations variations;
  if (axisCount == 0 || !variations.Init(data, axisCount)) throw OT_EXCEPTION{kOtPastEnd};
  bytes::Reader header(data);
  header.Seek(12);
  const uint32_t glyphCount = header.U16();
  const int32_t masters = 1 << axisCount;
  std::vector<int32_t> x, y;
  std::vector<uint16_t> ends;
  GlyphVariations::Offsets offsets;
  std::vector<double> corner(axisCount);
  for (uint32_t j = 0; j < glyphCount && static_cast<int32_t>(j) < font->GlyphCount(); ++j) {
    GLYPH* g = font->GetGlyph(static_cast<int32_t>(j));
    x.clear(), y.clear(), ends.clear();
    if (g == nullptr || g->masters < masters || !GlyphPoints(*g, &x, &y, &ends)) continue;
    const size_t n = x.size();
    for (int32_t m = 1; m < masters; ++m) {
      for (int32_t a = 0; a < axisCount; ++a) corner[a] = (m >> a) & 1 ? 1.0 : 0.0;
      if (!variations.Compute(j, corner, x, y, ends, &offsets)) continue;
      NODE* node = g->GetNode(0);
      for (size_t p = 0; p + 4 < n && node != nullptr; ++p, node = node->Next(g->masters))
        node->SetPoint(g->masters, SHORTPOINT(RoundClamp16(x[p] + offsets.x[p]), RoundClamp16(y[p] + offsets.y[p])), m, 0);
      g->advances[m].x = RoundClamp16(g->advances[0].x + offsets.x[n - 3] - offsets.x[n - 4]);
    }
  }
  state = kTableHeld;
  return 0;
}

}  // namespace fontlib
