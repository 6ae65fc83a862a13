#include "bridge/opentype_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <set>
#include <string>
#include <vector>

#include "bridge/document_receiver.h"
#include "model/document/encodings.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/reencoding.h"
#include "model/document/metric_equivalence.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/hints/blue_zones.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/em_units.h"
#include "bytes/tag.h"
#include "opentype/cff_dict.h"
#include "opentype/cff_font.h"
#include "opentype/cff_table.h"
#include "opentype/cmap_table.h"
#include "opentype/gpos_table.h"
#include "opentype/helpers.h"
#include "opentype/head_table.h"
#include "opentype/kern_table.h"
#include "opentype/metrics_tables.h"
#include "opentype/name_table.h"
#include "opentype/open_type_font.h"
#include "opentype/os2_table.h"
#include "opentype/path_builder.h"
#include "opentype/table_factory.h"

namespace bridge {
namespace {

template <class T>
T* Table(const char* tag) {
  return otf::TableFactory::Instance().Get<T>(bytes::Tag(tag));
}

int32_t Whole(double v) { return static_cast<int32_t>(std::lround(v)); }
int32_t Whole(std::int32_t fixed) { return Whole(fixed / 65536.0); }

double OperandValue(const otf::CffOperand& o) {
  if (o.kind == otf::CffOperand::kReal) return o.real;
  return o.isFixed ? o.integer / 65536.0 : o.integer;
}

// The absolute values of a delta-coded array.
std::vector<double> Absolute(const otf::Type1Dict* dict, std::int32_t key) {
  std::vector<double> out;
  const auto* values = dict != nullptr ? dict->GetValues(key) : nullptr;
  double sum = 0;
  for (std::size_t i = 0; values != nullptr && i < values->size(); ++i) out.push_back(sum += OperandValue((*values)[i]));
  return out;
}

std::string UnicodeName(std::uint32_t u) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, u > 0xFFFF ? "u%X" : "uni%04X", u);
  return buffer;
}

// The font name of name ID 6 (or the CFF name) without a trailing "-Regular" or "Regular".
std::string FontName(std::string name) {
  for (const char* ending : {"-Regular", "Regular"}) {
    const std::string e = ending;
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return name.substr(0, name.size() - e.size());
  }
  return name;
}

void SendFontValues(ZT2QlmTransfer& r, const otf::CFFFont* cff) {
  if (auto* hhea = Table<otf::HHEATable>("hhea")) {
    r.SetIntValue(2, hhea->GetAscender());
    r.SetIntValue(3, hhea->GetDescender());
    r.SetIntValue(4, hhea->GetLineGap());
  }
  if (auto* post = Table<otf::POSTTable>("post")) {
    r.SetIntValue(7, post->GetUnderlinePosition());
    r.SetIntValue(8, post->GetUnderlineThickness());
    r.SetValue(5, post->GetItalicAngle() / 65536.0);
  }
  if (auto* os2 = Table<otf::OS2Table>("OS/2")) {
    r.SetIntValue(6, os2->GetWeightClass());
    r.SetFlag(1, os2->GetFsType());
  }
  if (cff == nullptr) return;
  const otf::PrivateDict* priv = cff->GetPrivateDict();
  // Alignment zones: BlueValues pairs as baseline and top zones, OtherBlues as bottom zones.
  for (const auto& [key, code] : {std::pair{otf::cff::kBlueValues, 13}, std::pair{otf::cff::kOtherBlues, 14}}) {
    const std::vector<double> edges = Absolute(priv, key);
    for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
      r.SetIntValue(code, Whole(edges[i]));
      r.SetIntValue(code, Whole(edges[i + 1]));
    }
  }
  // The standard stem and the first snap width that differs from it.
  for (const auto& [std, snap, code] : {std::tuple{otf::cff::kStdHW, otf::cff::Escaped(12), 19},
                                        std::tuple{otf::cff::kStdVW, otf::cff::Escaped(13), 20}}) {
    double first = 0;
    if (priv != nullptr && priv->GetValues(std) != nullptr && !priv->GetValues(std)->empty()) first = OperandValue(priv->GetValues(std)->front());
    double second = 0;
    std::tie(first, second) = StemPair(first, Absolute(priv, snap));
    if (first != 0) r.SetIntValue(code, Whole(first)), r.SetIntValue(code, Whole(second));
  }
}

