// The generator's names and font-wide values: the name records, post, head, the OS/2 values
// that come from the font and those that follow from the finished maps, hhea, the caret slope
// and the vertical header.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fontlib/font/code_pages.h"
#include "fontlib/font/font.h"
#include "fontlib/font/font_names.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_options.h"
#include "truetype/header_tables.h"
#include "truetype/name_table.h"
#include "truetype/os2_table.h"
#include "truetype/post_table.h"
#include "truetype/tt_glyph.h"
#include "truetype/tt_writer_work.h"

namespace truetype {

namespace {

constexpr uint32_t kStoredWinMetrics = 0x10000;
constexpr uint32_t kFontWantsVertical = 0x100000;
constexpr uint16_t kHeadWidthsAltered = 0x10;
constexpr uint16_t kHeadBaselineAndIntegerScaling = 0x09;
constexpr size_t kNameRoom = 4095;

bool Present(const char* text) { return text != nullptr && text[0] != 0; }

// The bytes a PostScript name may hold: printable ASCII without the PostScript delimiters and
// the characters other programs refuse.
std::string PostScriptChars(const char* text) {
  std::string out;
  for (const char* p = text; p != nullptr && *p != 0 && out.size() < kNameRoom; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c <= 32 || c > 127 || std::strchr("_{}[]()`'\"?/\\", c) != nullptr) continue;
    out += static_cast<char>(c);
  }
  return out;
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The font's unique identifier text (name ID 3), built by the font within the name room.
std::string UniqueIdentifier(const fontlib::FONT& font) {
  char text[kNameRoom + 1];
  const int32_t length = font.BuildUniqueID(text, sizeof text, nullptr, 0);
  return std::string(text, static_cast<size_t>(length));
}

int16_t Scaled16(double value, double scale) {
  return static_cast<int16_t>(std::clamp(RoundNearest(value * scale), -32768, 32767));
}

}  // namespace

void TTF_WRITER::FillNames(Work& w) {
  fontlib::FONT& font = *w.font;
  const fontlib::FONT_INFO& info = font.info;
  nameTABLE* name = w.ttf->GetName();
  const uint16_t windowsEncoding = w.symbol && !w.spacer ? 0 : 1;
  const std::string family = Present(info.familyName) ? info.familyName
                             : Present(info.typographicFamily) ? info.typographicFamily : "Untitled";
  const std::string style = Present(info.styleName) ? info.styleName
                            : Present(info.typographicStyle) ? info.typographicStyle : "Regular";
  const bool sameAsTypographic = Present(info.typographicFamily) && family == info.typographicFamily &&
                                 Present(info.typographicStyle) && style == info.typographicStyle;
  if (w.spacer || !Present(info.fullName)) {
    w.fullName = (Present(info.typographicFamily) ? info.typographicFamily : family) + " " +
                 (Present(info.typographicStyle) ? info.typographicStyle : style);
  } else {
    w.fullName = info.fullName;
  }
  std::string postScript = PostScriptChars(Present(info.fontName) ? info.fontName : family.c_str());
  if (!Present(info.fontName) && !EqualsIgnoringCase(style, "Regular"))
    postScript = (postScript + "-" + PostScriptChars(style.c_str())).substr(0, kNameRoom);
  // "The font's own records only" for a font that holds none would leave the font without a
  // name: it gets the generated ones.
  int32_t nameSource = options_.nameRecordSource;
  if (nameSource == 2 && font.ttInfo.nameRecords.count == 0) nameSource = 0;
  if (w.spacer || nameSource != 2) {
    auto mac = [&](uint16_t id, const std::string& text) { name->SetName(1, 0, 0, id, text.c_str()); };
    auto macIf = [&](uint16_t id, const char* text) {
      if (Present(text)) mac(id, text);
    };
    if (!w.spacer) macIf(0, info.copyright);
    mac(1, family);
    mac(2, style);
    mac(4, w.fullName);
    // Name 5: the version text, else "Version" and the version number text.
    if (Present(info.versionRecord)) {
      mac(5, info.versionRecord);
    } else if (Present(info.version)) {
      mac(5, std::string("Version ") + info.version);
    }
    mac(6, postScript);
    mac(3, UniqueIdentifier(font));
    if (!w.spacer) {
      macIf(7, info.trademark);
      macIf(8, info.manufacturer);
      macIf(9, info.designer);
      macIf(10, info.description);
      macIf(11, info.vendorURL);
      macIf(12, info.designerURL);
      macIf(13, info.licence);
      macIf(14, info.licenceURL);
      if (!sameAsTypographic) {
        macIf(16, info.typographicFamily);
        macIf(17, info.typographicStyle);
      }
      macIf(18, info.compatibleFullName);
      macIf(19, info.sampleText);
    }
    const int32_t count = name->GetRecordCount();
    for (int32_t k = 0; k < count; ++k) {
      const TTNameRecord* r = name->GetRecord(static_cast<uint16_t>(k));
      if (r == nullptr || r->platformId != 1 || r->encodingId != 0 || r->nameId == 18) continue;
      const std::string text = r->GetBytes();
      name->SetName(3, windowsEncoding, 0x409, r->nameId, text.c_str());
    }
    const fontlib::LIBRARY_OPTIONS* library = fontlib::LibraryOptions();
    if (!w.spacer && !sameAsTypographic && library != nullptr && library->option28 != 0) {
      if (Present(info.typographicFamily)) mac(1, info.typographicFamily);
      if (Present(info.typographicStyle)) mac(2, info.typographicStyle);
    }
  }
  if (!w.spacer && nameSource != 1) {
    const fontlib::TT_INFO& tt = font.ttInfo;
    for (int32_t k = 0; k < tt.nameRecords.count; ++k) {
      const fontlib::NAME_RECORD* r = tt.nameRecords.data[k];
      if (r == nullptr || r->text.empty()) continue;
      name->SetNameRecord(TTNameRecord(r->platformID, r->encodingID, r->languageID, r->nameID, r->text.c_str()));
    }
  }
  if (flags_ & kTTWPrivateUseFill) name->DeleteRecords(1, 0, -1, -1);
}

void TTF_WRITER::FillPostHeadOs2(Work& w) {
  fontlib::FONT& font = *w.font;
  const fontlib::FONT_INFO& info = font.info;
  const fontlib::TT_INFO& tt = font.ttInfo;
  TTF& ttf = *w.ttf;
  postTABLE* post = ttf.GetPost();
  // The whole degrees of the angle, its fraction dropped.
  post->italicAngle = static_cast<int32_t>(std::trunc(info.italicAngle)) * 65536;
  post->underlinePosition = Scaled16(info.underlinePosition + info.underlineThickness / 2, scale_);
  post->underlineThickness = Scaled16(info.underlineThickness, scale_);
  post->isFixedPitch = static_cast<uint32_t>(info.isFixedPitch);

  headTABLE* head = ttf.GetHead();
  head->fontRevision = (uint32_t{info.versionMajor} << 16) +
                       static_cast<uint32_t>(RoundNearest(std::min<int32_t>(999, info.versionMinor) * 65.535));
  head->flags = static_cast<uint16_t>(tt.headFlags & 0xFFFF);
  head->lowestRecPPEM = static_cast<uint16_t>(tt.lowestRecPPEM);
  head->fontDirectionHint = static_cast<int16_t>(tt.fontDirectionHint);
  head->created = MacDate{tt.createdHigh, tt.created};
  head->macStyle = static_cast<uint16_t>(((info.styleFlags & 0x20) ? 1 : 0) | ((info.styleFlags & 0x01) ? 2 : 0));
  if (w.nonLinear) {
    head->flags |= kHeadWidthsAltered;
  } else {
    head->flags &= static_cast<uint16_t>(~kHeadWidthsAltered);
  }
  if (!w.keepPrograms) head->flags |= kHeadBaselineAndIntegerScaling;

  auto* os2 = CastTo<OS2TABLE>(ttf.GetTableObject(kIdOS2));
  if (os2 == nullptr) return;
  const double m = tt.unitsPerEm > 0 ? static_cast<double>(w.unitsPerEm) / tt.unitsPerEm : 1.0;
  int32_t weight = info.weightClass;
  if (weight < 1) weight = fontlib::WeightClassFromName(info.weightWord);
  os2->usWeightClass = static_cast<uint16_t>(weight < 1 ? 400 : std::min(weight, 1000));
  int32_t width = fontlib::WidthClassFromName(Present(info.widthWord) ? info.widthWord : info.styleName);
  os2->usWidthClass = static_cast<uint16_t>(width < 1 ? 5 : width);
  os2->fsType = w.spacer ? 0 : static_cast<uint16_t>(tt.fsType);
  const int32_t ten[10] = {tt.subscriptXSize,    tt.subscriptYSize,    tt.subscriptXOffset, tt.subscriptYOffset,
                           tt.superscriptXSize,  tt.superscriptYSize,  tt.superscriptXOffset,
                           tt.superscriptYOffset, tt.strikeoutSize,    tt.strikeoutPosition};
  int16_t* fields[10] = {&os2->ySubscriptXSize,    &os2->ySubscriptYSize,    &os2->ySubscriptXOffset,
                         &os2->ySubscriptYOffset,  &os2->ySuperscriptXSize,  &os2->ySuperscriptYSize,
                         &os2->ySuperscriptXOffset, &os2->ySuperscriptYOffset, &os2->yStrikeoutSize,
                         &os2->yStrikeoutPosition};
  for (int k = 0; k < 10; ++k) *fields[k] = Scaled16(ten[k], m);
  os2->sFamilyClass = static_cast<int16_t>(tt.familyClass);
  os2->sTypoAscender = Scaled16(tt.typoAscender, m);
  os2->sTypoDescender = Scaled16(tt.typoDescender, m);
  os2->sTypoLineGap = Scaled16(tt.typoLineGap, m);
  if (tt.headFlags & kStoredWinMetrics) {
    os2->usWinAscent = static_cast<uint16_t>(std::clamp(RoundNearest(tt.winAscent * m), 0, 65535));
    os2->usWinDescent = static_cast<uint16_t>(std::clamp(RoundNearest(tt.winDescent * m), 0, 65535));
  } else {
    os2->usWinAscent = os2->usWinDescent = 0;
  }
  for (int k = 0; k < 4; ++k) os2->achVendID[k] = info.vendorCode[k] == 0 ? ' ' : static_cast<uint8_t>(info.vendorCode[k]);
  std::memcpy(os2->panose, info.panose, sizeof os2->panose);
  const fontlib::LIBRARY_OPTIONS* library = fontlib::LibraryOptions();
  os2->version = library != nullptr ? static_cast<uint16_t>(library->option37) : 3;
  os2->fsSelection = info.styleFlags;
  const uint16_t charset = info.windowsCharSet;
  if (library != nullptr && (library->codePageFlags & 0x4000) && charset > 2 && charset != 200)
    os2->fsSelection = static_cast<uint16_t>(os2->fsSelection | (charset << 8));
  if (w.spacer || (flags_ & kTTWLatin1Only)) {
    os2->ulCodePageRange[0] = 1, os2->ulCodePageRange[1] = 0;
  } else if (w.symbol) {
    os2->ulCodePageRange[0] = 0x80000000u, os2->ulCodePageRange[1] = 0;
  } else {
    os2->ulCodePageRange[0] = tt.codePageRange[0], os2->ulCodePageRange[1] = tt.codePageRange[1];
    if (os2->ulCodePageRange[0] == 0 && os2->ulCodePageRange[1] == 0) {
      const std::vector<int32_t> carried = fontlib::FontCharacterValues(font);
      for (int32_t k = 0; k < fontlib::kBuiltInCodePages; ++k) {
        const fontlib::CODEPAGE_MAP* page = fontlib::GetCodePageMap(k);
        if (page == nullptr || page->id == fontlib::kNoCodePageId || page->id < 0 || page->id > 63) continue;
        if (fontlib::CodePageCoverage(k, carried, 85)) os2->ulCodePageRange[page->id / 32] |= 1u << (page->id % 32);
      }
    }
  }
}

void TTF_WRITER::FillHhea(Work& w) {
  const fontlib::TT_INFO& tt = w.font->ttInfo;
  hheaTABLE* hhea = w.ttf->GetHhea();
  auto* os2 = CastTo<OS2TABLE>(w.ttf->GetTableObject(kIdOS2));
  if (os2 == nullptr) return;
  const double m = tt.unitsPerEm > 0 ? static_cast<double>(w.unitsPerEm) / tt.unitsPerEm : 1.0;
  const fontlib::LIBRARY_OPTIONS* library = fontlib::LibraryOptions();
  const bool fromTypo = library == nullptr || library->option38 != 0;
  if (fromTypo) {
    hhea->ascender = os2->sTypoAscender, hhea->descender = os2->sTypoDescender, hhea->lineGap = os2->sTypoLineGap;
  } else {
    if (tt.ascender != 0 || tt.descender != 0) {
      hhea->ascender = Scaled16(tt.ascender, m), hhea->descender = Scaled16(tt.descender, m);
    } else {
      hhea->ascender = os2->sTypoAscender, hhea->descender = os2->sTypoDescender;
    }
    hhea->lineGap = Scaled16(tt.lineGap, m);
  }
}

void TTF_WRITER::FillOs2Ranges(Work& w) {
  fontlib::FONT& font = *w.font;
  const fontlib::TT_INFO& tt = font.ttInfo;
  auto* os2 = CastTo<OS2TABLE>(w.ttf->GetTableObject(kIdOS2));
  if (os2 == nullptr) return;
  const fontlib::LIBRARY_OPTIONS* library = fontlib::LibraryOptions();
  const bool storedRanges = tt.unicodeRange[0] || tt.unicodeRange[1] || tt.unicodeRange[2] || tt.unicodeRange[3];
  if (w.spacer) {
    std::fill(std::begin(os2->ulUnicodeRange), std::end(os2->ulUnicodeRange), 0u);
    os2->ulUnicodeRange[0] = 1;
  } else if (w.symbol) {
    std::fill(std::begin(os2->ulUnicodeRange), std::end(os2->ulUnicodeRange), 0u);
  } else if ((flags_ & kTTWLatin1Only) || !storedRanges) {
    std::fill(std::begin(os2->ulUnicodeRange), std::end(os2->ulUnicodeRange), 0u);
    const int32_t threshold = (flags_ & kTTWLatin1Only) || library == nullptr ? 0 : std::clamp(library->option32, 0, 100);
    os2->ComputeUnicodeRanges(threshold);
  } else {
    std::copy(std::begin(tt.unicodeRange), std::end(tt.unicodeRange), os2->ulUnicodeRange);
  }
  const uint16_t charset = font.info.windowsCharSet;
  if (!(flags_ & kTTWLatin1Only) && os2->ulCodePageRange[0] == 0 && os2->ulCodePageRange[1] == 0 &&
      (charset < 3 || charset == 200))
    os2->ulCodePageRange[0] = w.symbol ? 0x80000000u : 1u;
  os2->Build();
  if (tt.avgCharWidth > 0) os2->xAvgCharWidth = static_cast<int16_t>(std::min(tt.avgCharWidth, 32767));
  if (os2->version != 0) {
    os2->sxHeight = Scaled16(font.masters.records[0].xHeight, scale_);
    os2->sCapHeight = Scaled16(font.masters.records[0].capHeight, scale_);
    os2->usDefaultChar = 0;
    if (Present(font.defaultGlyphName)) {
      int32_t index = -1;
      if (font.FindGlyph(font.defaultGlyphName, &index, 0) && index >= 0) {
        const fontlib::GLYPH* g = font.GetGlyph(index);
        if (g != nullptr && g->GetUnicodeCount() > 0 && g->GetUnicode(0) <= 0xFFFF)
          os2->usDefaultChar = static_cast<uint16_t>(g->GetUnicode(0));
      }
    }
    os2->usBreakChar = 32;
    os2->usMaxContext = 0;
  }
}

void TTF_WRITER::FillCaretAndVertical(Work& w) {
  const double angle = w.font->info.italicAngle;
  hheaTABLE* hhea = w.ttf->GetHhea();
  if (angle != 0.0) {
    hhea->caretSlopeRise = static_cast<int16_t>(w.unitsPerEm);
    const double radians = -angle * M_PI / 180.0;
    hhea->caretSlopeRun = static_cast<int16_t>(RoundNearest(std::sin(radians) / std::cos(radians) * hhea->caretSlopeRise));
  }
  if (!(w.font->ttInfo.headFlags & kFontWantsVertical)) return;
  TTF& ttf = *w.ttf;
  if (ttf.GetVhea() == nullptr) ttf.SetTable(kIdVhea, new (std::nothrow) vheaTABLE(&ttf));
  if (ttf.GetVmtx() == nullptr) ttf.SetTable(kIdVmtx, new (std::nothrow) vmtxTABLE(&ttf));
  vheaTABLE* vhea = ttf.GetVhea();
  if (vhea == nullptr) return;
  vhea->Reset();
  vhea->UpdateFromGlyphs();
  vhea->ascender = static_cast<int16_t>(w.unitsPerEm / 2);
  vhea->descender = static_cast<int16_t>(w.unitsPerEm / 2);
  vhea->lineGap = 0, vhea->caretSlopeRise = 0, vhea->caretSlopeRun = 1, vhea->caretOffset = 0;
}

}  // namespace truetype
