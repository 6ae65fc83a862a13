// Whole-font services: the PANOSE classification from names and outlines, the classes as
// feature-file glyph classes, the PostScript encoding kind, average widths, comparison of
// two fonts, same-shape glyphs and one line of a text file.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/font_names.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/generation_options.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/outline/byte_buffer.h"

namespace fontlib {

namespace {

// PANOSE weight by row of the weight words table.
constexpr uint8_t kPanoseWeightOfRow[24] = {2, 3, 4, 4, 5, 5, 5, 5, 5, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 11, 11, 11, 0};
constexpr uint16_t kStyleBold = 0x20;
constexpr uint16_t kStyleItalic = 0x01;
constexpr size_t kLongestFeatureClassName = 511;

enum PanoseByte { kFamily, kSerif, kWeight, kProportion, kContrast, kStroke, kArm, kLetterform, kMidline, kXHeight };

uint8_t ProportionOfWidth(int32_t m, int32_t h) {
  if (m >= 50 && m <= 450) return 8;
  if (m > 450 && m <= 800) return 6;
  if (m > 800 && m <= 1000) return std::abs(m - h) / static_cast<double>(m) < 0.1 ? 4 : 3;
  if (m > 1000 && m <= 1200) return 5;
  return 7;
}

uint8_t ContrastOfRatio(double r) {
  static const double kBelow[] = {0.2, 0.4, 0.5, 0.7, 0.8, 0.9, 1.0};
  for (int i = 0; i < 7; ++i) {
    if (r < kBelow[i]) return static_cast<uint8_t>(9 - i);
  }
  return 2;
}

}  // namespace

void FONT::ComputePanose() {
  int32_t weightClass = WeightClassFromName(info.weightWord);
  if ((info.styleFlags & kStyleBold) && weightClass <= 500) {
    weightClass = 700;
  } else if (!(info.styleFlags & kStyleBold) && (weightClass < 400 || weightClass > 500)) {
    weightClass = 400;
  }
  int32_t row = WeightIndexFromClass(weightClass);
  std::memset(info.panose, 0, sizeof info.panose);
  info.panose[kFamily] = 2;
  info.panose[kWeight] = row >= 0 && row < 24 ? kPanoseWeightOfRow[row] : 0;
  if (IsMonospaced()) {
    info.panose[kProportion] = 9;
    info.isFixedPitch = 1;
  } else {
    int32_t m = -1, h = -1;
    if (FindGlyph("M", &m, 1) && FindGlyph("H", &h, 1) && info.unitsPerEm != 0) {
      const MM_WEIGHTS& w = info.weights;
      const GLYPH* gm = glyphs->data[m];
      const GLYPH* gh = glyphs->data[h];
      int32_t mw = w.BlendShortX(&gm->advances[0].x, sizeof(SHORTPOINT)) * 1000 / info.unitsPerEm;
      int32_t hw = w.BlendShortX(&gh->advances[0].x, sizeof(SHORTPOINT)) * 1000 / info.unitsPerEm;
      info.panose[kProportion] = ProportionOfWidth(mw, hw);
    }
  }
  MASTER_INFO blend;
  masters.Blend(&blend, info.weights);
  if (info.stemSnapHCount > 0 && info.stemSnapVCount > 0 && blend.stemSnapV[0] != 0) {
    info.panose[kContrast] = ContrastOfRatio(static_cast<double>(blend.stemSnapH[0]) / blend.stemSnapV[0]);
  }
  info.panose[kLetterform] = (info.styleFlags & kStyleItalic) ? 9 : 2;
  if (blend.xHeight != 0 && blend.capHeight != 0) {
    double q = static_cast<double>(blend.xHeight) / blend.capHeight;
    info.panose[kXHeight] = q <= 0.5 ? 2 : (q >= 0.7 ? 4 : 3);
  }
  SetModified(1);
}

int32_t FONT::WriteFeatureClasses(std::ostream& out) const {
  const LIBRARY_OPTIONS* options = LibraryOptions();
  bool dotClasses = options != nullptr && options->writeDotClasses != 0;
  int32_t written = 0;
  for (int32_t c = 0; c < classes.count; ++c) {
    const char* text = classes.data[c];
    if (text == nullptr || (text[0] == '.' && !dotClasses)) continue;
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr) continue;
    std::string name(text, std::min(static_cast<size_t>(colon - text), kLongestFeatureClassName));
    const char* members = colon + 1;
    while (*members != 0 && static_cast<signed char>(*members) < 33) ++members;
    if (*members == 0) continue;
    std::string list(members);
    std::replace(list.begin(), list.end(), '\'', ' ');
    out << '@' << name << "=[" << list << "];" << '\n';
    out.flush();
    ++written;
  }
  return written;
}

