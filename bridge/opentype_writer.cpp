#include "bridge/opentype_writer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cctype>
#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_walk.h"
#include "model/tag_numbers.h"
#include "opentype/charstring_builder.h"
#include "opentype/cff_dict.h"
#include "opentype/cff_table.h"
#include "opentype/cmap_table.h"
#include "opentype/gpos_table.h"
#include "opentype/gsub_table.h"
#include "opentype/head_table.h"
#include "opentype/helpers.h"
#include "opentype/metrics_tables.h"
#include "opentype/name_table.h"
#include "opentype/open_type_font.h"
#include "opentype/os2_table.h"
#include "opentype/table_factory.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "bytes/tag.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/io/progress_service.h"
#include "runtime/numeric/em_units.h"

namespace bridge {
namespace {

std::uint32_t MakeTag(const char* text) { return bytes::Tag(text); }

// The factory's table of the tag, made when it is missing, for the writer to fill.
template <class T>
T& FilledTable(const char* tag) {
  return *dynamic_cast<T*>(otf::TableFactory::Instance().GetTable(MakeTag(tag), true));
}

int16_t R(Fixed v) { return FontToInternalUnitsRounded(v); }
Fixed Internal(Fixed v) { return FontToInternalUnits(v); }

std::string Text(ObjRef dict, uint16_t tag) {
  if (!TagKnown(dict, tag)) return {};
  const char* text = TagDictGetCString(dict, tag);
  return text != nullptr ? std::string(text).substr(0, 255) : std::string();
}

void Trim(std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return s.clear();
  s = s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The name without "-", "/", ":" and "\", trimmed.
std::string FamilyText(std::string s) {
  std::erase_if(s, [](char c) { return c == '-' || c == '/' || c == ':' || c == '\\'; });
  Trim(s);
  return s;
}

// A PostScript name: control characters, spaces and punctuation but "-" removed, the first
// letter capitalised.
std::string NameToken(std::string s) {
  std::erase_if(s, [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x21 || u == 0x7F || (std::ispunct(u) && c != '-');
  });
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
  return buffer;
}

// Seconds since 1904-01-01 of the current local time.
uint64_t NowSince1904() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<uint64_t>(now + local.tm_gmtoff) + 2082844800ull;
}

std::string AtomText(ObjRef name) {
  if (name == kNullObject) return {};
  char buffer[kNameBufferSize];
  GetNameString(name, buffer);
  return buffer;
}

// The character's contours, nested paths and the outlines its components place (a
// component draws the other character through its own placement), in internal units.
void AddPaths(ObjRef outline, otf::GlyphOutline& out) {
  const ObjRef list = outline != kNullObject ? CompPathList(outline) : kNullObject;
  for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
    const ObjRef path = MListAt(list, i);
    if (path == kNullObject) continue;
    if (IsKindOf(path, kClassCompPath) && !IsKindOf(path, kClassCharCompPath)) {
      AddPaths(path, out);
      continue;
    }
    PathWalkContext walk;
    PathWalkInit(path, walk, nullptr);
    walk.user = &out;
    walk.moveto = [](Fixed x, Fixed y, PathWalkContext& c) {
      auto& list = static_cast<otf::GlyphOutline*>(c.user)->contours;
      list.push_back({});
      list.back().closed = true;
      list.back().segments.push_back({otf::OutlineSegment::kMove, {{Internal(x), Internal(y)}}});
    };
    walk.lineto = [](Fixed x, Fixed y, PathWalkContext& c) {
      auto& list = static_cast<otf::GlyphOutline*>(c.user)->contours;
      if (!list.empty()) list.back().segments.push_back({otf::OutlineSegment::kLine, {{Internal(x), Internal(y)}}});
    };
    walk.curveto = [](Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
      auto& list = static_cast<otf::GlyphOutline*>(c.user)->contours;
      if (!list.empty()) {
        list.back().segments.push_back({otf::OutlineSegment::kCurve,
                                        {{Internal(x1), Internal(y1)}, {Internal(x2), Internal(y2)}, {Internal(x3), Internal(y3)}}});
      }
    };
    walk.quadto = WalkElevateQuad;
    walk.closepath = [](PathWalkContext&) {};
    PathForAll(path, walk);
  }
}

void AddHints(ObjRef character, otf::GlyphHints& out) {
  const ObjRef hints = TagKnown(character, kTagHints) ? TagObject(character, kTagHints) : kNullObject;
  if (hints == kNullObject) return;
  for (const int32_t type : {kHorizontalStemList, kVerticalStemList}) {
    const ObjRef list = GetHintOfType(hints, type, 1);
    for (int32_t k = 0; list != kNullObject && k < ArrayGetCount(list); ++k) {
      Hint hint;
      if (!GetNdxHint(list, k, &hint)) continue;
      otf::StemHint stem{type == kHorizontalStemList ? otf::StemHint::kHorizontal : otf::StemHint::kVertical,
                         Internal(hint.v[0]), Internal(hint.v[1])};
      (type == kHorizontalStemList ? out.horizontal : out.vertical).push_back(stem);
    }
  }
}

// The box of the outline's points in whole internal units; false without points.
bool OutlineBox(const otf::GlyphOutline& outline, int32_t box[4]) {
  bool any = false;
  for (const auto& contour : outline.contours) {
    for (const auto& segment : contour.segments) {
      const int count = segment.kind == otf::OutlineSegment::kCurve ? 3 : 1;
      for (int i = 0; i < count; ++i) {
        const int32_t x = static_cast<int32_t>(std::lround(FixedToDouble(segment.points[i].x)));
        const int32_t y = static_cast<int32_t>(std::lround(FixedToDouble(segment.points[i].y)));
        if (!any) box[0] = box[2] = x, box[1] = box[3] = y;
        box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
        any = true;
      }
    }
  }
  return any;
}

int16_t Clamp16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// What the glyph loop gathers for the font-wide values that depend on every glyph.
struct GlyphTotals {
  bool anyBox = false;
  int32_t box[4] = {};
  int32_t minLsb = 0, minRsb = 0, maxExtent = 0;
  uint32_t maxAdvance = 0;
  int64_t advanceSum = 0;
  int32_t advanceCount = 0;
  uint32_t firstCode = 0xFFFF, lastCode = 0;
};

struct GlyphContext {
  otf::CharstringBuilder* builder = nullptr;
  GlyphMap glyphs;
  uint16_t next = 0;
  ObjRef encoding = kNullObject;
  GlyphTotals totals;
};

// The glyph is first made whole, then added: a failure while it is made leaves it out and
// the next character takes its index; the user's Cancel passes on.
void AddGlyphToOpenType(int32_t code, ObjRef character, GlyphContext& context) {
  ProgressAdvance(0, 1);
  otf::CharstringGlyph glyph;
  std::optional<uint32_t> unicode;
  bool made = character == kNullObject;
  if (character != kNullObject) {
    made = TryWithFrame(
        [&] {
          if (TagKnown(character, kTagUnicode)) {
            const int32_t u = TagLong(character, kTagUnicode);
            if (u > 0) unicode = static_cast<uint32_t>(u);
          }
          if (context.encoding != kNullObject && code >= 0 && code < EncodingVectorLength(context.encoding)) {
            glyph.name = AtomText(EncodingVectorGet(context.encoding, code));
          }
          glyph.unicode = unicode;
          glyph.width = Internal(TagReal(character, kTagWidth));
          AddPaths(TagKnown(character, kTagPath) ? TagObject(character, kTagPath) : kNullObject, glyph.outline);
          AddHints(character, glyph.hints);
        },
        [](int16_t failureCode, int32_t extra) {
          if (extra == kExtraCancel) Failure(failureCode, extra);
        });
  }
  if (!made) return;
  const uint16_t index = context.next;
  if (context.builder != nullptr) context.builder->AddGlyph(character != kNullObject ? &glyph : nullptr);
  auto& cmap = FilledTable<otf::CMAPTable>("cmap");
  if (unicode && *unicode <= 0xFFFF && *unicode != 0xFFFF) {
    for (const int32_t subtable : {cmap.FindSubtable(0, 0), cmap.FindSubtable(3, 1)}) {
      if (subtable >= 0) cmap.AddMappingTo(index, *unicode, static_cast<uint16_t>(subtable));
    }
    context.totals.firstCode = std::min(context.totals.firstCode, *unicode);
    context.totals.lastCode = std::max(context.totals.lastCode, *unicode);
  }
  GlyphTotals& t = context.totals;
  if (character != kNullObject) {
    const int32_t advance = static_cast<int32_t>(std::lround(FixedToDouble(glyph.width)));
    int32_t box[4] = {};
    const bool inked = OutlineBox(glyph.outline, box);
    FilledTable<otf::HMTXTable>("hmtx").SetMetric(
        index, static_cast<uint16_t>(std::max(advance, 0)), Clamp16(inked ? box[0] : 0));
    t.maxAdvance = std::max<uint32_t>(t.maxAdvance, static_cast<uint32_t>(std::max(advance, 0)));
    if (advance > 0) t.advanceSum += advance, ++t.advanceCount;
    if (inked) {
      if (!t.anyBox) {
        std::copy(box, box + 4, t.box);
        t.minLsb = box[0], t.minRsb = advance - box[2], t.maxExtent = box[2];
      }
      t.box[0] = std::min(t.box[0], box[0]), t.box[1] = std::min(t.box[1], box[1]);
      t.box[2] = std::max(t.box[2], box[2]), t.box[3] = std::max(t.box[3], box[3]);
      t.minLsb = std::min(t.minLsb, box[0]);
      t.minRsb = std::min(t.minRsb, advance - box[2]);
      t.maxExtent = std::max(t.maxExtent, box[2]);
      t.anyBox = true;
    }
    context.glyphs[static_cast<uint16_t>(code)] = index;
  }
  ++context.next;
}

// Every written character has the same advance.
bool SameWidths(ObjRef chars) {
  bool first = true;
  Fixed width = 0;
  for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    if (value == kNullObject) continue;
    const Fixed w = TagReal(value, kTagWidth);
    if (!first && w != width) return false;
    width = w, first = false;
  }
  return !first;
}