// A text of the Top DICT (a string id); empty when the DICT does not hold the key.
std::string TopText(const otf::CFFFont* cff, std::int32_t key) {
  const otf::TopDict* top = cff != nullptr ? cff->GetTopDict() : nullptr;
  std::string text;
  if (top == nullptr || !top->Has(key) || !cff->GetString(top->IntValue(key), text)) return {};
  return text;
}

// The Top DICT's italic angle and underline, which the font's values take in place of those
// of 'post'; a DICT holding only the CFF defaults (upright, -100 and 50) says nothing of its
// own and leaves the 'post' values.
void SendTopDictLineValues(ZT2QlmTransfer& r, const otf::CFFFont* cff) {
  const otf::TopDict* top = cff != nullptr ? cff->GetTopDict() : nullptr;
  if (top == nullptr) return;
  if (const otf::CffOperand* angle = top->GetValue(otf::cff::kItalicAngle); angle != nullptr && OperandValue(*angle) != 0) {
    r.SetValue(5, OperandValue(*angle));
  }
  const otf::CffOperand* position = top->GetValue(otf::cff::kUnderlinePosition);
  const otf::CffOperand* thickness = top->GetValue(otf::cff::kUnderlineThickness);
  if (position == nullptr || thickness == nullptr) return;
  if (OperandValue(*position) == -100 && OperandValue(*thickness) == 50) return;
  r.SetIntValue(7, Whole(OperandValue(*position)));
  r.SetIntValue(8, Whole(OperandValue(*thickness)));
}

void SendNames(ZT2QlmTransfer& r, const otf::CFFFont* cff) {
  auto* names = Table<otf::NAMETable>("name");
  std::string text;
  // Name ID 0 is the font's notice and the copyright record of its credits.
  if (names != nullptr && names->GetName(0, text)) r.SetName(0, text.c_str()), r.SetName(10, text.c_str());
  for (const auto& [id, code] : {std::pair{7, 7}, {8, 8}, {9, 9}, {11, 11}, {12, 12}, {1, 24}, {2, 25}}) {
    if (names != nullptr && names->GetName(static_cast<std::uint16_t>(id), text)) r.SetName(code, text.c_str());
  }
  // The Top DICT's family and weight where the name table gave none (the first text given
  // for a value is the one kept).
  if (const std::string family = TopText(cff, otf::cff::kFamilyName); !family.empty()) r.SetName(24, family.c_str());
  if (const std::string weight = TopText(cff, otf::cff::kWeight); !weight.empty()) r.SetName(25, weight.c_str());
  if (cff != nullptr) {
    // Without names, the CFF name gives the family before its first "-" and the style after.
    const std::string& name = cff->GetName();
    const auto dash = name.find('-');
    if (dash != std::string::npos) {
      r.SetName(24, name.substr(0, dash).c_str());
      r.SetName(25, name.substr(dash + 1).c_str());
    }
  }
}

// The record of the font's credits that holds the year.
constexpr std::int32_t kCreditsYear = 1;