int FONT::SetEncodingKind(int32_t kind) {
  if (kind == encodingKind) return 0;
  if (kind == 0 && customEncoding == nullptr && encoding != nullptr) {
    customEncoding = new ENCODING();
    customEncoding->Assign(encoding);
  }
  if (encoding == nullptr) encoding = new ENCODING();
  encodingKind = kind;
  FillEncodingForKind(kind, encoding, customEncoding);
  return 1;
}

int FONT::SetEncodingByName(const char* name) {
  encodingKind = 1;
  static const struct {
    const char* name;
    int32_t kind;
  } kKinds[] = {{"StandardEncoding", 1}, {"SymbolEncoding", 7}, {"ISOLatin1Encoding", 3}};
  for (const auto& k : kKinds) {
    if (name != nullptr && NamesEqualNoCase(name, k.name, 1)) return SetEncodingKind(k.kind);
  }
  return 1;
}

int32_t FONT::AverageWidth(int32_t master, int all) const {
  int32_t first = all ? 0 : 65;
  int32_t last = all ? glyphs->count - 1 : 90;
  int64_t sum = 0;
  int32_t found = 0;
  for (int32_t s = first; s <= last && s <= lastSlot; ++s) {
    const GLYPH* g = GlyphObjectAtSlot(s);
    if (g == nullptr) continue;
    sum += g->advances[master >= 0 && master < g->masters ? master : 0].x;
    ++found;
  }
  return found == 0 ? 0 : static_cast<int32_t>(sum / found);
}

int FONT::Equals(const FONT& other) const {
  auto sameText = [](const char* a, const char* b) {
    return (a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
  };
  if (!info.Equals(other.info) || !ttInfo.Equals(other.ttInfo)) return 0;
  if (!sameText(defaultGlyphName, other.defaultGlyphName)) return 0;
  if (design->Masters() != other.design->Masters()) return 0;
  if (!BuffersEqual(extraData, other.extraData, extraDataSize, other.extraDataSize)) return 0;
  if (!sameText(extraText1, other.extraText1) || !sameText(extraText2, other.extraText2)) return 0;
  if (storedTables.count != other.storedTables.count) return 0;
  for (int32_t i = 0; i < storedTables.count; ++i) {
    if (!storedTables.data[i]->Equals(*other.storedTables.data[i])) return 0;
  }
  if ((generationOptions == nullptr) != (other.generationOptions == nullptr)) return 0;
  if (generationOptions != nullptr && !generationOptions->IsEqual(*other.generationOptions)) return 0;
  if (state != other.state) return 0;
  if ((designMap == nullptr) != (other.designMap == nullptr)) return 0;
  if (designMap != nullptr && !designMap->IsEqual(*other.designMap)) return 0;
  if (axisRecords.count != other.axisRecords.count) return 0;
  return axisRecords.count == 0 ||
         std::memcmp(axisRecords.data, other.axisRecords.data, sizeof(AXIS_RECORD) * static_cast<size_t>(axisRecords.count)) == 0;
}

void FONT::ResetTrueTypeInfo() {
  ttInfo.Clear();
  ttInfo.Reset(2048);
}

int32_t FONT::FindSameShapeGlyph(const GLYPH* glyph, int32_t excluded, uint32_t* offsets) const {
  if (glyph == nullptr || glyph->nodeCount == 0 || glyph->masters != design->Masters()) return -1;
  for (int32_t g = 0; g < glyphs->count; ++g) {
    const GLYPH* other = glyphs->data[g];
    if (g == excluded || other == nullptr || !glyph->IsSameShape(other)) continue;
    for (int32_t m = 0; offsets != nullptr && m < glyph->masters; ++m) {
      SHORTPOINT a = glyph->GetNode(0)->Point(glyph->masters, m, 0);
      SHORTPOINT b = other->GetNode(0)->Point(other->masters, m, 0);
      auto dx = static_cast<uint16_t>(a.x - b.x);
      auto dy = static_cast<uint16_t>(a.y - b.y);
      offsets[m] = static_cast<uint32_t>(dx) | (static_cast<uint32_t>(dy) << 16);
    }
    return g;
  }
  return -1;
}

std::istream& ReadTextLine(std::istream& in, char* out, int32_t n) {
  int32_t stored = 0;
  while (in.good() && stored < n) {
    int c = in.get();
    if (c == std::char_traits<char>::eof()) break;
    if (c == '\r' || c == '\n') break;
    if (stored == 0 && static_cast<signed char>(c) < 33) continue;
    out[stored++] = static_cast<char>(c);
  }
  out[stored] = 0;
  return in;
}

}  // namespace fontlib
