// The CFF reader's conductor: header, the four top-level INDEXes, the Top DICT, Font DICTs
// and Private DICTs, local Subrs, FDSelect, charset and Encoding, then every glyph, accent
// components and the finished hinting values. Also 'fvar' for Multiple Master fonts.
#include "fontlib/formats/cff_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "bytes/reader.h"
#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/formats/format_shared.h"
#include "fontlib/formats/ps_hint_values.h"
#include "fontlib/formats/t1_import.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"

namespace fontlib {

namespace {

// Each entry of the included list becomes a constant array of SIDs, indexed by glyph.
#define CFF_CHARSET(name, ...) constexpr uint16_t name[] = __VA_ARGS__;
#include "fontlib/formats/cff_predefined_charsets.inc"
#undef CFF_CHARSET
// In this charset the SID equals the glyph index, 0 to 228, so a length is enough and no array is
// needed.
constexpr int32_t kIsoAdobeLength = 229;

// Positions in the DICT key table as CffDictKeyIndex gives them, not operator codes. They must
// stay in step with that table.
enum : int32_t {
  kVersion = 0, kNotice = 1, kCopyright = 2, kFullName = 3, kFamilyName = 4, kWeight = 5,
  kIsFixedPitch = 6, kItalicAngle = 7, kUnderlinePosition = 8, kUnderlineThickness = 9,
  kFontMatrix = 12, kUniqueID = 13, kFontBBox = 14, kXUID = 16, kCharset = 17, kEncoding = 18,
  kCharStrings = 19, kPrivate = 20, kPostScript = 22, kMultipleMaster = 25, kBlendAxisTypes = 26,
  kROS = 27, kFDArray = 33, kFDSelect = 34,
};

// Names the character at a standard encoding code. A code whose SID is 0 or less has no character
// and gives null, which makes ResolveAccents drop the component.
const char* StandardCodeName(int32_t code) {
  int32_t sid = sfnt::CffStandardEncodingSID(code);
  return sid > 0 ? sfnt::CffStandardString(sid) : nullptr;
}

}  // namespace

// A starting allowance of 16,777,216, which ReadFont replaces with one scaled to the table size.
CFF_READER::CFF_READER() { budget_ = int64_t{1} << 24; }

// The reader owns the strings made by ItemString, so pointers from GetString to custom strings end
// with it.
CFF_READER::~CFF_READER() {
  for (char*& text : customStrings_) FreeAndNull(&text);
}

// The table's bytes are not used; only the target is checked.
int32_t CFF_READER::ReadMmfx(std::span<const uint8_t>, FONT* target) { return target == nullptr ? kCffNoFont : 0; }

// Replaces the design's axes and the font's named instances with those of the table. A header cut
// short returns 0 before the design is touched.
int32_t CFF_READER::ReadFvar(std::span<const uint8_t> table, FONT* target) {
  if (target == nullptr) return kCffNoFont;
  font = target;
  bytes::Reader r(table);
  r.U32();  // version
  const uint16_t dataOffset = r.U16();
  r.U16();
  const uint16_t axisCount = r.U16();
  r.U16();
  const uint16_t instanceCount = r.U16();
  const uint16_t instanceSize = r.U16();
  if (!r.ok()) return 0;
  MM_DESIGN* design = font->design;
  const int32_t axes = std::min<int32_t>(axisCount, kMaxAxes);
  design->DeleteAxes();
  design->axisCount = axes;
  r.Seek(dataOffset);
  for (int32_t a = 0; a < axes; ++a) {
    design->axes[a] = new MM_AXIS("");
    r.U32();  // tag
    const int32_t minimum = r.I32(), defaultValue = r.I32(), maximum = r.I32();
    (void)defaultValue;
    r.U16();
    r.U16();
    // Two points map the axis range to 0 through 1: an axis from 400 to 900 gets (400, 0) and
    // (900, 1). MultipleMaster adds its own map only where the count is still 0, so a map set here
    // stays in force.
    design->mapCounts[a] = 2;
    design->designMaps[a][0] = DesignMapPoint{static_cast<double>(minimum >> 16), 0.0};
    design->designMaps[a][1] = DesignMapPoint{static_cast<double>(maximum >> 16), 1.0};
  }
  font->instances.Clear();
  // Instances follow all the axis records of 20 bytes, including axes beyond those kept. With an
  // offset of 16 and two axes they start at 56.
  const uint64_t first = uint64_t{dataOffset} + uint64_t{axisCount} * 20;
  // Records that overlap would let a short table claim any number of instances.
  const uint32_t records = instanceSize >= 4 + 4 * static_cast<uint32_t>(axes) ? instanceCount : 0;
  for (uint32_t i = 0; i < records; ++i) {
    // A new reader per record lets the stride be instanceSize, whatever extra bytes a record
    // carries after its coordinates.
    bytes::Reader at(table);
    if (!at.Seek(first + uint64_t{instanceSize} * i)) break;
    at.U16();
    at.U16();
    MM_INSTANCE instance{};
    MM_COORDS coords;
    // Coordinates are 16.16 fixed point and only the whole part is kept: 0x02BC8000, which is
    // 700.5, becomes 700.
    for (int32_t a = 0; a < axes; ++a) coords.values[a] = instance.coords[a] = at.I32() >> 16;
    if (!at.ok()) break;
    MM_WEIGHTS weights;
    design->WeightsFromCoordinates(coords, &weights);
    char name[256] = {};
    design->InstanceFontName(name, sizeof name, nullptr, weights, " ");
    std::snprintf(instance.name, sizeof instance.name, "%.31s", name);
    font->instances.Append(&instance, 1);
  }
  return 0;
}

// Reads the whole font in dependency order: DICTs give the offsets, then come Subrs, FDSelect,
// charset and encoding, and only then the glyphs that use them. A nonzero result stops the import,
// and what was already stored in the font stays there.
int32_t CFF_READER::ReadFont(std::span<const uint8_t> table, FONT* target, Progress progress) {
  if (target == nullptr) return kCffNoFont;
  font = target;
  table_ = table;
  cidKeyed_ = 0;
  // Charstrings run far fewer operations than this; a hostile table meets the limit early.
  budget_ = int64_t{256} * static_cast<int64_t>(table.size()) + (int64_t{1} << 20);
  bytes::Reader header(table);
  header.U16();
  const uint8_t hdrSize = header.U8();
  CFF_INDEX names, topDicts, strings;
  if (names.Read(table, hdrSize) == 0) return kCffNoNames;
  // ItemString returns a new string that the caller must free.
  char* fontName = names.ItemString(0);
  SetString(&font->info.fontName, fontName);
  FreeAndNull(&fontName);
  if (topDicts.Read(table, names.End()) == 0 || topDicts.ItemSize(0) == 0) return kCffNoTopDict;
  // A font may have no custom strings or global Subrs, so a count of 0 is not an error for these
  // two. Each INDEX starts where the one before it ends.
  strings.Read(table, topDicts.End());
  for (int32_t i = 0; i < strings.Count(); ++i) customStrings_.push_back(strings.ItemString(i));
  globalSubrs.Read(table, strings.End());
  globalBias = CffSubrBias(globalSubrs.Count());

  if (int32_t r = ReadTopDict(topDicts.Item(0))) return r;
  // This waits for the Top DICT because MultipleMaster sets the number of masters there.
  Type1Reader::NameMasters(font, masters);
  if (fdArrayOffset_ != 0) {
    if (int32_t r = ReadFontDicts()) return r;
  }
  // One slot per Private DICT, needed before PrivateKey stores into it. A 0 means the FD has no
  // local Subrs.
  subrsOffset_.assign(privateSize_.size(), 0);
  for (size_t j = 0; j < privateSize_.size(); ++j) {
    bytes::Reader whole(table);
    std::span<const uint8_t> dict;
    // A Private DICT that does not lie inside the table is read as empty: the loop below ends at
    // once and the entry keeps its slot.
    if (whole.Contains(static_cast<uint32_t>(privateOffset_[j]), static_cast<uint32_t>(privateSize_[j]))) {
      dict = table.subspan(static_cast<uint32_t>(privateOffset_[j]), static_cast<uint32_t>(privateSize_[j]));
    }
    SetData(dict);
    int32_t op;
    while ((op = NextDictOperator()) >= 0) {
      if (int32_t r = PrivateKey(CffDictKeyIndex(op), static_cast<int32_t>(j))) return r;
    }
    // Running out of bytes is the normal end of a DICT. Any other negative result is an error.
    if (op != kCffEndOfData) return op;
  }
  localSubrs.clear();
  localBias.assign(privateSize_.size(), 0);
  for (size_t j = 0; j < privateSize_.size(); ++j) {
    // An entry is added even without Subrs, so that index j means the same Private DICT in all
    // these lists.
    localSubrs.emplace_back();
    if (subrsOffset_[j] == 0) continue;
    localSubrs.back() = std::make_unique<CFF_INDEX>();
    localSubrs.back()->Read(table, static_cast<uint32_t>(subrsOffset_[j]));
    localBias[j] = CffSubrBias(localSubrs.back()->Count());
  }
  CFF_INDEX charStrings;
  const int32_t n = charStrings.Read(table, static_cast<uint32_t>(charStringsOffset_));
  if (n > mostGlyphs) return kCffTooManyGlyphs;
  ReadFdSelect(n);
  if (progress != nullptr) {
    IntPair range;
    range.Set(0, n);
    progress(2, reinterpret_cast<intptr_t>(&range));
  }
  ReadCharset(n);
  // Offsets 0 and 1 are no table positions but stand for predefined encodings, so there is nothing
  // to read for them.
  if (encodingOffset_ > 1) {
    ReadEncoding(n);
  } else {
    font->encodingKind = 1;
    if (font->encoding == nullptr) font->encoding = new ENCODING();
    font->FillEncodingForKind(1, font->encoding, nullptr);
  }
  if (int32_t r = ReadGlyphs(charStrings, progress)) return r;
  // Accents wait until all glyphs are read, since a component may name a glyph that comes later in
  // the font.
  ResolveAccents();
  FinishHintValues();
  return 0;
}

// Hands every operator of the Top DICT to TopKey, with its operands still on the stack. The next
// call to NextDictOperator clears them.
int32_t CFF_READER::ReadTopDict(std::span<const uint8_t> dict) {
  SetData(dict);
  int32_t op;
  while ((op = NextDictOperator()) >= 0) {
    // The window and position are saved and put back, so the loop goes on right after this
    // operator whatever handling the key does to them.
    const std::span<const uint8_t> window = data_;
    const size_t at = at_;
    if (int32_t r = TopKey(CffDictKeyIndex(op))) return r;
    data_ = window;
    at_ = at;
  }
  return op == kCffEndOfData ? 0 : op;
}

// Stores one Top DICT key, or only notes its offset for ReadFont to follow later. Unknown keys are
// skipped, while a wrong operand count on a checked key stops the import.
int32_t CFF_READER::TopKey(int32_t key) {
  FONT_INFO& info = font->info;
  MASTER_INFO* records = font->masters.records;
  auto exactly = [&](int32_t n) { return ExactOperands(n); };
  auto sidText = [&](char** slot) -> int32_t {
    if (int32_t r = exactly(1)) return r;
    SetString(slot, GetString(stack_[0].integer));
    return 0;
  };
  // Takes the topmost operand and tolerates extra ones below it, unlike the exact checks of the
  // other helpers.
  auto last = [&](CFF_OPERAND* out) -> int32_t {
    if (depth_ == 0) return kCffStackEmpty;
    *out = stack_[depth_ - 1];
    return 0;
  };
  auto offset = [&](int32_t* slot) -> int32_t {
    if (int32_t r = exactly(1)) return r;
    *slot = stack_[0].integer;
    return 0;
  };
  CFF_OPERAND value;
  switch (key) {
    case kVersion: return sidText(&info.version);
    case kNotice:
      if (int32_t r = sidText(&info.copyright)) return r;
      info.DeriveVendor();
      return 0;
    case kCopyright:
      if (info.copyright != nullptr) return exactly(1);
      return sidText(&info.copyright);
    case kFullName: return sidText(&info.fullName);
    case kFamilyName: return sidText(&info.familyName);
    case kWeight: return sidText(&info.weightWord);
    case kIsFixedPitch:
    case kItalicAngle:
    case kUnderlinePosition:
    case kUnderlineThickness:
    case kUniqueID:
      if (int32_t r = last(&value)) return r;
      if (key == kIsFixedPitch) info.isFixedPitch = value.integer;
      if (key == kItalicAngle) info.italicAngle = value.real;
      if (key == kUnderlinePosition) info.underlinePosition = static_cast<int16_t>(value.integer);
      if (key == kUnderlineThickness) info.underlineThickness = static_cast<int16_t>(value.integer);
      if (key == kUniqueID) info.uniqueID = value.integer;
      return 0;
    case kFontMatrix:
      if (int32_t r = exactly(6)) return r;
      for (int32_t m = 0; m < masters; ++m) {
        for (int32_t i = 0; i < 6; ++i) records[m].fontMatrix[i] = stack_[i].real;
      }
      return 0;
    case kFontBBox:
      if (int32_t r = exactly(4)) return r;
      for (int32_t m = 0; m < masters; ++m) {
        BOX& box = records[m].fontBBox;
        box.min = SHORTPOINT(static_cast<int16_t>(Value(0, m)), static_cast<int16_t>(Value(1, m)));
        box.max = SHORTPOINT(static_cast<int16_t>(Value(2, m)), static_cast<int16_t>(Value(3, m)));
      }
      return 0;
    case kXUID: {
      // The font keeps 20 values; more are dropped.
      const int32_t kept = std::min<int32_t>(depth_, static_cast<int32_t>(std::size(info.xuid)));
      info.xuidCount = static_cast<uint16_t>(kept);
      for (int32_t i = 0; i < kept; ++i) info.xuid[i] = stack_[i].integer;
      return 0;
    }
    case kCharset: return offset(&charsetOffset_);
    case kEncoding: return offset(&encodingOffset_);
    case kCharStrings: return offset(&charStringsOffset_);
    case kFDArray: return offset(&fdArrayOffset_);
    case kFDSelect: return offset(&fdSelectOffset_);
    // The operands are size, then offset. An FDArray, if present, replaces this entry in
    // ReadFontDicts.
    case kPrivate:
      if (int32_t r = exactly(2)) return r;
      privateSize_.assign(1, stack_[0].integer);
      privateOffset_.assign(1, stack_[1].integer);
      return 0;
    case kPostScript: return exactly(1);
    case kMultipleMaster: return MultipleMaster();
    case kBlendAxisTypes: return BlendAxisTypes();
    // Only the presence of the key matters: it makes NameGlyph build names from CIDs instead of
    // looking up SIDs. Its operands are not read.
    case kROS:
      cidKeyed_ = 1;
      return 0;
    default:
      return 0;
  }
}

// The first operand is the number of masters, the last three are not read, and those between are
// one coordinate per axis. Six operands therefore mean two axes, and five are the least that make
// sense.
int32_t CFF_READER::MultipleMaster() {
  if (depth_ < 5) return kCffFewMasterOperands;
  MM_DESIGN* design = font->design;
  // More than 16 masters do not fit the per-master records; the count is held to 1..16.
  masters = std::clamp(stack_[0].integer, 1, kCffMaxMasters);
  design->masterCount = masters;
  const int32_t axes = std::min(depth_ - 4, kMaxAxes);
  if (axes != design->Axes()) return kCffAxisMismatch;
  font->info.weights.masters = masters;
  for (int32_t j = 0; j < masters; ++j) {
    // Masters sit at the corners of the design space, with bit a of the master number choosing the
    // end of axis a. With two axes, master 2 is at (0, 1) and master 3 at (1, 1).
    for (int32_t a = 0; a < axes; ++a) design->masters[j].coords.values[a] = (j >> a) & 1 ? 1.0 : 0.0;
  }
  MM_COORDS vector;
  for (int32_t a = 0; a < axes; ++a) {
    vector.values[a] = stack_[1 + a].real;
    // An axis without a map gets the plain range 0 to 1000. One that already has a map keeps it.
    if (design->mapCounts[a] == 0) {
      design->mapCounts[a] = 2;
      design->designMaps[a][0] = DesignMapPoint{0.0, 0.0};
      design->designMaps[a][1] = DesignMapPoint{1000.0, 1.0};
    }
  }
  design->WeightsFromCoordinates(vector, &font->info.weights);
  // The count is set again so that it holds whatever the call above wrote into the weights.
  font->info.weights.masters = masters;
  return 0;
}

// Operands are SIDs of axis names. An existing axis is renamed in place and keeps its other data,
// a missing one is created, and a SID without text gives an empty name.
int32_t CFF_READER::BlendAxisTypes() {
  MM_DESIGN* design = font->design;
  // Axes past the fourth are not kept.
  for (int32_t k = 0; k < depth_ && k < kMaxAxes; ++k) {
    const char* text = GetString(stack_[k].integer);
    char name[32];
    std::snprintf(name, sizeof name, "%.31s", text != nullptr ? text : "");
    if (design->axes[k] != nullptr) {
      std::memcpy(design->axes[k]->name, name, sizeof name);
    } else {
      design->axes[k] = new MM_AXIS(name);
    }
  }
  return 0;
}

// Collects the Private size and offset from the Font DICTs and ignores their other keys. The lists
// are cleared first, so a Private entry from the Top DICT does not remain.
int32_t CFF_READER::ReadFontDicts() {
  CFF_INDEX fdArray;
  fdArray.Read(table_, static_cast<uint32_t>(fdArrayOffset_));
  privateSize_.clear();
  privateOffset_.clear();
  for (int32_t i = 0; i < fdArray.Count(); ++i) {
    SetData(fdArray.Item(i));
    int32_t op;
    while ((op = NextDictOperator()) >= 0) {
      if (CffDictKeyIndex(op) != kPrivate) continue;
      if (int32_t r = ExactOperands(2)) return r;
      privateSize_.push_back(stack_[0].integer);
      privateOffset_.push_back(stack_[1].integer);
    }
  }
  return 0;
}

// Fills one FD number per glyph. Glyphs the table does not reach, and all glyphs when there is no
// table, stay with FD 0.
void CFF_READER::ReadFdSelect(int32_t n) {
  fdSelect_.assign(static_cast<size_t>(n), 0);
  if (fdSelectOffset_ == 0) return;
  bytes::Reader r(table_);
  r.Seek(static_cast<uint32_t>(fdSelectOffset_));
  const uint8_t format = r.U8();
  if (format == 0) {
    for (int32_t i = 0; i < n && r.ok(); ++i) fdSelect_[static_cast<size_t>(i)] = r.U8();
  } else if (format == 3) {
    // A range holds only its first glyph and FD, and ends where the next begins. Firsts 0 and 5
    // with a sentinel of 9 give glyphs 0 to 4 the first FD and 5 to 8 the second.
    const uint16_t ranges = r.U16();
    uint32_t first = r.U16();
    for (uint32_t k = 0; k < ranges && r.ok(); ++k) {
      const uint8_t fd = r.U8();
      const uint32_t next = r.U16();  // the next range's first glyph, or the sentinel
      if (!r.ok()) break;
      // The second test keeps a range from writing past the last glyph, and a range that runs
      // backwards writes nothing.
      for (uint32_t g = first; g < next && g < static_cast<uint32_t>(n); ++g) fdSelect_[g] = fd;
      first = next;
    }
  }
}

// Gives each glyph its SID, or its CID in a CID-keyed font. Entry 0 stays 0, because the stored
// formats begin with glyph 1.
void CFF_READER::ReadCharset(int32_t n) {
  charset_.assign(static_cast<size_t>(n), 0);
  if (n == 0) return;
  // Offsets 0, 1 and 2 select a predefined charset rather than a place in the table.
  if (charsetOffset_ >= 0 && charsetOffset_ <= 2) {
    const uint16_t* predefined = nullptr;
    int32_t length = 0;
    if (charsetOffset_ == 1) predefined = kExpertCharset, length = static_cast<int32_t>(std::size(kExpertCharset));
    if (charsetOffset_ == 2) predefined = kExpertSubsetCharset, length = static_cast<int32_t>(std::size(kExpertSubsetCharset));
    if (charsetOffset_ == 0) length = kIsoAdobeLength;
    for (int32_t g = 0; g < std::min(n, length); ++g) charset_[static_cast<size_t>(g)] = predefined ? predefined[g] : static_cast<uint16_t>(g);
    // Glyphs past a predefined charset keep SID 0. NameGlyph uses this limit in CID-keyed fonts:
    // with 300 glyphs and offset 0 it is 229, so glyph 229 is named "__229".
    charsetCovered_ = std::min(n, length);
    return;
  }
  charsetCovered_ = n;
  bytes::Reader r(table_);
  r.Seek(static_cast<uint32_t>(charsetOffset_));
  const uint8_t format = r.U8();
  if (format == 0) {
    for (int32_t g = 1; g < n && r.ok(); ++g) charset_[static_cast<size_t>(g)] = r.U16();
  } else if (format == 1 || format == 2) {
    int32_t g = 1;
    while (g < n && r.ok()) {
      const uint32_t first = r.U16();
      const uint32_t left = format == 1 ? r.U8() : r.U16();
      if (!r.ok()) break;
      // left counts the glyphs after the first, hence the inclusive test: first 34 with left 2
      // gives 34, 35 and 36.
      for (uint32_t k = 0; k <= left && g < n; ++k, ++g) charset_[static_cast<size_t>(g)] = static_cast<uint16_t>(first + k);
    }
  }
}

// Turns codes into glyph names through the charset, so ReadCharset must have run.
void CFF_READER::ReadEncoding(int32_t n) {
  bytes::Reader r(table_);
  r.Seek(static_cast<uint32_t>(encodingOffset_));
  const uint8_t format = r.U8();
  const uint8_t count = r.U8();
  std::vector<uint8_t> codes;
  // The low bit selects single codes or ranges. The high bit is separate and announces the
  // supplement read further down.
  if ((format & 1) == 0) {
    for (int32_t k = 0; k < count && r.ok(); ++k) codes.push_back(r.U8());
  } else {
    for (int32_t k = 0; k < count && r.ok() && codes.size() < 256; ++k) {
      const uint8_t first = r.U8();
      const uint8_t left = r.U8();
      if (!r.ok()) break;
      // A first code of 65 with left 2 yields 65, 66 and 67. The list stops at 256 entries, as
      // many as there are byte codes.
      for (int32_t c = first; c <= first + left && codes.size() < 256; ++c) codes.push_back(static_cast<uint8_t>(c));
    }
  }
  if (font->encoding == nullptr) font->encoding = new ENCODING();
  ENCODING* encoding = font->encoding;
  encoding->Reset();
  for (size_t k = 0; k < codes.size(); ++k) {
    // The table leaves out glyph 0, so entry k belongs to glyph k + 1. Codes beyond the font's
    // glyphs are skipped.
    const size_t glyph = k + 1;
    if (glyph >= static_cast<size_t>(n)) continue;
    const char* name = GetString(charset_[glyph]);
    if (name != nullptr) encoding->SetName(codes[k], name);
  }
  // Supplements give further codes directly by SID, for glyphs that have more than one code.
  if (format & 0x80) {
    const uint8_t supplements = r.U8();
    for (int32_t k = 0; k < supplements && r.ok(); ++k) {
      const uint8_t code = r.U8();
      const uint16_t sid = r.U16();
      if (r.ok() && sid > 0) encoding->SetName(code, GetString(sid));
    }
  }
  encoding->FillPlaceholders();
  font->encodingKind = 0;
  encoding->UpdateUnicodes();
  if (font->customEncoding == nullptr) font->customEncoding = new ENCODING();
  // The custom encoding is filled last, once names, placeholders and Unicode values are all in
  // place.
  font->customEncoding->Assign(encoding);
}

// Names a glyph before it joins the font's list. CID-keyed fonts get names such as "cid34" for CID
// 34; others use the charset's SID, or a generated free name when that SID has no string.
void CFF_READER::NameGlyph(GLYPH* glyph, int32_t i) {
  char generated[32];
  const char* name = nullptr;
  // A name of a prefix and a decimal number, as "%s%d" prints it.
  const auto numbered = [&generated](std::string_view prefix, int32_t number) {
    prefix.copy(generated, prefix.size());
    *std::to_chars(generated + prefix.size(), std::end(generated) - 1, number).ptr = 0;
    return generated;
  };
  if (cidKeyed_) {
    if (i == 0) {
      name = ".notdef";
    } else if (i < charsetCovered_) {
      name = numbered("cid", charset_[static_cast<size_t>(i)]);
    } else {
      name = numbered("__", i);
    }
  } else {
    name = GetString(charset_[static_cast<size_t>(i)]);
    if (name == nullptr) {
      // A free name: ".notdef" for the first glyph when still free, else the font's pattern.
      uint32_t k = static_cast<uint32_t>(font->glyphs->count);
      // The set of names is needed only on this path, so a font whose SIDs all have strings never
      // builds it.
      GatherUsedNames();
      if (i == 0 && usedNames_.count(".notdef") == 0) {
        std::snprintf(generated, sizeof generated, ".notdef");
      } else {
        do {
          // The number starts at the current glyph count and rises until the name is unused.
          font->FormatNewGlyphName(generated, sizeof generated, k++);
        } while (usedNames_.count(generated) != 0);
      }
      name = generated;
    }
  }
  glyph->SetName(name, 0);
  // The glyph owns its name for as long as the set is used.
  if (usedNamesGathered_ && glyph->GetName() != nullptr) usedNames_.insert(glyph->GetName());
}

// Scans the glyphs already in the font, once per ReadGlyphs. Later names are added by NameGlyph
// itself, so the set stays complete without another scan.
void CFF_READER::GatherUsedNames() {
  if (usedNamesGathered_) return;
  usedNamesGathered_ = true;
  const ITEMARRAY<GLYPH*>& glyphs = *font->glyphs;
  for (int32_t g = 0; g < glyphs.count; ++g) {
    if (glyphs.data[g] != nullptr && glyphs.data[g]->GetName() != nullptr) usedNames_.insert(glyphs.data[g]->GetName());
  }
}

int32_t CFF_READER::ReadGlyphs(const CFF_INDEX& charStrings, Progress progress) {
  const int32_t n = charStrings.Count();
  ITEMARRAY<GLYPH*>& glyphs = *font->glyphs;
  // New glyphs are added after those already in the font, so the room asked for includes both.
  glyphs.Reserve(glyphs.count + n);
  usedNames_.clear();
  usedNamesGathered_ = false;
  if (const int32_t workers = WorkersFor(n); workers > 0) return ReadGlyphsOnWorkers(charStrings, progress, workers);
  return ReadGlyphsFrom(charStrings, progress, 0);
}

// Last steps for a glyph whose charstring has been read. Without stems the hints object is freed
// and its pointer cleared.
void CFF_READER::FinishGlyph(GLYPH* glyph) {
  if (!glyph->HasParts(kPartHorizontalStems | kPartVerticalStems)) {
    delete glyph->hints;
    glyph->hints = nullptr;
  }
  GiveNodes(glyph, true);
  glyph->ComputeSmoothFlags(0);
  UpdateGlyphHintFlags(glyph);
}

// Reads glyphs one after another from index first. ReadGlyphs starts it at 0 when no workers are
// used.
int32_t CFF_READER::ReadGlyphsFrom(const CFF_INDEX& charStrings, Progress progress, int32_t first) {
  const int32_t n = charStrings.Count();
  ITEMARRAY<GLYPH*>& glyphs = *font->glyphs;
  for (int32_t i = first; i < n; ++i) {
    const std::span<const uint8_t> bytes = charStrings.Item(i);
    // Operands left by a DICT or an earlier charstring must not reach this glyph.
    depth_ = 0;
    GLYPH* glyph = nullptr;
    if (!bytes.empty()) {
      glyph = new GLYPH(masters);
      NameGlyph(glyph, i);
      fdIndex = fdSelect_[static_cast<size_t>(i)];
      // The outline is built in the reader's bytes and lands once in a block of the size that
      // reserving kNodeReserve bytes, appending and compacting would leave it.
      const int32_t result = ReadGlyphHinted(glyph, bytes);
      // The glyph is not in the list yet, so it must be freed here. Glyphs appended before it stay
      // in the font.
      if (result < 0) {
        delete glyph;
        return result;
      }
      FinishGlyph(glyph);
    }
    // An empty charstring adds a null entry, which keeps later glyphs at their expected positions.
    // Code that walks the list must test for null.
    glyphs.Append(&glyph, 1);
    // A nonzero answer from progress ends the loop but still returns 0, so ReadFont finishes the
    // accents and hints for the glyphs read so far.
    if (progress != nullptr && i % kProgressStep == 0 && progress(1, i) != 0) break;
  }
  return 0;
}

// Until this runs, a component's glyph field holds a standard encoding code; afterwards it holds
// an index into the font's glyphs. Running it twice would take indexes for codes.
void CFF_READER::ResolveAccents() {
  std::unordered_map<std::string, int32_t> byName;
  ITEMARRAY<GLYPH*>& glyphs = *font->glyphs;
  // The first glyph by each name; the table is made only when a glyph has components.
  bool named = false;
  for (int32_t g = 0; g < glyphs.count; ++g) {
    GLYPH* glyph = glyphs.data[g];
    if (glyph == nullptr || !glyph->HasParts(kPartComponents)) continue;
    if (!named) {
      named = true;
      // Going from last to first lets the lowest index overwrite the others, so a name used by
      // glyphs 5 and 9 leads to 5.
      for (int32_t k = glyphs.count - 1; k >= 0; --k) {
        if (glyphs.data[k] != nullptr && glyphs.data[k]->GetName() != nullptr) byName[glyphs.data[k]->GetName()] = k;
      }
    }
    GlyphComponents* parts = glyph->components;
    // Walking backwards keeps the positions still to be visited valid when a component is removed.
    for (int32_t k = parts->count - 1; k >= 0; --k) {
      const char* name = StandardCodeName(parts->data[k].glyph);
      auto found = name != nullptr ? byName.find(name) : byName.end();
      if (found == byName.end()) {
        parts->Remove(k, 1, false);
      } else {
        parts->data[k].glyph = found->second;
      }
    }
  }
}

}  // namespace fontlib
