#include "fontlib/formats/bdf_writer.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <span>
#include <string_view>

#include "bytes/decimal_text.h"
#include "bytes/hex_text.h"
#include "bytes/safe_replace.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/font_transfer.h"
#include "fontlib/glyph/glyph.h"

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

void AppendWord(std::string& text, std::string_view word) { text += word; }
template <std::integral Number>
void AppendWord(std::string& text, Number value) {
  bytes::AppendDecimal(text, value);
}

// One line of the file: its words separated by single spaces, then the line end.
template <class... Words>
void AppendLine(std::string& text, std::string_view nl, const Words&... words) {
  bool first = true;
  ((text += first ? "" : " ", first = false, AppendWord(text, words)), ...);
  text += nl;
}

std::string_view NameOrEmpty(const char* name) { return name != nullptr ? name : ""; }

}  // namespace

std::string BDFFontText(const FONT& font, int32_t pixels, BDFLineEnds ends) {
  const std::string_view nl = LineEnd(ends);
  int32_t widest = 0, tallest = 0, count = 0, ascent = 0, descent = 0;
  size_t row_text = 0;  // the bitmaps' lines, each byte two digits
  ForEachBitmap(font, pixels, [&](const GLYPH&, const GLYPH_BITMAP& b) {
    if (b.image != nullptr) {
      widest = std::max(widest, b.image->width);
      tallest = std::max(tallest, b.image->height);
      if (!b.image->IsEmpty()) {
        ascent = std::max(ascent, b.offset.y + b.image->height);
        descent = std::max(descent, -b.offset.y);
        row_text +=
            size_t(b.image->height) * (2 * size_t(std::max(b.image->rowBytes, 0)) + nl.size());
      }
    }
    ++count;
  });
  // Room for the bitmaps' lines and the lines around each character, so that the text is
  // laid out once instead of copied as it grows.
  constexpr size_t kCharLines = 160, kHeaderLines = 512;
  std::string text;
  text.reserve(row_text + size_t(count) * kCharLines + kHeaderLines);
  AppendLine(text, nl, "STARTFONT", "2.1");
  AppendLine(text, nl, "FONT", NameOrEmpty(font.FullOrFontName()));
  AppendLine(text, nl, "SIZE", pixels, "72", "72");
  AppendLine(text, nl, "FONTBOUNDINGBOX", widest, tallest, "0", "0");
  // The font's extent above and below the baseline: the properties every BDF reader needs
  // to place the lines of text.
  AppendLine(text, nl, "STARTPROPERTIES", "2");
  AppendLine(text, nl, "FONT_ASCENT", ascent);
  AppendLine(text, nl, "FONT_DESCENT", descent);
  AppendLine(text, nl, "ENDPROPERTIES");
  AppendLine(text, nl, "CHARS", count);
  ForEachBitmap(font, pixels, [&](const GLYPH& glyph, const GLYPH_BITMAP& b) {
    const long code = glyph.GetUnicodeCount() > 0 ? long(glyph.GetUnicode(0)) : 0;
    const IMAGE* image = b.image;
    const int32_t w = image != nullptr ? image->width : 0, h = image != nullptr ? image->height : 0;
    AppendLine(text, nl, "STARTCHAR", NameOrEmpty(glyph.GetName()));
    AppendLine(text, nl, "ENCODING", code);
    AppendLine(text, nl, "SWIDTH", ScalableWidth(font, glyph), "0");
    AppendLine(text, nl, "DWIDTH", b.advance.x, "0");
    AppendLine(text, nl, "BBX", w, h, b.offset.x, b.offset.y);
    AppendLine(text, nl, "BITMAP");
    if (image != nullptr && !image->IsEmpty()) {
      // The image keeps its bottom row first; BDF runs from the top, every stored byte written.
      for (int32_t y = h - 1; y >= 0; --y) {
        const uint8_t* row = image->data + size_t(y) * size_t(image->rowBytes);
        bytes::AppendHexBytes(text, std::span(row, size_t(std::max(image->rowBytes, 0))),
                              bytes::HexCase::kUpper);
        text += nl;
      }
    }
    AppendLine(text, nl, "ENDCHAR");
  });
  AppendLine(text, nl, "ENDFONT");
  return text;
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