// The font-wide values that need every glyph: the head box, the hhea extremes, the OS/2
// average width, Windows metrics and character range, and the glyph counts when glyphs were
// left out.
void FillGlyphTotals(const GlyphTotals& t, uint16_t glyphCount) {
  FilledTable<otf::MAXPTable>("maxp").SetNumGlyphs(glyphCount);
  FilledTable<otf::HHEATable>("hhea").SetNumberOfHMetrics(glyphCount);
  FilledTable<otf::HMTXTable>("hmtx").SetNumberOfHMetrics(glyphCount);
  auto& head = FilledTable<otf::HEADTable>("head");
  auto& hhea = FilledTable<otf::HHEATable>("hhea");
  auto& os2 = FilledTable<otf::OS2Table>("OS/2");
  if (t.anyBox) {
    head.SetBounds(Clamp16(t.box[0]), Clamp16(t.box[1]), Clamp16(t.box[2]), Clamp16(t.box[3]));
  } else {
    head.SetBounds(0, 0, 0, 0);
  }
  hhea.SetExtremes(static_cast<uint16_t>(std::min<uint32_t>(t.maxAdvance, 0xFFFF)), Clamp16(t.minLsb), Clamp16(t.minRsb),
                   Clamp16(t.maxExtent));
  os2.SetXAvgCharWidth(Clamp16(t.advanceCount > 0 ? (t.advanceSum + t.advanceCount / 2) / t.advanceCount : 0));
  const int32_t ascent = std::max<int32_t>(hhea.GetAscender(), t.anyBox ? t.box[3] : 0);
  const int32_t descent = std::max<int32_t>(-hhea.GetDescender(), t.anyBox ? -t.box[1] : 0);
  os2.SetWinAscent(static_cast<uint16_t>(std::clamp(ascent, 0, 0xFFFF)));
  os2.SetWinDescent(static_cast<uint16_t>(std::clamp(descent, 0, 0xFFFF)));
  os2.SetFirstCharIndex(static_cast<uint16_t>(t.firstCode <= t.lastCode ? t.firstCode : 0));
  os2.SetLastCharIndex(static_cast<uint16_t>(t.firstCode <= t.lastCode ? t.lastCode : 0));
}

