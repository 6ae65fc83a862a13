#include "fontlib/formats/font_walk.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/font_names.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/name_table.h"
#include "fontlib/font/ot_data.h"
#include "fontlib/formats/mm_split.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/outline/simple_iterator.h"
#include "fontlib/outline/to_curves.h"

namespace fontlib {
namespace {

constexpr char kPostScriptNameCharacters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890_-~.$#@";

bool Present(const char* text) { return text != nullptr && text[0] != 0; }

struct NameField {
  int32_t nameId;
  char* FONT_INFO::*member;
};

constexpr NameField kNameFields[] = {
#define INFO_TEXT(member, nameId) {nameId, &FONT_INFO::member},
#include "fontlib/font/font_info_texts.def"
#undef INFO_TEXT
};

// The font's text for a name code of the OpenType 'name' numbering, null when it has none.
const char* NameOfCode(const FONT_INFO& info, int32_t code) {
  for (const NameField& field : kNameFields)
    if (field.nameId >= 0 && field.nameId == code) return info.*field.member;
  return nullptr;
}

std::string AllowedCharacters(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != 0 && std::strchr(kPostScriptNameCharacters, c)) out += c;
  return out;
}

void SendNamed(zt2qlm_transfer* receiver, int32_t code, const std::string& text) {
  if (!text.empty()) receiver->SetName(code, text.c_str());
}

// Codes 24 to 32: the naming inputs a receiver derives its names from.
void SendDerivedNames(const FONT_INFO& info, zt2qlm_transfer* receiver) {
  std::string family = Present(info.typographicFamily) ? info.typographicFamily
                       : Present(info.familyName)      ? info.familyName
                                                       : "";
  std::string style = Present(info.typographicStyle) ? info.typographicStyle
                      : Present(info.styleName)      ? info.styleName
                                                     : "";
  bool hasFamily = Present(info.typographicFamily) || Present(info.familyName);
  if (style.empty() && Present(info.fullName) && !StringsEqual(info.fullName, info.familyName) &&
      Present(info.familyName)) {
    std::string full = info.fullName, base = info.familyName;
    if (full.size() > base.size() && full.compare(0, base.size(), base) == 0) {
      style = full.substr(base.size());
      if (!style.empty() && style[0] == ' ') style.erase(0, 1);
    }
  }
  if (hasFamily) receiver->SetName(24, family.c_str());
  if (!style.empty()) receiver->SetName(25, style.c_str());
  std::string full = Present(info.fullName) ? info.fullName : family + (style.empty() ? "" : " " + style);
  SendNamed(receiver, 28, full);
  std::string postScript = Present(info.fontName)
                               ? info.fontName
                               : AllowedCharacters(family) + (style.empty() ? "" : "-" + AllowedCharacters(style));
  SendNamed(receiver, 29, postScript);
  std::string group = Present(info.msMenuName) ? info.msMenuName : Present(info.familyName) ? info.familyName : "";
  SendNamed(receiver, 26, group);
  std::string further = Present(info.appleName) ? info.appleName : group;
  receiver->SetName(31, further.c_str());
  bool bold = (info.styleFlags & 0x20) != 0, italic = (info.styleFlags & 0x01) != 0;
  receiver->SetName(27, bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "Regular");
  if (Present(info.sourcePath)) receiver->SetName(30, info.sourcePath);
  std::string compatible = Present(info.compatibleFullName) ? info.compatibleFullName
                           : Present(info.appleName)        ? info.appleName
                                                            : full;
  SendNamed(receiver, 32, compatible);
  char vendor[5] = {};
  std::memcpy(vendor, info.vendorCode, 4);
  receiver->SetName(20, vendor);
}

void SendValues(const FONT& font, zt2qlm_transfer* receiver) {
  const FONT_INFO& info = font.info;
  const TT_INFO& tt = font.ttInfo;
  const MASTER_INFO& master = font.masters.records[0];
  receiver->SetIntValue(1, info.unitsPerEm);
  // The font's own ascender and descender: the TrueType ones, else a PostScript FontBBox's.
  const int32_t ascender = tt.ascender != 0 ? tt.ascender : info.ascent;
  const int32_t descender = tt.descender != 0 ? tt.descender : -info.descent;
  receiver->SetIntValue(2, tt.typoAscender != 0 ? tt.typoAscender : ascender);
  receiver->SetIntValue(3, tt.typoDescender != 0 ? tt.typoDescender : descender);
  receiver->SetIntValue(4, tt.typoLineGap != 0 ? tt.typoLineGap : tt.lineGap);
  receiver->SetIntValue(9, tt.winAscent != 0 ? tt.winAscent : ascender);
  receiver->SetIntValue(10, tt.winDescent != 0 ? -static_cast<int32_t>(tt.winDescent) : -descender);
  receiver->SetIntValue(11, master.xHeight);
  receiver->SetIntValue(12, master.capHeight);
  receiver->SetIntValue(17, master.stdHW);
  receiver->SetIntValue(18, master.stdVW);
  struct BlueList {
    int32_t code;
    const int32_t* values;
    int32_t count;
    int32_t room;
  };
  const BlueList lists[] = {
      {13, master.blueValues, info.blueValuesCount, 14},
      {14, master.otherBlues, info.otherBluesCount, 10},
      {15, master.familyBlues, info.familyBluesCount, 14},
      {16, master.familyOtherBlues, info.familyOtherBluesCount, 10},
      {19, master.stemSnapH, info.stemSnapHCount, 12},
      {20, master.stemSnapV, info.stemSnapVCount, 12},
  };
  for (const BlueList& list : lists)
    for (int32_t i = 0; i < list.count && i < list.room; ++i) receiver->SetIntValue(list.code, list.values[i]);
  receiver->SetValue(5, info.italicAngle);
  receiver->SetIntValue(6, tt.weightClass);
  int32_t width = Present(info.widthWord) ? WidthClassFromName(info.widthWord) : tt.widthClass;
  // Classes run from 0 to 9; an unknown class is sent as normal.
  if (width < 0 || width > 9) width = 5;
  receiver->SetIntValue(21, width);
  receiver->SetIntValue(22, static_cast<int32_t>(tt.created));
  receiver->SetIntValue(23, static_cast<int32_t>(tt.createdHigh));
  receiver->SetIntValue(24, (info.versionMajor << 16) | info.versionMinor);
  receiver->SetIntValue(7, info.underlinePosition);
  receiver->SetIntValue(8, info.underlineThickness);
  receiver->SetIntValue(27, info.windowsCharSet);
}

void SendUnicodeGlyphs(FONT* font, zt2qlm_transfer* receiver, uint32_t flags);

}  // namespace

