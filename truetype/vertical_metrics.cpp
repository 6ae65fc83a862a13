#include "truetype/vertical_metrics.h"

#include <algorithm>
#include <cstring>

#include "bytes/writer.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"

namespace truetype {
namespace {

constexpr uint32_t kVheaVersion = 0x00011000;

struct Metric {
  int16_t advance = 0, tsb = 0;
};

// The font's glyph of that name (the last one when several share it).
const fontlib::GLYPH* Named(const fontlib::FONT& font, const std::string& name) {
  for (int32_t i = font.GlyphCount() - 1; i >= 0; --i) {
    const fontlib::GLYPH* g = font.GetGlyph(i);
    if (g != nullptr && g->GetName() != nullptr && name == g->GetName()) return g;
  }
  return nullptr;
}

}  // namespace

VerticalMetricsTables BuildVerticalMetrics(const fontlib::FONT& font, std::span<const std::string> glyphNames) {
  const fontlib::TT_INFO& tt = font.ttInfo;
  const int16_t origin = static_cast<int16_t>(tt.typoAscender != 0 ? tt.typoAscender : tt.ascender);
  fontlib::GLYPH_LIST list{font.glyphs->data, font.glyphs->count};
  int16_t advanceMax = 0, minTsb = 32767, minBsb = 32767, extentMax = 0;
  std::vector<Metric> metrics(glyphNames.size());
  std::vector<std::pair<uint16_t, int16_t>> origins;
  for (size_t k = 0; k < glyphNames.size(); ++k) {
    const fontlib::GLYPH* g = Named(font, glyphNames[k]);
    int16_t o = origin, b = origin, yMin = 0, yMax = 0;
    if (g != nullptr) {
      o = g->advances[0].y;
      b = g->bottoms[0];
      fontlib::BOX box;
      g->GetBounds(0, &box, &list, 0.0, 0);
      if (!box.IsEmpty()) yMin = box.min.y, yMax = box.max.y;
    }
    const auto advance = static_cast<int16_t>(o - b), tsb = static_cast<int16_t>(o - yMax);
    const auto bsb = static_cast<int16_t>(yMin - b), extent = static_cast<int16_t>(o - yMin);
    advanceMax = std::max(advanceMax, advance);
    minTsb = std::min(minTsb, tsb);
    minBsb = std::min(minBsb, bsb);
    extentMax = std::max(extentMax, extent);
    if (o != origin) origins.emplace_back(static_cast<uint16_t>(k), o);
    metrics[k] = {advance, tsb};
  }
  // The trailing run of one advance is stored as side bearings only.
  size_t longMetrics = metrics.empty() ? 0 : 1;
  for (size_t k = metrics.size(); k-- > 1;) {
    if (metrics[k - 1].advance != metrics[k].advance) {
      longMetrics = k + 1;
      break;
    }
  }
  VerticalMetricsTables out;
  bytes::Writer vhea;
  vhea.U32(kVheaVersion);
  vhea.I16(static_cast<int16_t>(tt.unitsPerEm / 2));
  vhea.I16(static_cast<int16_t>(-(tt.unitsPerEm / 2)));
  vhea.I16(static_cast<int16_t>(tt.typoLineGap != 0 ? tt.typoLineGap : tt.lineGap));
  vhea.I16(advanceMax);
  vhea.I16(minTsb);
  vhea.I16(minBsb);
  vhea.I16(extentMax);
  vhea.I16(0);  // caret slope rise
  vhea.I16(1);  // caret slope run
  vhea.I16(0);  // caret offset
  for (int r = 0; r < 4; ++r) vhea.I16(0);
  vhea.I16(0);  // metric data format
  vhea.U16(static_cast<uint16_t>(longMetrics));
  bytes::Writer vmtx;
  for (size_t k = 0; k < metrics.size(); ++k) {
    if (k < longMetrics) vmtx.U16(static_cast<uint16_t>(metrics[k].advance));
    vmtx.I16(metrics[k].tsb);
  }
  bytes::Writer vorg;
  vorg.U16(1);
  vorg.U16(0);
  vorg.I16(origin);
  vorg.U16(static_cast<uint16_t>(origins.size()));
  for (const auto& [glyph, y] : origins) {
    vorg.U16(glyph);
    vorg.I16(y);
  }
  out.vhea = vhea.bytes();
  out.vmtx = vmtx.bytes();
  out.vorg = vorg.bytes();
  return out;
}

}  // namespace truetype
