#include "fontlib/formats/bdf_writer.h"

#include <algorithm>
#include <cmath>

#include "bytes/hex_text.h"
#include "bytes/safe_replace.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/formats/font_transfer.h"

namespace fontlib {
namespace {

const char* LineEnd(BDFLineEnds ends) {
  switch (ends) {
    case BDFLineEnds::kLF: return "\n";
    case BDFLineEnds::kCRLF: return "\r\n";
    case BDFLineEnds::kCR: break;
  }
  return "\r";
}

// Every bitmap of the size, glyph by glyph in index order, each glyph's in its list's order.
template <class Visit>
void ForEachBitmap(const FONT& font, int32_t pixels, Visit&& visit) {
  for (int32_t g = 0; g < font.GlyphCount(); ++g) {
    GLYPH* glyph = font.GetGlyph(g);
    if (glyph == nullptr) continue;
    for (int32_t i = 0; i < glyph->strikes.count; ++i) {
      const GLYPH_BITMAP& b = *glyph->strikes.At(i);
      if (b.size == pixels) visit(*glyph, b);
    }
  }
}

// The glyph's advance in thousandths of the em.
long ScalableWidth(const FONT& font, const GLYPH& glyph) {
  const long advance = glyph.advances != nullptr ? glyph.advances[0].x : 0;
  const long em = font.info.unitsPerEm;
  return em > 0 ? std::lround(advance * 1000.0 / em) : advance;
}

}  // namespace

std::string BDFFontText(const FONT& font, int32_t pixels, BDFLineEnds ends) {
  const std::string nl = LineEnd(ends);
  int32_t widest = 0, tallest = 0, count = 0, ascent = 0, descent = 0;
  ForEachBitmap(font, pixels, [&](const GLYPH&, const GLYPH_BITMAP& b) {
    if (b.image != nullptr) {
      widest = std::max(widest, b.image->width);
      tallest = std::max(tallest, b.image->height);
      if (!b.image->IsEmpty()) {
        ascent = std::max(ascent, b.offset.y + b.image->height);
        descent = std::max(descent, -b.offset.y);
      }
    }
    ++count;
  });
  const char* name = font.FullOrFontName();
  std::string text = "STARTFONT 2.1" + nl;
  text += "FONT " + std::string(name != nullptr ? name : "") + nl;
  text += "SIZE " + std::to_string(pixels) + " 72 72" + nl;
  text += "FONTBOUNDINGBOX " + std::to_string(widest) + " " + std::to_string(tallest) + " 0 0" + nl;
  // The font's extent above and below the baseline: the properties every BDF reader needs
  // to place the lines of text.
  text += "STARTPROPERTIES 2" + nl;
  text += "FONT_ASCENT " + std::to_string(ascent) + nl;
  text += "FONT_DESCENT " + std::to_string(descent) + nl;
  text += "ENDPROPERTIES" + nl;
  text += "CHARS " + std::to_string(count) + nl;
  ForEachBitmap(font, pixels, [&](const GLYPH& glyph, const GLYPH_BITMAP& b) {
    const char* glyph_name = glyph.GetName();
    const long code = glyph.GetUnicodeCount() > 0 ? long(glyph.GetUnicode(0)) : 0;
    const IMAGE* image = b.image;
    const int32_t w = image != nullptr ? image->width : 0, h = image != nullptr ? image->height : 0;
    text += "STARTCHAR " + std::string(glyph_name != nullptr ? glyph_name : "") + nl;
    text += "ENCODING " + std::to_string(code) + nl;
    text += "SWIDTH " + std::to_string(ScalableWidth(font, glyph)) + " 0" + nl;
    text += "DWIDTH " + std::to_string(b.advance.x) + " 0" + nl;
    text += "BBX " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(b.offset.x) + " " +
            std::to_string(b.offset.y) + nl;
    text += "BITMAP" + nl;
    if (image != nullptr && !image->IsEmpty()) {
      // The image keeps its bottom row first; BDF runs from the top, every stored byte written.
      for (int32_t y = h - 1; y >= 0; --y) {
        const uint8_t* row = image->data + size_t(y) * size_t(image->rowBytes);
        for (int32_t i = 0; i < image->rowBytes; ++i) bytes::AppendHexByte(text, row[i], bytes::HexCase::kUpper);
        text += nl;
      }
    }
    text += "ENDCHAR" + nl;
  });
  return text + "ENDFONT" + nl;
}

int WriteBDFFont(void*, const char* path, zt2qlm_transfer* transfer, int32_t pixels, BDFLineEnds ends) {
  FONT* font = transfer != nullptr ? transfer->GetFont() : nullptr;
  if (font == nullptr) return kBDFNoFont;
  const std::string text = BDFFontText(*font, pixels, ends);
  if (path == nullptr || !bytes::ReplaceFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))) {
    return kBDFCannotWrite;
  }
  return kBDFWritten;
}

}  // namespace fontlib