void WalkContour(const CONTOUR* contour, zt2qlm_transfer* receiver) {
  if (!contour || !receiver || contour->masters >= 2) return;
  std::unique_ptr<CONTOUR> cubic;
  if (contour->HasQuadratic()) {
    cubic = std::make_unique<CONTOUR>(1);
    SIMPLE_ITERATOR rebuild(cubic.get());
    TO_CURVES_ITERATOR convert(&rebuild, contour);
    const_cast<CONTOUR*>(contour)->Iterate(&convert, 0, 0, 0);
    contour = cubic.get();
  }
  // The nodes in order, one step from each to the next: the walk needs no node index.
  const NODE* node = contour->GetNode(0);
  for (int32_t i = 0; i < contour->nodeCount && node != nullptr; ++i, node = node->Next(contour->masters)) {
    switch (node->GetType()) {
      case kNodeMove: {
        SHORTPOINT p = node->Point(1, 0, 0);
        receiver->MoveTo(p.x, p.y, (node->Flags() & kNodeMark) != 0);
        break;
      }
      case kNodeLine:
      case kNodeQuadratic: {
        SHORTPOINT p = node->Point(1, 0, 0);
        receiver->LineTo(p.x, p.y);
        break;
      }
      case kNodeCubic: {
        SHORTPOINT end = node->Point(1, 0, 0), c1 = node->Point(1, 0, 1), c2 = node->Point(1, 0, 2);
        receiver->CurveTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
        break;
      }
      default:
        break;
    }
  }
  receiver->EndOutline();
}