// The values the receiver has no code for: the Top DICT's unique identifier, the BlueScale
// that the font's zones, as read, call for, and the year of the font's credits.
void SetCffFontTags(ObjRef font, const otf::CFFFont* cff) {
  if (const ObjRef credits = TagKnown(font, kTagCopyright) ? TagObject(font, kTagCopyright) : kNullObject) {
    char year[16];
    otf::CurrentYearText(year, sizeof year);
    LODictPutString(credits, kCreditsYear, year);
  }
  const otf::TopDict* top = cff != nullptr ? cff->GetTopDict() : nullptr;
  if (top != nullptr && top->Has(otf::cff::kUniqueID)) PutLong(font, kTagUniqueID, 0, top->IntValue(otf::cff::kUniqueID));
  // The font's box from FontBBox (xMin, yMin, xMax, yMax in font units), in place of the empty
  // one every new font starts with.
  if (const auto* box = top != nullptr ? top->GetValues(otf::cff::kFontBBox) : nullptr; box != nullptr && box->size() >= 4) {
    const EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
    Fixed edges[4];
    for (std::size_t i = 0; i < 4; ++i) edges[i] = InternalToFontUnits(DoubleToFixed(OperandValue((*box)[i])));
    TagDictPutRect(font, kTagBbox, 0, Rect{edges[0], edges[1], edges[2], edges[3]});
  }
  if (const ObjRef zones = TagKnown(font, kTagYZones) ? TagObject(font, kTagYZones) : kNullObject) {
    FontComputeBlueScale(font, zones);
  }
}

// Where the kerning classes live: KernEqu1 holds the first classes, KernEqu2 the second.
constexpr uint16_t kTagKernEqu1 = 33, kTagKernEqu2 = 34;
// The preference that keeps a read font's characters in glyph order.
constexpr int kPrefKeepGlyphOrder = 10;
// Encodings hold codes up to the last Unicode value.
constexpr std::int64_t kMostEncodingLength = 0x110000;

// The class pairs of the GPOS kerning become the font's kerning classes: per pair one
// equivalence item in the first list with the characters of the first class's glyphs and one
// in the second list with those of the second class's. The characters are found by the names
// their glyphs gave them, in the encoding the font ended with; the lists are the document's
// when the font has one.
void PutKerningClasses(ObjRef font, const std::map<std::uint16_t, std::vector<std::string>>& names) {
  auto* gpos = Table<otf::GPOSTable>("GPOS");
  std::vector<otf::KernClassPair> pairs;
  if (gpos == nullptr) return;
  gpos->GetKernClassPairs(pairs);
  if (pairs.empty()) return;
  // The codes of the font's characters by name (the encoding may hold far more codes).
  std::unordered_map<std::string, std::int32_t> codes;
  const ObjRef chars = TagObject(font, kTagChars);
  for (std::int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
    std::uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    const std::string name = value != kNullObject ? CharNameOrCode(font, static_cast<std::int32_t>(key), false) : "";
    if (!name.empty() && name != ".notdef") codes.emplace(name, static_cast<std::int32_t>(key));
  }
  const ObjRef document = TagKnown(font, kTagDocument) ? TagObject(font, kTagDocument) : kNullObject;
  const ObjRef owner = document != kNullObject ? document : font;
  ObjRef lists[2] = {kNullObject, kNullObject};
  for (const auto& [k, tag] : {std::pair{0, kTagKernEqu1}, std::pair{1, kTagKernEqu2}}) {
    ObjRef list = TagKnown(owner, tag) ? TagObject(owner, tag) : kNullObject;
    if (list == kNullObject || !IsKindOf(list, kClassMList)) {
      list = static_cast<ObjRef>(SendToClass(kClassMListExt, kMsgNew));
      PutObject(owner, tag, kTagKeep | kTagHandOver, list);
    }
    lists[k] = list;
  }
  for (const otf::KernClassPair& pair : pairs) {
    for (const auto& [k, glyphs] : {std::pair{0, &pair.first}, std::pair{1, &pair.second}}) {
      const ObjRef item = NewMetricEqu(kClassMEItem, 0, 0, 0);
      for (const std::uint16_t g : *glyphs) {
        const auto given = names.find(g);
        if (given == names.end()) continue;
        for (const std::string& name : given->second) {
          if (const auto code = codes.find(name); code != codes.end()) MEAddChar(item, static_cast<std::uint16_t>(code->second));
        }
      }
      MListInsLast(lists[k], item);
    }
  }
}

