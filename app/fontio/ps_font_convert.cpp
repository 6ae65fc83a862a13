#include "app/fontio/ps_font_convert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/fontio/mm_instance.h"
#include "app/fontio/ps_dict_values.h"
#include "app/fontio/ps_read_context.h"
#include "app/fontio/type1_glyph.h"
#include "app/fontio/type3_glyph.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/hints/blue_zones.h"
#include "model/paths/comp_path.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "postscript/executive.h"
#include "postscript/ps_views.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/progress_service.h"
#include "runtime/numeric/xform.h"

namespace fontio {
namespace {

constexpr uint16_t kTagNameWeight = 94;
constexpr uint16_t kTagFullFontName = 100;
constexpr uint16_t kTagStylingGroupName = 103;
constexpr uint16_t kTagStylingLinkValue = 105;
constexpr int32_t kBoldLink = 32;
constexpr int32_t kHighestCode = 0xFFFF;
constexpr int kMaxArrayNesting = 16;

struct Metrics {
  std::optional<int32_t> em, ascent, descent, leading;
  std::optional<Fixed> italicAngle;
  bool fromGlyphs = false;
};

int32_t TruncHalfUp(double v) { return static_cast<int32_t>(std::trunc(v + 0.5)); }

// A glyph dictionary entry's name: every key is a name (a literal's name, or a string).
ObjRef KeyName(ObjRef key) { return PsNameOf(key); }

class Conversion {
 public:
  explicit Conversion(ObjRef fontDict) : c_(std::make_unique<PSReadContext>()) { c_->fontDict = fontDict; }
  ~Conversion() {
    for (ObjRef name : c_->encoding) Release(name);
    for (ObjRef name : glyphNames_) Release(name);
  }
  ObjRef Run(SubroutineKeeping* keeping);

 private:
  void ReadMatrix(ObjRef matrix);
  void ReadGlyphProgramKind();
  Metrics ReadMetrics();
  void StoreNames();
  void EncodingPass(ObjRef encoding);
  void GlyphPasses();
  // Converts the glyph of `name` at `code`: true when it was converted or dropped.
  bool ConvertGlyph(ObjRef name, int32_t code);
  void CharacterPass();
  void StoreEncoding();
  void StoreHints();
  void GlyphMetrics(const Metrics& metrics);
  void SetEncodingName(int32_t code, ObjRef name);
  bool HasCharacter(int32_t code) const { return FontGetChar(c_->font, code, nullptr, false) != kNullObject; }
  std::vector<Fixed> Blended(ObjRef privateDict, const char* key, bool perMaster) const;