void WalkGlyphHints(const GLYPH* glyph, zt2qlm_transfer* receiver) {
  const HINTS* hints = glyph->hints;
  if (!hints) return;
  if (hints->horizontal)
    for (int32_t i = 0; i < hints->horizontal->count; ++i)
      receiver->AddHorizontalStem(hints->horizontal->Get(i)->position, hints->horizontal->Get(i)->width);
  if (hints->vertical)
    for (int32_t i = 0; i < hints->vertical->count; ++i)
      receiver->AddVerticalStem(hints->vertical->Get(i)->position, hints->vertical->Get(i)->width);
  int32_t n = hints->program.count;
  if (n >= 1) {
    receiver->AddHintReplacement(-1, n);
    for (int32_t i = 0; i < n; ++i) {
      const HINTSTEP& step = hints->program.data[i];
      receiver->AddHintReplacement(step.code, step.value);
    }
  }
}

void WalkGlyph(const FONT* font, const GLYPH* glyph, const char* name, const uint32_t* unicodes,
               int32_t count, zt2qlm_transfer* receiver) {
  SHORTPOINT advance;
  glyph->GetAdvance(&advance, 0, nullptr);
  int32_t bottom = glyph->bottoms ? glyph->bottoms[0] : glyph->oneMasterBottom;
  receiver->BeginGlyph(name, unicodes, count, advance.x, advance.y, bottom, false);
  if (glyph->components) {
    for (int32_t i = 0; i < glyph->components->count; ++i) {
      const COMPONENT& c = glyph->components->data[i];
      receiver->AddComponent(c.glyph, c.offsets[0].x, c.offsets[0].y, c.scales[0].x, c.scales[0].y);
      const GLYPH* target = font ? font->GetGlyph(c.glyph) : nullptr;
      if (target)
        receiver->AddComponentByName(target->GetName(), c.offsets[0].x, c.offsets[0].y, c.scales[0].x,
                                     c.scales[0].y);
    }
  }
  WalkContour(glyph, receiver);
  if (glyph->mask) {
    receiver->BeginBackground();
    WalkContour(glyph->mask, receiver);
  }
  WalkGlyphHints(glyph, receiver);
  for (int32_t i = 0; i < glyph->strikes.count; ++i) {
    const BITMAP_STRIKE& strike = glyph->strikes.data[i];
    const IMAGE* bits = strike.image;
    if (!bits || bits->width <= 0 || bits->height <= 0 || !bits->data) continue;
    TRANSFER_IMAGE image{bits->width, bits->height, bits->rowBytes, bits->data};
    receiver->AddBitmap(image, strike.size, strike.offset.x, strike.offset.y, strike.advance.x);
  }
  if (!glyph->bitmap.IsEmpty()) {
    const IMAGE& bits = glyph->bitmap;
    const BOX& box = glyph->bitmapBox;
    receiver->SetBackgroundImage(TRANSFER_IMAGE{bits.width, bits.height, bits.rowBytes, bits.data}, box.min.x,
                                 box.min.y, box.max.x, box.max.y);
  }
  receiver->EndGlyph();
}