// The credits' record that holds the copyright notice.
constexpr int32_t kCreditsCopyright = 2;

// The font's names, version and unique identifier for the Top DICT. Its style goes into
// Weight, where a reader of the font takes the style from, and the copyright record of its
// credits into Copyright; neither is written when empty.
void TopDictNames(ObjRef font, otf::CharstringFontValues& values) {
  if (TagKnown(font, kTagName)) values.fullName = Text(font, kTagName);
  if (TagKnown(font, kTagFamilyName)) values.familyName = Text(font, kTagFamilyName);
  if (TagKnown(font, kTagNotice)) values.notice = Text(font, kTagNotice);
  if (std::string style = Text(font, kTagStyleName); !style.empty()) values.weight = std::move(style);
  const ObjRef credits = TagKnown(font, kTagCopyright) ? TagObject(font, kTagCopyright) : kNullObject;
  const char* copyright = credits != kNullObject ? LODictGetCString(credits, kCreditsCopyright) : nullptr;
  if (copyright != nullptr && *copyright != '\0') values.copyright = copyright;
  if (TagKnown(font, kTagVersion)) values.version = TagLong(font, kTagVersion);
  if (TagKnown(font, kTagUniqueID)) values.uniqueId = TagLong(font, kTagUniqueID);
}

// The italic angle and underline the 'post' table gets, given to the Top DICT too, so that
// its own defaults (upright, -100 and 50) never contradict them.
void TopDictLineValues(ObjRef font, otf::CFFFont& cff) {
  if (TagKnown(font, kTagItalicAngle)) {
    cff.SetTopValue(otf::cff::kItalicAngle, otf::CffDictRealOperand(FixedToDouble(TagReal(font, kTagItalicAngle))));
  }
  for (const auto& [tag, key] : {std::pair{kTagUnderlinePosition, otf::cff::kUnderlinePosition},
                                 std::pair{kTagUnderlineThickness, otf::cff::kUnderlineThickness}}) {
    if (TagKnown(font, tag)) cff.SetTopValue(key, otf::CffDictOperand(R(TagReal(font, tag)), false, 0));
  }
}

}  // namespace