  std::unique_ptr<PSReadContext> c_;
  std::unordered_set<ObjRef> converted_;
  std::vector<ObjRef> glyphNames_;  // the glyph dictionary's names, in its order (retained)
  ObjRef privateDict_ = kNullObject;
  std::vector<Fixed> weights_;
};

void Conversion::ReadMatrix(ObjRef matrix) {
  double m[6];
  for (int32_t i = 0; i < 6; ++i) {
    const auto v = PsReal(PsElement(matrix, i));
    if (!v) Failure(kGlyphTypeError, 0);
    m[i] = *v * 1000;
  }
  const double det = m[0] * m[3] - m[1] * m[2];
  const double root = det > 0 ? std::sqrt(det) : 0;
  const double s = root > 0 ? 1000 / root : 1000;
  if (!(s >= 1 && s < 16384)) Failure(kGlyphTypeError, 0);
  XformRecord& t = c_->transform;
  t = IdentityXformFloat;
  int32_t* fields[6] = {&t.a, &t.b, &t.c, &t.d, &t.tx, &t.ty};
  for (int i = 0; i < 6; ++i) *fields[i] = std::bit_cast<int32_t>(static_cast<float>(m[i] * s / 1000));
  XformUpdateFlags(t, true);
  c_->em = static_cast<int16_t>(TruncHalfUp(s));
}

void Conversion::ReadGlyphProgramKind() {
  PSReadContext& c = *c_;
  const auto fontType = PsInteger(PsDictGet(c.fontDict, "FontType"));
  if (!fontType) Failure(kGlyphTypeError, 0);
  c.fontType = static_cast<int16_t>(*fontType);
  if (c.fontType == 1) {
    c.lenIV = 4;
    c.version = kType1Version;
    const ObjRef priv = PsDictGet(c.fontDict, "Private");
    if (const auto lenIV = PsInteger(PsDictGet(priv, "lenIV"))) c.lenIV = static_cast<int16_t>(std::clamp(*lenIV, -1, 32767));
    const ObjRef subrs = PsDictGet(priv, "Subrs");
    c.subrs = PsIsArray(subrs) ? subrs : kNullObject;
    return;
  }
  const ObjRef buildChar = PsDictGet(c.fontDict, "BuildChar");
  if (!PsIsArray(buildChar)) Failure(kGlyphTypeError, 0);
  const Type3Dialect dialect = Type3DialectOf(PsText(PsElement(buildChar, 0)).value_or(""));
  c.version = dialect.version;
  c.absolute = dialect.absolute;
}

Metrics Conversion::ReadMetrics() {
  Metrics m;
  const ObjRef info = PsDictGet(c_->fontDict, "FontInfo");
  auto integer = [&](const char* key) {
    auto v = PsInteger(PsDictGet(info, key));
    if (!v) v = PsInteger(PsDictGet(c_->fontDict, key));
    return v;
  };
  m.em = integer("em");
  m.ascent = integer("ascent");
  m.descent = integer("descent");
  m.leading = integer("leading");
  m.italicAngle = PsFixed(PsDictGet(info, "ItalicAngle"));
  if (!m.italicAngle && info != kNullObject) m.italicAngle = PsFixed(PsDictGet(c_->fontDict, "ItalicAngle"));
  if (m.ascent && m.descent && m.em) return m;
  if (m.ascent && m.descent) {
    m.em = *m.ascent + *m.descent;
  } else if (m.ascent && m.em) {
    m.descent = *m.em - *m.ascent;
  } else if (m.descent && m.em) {
    m.ascent = *m.em - *m.descent;
  } else {
    m.fromGlyphs = true;
  }
  return m;
}

void Conversion::StoreNames() {
  const ObjRef font = c_->font;
  const ObjRef info = PsDictGet(c_->fontDict, "FontInfo");
  auto text = [](ObjRef dict, const char* key) { return PsText(PsDictGet(dict, key)); };
  if (const auto name = text(c_->fontDict, "FontName")) {
    TagDictPutString(font, kTagName, 0, *name);
    TagDictPutString(font, kTagFamilyName, 0, *name);
  }
  const auto weight = text(info, "Weight");
  if (weight) TagDictPutString(font, kTagNameWeight, 0, *weight);
  if (const auto family = text(info, "FamilyName")) TagDictPutString(font, kTagFamilyName, 0, *family);
  if (const auto full = text(info, "FullName")) {
    TagDictPutString(font, kTagFullFontName, 0, *full);
    TagDictPutString(font, kTagStylingGroupName, 0, *full);
    TagDictPutString(font, kTagName, 0, *full);
  }
  if (weight && *weight == "Bold") PutLong(font, kTagStylingLinkValue, 0, kBoldLink);
  if (const auto v = PsFixed(PsDictGet(info, "UnderlinePosition"))) PutReal(font, kTagUnderlinePosition, 0, *v);
  if (const auto v = PsFixed(PsDictGet(info, "UnderlineThickness"))) PutReal(font, kTagUnderlineThickness, 0, *v);
  if (weight) TagDictPutString(font, kTagStyleName, 0, *weight);
  if (const auto notice = text(info, "Notice")) TagDictPutString(font, kTagNotice, 0, *notice);
}

void Conversion::SetEncodingName(int32_t code, ObjRef name) {
  auto& encoding = c_->encoding;
  if (code >= static_cast<int32_t>(encoding.size())) encoding.resize(static_cast<size_t>(code) + 1, kNullObject);
  Release(encoding[static_cast<size_t>(code)]);
  encoding[static_cast<size_t>(code)] = Retain(name);
}

void Conversion::EncodingPass(ObjRef encoding) {
  const int32_t n = PsLength(encoding);
  c_->encoding.assign(static_cast<size_t>(n), kNullObject);
  for (int32_t code = 0; code < n; ++code) {
    const ObjRef name = PsNameOf(PsElement(encoding, code));
    if (name == kNullObject) continue;
    c_->encoding[static_cast<size_t>(code)] = Retain(name);
    c_->nameToCode[name] = code;
  }
  c_->nextCode = n;
}

bool Conversion::ConvertGlyph(ObjRef name, int32_t code) {
  PSReadContext& c = *c_;
  ObjRef value = PsDictGet(c.charStrings, MStrView(name));
  for (int i = 0; i < kMaxArrayNesting && PsIsArray(value); ++i) value = PsElement(value, 0);
  if (value == kNullObject || !IsStringView(value)) return false;
  const std::string_view program = StringViewBytes(value);
  ObjRef character = kNullObject;
  bool dropped = false;
  TryWithFrame(
      [&] {
        c.Clear();
        character = c.fontType == 1 ? ConvertType1Glyph(program, code, c) : ConvertType3Glyph(program, code, c);
      },
      [&](int16_t failure, int32_t extra) {
        if (failure != kGlyphStackOverflow && failure != kGlyphStackUnderflow && failure != kGlyphNoMark)
          Failure(failure, extra);
        dropped = true;
      });
  ProgressAdvance(0, 1);
  converted_.insert(name);
  if (dropped) return true;
  WithCleanupOnFailure(
      [&] {
        if (!(c.transform.flags & kXformIdentity)) Send(character, kMsgTransform, &c.transform);
        FontAddDelChar(c.font, character, true);
      },
      [&] {
        if (ObjectRefCount(character) == 0) SendFree(character);
      });
  return true;
}

void Conversion::GlyphPasses() {
  PSReadContext& c = *c_;
  const OwnedRef notdefName(MakeName(".notdef"));
  const ObjRef notdef = notdefName.get();
  auto held = [&](ObjRef name) {
    return converted_.count(name) == 0 && PsDictGet(c.charStrings, MStrView(name)) != kNullObject;
  };
  // 1. .notdef at 0 when the encoding starts with it.
  if (!c.encoding.empty() && c.encoding[0] == notdef && held(notdef)) ConvertGlyph(notdef, 0);
  // 2. Every encoded glyph at its code.
  std::vector<std::pair<ObjRef, int32_t>> encoded(c.nameToCode.begin(), c.nameToCode.end());
  std::sort(encoded.begin(), encoded.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  for (const auto& [name, code] : encoded)
    if (held(name)) ConvertGlyph(name, code);
  // 3. Glyphs named by a letter and a number ("c300") at that number.
  for (ObjRef name : glyphNames_) {
    if (!held(name)) continue;
    const std::string_view text = MStrView(name);
    if (text.size() < 2 || text[1] < '0' || text[1] > '9') continue;
    long n = 0;
    if (std::sscanf(std::string(text.substr(1)).c_str(), "%ld", &n) != 1 || n < 0 || n >= kHighestCode) continue;
    const auto code = static_cast<int32_t>(n);
    const bool notdefThere = code < static_cast<int32_t>(c.encoding.size()) && c.encoding[static_cast<size_t>(code)] == notdef;
    if (HasCharacter(code) || notdefThere) {
      if (c.version == 4) converted_.insert(name);
      continue;
    }
    if (ConvertGlyph(name, code)) {
      SetEncodingName(code, name);
      c.nextCode = std::max(c.nextCode, code);
    }
  }
  // 4. The rest at free numbers from nextCode upward.
  int32_t code = c.nextCode;
  for (ObjRef name : glyphNames_) {
    if (!held(name)) continue;
    while (code < kHighestCode && (code == 9 || code == 13 || code == 127 || HasCharacter(code))) ++code;
    if (code >= kHighestCode) break;
    if (ConvertGlyph(name, code)) {
      SetEncodingName(code, name);
      ++code;
    }
  }
}

void Conversion::CharacterPass() {
  PSReadContext& c = *c_;
  c.nextCode = 255;
  const ObjRef chars = TagObject(c.font, kTagChars);
  for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    ProgressAdvance(0, 1);
    if (value == 0) continue;
    const auto character = static_cast<ObjRef>(value);
    if (const ObjRef path = TagObject(character, kTagPath)) {
      const ObjRef list = CompPathList(path);
      std::vector<ObjRef> unresolved;
      for (int32_t k = 0; k < MListSize(list); ++k) {
        const ObjRef item = MListAt(list, k);
        if (item != kNullObject && IsKindOf(item, kClassCharCompPath) && CharCompChar(item) == kNullObject)
          unresolved.push_back(item);
      }
      for (ObjRef item : unresolved) MListDelItem(list, item);
      CharCleanupPaths(path, c.font);
    }
    c.nextCode = std::max(c.nextCode, static_cast<int32_t>(key));
  }
  PutLong(c.font, kTagMaxChars, 0, c.nextCode + 1);
}

void Conversion::StoreEncoding() {
  const ObjRef encoding = ObjectNew(kClassPSArray);
  PutObject(c_->font, kTagEncoding, kTagHandOver, encoding);
  if (!c_->encoding.empty()) ArrayEnsureIndex(encoding, static_cast<int32_t>(c_->encoding.size()) - 1);
  for (size_t code = 0; code < c_->encoding.size(); ++code)
    if (c_->encoding[code] != kNullObject) EncodingVectorPut(encoding, static_cast<int32_t>(code), c_->encoding[code]);
  PutObject(c_->font, kTagOriginalEncoding, kTagHandOver, static_cast<ObjRef>(Send(encoding, kMsgClone)));
}

// The values of a `Private` entry: its numbers, or for a Multiple Master font the blend of
// one array per value (`perMaster` false) or of one array per master (`perMaster` true).
std::vector<Fixed> Conversion::Blended(ObjRef privateDict, const char* key, bool perMaster) const {
  const ObjRef entry = PsDictGet(privateDict, key);
  const int32_t masters = c_->masterCount;
  if (masters == 0) return PsFixedList(entry);
  std::vector<Fixed> out;
  auto weight = [&](int32_t k) { return k < static_cast<int32_t>(weights_.size()) ? weights_[static_cast<size_t>(k)] : 0; };
  auto mul = [](Fixed v, Fixed w) { return static_cast<int64_t>(std::llround(static_cast<double>(v) * w / 65536.0)); };
  if (!perMaster) {
    for (int32_t i = 0; i < PsLength(entry); ++i) {
      const std::vector<Fixed> values = PsFixedList(PsElement(entry, i));
      if (static_cast<int32_t>(values.size()) != masters) return {};
      int64_t sum = 0;
      for (int32_t k = 0; k < masters; ++k) sum += mul(values[static_cast<size_t>(k)], weight(k));
      out.push_back(SaturateFixed(sum));
    }
    return out;
  }
  if (PsLength(entry) != masters) return {};
  std::vector<std::vector<Fixed>> lists;
  size_t n = SIZE_MAX;
  for (int32_t k = 0; k < masters; ++k) {
    lists.push_back(PsFixedList(PsElement(entry, k)));
    n = std::min(n, lists.back().size());
  }
  for (size_t i = 0; i < n; ++i) {
    int64_t sum = 0;
    for (int32_t k = 0; k < masters; ++k) sum += mul(lists[static_cast<size_t>(k)][i], weight(k));
    out.push_back(SaturateFixed(sum));
  }
  return out;
}

void Conversion::StoreHints() {
  const ObjRef font = c_->font;
  const std::vector<Fixed> blues = Blended(privateDict_, "BlueValues", false);
  if (blues.size() >= 2) {
    ObjRef zones = TagObject(font, kTagYZones);
    if (zones == kNullObject || !IsKindOf(zones, kClassBlueZone)) {
      zones = ObjectNew(kClassBlueZone);
      PutObject(font, kTagYZones, kTagHandOver, zones);
    }
    ArrayRemoveItems(zones, 0, ArrayGetCount(zones));
    for (size_t i = 0; i + 1 < blues.size(); i += 2) {
      BlueZoneRecord zone{i == 0 ? kZoneBaseline : kZoneTop, blues[i], blues[i + 1]};
      BlueZonesInsert(zones, zone);
    }
    const std::vector<Fixed> others = Blended(privateDict_, "OtherBlues", false);
    for (size_t i = 0; i + 1 < others.size(); i += 2) {
      BlueZoneRecord zone{kZoneBottom, others[i], others[i + 1]};
      BlueZonesInsert(zones, zone);
    }
    BlueZonesSetFlags(zones, BlueZonesGetFlags(zones) | kZonesFixed);
  }
  auto snaps = [&](const char* stdKey, const char* snapKey) {
    const std::vector<Fixed> std = Blended(privateDict_, stdKey, false);
    Fixed first = std.empty() ? 0 : std.front();
    Fixed second = 0;
    for (Fixed v : Blended(privateDict_, snapKey, true)) {
      if (first == 0) {
        first = v;
      } else if (second == 0 && v != first) {
        second = v;
      }
    }
    return std::pair{first, second};
  };
  const auto [hs1, hs2] = snaps("StdHW", "StemSnapH");
  const auto [vs1, vs2] = snaps("StdVW", "StemSnapV");
  if (hs1 == 0 && vs1 == 0) return;
  auto store = [&](uint16_t tag, Fixed a, Fixed b) {
    const ObjRef array = ObjectNewSetCap(kClassMRealArray, 2);
    ArrayAppendItem(array, &a);
    ArrayAppendItem(array, &b);
    PutObject(font, tag, kTagHandOver, array);
  };
  store(kTagUserStemSnapH, hs1, hs2);
  store(kTagUserStemSnapV, vs1, vs2);
}

void Conversion::GlyphMetrics(const Metrics& metrics) {
  if (!metrics.fromGlyphs) return;
  Rect box{};
  if (FontCharRangeBBox(c_->font, 32, 128, box) == 0) return;
  const int64_t yMax = std::max(box.top, box.bottom);
  const int64_t yMin = std::min(box.top, box.bottom);
  if (yMax <= yMin) return;
  const int32_t em = c_->em;
  const double exact = static_cast<double>(em) * static_cast<double>(yMax) / static_cast<double>(yMax - yMin);
  const int32_t ascent = std::clamp(static_cast<int32_t>(exact < 0 ? exact - 0.5 : exact + 0.5), 0, em);
  PutLong(c_->font, kTagAscent, 0, ascent);
  PutLong(c_->font, kTagDescent, 0, em - ascent);
}

ObjRef Conversion::Run(SubroutineKeeping* keeping) {
  PSReadContext& c = *c_;
  ObjRef encoding = PsDictGet(c.fontDict, "Encoding1");
  if (encoding == kNullObject) encoding = PsDictGet(c.fontDict, "Encoding");
  const ObjRef matrix = PsDictGet(c.fontDict, "FontMatrix");
  c.charStrings = PsDictGet(c.fontDict, "CharDefs");
  if (c.charStrings == kNullObject) c.charStrings = PsDictGet(c.fontDict, "CharStrings");
  if (!PsIsArray(encoding) || !PsIsArray(matrix) || !PsIsDict(c.charStrings)) Failure(kGlyphTypeError, 0);
  ReadMatrix(matrix);
  int32_t ascent = TruncHalfUp(100.0 * c.em / 125);
  int32_t descent = TruncHalfUp(25.0 * c.em / 125);

  ReadGlyphProgramKind();
  const int32_t glyphCount = DictGetCount(c.charStrings);
  ProgressSetMax(0, 2 * glyphCount, true);
  int64_t programBytes = 0;
  auto count = [&](ObjRef value) {
    for (int i = 0; i < kMaxArrayNesting && PsIsArray(value); ++i) value = PsElement(value, 0);
    if (value != kNullObject && IsStringView(value)) programBytes += static_cast<int64_t>(StringViewBytes(value).size());
  };
  for (int32_t i = 0; i < glyphCount; ++i) {
    uint32_t key = 0, value = 0;
    DictElement(c.charStrings, i, &key, &value);
    if (const ObjRef name = KeyName(static_cast<ObjRef>(key))) glyphNames_.push_back(Retain(name));
    count(static_cast<ObjRef>(value));
  }
  for (int32_t i = 0; i < PsLength(c.subrs); ++i) count(PsElement(c.subrs, i));
  c.plainSubrRoom = keeping && keeping->room ? *keeping->room : SubroutineRoom(c.subrs);
  c.fontWorkLeft = kFontWorkBase + kFontWorkPerByte * programBytes;
  const Metrics metrics = ReadMetrics();
  if (metrics.em) c.em = static_cast<int16_t>(std::clamp(*metrics.em, 1, 32767));
  if (metrics.ascent) ascent = *metrics.ascent;
  if (metrics.descent) descent = *metrics.descent;

  const ObjRef weightVector = PsDictGet(c.fontDict, "WeightVector");
  if (weightVector != kNullObject) {
    c.masterCount = static_cast<int16_t>(std::min(PsLength(weightVector), kMaxMasters + 1));
    if (c.masterCount > kMaxMasters) Failure(kGlyphTypeError, 0);
    if (ChooseMMInstance(weights_, c.fontDict) == 0) Failure(kErrNone, kExtraCancel);
    for (size_t k = 0; k < weights_.size() && k < c.weights.size(); ++k) c.weights[k] = weights_[k];
  }
  const ObjRef blend = PsDictGet(c.fontDict, "Blend");
  privateDict_ = PsDictGet(c.fontType == 1 && PsIsDict(blend) ? blend : c.fontDict, "Private");

  c.font = NewFont(kClassOutlineFont, "", ascent, descent, c.em, 256);
  WithCleanupOnFailure(
      [&] {
        PutReal(c.font, kTagItalicAngle, 0, metrics.italicAngle.value_or(0));
        StoreNames();
        if (metrics.leading) PutLong(c.font, kTagLeading, 0, *metrics.leading);
        EncodingPass(encoding);
        GlyphPasses();
        CharacterPass();
        StoreEncoding();
        StoreHints();
        GlyphMetrics(metrics);
        FontComputeBlueScale(c.font, TagObject(c.font, kTagYZones));
      },
      [&] { SendFree(c.font); });
  if (keeping) keeping->kept = c.plainSubrs.size();
  return c.font;
}

}  // namespace

ObjRef PSFontReadConvertFont(ObjRef fontDict, SubroutineKeeping* keeping) {
  Conversion conversion(fontDict);
  return conversion.Run(keeping);
}

size_t SubroutineRoom(ObjRef subrs) {
  std::unordered_set<ObjRef> storages;
  size_t room = 0;
  for (int32_t i = 0; i < PsLength(subrs); ++i) {
    const ObjRef subr = PsElement(subrs, i);
    if (IsStringView(subr) && storages.insert(ViewStorage(subr)).second)
      room += static_cast<size_t>(std::max(PSStrLength(ViewStorage(subr)), 0));
  }
  return room;
}

}  // namespace fontio