namespace {

struct ExtraGlyph {
  const GLYPH* source;
  int32_t index;
  uint32_t unicode;
  std::string name;
};

bool FontHasGlyphNamed(const FONT& font, const std::string& name) {
  for (int32_t i = 0; i < font.GlyphCount(); ++i) {
    const GLYPH* g = font.GetGlyph(i);
    if (g && g->GetName() && name == g->GetName()) return true;
  }
  return false;
}

std::string UniqueGlyphName(const FONT& font, const std::vector<ExtraGlyph>& extras, const std::string& name) {
  auto taken = [&](const std::string& candidate) {
    if (FontHasGlyphNamed(font, candidate)) return true;
    for (const ExtraGlyph& e : extras)
      if (e.name == candidate) return true;
    return false;
  };
  if (!taken(name)) return name;
  for (int n = 1;; ++n) {
    std::string candidate = name + "." + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
}

void ReplaceEncodingName(ENCODING* encoding, const char* name, const std::string& newName, int32_t occurrence) {
  if (!encoding || !name) return;
  for (int32_t code = 0; code < encoding->Count(); ++code) {
    const char* entry = encoding->NameAt(code);
    if (entry && std::strcmp(entry, name) == 0 && occurrence-- == 0) {
      encoding->SetName(code, newName.c_str());
      return;
    }
  }
}

void SendUnicodeGlyphs(FONT* font, zt2qlm_transfer* receiver, uint32_t flags) {
  const NAMETABLE* table = LibraryNameTable();
  std::vector<ExtraGlyph> extras;
  int32_t next = 0;  // the index a receiver counting glyphs gives the next one
  // A glyph's values and the table's name of one, their room kept from glyph to glyph.
  std::vector<uint32_t> values;
  std::string tableName;
  for (int32_t index = 0; index < font->GlyphCount(); ++index) {
    const GLYPH* glyph = font->GetGlyph(index);
    if (!glyph) continue;
    // After empty slots the receiver is told the glyph's index, so that the indices of
    // components and kerning pairs name the glyphs it numbers.
    if (index != next) receiver->AnnounceGlyphIndex(index);
    next = index + 1;
    int32_t count = glyph->GetUnicodeCount();
    values.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) values[static_cast<size_t>(i)] = glyph->GetUnicode(i);
    if (!(flags & kReadNamesFromUnicode)) {
      WalkGlyph(font, glyph, glyph->GetName(), values.data(), count, receiver);
      continue;
    }
    int32_t main = 0;
    for (int32_t i = 0; i < count && table && glyph->GetName(); ++i) {
      tableName.clear();
      if (table->GetName(&tableName, values[static_cast<size_t>(i)]) && tableName == glyph->GetName()) {
        main = i;
        break;
      }
    }
    uint32_t mainValue = count > 0 ? values[static_cast<size_t>(main)] : 0xFFFFFFFFu;
    WalkGlyph(font, glyph, glyph->GetName(), &mainValue, 1, receiver);
    for (int32_t i = 0; i < count; ++i) {
      if (i == main) continue;
      uint32_t v = values[static_cast<size_t>(i)];
      std::string name;
      if (table && table->GetName(&name, v) && !name.empty() && !FontHasGlyphNamed(*font, name)) {
      } else {
        name = UniNameOf(v);
      }
      name = UniqueGlyphName(*font, extras, name);
      ReplaceEncodingName(font->encoding, glyph->GetName(), name, i);
      extras.push_back({glyph, index, v, name});
    }
  }
  for (const ExtraGlyph& extra : extras) {
    GLYPH copy(1);
    copy.Assign(extra.source);
    WalkGlyph(font, &copy, extra.name.c_str(), &extra.unicode, 1, receiver);
  }
}

// Both pair lists of every glyph, master 0, the glyph as the first of each pair: the index
// form always, the name form when both glyphs exist.
void SendKerning(const FONT& font, zt2qlm_transfer* receiver, bool vertical) {
  auto nameOf = [&](int32_t index) -> const char* {
    const GLYPH* g = font.GetGlyph(index);
    return g ? g->GetName() : nullptr;
  };
  for (int32_t first = 0; first < font.GlyphCount(); ++first) {
    const GLYPH* glyph = font.GetGlyph(first);
    if (!glyph) continue;
    const ITEMARRAY<int32_t>& partners = vertical ? glyph->secondPairs : glyph->firstPairs;
    if (partners.count <= 0) continue;
    const char* a = glyph->GetName();  // the first glyph's name, the same for all its pairs
    for (int32_t p = 0; p < partners.count; ++p) {
      int32_t second = partners.data[p];
      int32_t value = vertical ? glyph->GetPairValue2(p, 0, nullptr) : glyph->GetKerningValue(p, 0, nullptr);
      const char* b = nameOf(second);
      if (vertical) {
        receiver->AddVerticalKerningPair(first, second, value);
        if (a && b) receiver->AddVerticalKerningPairByName(a, b, value);
      } else {
        receiver->AddKerningPair(first, second, value);
        if (a && b) receiver->AddKerningPairByName(a, b, value);
      }
    }
  }
}

}  // namespace

