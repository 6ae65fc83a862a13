#include "fontlib/formats/t1_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/font_names.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/formats/ps_hint_values.h"
#include "fontlib/formats/t1_keywords.h"
#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/library_options.h"
#include "sfnt/type1_cipher.h"

namespace fontlib {

namespace {

constexpr size_t kWorkRoom = 384;         // per-master arrays
constexpr size_t kLongText = 32767;       // notices, names
constexpr size_t kShortText = 4096;       // version, weight
constexpr int32_t kEncodingSize = 256;

bool KeywordEqualNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Values from the file may be any real, "nan" and "inf" included: NaN counts as 0.
int16_t Clamp16(double v) { return std::isnan(v) ? 0 : static_cast<int16_t>(std::clamp(std::round(v), -32768.0, 32767.0)); }
int32_t RoundNearest(double v) {
  return std::isnan(v) ? 0 : static_cast<int32_t>(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

bool Same(SHORTPOINT a, SHORTPOINT b) { return a.x == b.x && a.y == b.y; }

// A curve whose first control point sits on the previous node's end point and whose
// second sits on its own end point, in every master, is a line.
void FlattenStraightCurves(CONTOUR* contour) {
  const int32_t n = contour->masters;
  for (int32_t i = 1; i < contour->nodeCount; ++i) {
    NODE* node = contour->GetNode(i);
    if (node->GetType() != kNodeCubic) continue;
    const NODE* previous = contour->GetNode(i - 1);
    bool straight = true;
    for (int32_t m = 0; m < n && straight; ++m) {
      straight = Same(node->Point(n, m, 1), previous->Point(n, m, 0)) && Same(node->Point(n, m, 2), node->Point(n, m, 0));
    }
    if (!straight) continue;
    NODE_BUFFER line;
    line.SetFlags(static_cast<uint16_t>((node->Flags() & ~0xFF) | kNodeLine));
    for (int32_t m = 0; m < n; ++m) line.SetPoint(n, node->Point(n, m, 0), m, 0);
    contour->DeleteNode(i);
    contour->InsertNode(line.Node(), i);
  }
}

class Walk {
 public:
  Walk(T1_PARSER* parser, FONT* font, T1_IMPORT* state) : p_(*parser), font_(font), s_(*state) {}

  // false: the import ends at once (design positions that are not integers).
  bool Key(int32_t keyword);
  bool ReadCharStrings();

 private:
  MASTER_INFO& Record(int32_t m) { return font_->masters.records[m]; }
  bool FirstOnly() const { return s_.secondFontInfo; }
  void MasterArray(int32_t keyword);
  void BlendedScalar(int32_t keyword);
  void StemValue(int32_t keyword);
  void Encoding();
  bool ReadSubrs();
  bool DesignPositions();
  void DesignMap();
  void AxisTypes();
  void WeightVector();
  void String(char** slot, size_t room);

  T1_PARSER& p_;
  FONT* font_;
  T1_IMPORT& s_;
  std::vector<int32_t> ints_;
  std::vector<double> reals_;
  ArrayShape shape_;
  std::string token_;
};

void Walk::String(char** slot, size_t room) {
  std::string text;
  if (p_.ReadString(&text, room)) SetString(slot, text.c_str());
}

// The blue and stem-snap arrays: plain into master 0, blended as one inner array per value
// with one entry per master.
void Walk::MasterArray(int32_t keyword) {
  struct Target {
    int32_t* (*values)(MASTER_INFO&);
    int32_t FONT_INFO::*count;
    int32_t room;
  };
  static const Target kTargets[] = {
      {[](MASTER_INFO& r) { return r.blueValues; }, &FONT_INFO::blueValuesCount, 14},
      {[](MASTER_INFO& r) { return r.otherBlues; }, &FONT_INFO::otherBluesCount, 10},
      {[](MASTER_INFO& r) { return r.familyBlues; }, &FONT_INFO::familyBluesCount, 14},
      {[](MASTER_INFO& r) { return r.familyOtherBlues; }, &FONT_INFO::familyOtherBluesCount, 10},
      {[](MASTER_INFO& r) { return r.stemSnapH; }, &FONT_INFO::stemSnapHCount, 12},
      {[](MASTER_INFO& r) { return r.stemSnapV; }, &FONT_INFO::stemSnapVCount, 12},
  };
  const Target& t = keyword <= kKwFamilyOtherBlues ? kTargets[keyword - kKwBlueValues] : kTargets[4 + keyword - kKwStemSnapH];
  if (!s_.inBlendPrivate) {
    p_.ReadIntArray(&ints_, &shape_, static_cast<size_t>(t.room));
    int32_t* values = t.values(Record(0));
    for (size_t i = 0; i < ints_.size(); ++i) values[i] = ints_[i];
    font_->info.*t.count = static_cast<int32_t>(std::min<size_t>(ints_.size(), static_cast<size_t>(shape_.counts[0])));
  } else {
    p_.ReadIntArray(&ints_, &shape_, kWorkRoom);
    int32_t per = shape_.counts[1];
    if (per != 0 && per != p_.masters) {
      p_.error = kT1MasterMismatch;
      return;
    }
    int32_t count = std::min<int32_t>(shape_.counts[0], t.room);
    font_->info.*t.count = count;
    for (int32_t i = 0; i < count; ++i) {
      for (int32_t m = 0; m < per; ++m) {
        size_t at = static_cast<size_t>(i) * static_cast<size_t>(per) + static_cast<size_t>(m);
        if (at < ints_.size()) t.values(Record(m))[i] = ints_[at];
      }
    }
  }
  p_.SkipToDef();
}

// /BlueScale, /BlueShift, /BlueFuzz.
void Walk::BlendedScalar(int32_t keyword) {
  if (s_.inBlendPrivate) {
    p_.ReadRealArray(&reals_, &shape_, kWorkRoom);
    if ((shape_.counts[1] != 0 && shape_.counts[1] != p_.masters) || shape_.counts[2] != 0) {
      p_.error = kT1MasterMismatch;
      return;
    }
    for (int32_t m = 0; m < p_.masters && static_cast<size_t>(m) < reals_.size(); ++m) {
      if (keyword == kKwBlueScale) Record(m).blueScale = reals_[static_cast<size_t>(m)];
      if (keyword == kKwBlueShift) Record(m).blueShift = RoundNearest(reals_[static_cast<size_t>(m)]);
      if (keyword == kKwBlueFuzz) Record(m).blueFuzz = RoundNearest(reals_[static_cast<size_t>(m)]);
    }
  } else if (keyword == kKwBlueScale) {
    double v = p_.ReadReal();
    for (MASTER_INFO& r : font_->masters.records) r.blueScale = v;
  } else {
    int32_t v = p_.ReadInt();
    (keyword == kKwBlueShift ? Record(0).blueShift : Record(0).blueFuzz) = v;
  }
  p_.SkipToDef();
}

void Walk::StemValue(int32_t keyword) {
  p_.ReadIntArray(&ints_, &shape_, kWorkRoom);
  int32_t MASTER_INFO::*field = keyword == kKwStdHW ? &MASTER_INFO::stdHW : &MASTER_INFO::stdVW;
  if (s_.inBlendPrivate) {
    for (int32_t m = 0; m < p_.masters && static_cast<size_t>(m) < ints_.size(); ++m) Record(m).*field = ints_[static_cast<size_t>(m)];
  } else if (!ints_.empty()) {
    Record(0).*field = ints_[0];
  }
  (keyword == kKwStdHW ? s_.haveStdHW : s_.haveStdVW) = true;
  p_.SkipToDef();
}

void Walk::Encoding() {
  std::string first, second;
  p_.GetToken(&first);
  p_.GetToken(&second);
  if (KeywordEqualNoCase(second, "def")) {
    // The encoding by name: the standard one unless the name is one of the other two.
    int32_t kind = KeywordEqualNoCase(first, "ISOLatin1Encoding") ? 3 : KeywordEqualNoCase(first, "SymbolEncoding") ? 7 : 1;
    font_->encodingKind = kind;
    if (font_->encoding == nullptr) font_->encoding = new ENCODING();
    font_->FillEncodingForKind(kind, font_->encoding, nullptr);
    return;
  }
  if (font_->encoding == nullptr) font_->encoding = new ENCODING();
  ENCODING* encoding = font_->encoding;
  encoding->Reset();
  std::string token = second;
  // Entries "dup code /name put" up to "def".
  while (!KeywordEqualNoCase(token, "dup")) {
    if (KeywordEqualNoCase(token, "def") || !p_.GetToken(&token)) break;
  }
  while (p_.Good() && KeywordEqualNoCase(token, "dup")) {
    int32_t code = p_.ReadInt();
    std::string name;
    if (!p_.GetToken(&name)) break;
    const char* bare = name[0] == '/' ? name.c_str() + 1 : name.c_str();
    if (!encoding->HasName(bare)) {
      if (code < 0 || code >= kEncodingSize) {
        p_.error = kT1EncodingCode;
        break;
      }
      encoding->SetName(code, bare);
    }
    do {
      if (!p_.GetToken(&token)) break;
    } while (!KeywordEqualNoCase(token, "dup") && !KeywordEqualNoCase(token, "def"));
  }
  if (p_.error != 0) return;
  font_->encodingKind = 0;
  const LIBRARY_OPTIONS* options = LibraryOptions();
  if (options != nullptr && options->recogniseEncodings) {
    const int32_t known = LibraryEncodingFiles().RecogniseEncoding(*encoding);
    if (known > 0) font_->encodingKind = known;
  }
  encoding->UpdateUnicodes();
  if (font_->customEncoding == nullptr) font_->customEncoding = new ENCODING();
  font_->customEncoding->Assign(encoding);
}

bool Walk::ReadSubrs() {
  bool keep = p_.subrs.empty();  // a second /Subrs is read and thrown away
  int32_t n = p_.ReadInt();
  if (!p_.SkipTo("array")) return false;
  std::vector<SUBR_ENTRY> read;
  for (int32_t i = 0; i < n; ++i) {
    std::string token;
    if (!p_.GetToken(&token) || token != "dup") break;
    SUBR_ENTRY entry;
    entry.number = static_cast<uint16_t>(p_.ReadInt());
    int32_t length = static_cast<uint16_t>(p_.ReadInt());
    if (length == 0 || !p_.GetToken(&token)) return false;
    // The length is only a claim: the bytes must be there before they are kept.
    if (static_cast<uint64_t>(length) > p_.InputSize() - std::min(p_.InputSize(), p_.Position())) return false;
    entry.bytes.resize(static_cast<size_t>(length));
    if (!p_.ReadBlock(entry.bytes.data(), entry.bytes.size())) return false;
    if (p_.lenIV >= 0) sfnt::DecryptType1(entry.bytes, sfnt::kCharstringKey);
    if (p_.GetToken(&token) && token == "noaccess") p_.GetToken(&token);
    if (p_.error != 0) return false;
    if (keep) read.push_back(std::move(entry));
  }
  if (keep) p_.subrs = std::move(read);
  return p_.Good();
}

bool Walk::ReadCharStrings() {
  GLYPH work(p_.masters);
  work.hints = new HINTS(p_.masters);
  work.components = new GlyphComponents();
  ITEMARRAY<GLYPH*>& glyphs = *font_->glyphs;
  for (int32_t i = 0; i < glyphs.count; ++i) delete glyphs.data[i];
  glyphs.Clear();
  int32_t n = p_.ReadInt();
  if (!p_.Good() || !p_.SkipTo("begin")) return false;
  // Room for the glyphs claimed, but never more than the remaining bytes could hold.
  const auto claimed = static_cast<int32_t>(std::clamp<int64_t>(n, 0, static_cast<int64_t>(p_.InputSize() / 8)));
  glyphs.Reserve(claimed);
  p_.seacs.Reserve(claimed);
  std::vector<uint8_t> bytes;
  for (int32_t i = 0; i < n; ++i) {
    std::string name;
    if (!p_.GetToken(&name)) return false;
    if (KeywordEqualNoCase(name, "end")) {
      p_.error = kT1GlyphsRead;
      return true;
    }
    int32_t length = static_cast<uint16_t>(p_.ReadInt());
    std::string token;
    p_.GetToken(&token);  // RD
    if (static_cast<uint64_t>(length) > p_.InputSize() - std::min(p_.InputSize(), p_.Position())) return false;
    bytes.resize(static_cast<size_t>(length));
    if (!p_.ReadBlock(bytes.data(), bytes.size())) return false;
    if (length > p_.lenIV + 1) {
      if (p_.lenIV >= 0) sfnt::DecryptType1(bytes, sfnt::kCharstringKey);
      GLYPH* glyph = nullptr;
      if (p_.RunGlyph(bytes.data(), bytes.size(), glyphs.count, &work, &glyph)) {
        glyph->SetName(name[0] == '/' ? name.c_str() + 1 : name.c_str(), 0);
        FlattenStraightCurves(glyph);
        glyph->ComputeSmoothFlags(0);
        UpdateGlyphHintFlags(glyph);
        glyphs.Append(&glyph, 1);
      }
    }
    if (!p_.GetToken(&token)) return false;  // ND
    if (p_.error != 0) break;
  }
  return true;
}

bool Walk::DesignPositions() {
  p_.ReadRealArray(&reals_, &shape_, kWorkRoom);
  int32_t masters = std::clamp<int32_t>(shape_.counts[0], 1, kMaxMasters16);
  int32_t axes = std::clamp<int32_t>(shape_.counts[1], 0, kMaxAxes);
  MM_DESIGN* design = font_->design;
  for (double v : reals_) {
    if (v != std::floor(v)) {
      p_.error = kT1DesignPosition;
      return false;
    }
  }
  p_.masters = static_cast<uint16_t>(masters);
  design->masterCount = masters;
  font_->info.weights.masters = masters;
  for (int32_t a = design->axisCount; a < axes; ++a) {
    delete design->axes[a];
    design->axes[a] = new MM_AXIS("");
  }
  design->axisCount = std::max(design->axisCount, axes);
  for (int32_t m = 0; m < masters; ++m) {
    for (int32_t k = 0; k < axes; ++k) {
      size_t at = static_cast<size_t>(m) * static_cast<size_t>(shape_.counts[1]) + static_cast<size_t>(k);
      design->masters[m].coords.values[k] = at < reals_.size() ? reals_[at] : 0.0;
    }
  }
  p_.SkipTo("def");
  return true;
}

void Walk::DesignMap() {
  std::string token;
  if (!p_.GetToken(&token) || token != "[") {
    p_.error = kT1NotAnArray;
    return;
  }
  MM_DESIGN* design = font_->design;
  if (design->axisCount <= 0) {
    p_.error = kT1DesignMapEarly;
    return;
  }
  for (int32_t a = 0; a < design->Axes(); ++a) {
    p_.ReadRealArray(&reals_, &shape_, kWorkRoom);
    if (shape_.counts[1] != 2) {
      p_.error = kT1DesignMapPairs;
      return;
    }
    int32_t points = std::min<int32_t>(shape_.counts[0], kMaxDesignMapPoints);
    design->mapCounts[a] = points;
    for (int32_t j = 0; j < points && static_cast<size_t>(2 * j + 1) < reals_.size(); ++j) {
      design->designMaps[a][j] = DesignMapPoint{reals_[static_cast<size_t>(2 * j)], reals_[static_cast<size_t>(2 * j + 1)]};
    }
  }
  p_.SkipTo("def");
}

void Walk::AxisTypes() {
  std::string token;
  if (!p_.GetToken(&token) || token != "[") {
    p_.error = kT1NotAnArray;
    return;
  }
  MM_DESIGN* design = font_->design;
  int32_t axis = 0;
  while (p_.GetToken(&token) && token != "]") {
    if (token[0] != '/' || axis >= kMaxAxes) continue;
    std::string name = token.substr(1);
    if (design->axes[axis] == nullptr) design->axes[axis] = new MM_AXIS(name.c_str());
    std::snprintf(design->axes[axis]->name, sizeof design->axes[axis]->name, "%s", name.c_str());
    std::snprintf(design->axes[axis]->label, sizeof design->axes[axis]->label, "%s", name.c_str());
    design->axes[axis]->shortName[0] = 0;
    design->EnsureAxisShortName(axis);
    if (KeywordEqualNoCase(name, "width")) SetString(&font_->info.widthWord, "All");
    if (KeywordEqualNoCase(name, "weight")) SetString(&font_->info.weightWord, "All");
    ++axis;
  }
  design->axisCount = std::max(design->axisCount, axis);
  p_.SkipTo("def");
}

void Walk::WeightVector() {
  p_.ReadRealArray(&reals_, &shape_, kWorkRoom);
  MM_WEIGHTS& weights = font_->info.weights;
  weights.masters = p_.masters;
  for (int32_t m = 0; m < p_.masters && static_cast<size_t>(m) < reals_.size(); ++m) weights.x[m] = weights.y[m] = reals_[static_cast<size_t>(m)];
  font_->storedWeights = weights;
  p_.SkipTo("def");
}

bool Walk::Key(int32_t keyword) {
  FONT_INFO& info = font_->info;
  switch (keyword) {
    case kKwPrivate:
      if (p_.decrypting) {
        s_.inPrivate = true;
        p_.SkipTo("begin");
      }
      return true;
    case kKwFontInfo:
      s_.inPrivate = s_.inBlendPrivate = false;
      p_.SkipTo("begin");
      if (s_.seenFontInfo) s_.secondFontInfo = true;
      s_.seenFontInfo = true;
      return true;
    case kKwCharStrings:
      ReadCharStrings();
      return true;
    case kKwFontMatrix: {
      if (FirstOnly()) break;
      p_.ReadRealArray(&reals_, &shape_, 6);
      double* matrix = Record(0).fontMatrix;
      for (size_t i = 0; i < 6; ++i) matrix[i] = i < reals_.size() ? reals_[i] : 0.0;
      double d = matrix[3];
      // An em is taken only where the matrix gives one a font can have (1..65535 units).
      int32_t em = d != 0.0 ? RoundNearest(1.0 / d) : 0;
      if (em >= 1 && em <= 0xFFFF) {
        info.unitsPerEm = static_cast<uint16_t>(em);
        if (matrix[0] != d && std::isfinite(matrix[0] / d)) s_.scale = matrix[0] / d;
      }
      // The slant from the matrix's shear, in the matrix's own units.
      info.slantAngle = matrix[2] != 0.0 && d != 0.0 ? RoundNearest(std::atan(matrix[2] / d) * 18000.0 / M_PI) / 100.0 : 0.0;
      p_.SkipTo("def");
      return true;
    }
    case kKwEncoding:
      Encoding();
      return true;
    case kKwBlueValues:
    case kKwOtherBlues:
    case kKwFamilyBlues:
    case kKwFamilyOtherBlues:
      MasterArray(keyword);
      return true;
    case kKwStemSnapH:
    case kKwStemSnapV:
      if (FirstOnly()) {
        p_.SkipToDef();
        return true;
      }
      MasterArray(keyword);
      return true;
    case kKwBlueScale:
    case kKwBlueShift:
    case kKwBlueFuzz:
      BlendedScalar(keyword);
      return true;
    case kKwStdHW:
    case kKwStdVW:
      if (FirstOnly()) {
        p_.SkipToDef();
        return true;
      }
      StemValue(keyword);
      return true;
    case kKwForceBold:
      if (!FirstOnly()) {
        if (s_.inBlendPrivate) {
          p_.SkipTo("[");
          for (int32_t m = 0; m < p_.masters && p_.Good(); ++m) Record(m).forceBold = p_.ReadBool();
        } else {
          Record(0).forceBold = p_.ReadBool();
        }
      }
      p_.SkipToDef();
      return true;
    case kKwForceBoldThreshold:
      if (!FirstOnly()) font_->masters.forceBoldThreshold = p_.ReadReal();
      p_.SkipToDef();
      return true;
    case kKwLenIV:
      p_.lenIV = p_.ReadInt();
      p_.SkipToDef();
      return true;
    case kKwLanguageGroup:
    case kKwRndStemUp:
    case kKwMinFeature:
    case kKwPassword:
    case kKwExpansionFactor:
    case kKwErode:
      p_.SkipToDef();
      return true;
    case kKwUniqueID:
      if (FirstOnly()) break;
      info.uniqueID = p_.ReadInt();
      p_.SkipTo("def");
      return true;
    case kKwXUID:
      p_.ReadIntArray(&ints_, &shape_, 20);
      for (size_t i = 0; i < ints_.size(); ++i) info.xuid[i] = ints_[i];
      info.xuidCount = static_cast<uint16_t>(ints_.size());
      p_.SkipTo("def");
      return true;
    case kKwOtherSubrs:
      p_.SkipArray();
      return true;
    case kKwSubrs:
      if (!ReadSubrs() && p_.error == 0) p_.error = kT1GlyphsRead;
      return true;
    case kKwRD:
    case kKwDashBar:
    case kKwNP:
    case kKwBar:
    case kKwPaintType:
      p_.SkipTo("def");
      return true;
    case kKwND:
    case kKwBarDash:
      p_.ndName = std::string(T1KeywordName(keyword).substr(1));
      p_.SkipTo("def");
      return true;
    case kKwFontBBox: {
      p_.ReadIntArray(&ints_, &shape_, 4);
      ints_.resize(4, 0);
      Record(0).fontBBox = BOX(ints_[0], ints_[1], ints_[2], ints_[3]);
      info.ascent = static_cast<int16_t>(ints_[3]);
      info.descent = static_cast<int16_t>(std::max<int64_t>(0, -int64_t{ints_[1]}));
      p_.SkipToDef();
      return true;
    }
    case kKwVersion: {
      if (FirstOnly()) break;
      String(&info.version, kShortText);
      const char* text = info.version != nullptr ? info.version : "";
      while (*text != 0 && !std::isdigit(static_cast<unsigned char>(*text))) ++text;
      unsigned short major = 0, minor = 0;
      if (std::sscanf(text, "%hu.%hu", &major, &minor) >= 1) {
        info.versionMajor = major;
        info.versionMinor = minor;
      }
      p_.SkipTo("def");
      return true;
    }
    case kKwItalicAngle:
      if (FirstOnly()) break;
      info.italicAngle = p_.ReadReal();
      p_.SkipTo("def");
      return true;
    case kKwNotice:
      if (!FirstOnly()) {
        String(&info.notice, kLongText);
        info.DeriveVendor();
      }
      p_.SkipToDef();
      return true;
    case kKwCopyright:
      if (!FirstOnly()) {
        std::string text;
        if (p_.ReadString(&text, kLongText) && info.copyright == nullptr) SetString(&info.copyright, text.c_str());
      }
      p_.SkipToDef();
      return true;
    case kKwFullName:
      if (FirstOnly()) break;
      String(&info.fullName, kLongText);
      p_.SkipTo("def");
      return true;
    case kKwFamilyName:
      if (FirstOnly()) break;
      String(&info.familyName, kLongText);
      SetString(&info.typographicFamily, info.familyName);
      p_.SkipTo("def");
      return true;
    case kKwWeight:
      if (FirstOnly()) break;
      String(&info.weightWord, kShortText);
      info.weightClass = WeightClassFromName(info.weightWord);
      p_.SkipTo("def");
      return true;
    case kKwIsFixedPitch:
      info.isFixedPitch = p_.ReadBool();
      if (info.isFixedPitch) info.panose[3] = 9;
      p_.SkipTo("def");
      return true;
    case kKwUnderlinePosition:
    case kKwUnderlineThickness:
      if (FirstOnly()) break;
      (keyword == kKwUnderlinePosition ? info.underlinePosition : info.underlineThickness) = Clamp16(p_.ReadInt());
      p_.SkipTo("def");
      return true;
    case kKwFontName:
      if (FirstOnly()) break;
      if (p_.GetToken(&token_) && token_[0] == '/') SetString(&info.fontName, token_.c_str() + 1);
      p_.SkipTo("def");
      return true;
    case kKwParaTypeSeac:
      if (FirstOnly()) break;
      p_.paraTypeSeac = static_cast<uint32_t>(p_.ReadBool());
      p_.SkipTo("def");
      return true;
    case kKwFSType: {
      if (FirstOnly()) break;
      int32_t v = p_.ReadInt();
      font_->ttInfo.fsType = (v & 8) ? 8 : (v & 4) ? 4 : (v & 2) ? 2 : v;
      p_.SkipTo("def");
      return true;
    }
    case kKwEexec:
      if (p_.plain) {
        uint8_t c;
        do {
          c = p_.ReadByte();
        } while (p_.Good() && (c == '\r' || c == '\n' || c == ' ' || c == '\t'));
        // The first four encrypted bytes tell hexadecimal text from binary.
        uint8_t head[4] = {c, p_.ReadByte(), p_.ReadByte(), p_.ReadByte()};
        bool hex = std::all_of(std::begin(head), std::end(head), [](uint8_t b) { return std::isxdigit(b) != 0; });
        p_.hexMode = hex ? 1 : 0;
        p_.StepBack(4);
        p_.StartDecrypting();
        uint8_t plain[4];
        p_.ReadBlock(plain, 4);
        if (KeywordEqualNoCase(std::string(reinterpret_cast<char*>(plain), 4), "adbe")) {
          // An unencrypted Private part announced as such.
          p_.decrypting = p_.hexMode = 0;
          while (p_.Good() && p_.ReadByte() >= 0x20) {
          }
        }
      } else {
        // Blanks up to the binary segment, whose first byte is the first encrypted one.
        while (!p_.decrypting && p_.Good() && p_.ReadByte() < '!') {
        }
        uint8_t skip[4];
        if (p_.decrypting) p_.ReadBlock(skip, 4);
      }
      return true;
    case kKwClosefile:
      if (p_.plain && p_.decrypting) p_.decrypting = p_.hexMode = 0;
      return true;
    case kKwBlendDesignPositions:
      return DesignPositions();
    case kKwBlendDesignMap:
      DesignMap();
      return true;
    case kKwBlendAxisTypes:
      AxisTypes();
      return true;
    case kKwWeightVector:
      WeightVector();
      return true;
    case kKwBlend:
      if (s_.inPrivate) {
        s_.inBlendPrivate = true;
        p_.SkipTo("begin");
      } else if (p_.SkipTo("begin") && p_.error == 0) {
        p_.SkipTo("end");
        p_.SkipTo("def");
      }
      return true;
    default:
      return true;
  }
  // A first-only key after a second /FontInfo.
  p_.SkipTo("def");
  return true;
}

}  // namespace

namespace Type1Reader {

int ImportFont(T1_PARSER* parser, FONT** font, const T1Progress& progress) {
  T1_IMPORT state;
  if (*font == nullptr) {
    *font = new FONT(1);
    state.created = true;
  }
  auto abandon = [&] {
    if (state.created) {
      delete *font;
      *font = nullptr;
    }
    return 0;
  };
  if (progress) {
    int32_t pair[2] = {0, static_cast<int32_t>(std::min<uint64_t>(parser->InputSize(), INT32_MAX))};
    progress(2, reinterpret_cast<intptr_t>(pair));
    parser->progress = progress;
  }
  (*font)->info.panose[0] = 2;
  Walk walk(parser, *font, &state);
  std::string token;
  bool any = false;
  while (parser->Good()) {
    if (!parser->GetToken(&token)) {
      if (!any) return abandon();
      break;
    }
    any = true;
    if (token[0] == '{') ++parser->braceDepth;
    if (token[0] != '%' && parser->braceDepth == 0) {
      if (KeywordEqualNoCase(token, "cleartomark")) break;
      int32_t keyword = LookupT1Keyword(token);
      if (keyword != 0 && !walk.Key(keyword)) return abandon();
    }
    if (token[0] == '}' && parser->braceDepth > 0) --parser->braceDepth;
    if (parser->error == kT1GlyphsRead) break;
  }
  NameMasters(*font, parser->masters);
  FinishFont(*font, state);
  MakeSeacComponents(*font, *parser);
  ScaleGlyphs(*font, state.scale);
  if (!parser->path.empty()) SetString(&(*font)->info.sourcePath, parser->path.c_str());
  return parser->error == 0 || parser->error == kT1GlyphsRead ? 1 : 0;
}

}  // namespace Type1Reader

}  // namespace fontlib