// Every character of the font has a code of its own in the slot's encoding: re-encoding
// places the characters it lacks after its last code, and an encoding that reaches the last
// Unicode value has no room left for them.
bool EveryCharacterFits(ObjRef font, int16_t slot) {
  const std::int64_t length = EncodingVectorLength(GetEncodingVector(slot));
  std::int64_t unencoded = 0;
  const ObjRef chars = TagObject(font, kTagChars);
  for (std::int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
    std::uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    if (value != kNullObject && FontCodeToEncodingCode(font, slot, static_cast<std::int32_t>(key)) < 0) ++unencoded;
  }
  return unencoded == 0 || length + unencoded <= kMostEncodingLength;
}

// The font's encoding in the order its characters were made: each character's name at its
// number. Then, unless preference 10 keeps that order, the program's default encoding
// (slot 0), as a font read from any other file ends in, when it keeps every character.
void Encode(ObjRef font, const std::vector<std::string>& made) {
  const ObjRef vector = ObjectNew(kClassPSArray);
  ArrayEnsureIndex(vector, static_cast<std::int32_t>(std::max<std::size_t>(made.size(), 256)) - 1);
  for (std::size_t c = 0; c < made.size(); ++c) {
    const ObjRef name = MakeName(made[c]);
    EncodingVectorPut(vector, static_cast<std::int32_t>(c), name);
    Release(name);
  }
  {
    const EncodingSlotScope scope(vector, kOriginalEncodingSlot);
    DocReencodeAll(font, kOriginalEncodingSlot);
  }
  Release(vector);
  if (GetPref(kPrefKeepGlyphOrder) == 0 && EveryCharacterFits(font, 0)) DocReencodeAll(font, 0);
  PutLong(font, kTagMaxChars, 0, EncodingVectorLength(TagObject(font, kTagEncoding)));
}

}  // namespace

std::string GlyphNamer::Name(const std::string& charsetName, std::uint32_t glyph, std::uint32_t unicode) {
  std::string name = charsetName;
  if (name.empty() || (name == ".notdef" && glyph != 0)) name = unicode != 0 || glyph != 0 ? UnicodeName(unicode) : ".notdef";
  if (glyph == 0 && name == ".notdef") return name;
  std::string unique = name;
  for (int n = 2; taken_.count(unique) != 0; ++n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%03d", n);
    unique = name + suffix;
  }
  taken_.insert(unique);
  return unique;
}

std::pair<double, double> StemPair(double standard, const std::vector<double>& snaps) {
  double first = standard;
  for (const double v : snaps) {
    if (first == 0) first = v;
    else if (v != first) return {first, v};
  }
  return {first, 0};
}

