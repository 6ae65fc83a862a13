// The TrueType reader's variable fonts: the axes of 'fvar' become the font's design axes, one
// master at each corner of the design space, and every glyph's 'gvar' point variations at a
// corner give that master's outline, component offsets and advance.
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <memory>
#include <string_view>

#include "bytes/reader.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/glyph.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_glyph.h"

namespace fontlib {

namespace {

constexpr uint32_t kAxisRecordSize = 20;
constexpr uint32_t kComponentOffsets = 0x0002;

struct AxisName {
  const char* tag;
  const char* name;
};
// The registered axes by the names the design uses; others keep their tag as name.
constexpr AxisName kAxisNames[] = {
    {"wght", "Weight"}, {"wdth", "Width"}, {"opsz", "Optical size"}, {"slnt", "Slant"}, {"ital", "Italic"},
};

int16_t Moved(int32_t value, double offset) {
  return static_cast<int16_t>(std::clamp<double>(std::floor(value + offset + 0.5), -32768.0, 32767.0));
}

}  // namespace

bool TrueTypeReader::UseVariations(FONT* font, std::span<const uint8_t> fvar, std::span<const uint8_t> gvar) {
  bytes::Reader r(fvar);
  r.U32();  // version
  const uint16_t axesOffset = r.U16();
  r.U16();
  const uint16_t axisCount = r.U16();
  const uint16_t axisSize = r.U16();
  if (!r.ok() || axisCount == 0 || axisCount > kMaxAxes || axisSize < kAxisRecordSize ||
      !variations_.Init(gvar, axisCount)) {
    return false;
  }
  struct Axis {
    char name[32];
    double minimum, fallback, maximum;
  };
  Axis axes[kMaxAxes];
  for (uint16_t a = 0; a < axisCount; ++a) {
    bytes::Reader at(fvar);
    at.Seek(uint64_t{axesOffset} + uint64_t{a} * axisSize);
    char tag[5] = {};
    for (char& c : std::span(tag, 4)) c = static_cast<char>(at.U8());
    axes[a].minimum = at.I32() / 65536.0;
    axes[a].fallback = at.I32() / 65536.0;
    axes[a].maximum = at.I32() / 65536.0;
    if (!at.ok()) return false;
    std::snprintf(axes[a].name, sizeof axes[a].name, "%s", tag);
    for (const AxisName& known : kAxisNames) {
      if (std::string_view(tag) == known.tag) std::snprintf(axes[a].name, sizeof axes[a].name, "%s", known.name);
    }
  }
  // One master per corner; master m lies at the far end of axis a when bit a of m is set.
  MM_DESIGN* design = font->design;
  design->Reset();
  for (uint16_t a = 0; a < axisCount; ++a) {
    if (font->AddAxis(axes[a].name) == 0) return false;
    design->designMaps[a][0] = DesignMapPoint{axes[a].minimum, 0.0};
    design->designMaps[a][1] = DesignMapPoint{axes[a].maximum, 1.0};
  }
  corners_.assign(static_cast<size_t>(design->Masters()), std::vector<double>(axisCount, 0.0));
  for (size_t m = 0; m < corners_.size(); ++m) {
    for (uint16_t a = 0; a < axisCount; ++a) {
      const Axis& axis = axes[a];
      const double at = (m >> a) & 1 ? axis.maximum : axis.minimum;
      corners_[m][a] = at < axis.fallback ? -1.0 : at > axis.fallback ? 1.0 : 0.0;
    }
  }
  return true;
}

std::unique_ptr<truetype::TTGLYPH> TrueTypeReader::VariedGlyph(const truetype::TTGLYPH& source, uint32_t index,
                                                               size_t master) {
  // The glyph's points (or component offsets), then its four phantom points.
  std::vector<int32_t> x, y;
  const bool composite = source.GetKind() == truetype::kGlyphComposite;
  if (composite) {
    for (const truetype::TTComponent& c : source.components) {
      const bool offsets = (c.flags & kComponentOffsets) != 0;
      x.push_back(offsets ? c.argument1 : 0);
      y.push_back(offsets ? c.argument2 : 0);
    }
  } else {
    for (const truetype::TTPoint& p : source.points) {
      x.push_back(p.x);
      y.push_back(p.y);
    }
  }
  const size_t own = x.size();
  const int32_t left = source.xMin - source.lsb, top = source.yMax + source.tsb;
  x.insert(x.end(), {left, left + source.advanceWidth, 0, 0});
  y.insert(y.end(), {0, 0, top, top - source.advanceHeight});
  const std::span<const uint16_t> contours = composite ? std::span<const uint16_t>() : std::span(source.endPoints);
  GlyphVariations::Offsets offsets;
  if (!variations_.Compute(index, corners_[master], x, y, contours, &offsets)) return nullptr;
  auto varied = std::make_unique<truetype::TTGLYPH>(source);
  varied->instructions.clear();  // a master keeps no TrueType program
  if (composite) {
    for (size_t k = 0; k < own; ++k) {
      truetype::TTComponent& c = varied->components[k];
      if (!(c.flags & kComponentOffsets)) continue;
      c.argument1 = Moved(c.argument1, offsets.x[k]);
      c.argument2 = Moved(c.argument2, offsets.y[k]);
    }
  } else if (own > 0) {
    int32_t xMin = INT32_MAX;
    for (size_t k = 0; k < own; ++k) {
      truetype::TTPoint& p = varied->points[k];
      p.x = Moved(p.x, offsets.x[k]);
      p.y = Moved(p.y, offsets.y[k]);
      xMin = std::min<int32_t>(xMin, p.x);
    }
    varied->xMin = static_cast<int16_t>(xMin);
  }
  // The outline's origin follows the left phantom point; the advance is the distance of the
  // two side points.
  const int16_t origin = Moved(x[own], offsets.x[own]);
  const int32_t advance = Moved(x[own + 1], offsets.x[own + 1]) - origin;
  varied->lsb = static_cast<int16_t>(std::clamp(varied->xMin - origin, -32768, 32767));
  varied->advanceWidth = static_cast<uint16_t>(std::clamp(advance, 0, 65535));
  return varied;
}

truetype::TTGLYPH* TrueTypeReader::GlyphAt(uint32_t index) {
  if (index >= static_cast<uint32_t>(std::max(model_->GetGlyphCount(), 0))) return nullptr;
  truetype::TTGLYPH* own = model_->GetGlyph(static_cast<int32_t>(index));
  if (corner_ < 0 || own == nullptr) return own;
  auto [at, added] = varied_.try_emplace(index);
  if (added) at->second = VariedGlyph(*own, index, static_cast<size_t>(corner_));
  return at->second ? at->second.get() : own;
}

GLYPH* TrueTypeReader::AddVariedMasters(FONT* font, const truetype::TTGLYPH& source, uint32_t index, GLYPH* base,
                                        uint32_t options) {
  std::unique_ptr<GLYPH> glyph(base);
  while (glyph->masters < static_cast<int32_t>(corners_.size())) {
    GLYPH* doubled = glyph->DoubleMasters();
    if (doubled == nullptr) return glyph.release();
    glyph.reset(doubled);
  }
  const bool composite = source.GetKind() == truetype::kGlyphComposite;
  for (size_t m = 0; m < corners_.size(); ++m) {
    // Each corner varies the glyphs anew. A composite is read again even without variations
    // of its own: its components may vary.
    varied_.clear();
    corner_ = static_cast<int32_t>(m);
    truetype::TTGLYPH* varied = GlyphAt(index);
    if (varied == nullptr || (varied == &source && !composite)) continue;
    std::unique_ptr<GLYPH> one(ReadGlyph(font, varied, options & ~kTTKeepData, 0));
    const int32_t masters = glyph->masters, master = static_cast<int32_t>(m);
    glyph->advances[master] = one->advances[0];
    glyph->bottoms[master] = one->bottoms[0];
    if (glyph->components != nullptr && one->components != nullptr && glyph->components->count == one->components->count) {
      for (int32_t k = 0; k < one->components->count; ++k) glyph->components->data[k].offsets[master] = one->components->data[k].offsets[0];
    }
    // Varied points keep the outline's shape: node for node, only the positions differ.
    bool same = one->nodeCount == glyph->nodeCount;
    for (int32_t k = 0; same && k < one->nodeCount; ++k) same = one->GetNode(k)->GetType() == glyph->GetNode(k)->GetType() && one->GetNode(k)->PointCount() == glyph->GetNode(k)->PointCount();
    for (int32_t k = 0; same && k < one->nodeCount; ++k) {
      NODE* node = glyph->GetNode(k);
      const NODE* from = one->GetNode(k);
      for (int32_t p = 0; p < node->PointCount(); ++p) node->SetPoint(masters, from->Point(1, 0, p), master, p);
    }
  }
  corner_ = -1;
  varied_.clear();
  return glyph.release();
}

}  // namespace fontlib
