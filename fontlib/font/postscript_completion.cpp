#include "fontlib/font/postscript_completion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"

namespace fontlib {

namespace {

constexpr int32_t kSymbolCharSet = 2;

int16_t Clamp16(double v) { return std::isnan(v) ? 0 : static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); }

// The glyph's box in its first master with its components drawn in (one level: a component
// contributes its own outline). False for a glyph that draws nothing.
bool GlyphBox(const FONT& font, const GLYPH& glyph, int32_t* top, int32_t* bottom) {
  bool any = false;
  auto merge = [&](const CONTOUR& outline, int32_t dy) {
    if (outline.nodeCount == 0) return;
    BOX box;
    outline.GetBounds(&box, 0);
    if (box.min.y > box.max.y) return;
    int32_t lo = box.min.y + dy, hi = box.max.y + dy;
    *bottom = any ? std::min(*bottom, lo) : lo;
    *top = any ? std::max(*top, hi) : hi;
    any = true;
  };
  merge(glyph, 0);
  if (glyph.components != nullptr) {
    for (int32_t k = 0; k < glyph.components->count; ++k) {
      const COMPONENT& c = glyph.components->data[k];
      const GLYPH* part = font.GetGlyph(c.glyph);
      if (part != nullptr && part != &glyph) merge(*part, c.offsets[0].y);
    }
  }
  return any;
}

}  // namespace

FONT* DeriveVerticalMetrics(FONT* font, bool spread) {
  if (font == nullptr) return font;
  const double upm = font->info.unitsPerEm;
  const int32_t a = font->masters.records[0].ascender;
  const int32_t d = std::min(font->masters.records[0].descender, 0);
  const double g = std::max(0.0, std::ceil(1.2 * upm - (a - d)));
  int32_t unionTop = 0, unionBottom = 0, counted = 0;
  double topSquares = 0, bottomSquares = 0;
  for (int32_t i = 0; i < font->glyphs->count; ++i) {
    const GLYPH* glyph = font->glyphs->data[i];
    int32_t top = 0, bottom = 0;
    if (glyph == nullptr || !GlyphBox(*font, *glyph, &top, &bottom)) continue;
    top = std::max(top, 0);
    bottom = std::min(bottom, 0);
    unionTop = counted == 0 ? top : std::max(unionTop, top);
    unionBottom = counted == 0 ? bottom : std::min(unionBottom, bottom);
    topSquares += double(top) * top;
    bottomSquares += double(bottom) * bottom;
    ++counted;
  }
  double t = counted > 0 ? std::ceil(std::sqrt(topSquares / counted)) : 0.0;
  double b = counted > 0 ? -std::ceil(std::sqrt(bottomSquares / counted)) : 0.0;
  double share = t == b ? 1.0 : t / (t - b);
  double gt = std::ceil(share * g), gb = std::ceil((1.0 - share) * g);
  double winTop = unionTop, winBottom = unionBottom;
  if (spread && winTop - winBottom < a + g - d) {
    winTop = a + gt;
    winBottom = d - gb;
  }
  TT_INFO& tt = font->ttInfo;
  tt.winAscent = static_cast<uint16_t>(std::clamp(winTop, 0.0, 65535.0));
  tt.winDescent = static_cast<uint16_t>(std::clamp(-winBottom, 0.0, 65535.0));
  tt.lineGap = 0;
  tt.ascender = Clamp16(spread ? a + gt : winTop);
  tt.descender = Clamp16(spread ? d - gb : winBottom);
  tt.typoAscender = a;
  tt.typoDescender = d;
  tt.typoLineGap = static_cast<int32_t>(g);
  return font;
}

void FinishPostScriptFont(FONT* font) {
  if (font == nullptr) return;
  DeriveVerticalMetrics(font, true);
  TT_INFO& tt = font->ttInfo;
  tt.strikeoutSize = 50;
  tt.strikeoutPosition = 250;
  bool symbol = font->info.windowsCharSet == kSymbolCharSet;
  tt.codePageRange[0] = symbol ? 31 : 1;
  tt.codePageRange[1] = symbol ? 0 : 1;
  tt.HarmonizeStemPpms();
  // Zones from the blue values, codes from the glyph names (encoding order), Unicode values
  // from the names, then PANOSE bytes from the completed font.
  font->BuildAlignmentZones();
  font->type = kCodeMapEncoding;
  font->BuildEncodingSlots();
  font->AssignUnicodesFromNames(0, nullptr);
  font->ComputePanose();
  if (font->info.isFixedPitch) font->info.panose[3] = 9;
  double angle = font->info.slantAngle;
  if (angle == 0.0 || !std::isfinite(angle)) return;
  // The sine of the angle (not its tangent), new x truncated toward zero.
  const double k = std::sin(angle * M_PI / 180.0);
  for (int32_t i = 0; i < font->glyphs->count; ++i) {
    GLYPH* glyph = font->glyphs->data[i];
    if (glyph == nullptr) continue;
    for (int32_t n = 0; n < glyph->nodeCount; ++n) {
      NODE* node = glyph->GetNode(n);
      for (int p = 0; p < node->PointCount(); ++p) {
        SHORTPOINT pt = node->Point(glyph->masters, 0, p);
        double x = std::trunc(pt.x + pt.y * k);
        pt.x = Clamp16(x);
        node->SetPoint(glyph->masters, pt, 0, p);
      }
    }
    glyph->ClearDataBlock();
    if (glyph->hints != nullptr && glyph->hints->vertical != nullptr && glyph->hints->vertical->count > 0) {
      glyph->hints->vertical->Clear();
      glyph->hints->ClearProgram();
    }
  }
}

}  // namespace fontlib