ObjRef ReadOpenTypeFont(otf::IOStream& stream) {
  otf::TableFactory::Destroy();
  struct FactoryReset {
    ~FactoryReset() { otf::TableFactory::Destroy(); }
  } reset;
  otf::OpenTypeFont font;
  if (!font.Read(stream)) return kNullObject;
  auto* cffTable = Table<otf::CFFTable>("CFF ");
  const otf::CFFFont* cff = cffTable != nullptr && cffTable->GetFontCount() > 0 ? cffTable->GetFont(0) : nullptr;

  ZT2QlmTransfer r;
  r.Reset();
  r.BeginFileKind(4);
  // The font's name: name ID 6, else the CFF font's own name.
  std::string fontName;
  auto* names = Table<otf::NAMETable>("name");
  if (names == nullptr || !names->GetName(6, fontName)) fontName = TopText(cff, otf::cff::kFullName);
  if (fontName.empty() && cff != nullptr) fontName = cff->GetName();
  r.NewFont(FontName(fontName).c_str());
  auto* head = Table<otf::HEADTable>("head");
  r.SetIntValue(1, head != nullptr && head->GetUnitsPerEm() != 0 ? head->GetUnitsPerEm() : 1000);
  SendFontValues(r, cff);
  SendTopDictLineValues(r, cff);
  SendNames(r, cff);

  // Character numbers by glyph, for the kerning pairs, and the names the characters got.
  std::map<std::uint16_t, std::vector<std::int32_t>> characters;
  std::map<std::uint16_t, std::vector<std::string>> glyphNames;
  std::vector<std::string> made;  // the characters' names by number
  if (cff != nullptr) {
    auto* maxp = Table<otf::MAXPTable>("maxp");
    const std::uint32_t count = maxp != nullptr ? maxp->GetNumGlyphs() : 0;
    auto* cmap = Table<otf::CMAPTable>("cmap");
    otf::PathBuilder builder(*cffTable, *cff);
    GlyphNamer namer;
    r.ReserveGlyphs(static_cast<int32_t>(count));
    std::int32_t next = 0;
    for (std::uint32_t g = 0; g < count; ++g) {
      std::vector<std::uint32_t> codes;
      if (cmap != nullptr) cmap->GetCodesForGlyph(static_cast<std::uint16_t>(g), codes);
      if (codes.empty()) codes.push_back(0);
      otf::GlyphHints hints;
      std::int32_t width = 0;
      const std::optional<otf::GlyphOutline> outline = builder.BuildGlyph(g, &hints, &width);
      if (!outline) continue;
      const otf::GlyphOutline& drawn = *outline;
      for (const std::uint32_t code : codes) {
        std::string charsetName;
        cff->CFFGlyphName(g, charsetName);
        const std::string name = namer.Name(charsetName, g, code);
        r.BeginGlyph(name.c_str(), code != 0 ? &code : nullptr, code != 0 ? 1 : 0, width, 0, 0, false);
        for (const otf::OutlineContour& contour : drawn.contours) {
          for (const otf::OutlineSegment& s : contour.segments) {
            const auto& p = s.points;
            if (s.kind == otf::OutlineSegment::kMove) r.MoveTo(Whole(p[0].x), Whole(p[0].y), false);
            else if (s.kind == otf::OutlineSegment::kLine) r.LineTo(Whole(p[0].x), Whole(p[0].y));
            else r.CurveTo(Whole(p[0].x), Whole(p[0].y), Whole(p[1].x), Whole(p[1].y), Whole(p[2].x), Whole(p[2].y));
          }
        }
        r.EndOutline();
        for (const otf::StemHint& h : hints.horizontal) r.AddHorizontalStem(Whole(h.edge1), Whole(h.edge2 - h.edge1));
        for (const otf::StemHint& h : hints.vertical) r.AddVerticalStem(Whole(h.edge1), Whole(h.edge2 - h.edge1));
        r.EndGlyph();
        characters[static_cast<std::uint16_t>(g)].push_back(next++);
        glyphNames[static_cast<std::uint16_t>(g)].push_back(name);
        made.push_back(name);
      }
    }
  }

  // Pairs of 'kern' replace the GPOS pairs they repeat.
  std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> pairs;
  auto expand = [&](std::uint16_t left, std::uint16_t right, std::int32_t value) {
    const auto l = characters.find(left), rt = characters.find(right);
    if (l == characters.end() || rt == characters.end()) return;
    for (const std::int32_t a : l->second) {
      for (const std::int32_t b : rt->second) pairs[{a, b}] = value;
    }
  };
  std::vector<otf::KernPair> kerned;
  if (auto* gpos = Table<otf::GPOSTable>("GPOS"); gpos != nullptr && gpos->GetKernPairs(kerned)) {
    for (const otf::KernPair& p : kerned) expand(p.first, p.second, p.value);
  }
  if (auto* kern = Table<otf::KERNTable>("kern")) {
    kerned.assign(kern->GetPairCount(), {});
    kern->GetPairs(kerned.data());
    for (const otf::KernPair& p : kerned) expand(p.first, p.second, p.value);
  }
  for (const auto& [key, value] : pairs) r.AddKerningPair(key.first, key.second, value);
  r.EndFont();
  // The receiver hands back a list of the one font; the font stays held by its document.
  const ObjRef result = r.GetResult();
  if (result == kNullObject || !IsKindOf(result, kClassOidArray)) return result;
  const ObjRef received = ArrayGetCount(result) > 0 ? OidArrayGet(result, 0) : kNullObject;
  Release(result);
  if (received != kNullObject) {
    Encode(received, made);
    SetCffFontTags(received, cff);
    PutKerningClasses(received, glyphNames);
  }
  return received;
}

}  // namespace bridge