bool WalkFont(int32_t kind, uint32_t flags, FONT* font, zt2qlm_transfer* receiver, int keep,
              LibraryProgress progress) {
  (void)keep;
  (void)progress;
  if (!font || !receiver) return false;
  if (font->design && font->design->Masters() > 1) {
    // Never sent whole: each master, or with kReadMasterDesignOnly the current design, as a
    // font of its own. The caller deletes the Multiple Master font.
    const std::string base = MultipleMasterBaseName(*font);
    const bool currentOnly = (flags & kReadMasterDesignOnly) != 0;
    const int32_t fonts = currentOnly ? 1 : font->design->Masters();
    for (int32_t m = 0; m < fonts && receiver->GetError() == 0; ++m) {
      const MM_WEIGHTS weights = currentOnly ? font->info.weights : SingleMasterWeights(*font, m);
      std::unique_ptr<FONT> one(MakeNamedInstance(*font, base, weights));
      if (!WalkFont(kind, flags, one.get(), receiver, keep, progress)) one.release();
    }
    return true;
  }
  const FONT_INFO& info = font->info;
  receiver->NewFont(font->FullOrFontName());
  receiver->BeginFileKind(kind);
  if (Present(info.copyright)) receiver->SetName(0, info.copyright);
  static const int32_t kNameOrder[] = {1, 2, 22, 23, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18};
  for (int32_t code : kNameOrder) {
    const char* text = code == 22 ? info.widthWord : code == 23 ? info.weightWord : NameOfCode(info, code);
    // A PostScript font's notice goes where a description would.
    if (code == 10 && !Present(text)) text = info.notice;
    if (Present(text)) receiver->SetName(code, text);
  }
  SendDerivedNames(info, receiver);
  receiver->SetFlag(1, font->ttInfo.fsType);
  receiver->SetFlag(2, info.isFixedPitch);
  receiver->SetFlag(3, static_cast<uint16_t>(font->ttInfo.fsSelection));
  for (int32_t i = 0; i < font->ttInfo.nameRecords.count; ++i) {
    const NAME_RECORD* record = font->ttInfo.nameRecords.data[i];
    if (record && record->nameID < 19 && record->platformID == 3 &&
        (record->encodingID == 0 || record->encodingID == 1))
      receiver->AddNameRecord(record->nameID, record->text.c_str(), record->languageID);
  }
  SendValues(*font, receiver);
  receiver->SetEncodingId(info.windowsCharSet == 2 ? 7 : font->encodingKind);
  if (font->layout)
    for (const auto& block : font->layout->featureBlocks)
      receiver->AddFeature(block->tag.c_str(), block->text.c_str());
  int32_t slots = font->GlyphCount();
  if (!receiver->ReserveGlyphs(slots)) {
    receiver->SetError(kTransferGlyphsRefused);
    return true;
  }
  SendUnicodeGlyphs(font, receiver, flags);
  if (font->encoding)
    for (int32_t code = 0; code < font->encoding->Count(); ++code)
      if (Present(font->encoding->NameAt(code))) receiver->SetEncoding(code, font->encoding->NameAt(code));
  SendKerning(*font, receiver, false);
  SendKerning(*font, receiver, true);
  receiver->EndFont();
  return receiver->FontComplete(font);
}

}  // namespace fontlib
