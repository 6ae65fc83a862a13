#include "fontlib/formats/gdef_import.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/layout/ot_buffer.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_layout.h"

namespace fontlib {

namespace {

// Anchors and carets the table may make: shared subtables can name the same points for
// every glyph, so the count is held in proportion to the table's size.
struct Budget {
  uint64_t left;
  void Spend() {
    if (left == 0) throw OT_EXCEPTION{kOtPastEnd};
    --left;
  }
};

GLYPH_LAYOUT* LayoutOf(GLYPH* glyph) {
  if (glyph->layout == nullptr) glyph->layout = new GLYPH_LAYOUT();
  return glyph->layout;
}

// The glyphs of a coverage table, in coverage order (formats 1 and 2).
std::vector<uint32_t> ReadCoverage(OT_BUFFER* b, uint32_t at) {
  std::vector<uint32_t> glyphs;
  const uint16_t format = b->ReadUShort(at);
  const uint16_t count = b->ReadUShort();
  if (format == 1) {
    for (uint32_t i = 0; i < count; ++i) glyphs.push_back(b->ReadUShort());
  } else if (format == 2) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint16_t first = b->ReadUShort(), last = b->ReadUShort();
      b->ReadUShort();  // start coverage index
      // Work follows the bytes: a range names no more glyphs than a font can have.
      for (uint32_t g = first; g <= last && glyphs.size() < 0x10000; ++g) glyphs.push_back(g);
    }
  }
  return glyphs;
}

// Point 0 of node p of the outline in master 0; false when there is no such node.
bool NodePoint(const CONTOUR& outline, int32_t p, SHORTPOINT* out) {
  if (p < 0 || p >= outline.nodeCount) return false;
  *out = outline.GetNode(p)->Point(outline.masters, 0, 0);
  return true;
}

void ReadClasses(OT_BUFFER* b, uint32_t at, FONT* font, Budget* budget) {
  const uint16_t format = b->ReadUShort(at);
  auto store = [font, budget](uint32_t g, uint16_t glyphClass) {
    budget->Spend();
    GLYPH* glyph = font->GetGlyph(static_cast<int32_t>(g));
    if (glyph != nullptr && glyphClass != 0) glyph->glyphClass = static_cast<int16_t>(glyphClass);
  };
  if (format == 1) {
    const uint16_t first = b->ReadUShort(), count = b->ReadUShort();
    for (uint32_t n = 0; n < count; ++n) store(first + n, b->ReadUShort());
  } else if (format == 2) {
    const uint16_t ranges = b->ReadUShort();
    for (uint32_t r = 0; r < ranges; ++r) {
      const uint16_t first = b->ReadUShort(), last = b->ReadUShort(), glyphClass = b->ReadUShort();
      for (uint32_t g = first; g <= last && glyphClass != 0 && static_cast<int32_t>(g) < font->GlyphCount(); ++g) store(g, glyphClass);
    }
  }
}

void ReadAttachments(OT_BUFFER* b, uint32_t list, FONT* font, Budget* budget) {
  const std::vector<uint32_t> coverage = ReadCoverage(b, list + b->ReadUShort(list));
  const uint16_t count = b->ReadUShort(list + 2);
  for (uint32_t i = 0; i < count; ++i) {
    GLYPH* glyph = i < coverage.size() ? font->GetGlyph(static_cast<int32_t>(coverage[i])) : nullptr;
    if (glyph == nullptr) continue;
    const uint32_t table = list + b->ReadUShort(list + 4 + 2 * i);
    const uint16_t points = b->ReadUShort(table);
    std::unique_ptr<GLYPH> resolved;  // the glyph with its components drawn in, made on first need
    for (uint32_t k = 0; k < points; ++k) {
      const uint16_t p = b->ReadUShort(table + 2 + 2 * k);
      SHORTPOINT at;
      if (p == glyph->nodeCount) {
        at = SHORTPOINT(0, 0);
      } else if (p == glyph->nodeCount + 1) {
        at = SHORTPOINT(glyph->advances[0].x, 0);
      } else if (!NodePoint(*glyph, p, &at)) {
        if (resolved == nullptr && glyph->HasParts(kPartComponents)) {
          resolved = std::make_unique<GLYPH>(glyph);
          const GLYPH_LIST glyphs{font->glyphs->data, font->glyphs->count};
          resolved->DecomposeComponents(&glyphs, 7);
        }
        if (resolved == nullptr || !NodePoint(*resolved, p, &at)) at = SHORTPOINT(0, 0);
      }
      budget->Spend();
      OT_LIST_RECORD anchor;
      anchor.Init();
      std::snprintf(anchor.name, sizeof anchor.name, "x%d", p);
      anchor.x.value = at.x;
      anchor.y.value = at.y;
      anchor.SpreadCurrent();
      LayoutOf(glyph)->anchors.Append(&anchor, 1);
    }
  }
}

void ReadCarets(OT_BUFFER* b, uint32_t list, FONT* font, Budget* budget) {
  const std::vector<uint32_t> coverage = ReadCoverage(b, list + b->ReadUShort(list));
  const uint16_t count = b->ReadUShort(list + 2);
  for (uint32_t i = 0; i < count; ++i) {
    GLYPH* glyph = i < coverage.size() ? font->GetGlyph(static_cast<int32_t>(coverage[i])) : nullptr;
    if (glyph == nullptr) continue;
    const uint32_t ligGlyph = list + b->ReadUShort(list + 4 + 2 * i);
    const uint16_t carets = b->ReadUShort(ligGlyph);
    for (uint32_t c = 0; c < carets; ++c) {
      const uint32_t value = ligGlyph + b->ReadUShort(ligGlyph + 2 + 2 * c);
      budget->Spend();
      OT_VALUE_RECORD caret;
      caret.Init();
      switch (b->ReadUShort(value)) {
        case 1:
          caret.value = b->ReadShort();
          break;
        case 2: {
          const uint16_t p = b->ReadUShort();
          SHORTPOINT at;
          caret.pointIndex = static_cast<int16_t>(p);
          caret.value = NodePoint(*glyph, p, &at) ? at.x : 0;
          break;
        }
        case 3: {
          caret.value = b->ReadShort();
          const uint32_t device = value + b->ReadUShort();
          b->ReadUShort(device);  // startSize, endSize, deltaFormat: no delta is kept
          b->ReadUShort();
          b->ReadUShort();
          break;
        }
        default:
          break;
      }
      LayoutOf(glyph)->carets.Append(&caret, 1);
    }
  }
}

}  // namespace

void ImportGdef(OT_BUFFER* b, FONT* font) {
  const uint16_t classDef = b->ReadUShort(4);
  const uint16_t attachList = b->ReadUShort();
  const uint16_t ligCaretList = b->ReadUShort();
  Budget budget{uint64_t{b->Size()} * 4 + uint64_t{static_cast<uint32_t>(font->GlyphCount())} * 4 + 4096};
  if (classDef != 0) ReadClasses(b, classDef, font, &budget);
  if (attachList != 0) ReadAttachments(b, attachList, font, &budget);
  if (ligCaretList != 0) ReadCarets(b, ligCaretList, font, &budget);
}

}  // namespace fontlib