void AddNameRecords(ObjRef font, otf::NAMETable& names, const std::string& product) {
  std::string notice = Text(font, kTagNotice);
  Trim(notice);
  if (notice.empty()) notice = "Generated by " + product;
  const std::string family = FamilyText(Text(font, kTagFamilyName));
  std::string style = Text(font, kTagStyleName);
  if (style.empty()) style = "Regular";
  style = FamilyText(style);
  std::string full = family + " " + style;
  Trim(full);
  std::string unique = product + " " + full;
  Trim(unique);
  std::string version = product + " " + Today();
  Trim(version);
  const std::pair<uint16_t, const std::string*> records[] = {{0, &notice}, {1, &family}, {2, &style}, {4, &full},
                                                             {3, &unique}, {5, &version}};
  for (const auto& [id, text] : records) names.SetName(id, text->c_str());
  names.SetName(6, NameToken(full).c_str());
}

void FillOpenTypeTables(ObjRef font, const std::string& product) {
  const ObjRef chars = TagKnown(font, kTagChars) ? TagObject(font, kTagChars) : kNullObject;
  const auto n = static_cast<uint16_t>(std::min(chars != kNullObject ? DictGetCount(chars) : 0, 0xFFFE));
  FilledTable<otf::MAXPTable>("maxp").SetNumGlyphs(static_cast<uint16_t>(n + 1));
  const int16_t em = R(TagReal(font, kTagEm));
  const int32_t weight = TagKnown(font, kTagWeight) ? TagLong(font, kTagWeight) : 0;
  const bool italic = TagKnown(font, kTagItalicAngle) && TagReal(font, kTagItalicAngle) != 0;
  const uint16_t macStyle = static_cast<uint16_t>((weight >= 600 ? 1 : 0) | (italic ? 2 : 0));
  auto& head = FilledTable<otf::HEADTable>("head");
  head.SetUnitsPerEm(static_cast<uint16_t>(em));
  head.SetCreated(NowSince1904());
  head.SetModified(NowSince1904());
  head.SetMacStyle(macStyle);
  auto& hhea = FilledTable<otf::HHEATable>("hhea");
  hhea.SetAscender(R(TagReal(font, kTagAscent)));
  hhea.SetDescender(static_cast<int16_t>(-R(TagReal(font, kTagDescent))));
  hhea.SetLineGap(R(TagReal(font, kTagLeading)));
  hhea.SetNumberOfHMetrics(static_cast<uint16_t>(n + 1));
  FilledTable<otf::HMTXTable>("hmtx").SetNumberOfHMetrics(static_cast<uint16_t>(n + 1));

  auto& os2 = FilledTable<otf::OS2Table>("OS/2");
  os2.SetWeightClass(static_cast<uint16_t>(weight));
  // Fractions of a 2048-unit em, scaled to this em.
  const Fixed perUnit = static_cast<Fixed>((static_cast<int64_t>(em) * 65536) / 2048);
  auto scaled = [&](int32_t k) { return static_cast<int16_t>((static_cast<int64_t>(perUnit) * k + 0x8000) >> 16); };
  os2.SetSubscriptXSize(scaled(1434));
  os2.SetSuperscriptXSize(scaled(1434));
  os2.SetSubscriptYSize(scaled(1331));
  os2.SetSuperscriptYSize(scaled(1331));
  os2.SetSubscriptYOffset(scaled(293));
  os2.SetSuperscriptYOffset(scaled(928));
  os2.SetStrikeoutSize(scaled(102));
  os2.SetStrikeoutPosition(scaled(530));
  const std::string notice = Text(font, kTagNotice);
  const std::string ending = notice.size() >= 3 ? notice.substr(notice.size() - 3) : std::string();
  os2.SetFsType(ending == "ROE" ? 4 : ending == "RWE" ? 8 : ending == "NOE" ? 2 : 0);
  std::uint8_t panose[10] = {};
  panose[2] = static_cast<std::uint8_t>((weight + 50) / 100);
  os2.SetPanose(panose);
  os2.SetVendID(MakeTag("Orvn"));
  os2.SetTypoAscender(hhea.GetAscender());
  os2.SetTypoDescender(hhea.GetDescender());
  os2.SetTypoLineGap(hhea.GetLineGap());
  os2.SetFsSelection(macStyle == 0 ? 0x40 : static_cast<uint16_t>(((macStyle & 1) ? 0x20 : 0) | ((macStyle & 2) ? 0x01 : 0)));

  auto& names = FilledTable<otf::NAMETable>("name");
  for (const auto [platform, encoding, language] : {std::array<uint16_t, 3>{1, 0, 0}, {3, 1, 1033}, {0, 3, 0}}) {
    names.SelectPlatform(platform);
    names.SelectEncoding(encoding);
    names.SelectLanguage(language);
    AddNameRecords(font, names, product);
  }

  auto& post = FilledTable<otf::POSTTable>("post");
  if (TagKnown(font, kTagItalicAngle)) post.SetItalicAngle(TagReal(font, kTagItalicAngle));
  if (TagKnown(font, kTagUnderlinePosition)) post.SetUnderlinePosition(R(TagReal(font, kTagUnderlinePosition)));
  if (TagKnown(font, kTagUnderlineThickness)) post.SetUnderlineThickness(R(TagReal(font, kTagUnderlineThickness)));
  post.SetIsFixedPitch(SameWidths(chars) ? 1 : 0);

  auto& cff = FilledTable<otf::CFFTable>("CFF ");
  auto cffFont = std::make_unique<otf::CFFFont>(NameToken(Text(font, kTagName)));
  cffFont->SetTopDict(std::make_unique<otf::TopDict>());
  cff.AddFont(std::move(cffFont));
  FilledTable<otf::GPOSTable>("GPOS").SelectDefaultScript();
  FilledTable<otf::GSUBTable>("GSUB").SelectDefaultScript();
}

void KerningToGPOS(ObjRef font, const GlyphMap& glyphs) {
  const ObjRef kerning = TagKnown(font, kTagKernPairs) ? TagObject(font, kTagKernPairs) : kNullObject;
  if (kerning == kNullObject) return;
  std::vector<otf::KernPair> pairs;
  int16_t left = 0;
  uint16_t right = 0;
  for (bool more = GetFirstPair(kerning, &left, &right); more; more = GetNextPair(kerning, &left, &right)) {
    const auto l = glyphs.find(static_cast<uint16_t>(left)), r = glyphs.find(right);
    if (left < 0 || l == glyphs.end() || r == glyphs.end()) continue;
    pairs.push_back({l->second, r->second, R(GetPair(kerning, left, right))});
  }
  if (!pairs.empty())
    FilledTable<otf::GPOSTable>("GPOS").AddKernPairs(pairs.data(),
                                                     static_cast<uint32_t>(pairs.size()));
}

int32_t WriteOpenTypeFont(otf::IOStream& stream, ObjRef font, const std::string& product) {
  const EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  otf::TableFactory::Destroy();
  struct FactoryReset {
    ~FactoryReset() { otf::TableFactory::Destroy(); }
  } reset;
  otf::OpenTypeFont out;
  for (const char* tag : {"head", "hhea", "maxp", "post", "OS/2", "name", "hmtx", "cmap", "CFF ", "GPOS", "GSUB"}) {
    otf::TableFactory::Instance().GetTable(MakeTag(tag), true);
  }
  FillOpenTypeTables(font, product);
  auto& cmap = FilledTable<otf::CMAPTable>("cmap");
  cmap.AddSubtable(0, 0, true);
  cmap.AddSubtable(3, 1, false);
  GlyphContext context;
  context.encoding = TagKnown(font, kTagEncoding) ? TagObject(font, kTagEncoding) : kNullObject;
  auto& cff = FilledTable<otf::CFFTable>("CFF ");
  if (otf::CFFFont* cffFont = cff.GetFontCount() > 0 ? cff.GetFont(cff.GetCurrentFontIndex()) : nullptr) {
    otf::CharstringBuilder builder(cff, *cffFont);
    context.builder = &builder;
    AddGlyphToOpenType(-1, kNullObject, context);
    const ObjRef chars = TagKnown(font, kTagChars) ? TagObject(font, kTagChars) : kNullObject;
    std::vector<std::pair<int32_t, ObjRef>> ordered;
    for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
      uint32_t key = 0, value = 0;
      DictElement(chars, i, &key, &value);
      if (value != kNullObject) ordered.emplace_back(static_cast<int32_t>(key), value);
    }
    std::sort(ordered.begin(), ordered.end());
    for (const auto& [code, character] : ordered) {
      if (context.next == 0xFFFF) break;
      // Glyph 0 is the font's ".notdef"; a character of that name would be a second one.
      if (context.encoding != kNullObject && code >= 0 && code < EncodingVectorLength(context.encoding) &&
          AtomText(EncodingVectorGet(context.encoding, code)) == ".notdef" && !TagKnown(character, kTagUnicode)) {
        continue;
      }
      AddGlyphToOpenType(code, character, context);
    }
    otf::CharstringFontValues values;
    values.glyphCount = context.next;
    // The alignment zones: baseline and top zones as BlueValues, bottom zones as OtherBlues.
    const ObjRef zones = TagKnown(font, kTagYZones) ? TagObject(font, kTagYZones) : kNullObject;
    for (int32_t i = 0; zones != kNullObject && i < ArrayGetCount(zones); ++i) {
      const BlueZoneRecord zone = BlueZoneAt(zones, i);
      values.zones.push_back({zone.kind == kZoneBottom ? 0u : 1u, Internal(zone.low), Internal(zone.high)});
    }
    TopDictNames(font, values);
    builder.Finish(values);
    TopDictLineValues(font, *cffFont);
    // The empty ".notdef" takes the default width, which is its hmtx advance 0; the standard
    // stems are the font's first snap widths, or absent.
    cffFont->SetPrivateValues(otf::cff::kDefaultWidthX, {otf::CffDictOperand(0, false, 0)});
    otf::PrivateDict* priv = cffFont->GetPrivateDict();
    for (const auto& [key, tag] : {std::pair{otf::cff::kStdHW, kTagUserStemSnapH}, std::pair{otf::cff::kStdVW, kTagUserStemSnapV}}) {
      const ObjRef snaps = TagKnown(font, tag) ? TagObject(font, tag) : kNullObject;
      Fixed first = 0;
      if (snaps != kNullObject && ArrayGetCount(snaps) > 0) ArrayGetItem(snaps, 0, &first);
      const int16_t width = R(first);
      if (width > 0) {
        priv->SetValue(key, otf::CffDictOperand(width, false, 0));
      } else {
        priv->RemoveValue(key);
      }
    }
  }
  FillGlyphTotals(context.totals, context.next);
  KerningToGPOS(font, context.glyphs);
  return out.Write(stream) ? 0 : 1;
}

}  // namespace bridge
