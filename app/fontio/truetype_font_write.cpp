/*
 * Builds the bytes of a TrueType file from a font object. WriteSfntFont runs one SfntWriter once:
 * it enters the table tags first, leaves zeroed room for the directory, then appends the tables to
 * out_. On the way the members collect glyph indices, metrics, boxes and names, so the order
 * matters: control values come before the glyphs, the glyphs before the tables that look up
 * indices, and head, hhea and maxp at the end. Finish then fills in the directory and the
 * checksums. CvtNoticeTrail encodes the notice texts that follow the control values.
 */
#include "app/fontio/truetype_font_write.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <map>
#include <optional>
#include <set>

#include "app/fontio/truetype_directory.h"
#include "app/fontio/truetype_file_tables.h"
#include "bytes/code_pages.h"
#include "bytes/sfnt_checksum.h"
#include "bytes/tag.h"
#include "bytes/writer.h"
#include "geometry/edit/text_helpers.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/document/unicode_names.h"
#include "model/hints/blue_zones.h"
#include "model/hints/clusters.h"
#include "model/tag_numbers.h"
#include "model/truetype/composite_glyphs.h"
#include "model/truetype/glyph_conversion.h"
#include "model/truetype/glyph_instructions.h"
#include "model/truetype/glyph_objects.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"
#include "sfnt/table_directory.h"
#include "truetype/post_table.h"

namespace fontio {
namespace {

using bytes::Tag;

constexpr uint32_t kHeadMagic = 0x5F0F3CF5;
// Bytes kept of each trail text. A text of full length takes 130 values, the last one half filled.
constexpr int32_t kTrailTextLimit = 259;
// The sentence that closes a notice trail: 20 characters, 10 values.
constexpr std::string_view kTrailMarker = "Notice trail ends. ";
// CvtNoticeTrail adds one more period, which makes 20 bytes or 10 whole values. Another length
// would move the two numbers that follow the sentence.
static_assert(kTrailMarker.size() == 19);
// Most pairs one format 0 'kern' subtable holds: its length field is 16 bits.
constexpr size_t kMostPairsPerSubtable = (0xFFFF - 14) / 6;
constexpr int16_t kOutputEncodingSlot = -1;
// The slots are the numbers under which an encoding is registered for name lookups. WriteGlyphs
// registers the font's encoding under 1000 for the whole method and under 999 during the
// standard-order pass.
constexpr int16_t kFontEncodingSlot = 1000;
constexpr int16_t kStandardOrderSlot = 999;

// Weights of the average character width: a to z, then the space.
constexpr std::array<int32_t, 27> kWidthWeights = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                                   56, 17, 4,  49, 56,  71, 31, 10, 18, 3,  18, 2, 166};

// Code points that lend their glyph to the others of their group.
constexpr std::array<std::pair<uint32_t, uint32_t>, 15> kGlyphSubstitution = {{
    {0x2212, 0x00AD}, {0x02C9, 0x00AF}, {0x2010, 0x002D}, {0x03BC, 0x00B5}, {0x00B7, 0x2219},
    {0x0398, 0x0472}, {0x03A8, 0x0470}, {0x03A9, 0x2126}, {0x03B8, 0x0473}, {0x0394, 0x2206},
    {0x03C8, 0x0471}, {0x210A, 0x22F4}, {0x2225, 0x22F3}, {0x22F2, 0x2248}, {0x22F5, 0x2127},
}};

int16_t Units(Fixed v) { return FontToInternalUnitsRounded(v); }

// A missing tag and a null text both give an empty string, so callers test only for empty.
std::string TextOfTag(ObjRef dict, uint16_t tag) {
  const char* text = TagKnown(dict, tag) ? TagDictGetCString(dict, tag) : nullptr;
  return text != nullptr ? text : "";
}

std::string NameText(ObjRef name) {
  if (name == kNullObject) return {};
  char text[kNameBufferSize];
  GetNameString(name, text);
  return text;
}

// R(k): U × k / 2048, halves away from zero.
int16_t Proportion(uint16_t unitsPerEm, int32_t k) {
  // For an em of 1000, k = 102 gives 49.8 and so 50; for an em of 2048 the result is k itself.
  return static_cast<int16_t>(std::lround(double(unitsPerEm) * k / 2048.0));
}

// One 'hmtx' entry. The position in metrics_ is the glyph index, so each glyph must add exactly
// one.
struct Metric {
  uint16_t advance = 0;
  int16_t lsb = 0;
};

// Writes one font. The members gather values across the table methods and are never reset, so an
// object serves a single call of Write.
class SfntWriter : public TrueTypeGlyphServices {
 public:
  SfntWriter(ObjRef font, uint32_t flags, const std::string& product)
      : font_(font), flags_(flags), product_(product) {}
  // Composites are kept past AddGlyph because WriteGlyphs writes them a second time; simple glyphs
  // are freed as soon as they are written.
  ~SfntWriter() override {
    for (auto& [offset, glyph] : composites_) SendFree(glyph);
  }

  std::vector<uint8_t> Write();

  ObjRef GlyphAt(int32_t) override { return kNullObject; }
  // Takes an output code, not a font code, and gives 0 for a code without a glyph. OutputCode's -1
  // therefore also ends as 0.
  uint16_t GlyphOfChar(int32_t code) override {
    const auto it = glyphOfCode_.find(code);
    return it != glyphOfCode_.end() ? it->second : 0;
  }
  int32_t CharOfGlyph(int32_t) override { return 0xFFFF; }

 private:
  void EnterTags();
  // Padding is added before the start of the next table is taken, so it never counts in the length
  // of the table before it.
  void BeginTable() { out_.PadTo(4); }
  void EndTable(const char* tag, size_t start) {
    SfntDirectorySetEntry(directory_, Tag(tag), uint32_t(start), uint32_t(out_.size() - start));
  }
  void WriteKeptTables();
  void WriteName();
  void WriteProgram(const char* tag, ObjRef program, bool entered);
  void BuildCvt();
  void WriteGlyphs();
  void AddGlyph(int32_t code, ObjRef character, const std::string& name);
  void AppendGlyphData(ObjRef simple, ObjRef composite);
  void WritePost();
  void WriteCmap();
  void WriteKern();
  void WriteHdmx();
  void WriteOS2();
  void WriteHead(bytes::Writer& w) const;
  void WriteHhea(bytes::Writer& w) const;
  void WriteMaxp(bytes::Writer& w) const;
  void Finish();

  int32_t OutputCode(int32_t fontCode) const {
    const auto it = recode_.find(fontCode);
    return it != recode_.end() ? it->second : -1;
  }

  ObjRef font_;
  uint32_t flags_;
  std::string product_;
  bytes::Writer out_;
  sfnt::TableDirectory directory_;
  TrueTypeGlyphContext context_;

  // head, hhea, maxp values.
  uint16_t unitsPerEm_ = 0;
  // The limits start the wrong way round, so that the first value compared replaces them.
  int16_t xMin_ = 32767, yMin_ = 32767, xMax_ = -32768, yMax_ = -32768;
  uint16_t macStyle_ = 0;
  int16_t ascender_ = 0, descender_ = 0, lineGap_ = 0;
  uint16_t advanceWidthMax_ = 0;
  int16_t minLsb_ = 32767, minRsb_ = 32767, xMaxExtent_ = 0;
  // 8 points and 2 contours are the size of the .notdef glyph that WriteGlyphs draws, and so the
  // smallest maxima.
  uint16_t numGlyphs_ = 0, maxPoints_ = 8, maxContours_ = 2, maxComponentElements_ = 0, maxComponentDepth_ = 0;

  // Glyphs.
  size_t glyfStart_ = 0;
  std::vector<uint32_t> loca_;
  std::vector<Metric> metrics_;
  // Keyed by output code. Reserved codes are entered before any character, and an existing entry
  // makes AddGlyph return at once.
  std::map<int32_t, uint16_t> glyphOfCode_;
  std::map<uint32_t, uint16_t> glyphOfUnicode_;
  // One entry per glyph: below 258 a standard glyph name, from 258 on the position in customNames_
  // plus 258.
  std::vector<uint16_t> postIndex_;
  std::vector<std::string> customNames_;
  std::map<int32_t, int32_t> recode_;  // font code → output code
  std::vector<std::pair<size_t, ObjRef>> composites_;  // 'glyf' position, glyph object
  // The index the next glyph will get. It must move in step with numGlyphs_, which AppendGlyphData
  // raises, and with metrics_, postIndex_ and loca_.
  uint16_t glyphCount_ = 0;
  uint32_t lowestUnicode_ = 0xFFFFFFFF, highestUnicode_ = 0;
  Fixed commonWidth_ = 0;
  bool allWidthsEqual_ = false;
  bool hasFontProgram_ = false;
};

std::vector<uint8_t> SfntWriter::Write() {
  const Fixed em = TagReal(font_, kTagEm);
  const Fixed userEm = TagKnown(font_, kTagUserEm) ? TagReal(font_, kTagUserEm) : em;
  // Stays open until Write returns, so every conversion through Units happens under the same em
  // and user em.
  EmUnitScope units(em, userEm);
  unitsPerEm_ = uint16_t(Units(em));
  context_.services = this;
  context_.font = font_;
  // Whether every character has the same width, and which.
  const ObjRef chars = TagObject(font_, kTagChars);
  for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
    uint32_t code = 0, character = 0;
    DictElement(chars, i, &code, &character);
    const Fixed width = TagReal(character, kTagWidth);
    // The first character sets the width and later ones can only clear the flag. A font without
    // characters leaves it false.
    if (i == 0) commonWidth_ = width, allWidthsEqual_ = true;
    else if (width != commonWidth_) allWidthsEqual_ = false;
  }
  CharsShareTagValue(font_);
  // In macStyle bit 1 stands for italic and bit 0 for bold. A weight of 600 is the lowest that
  // counts as bold.
  if (TagReal(font_, kTagItalicAngle) != 0) macStyle_ |= 2;
  if (TagLong(font_, kTagWeight) > 599) macStyle_ |= 1;
  ascender_ = Units(TagReal(font_, kTagAscent));
  // The font keeps the descent as a distance downwards, the file as a height: 200 becomes -200.
  descender_ = static_cast<int16_t>(-Units(TagReal(font_, kTagDescent)));
  lineGap_ = Units(TagReal(font_, kTagLeading));

  EnterTags();
  // Room for the directory, to be overwritten by Finish. With 13 entries it is 12 + 13 × 16 = 220
  // bytes. No tag may be added after this point, or the directory would run into the first table.
  out_.Zeros(sfnt::kOffsetTableSize + sfnt::kDirectoryEntrySize * directory_.entries.size());
  WriteKeptTables();
  WriteName();
  const ObjRef fontProgram = FontProgram(context_);
  hasFontProgram_ = fontProgram != kNullObject;
  WriteProgram("fpgm", fontProgram, true);
  // Must run before the pre-program and the glyphs are made: both get the control values and the
  // group bounds through context_.
  BuildCvt();
  WriteProgram("prep", PreProgram(context_), (flags_ & kTTWritePrep) != 0);
  WriteGlyphs();
  WriteCmap();
  WriteKern();
  WriteHdmx();
  WriteOS2();
  Finish();
  return out_.Take();
}

void SfntWriter::EnterTags() {
  for (const char* tag : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post", "fpgm", "OS/2", "cvt "}) {
    SfntDirectoryAddTag(directory_, Tag(tag));
  }
  // The same flag decides in Write whether the pre-program gets its directory entry, so the two
  // tests must agree.
  if (flags_ & kTTWritePrep) SfntDirectoryAddTag(directory_, Tag("prep"));
  const ObjRef kerning = TagObjectIfKnown(font_, kTagKernPairs);
  int16_t left = 0;
  uint16_t right = 0;
  // A kerning object without pairs gets no table.
  if (kerning != kNullObject && GetFirstPair(kerning, &left, &right)) SfntDirectoryAddTag(directory_, Tag("kern"));
  SfntDirectoryAddTag(directory_, Tag("hdmx"));
  const ObjRef kept = TagObjectIfKnown(font_, kTagTrueTypeTagTable);
  for (int32_t i = 0; (flags_ & kTTWriteKeptTables) && kept != kNullObject && i < ArrayGetCount(kept); ++i) {
    // Room for one 16-byte element as the reader stores it, of which only the four tag characters
    // are needed here.
    uint8_t element[16] = {};
    ArrayGetItem(kept, i, element);
    SfntDirectoryAddTag(directory_, Tag(char(element[0]), char(element[1]), char(element[2]), char(element[3])));
  }
  // The search fields depend on the number of entries, so they are set after the last tag.
  SfntDirectorySetSearchFields(directory_);
}

void SfntWriter::WriteKeptTables() {
  const ObjRef kept = TagObjectIfKnown(font_, kTagTrueTypeTagTable);
  const ObjRef words = TagObjectIfKnown(font_, kTagTrueTypeTables);
  if (!(flags_ & kTTWriteKeptTables) || kept == kNullObject || words == kNullObject) return;
  for (int32_t i = 0; i < ArrayGetCount(kept); ++i) {
    // Mirrors the stored element: four tag bytes and three 32-bit numbers, with no padding between
    // them.
    struct {
      uint8_t tag[4];
      uint32_t checksum, offset, length;
    } e{};
    ArrayGetItem(kept, i, &e);
    BeginTable();
    const size_t start = out_.size();
    // The bytes are stored as whole words: a length of 5 takes two. The loop also ends if the
    // stored words run out.
    for (uint32_t w = 0; w < (e.length + 3) / 4; ++w) {
      uint32_t word = 0;
      if (!ArrayGetItem(words, int32_t(e.offset / 4 + w), &word)) break;
      out_.U32(word);
    }
    // The entry gets the stored length instead of going through EndTable, which would count the
    // padding of the last word.
    SfntDirectorySetEntry(directory_, Tag(char(e.tag[0]), char(e.tag[1]), char(e.tag[2]), char(e.tag[3])),
                          uint32_t(start), e.length);
  }
}

// 39 records (platforms 0, 1 and 3 with IDs 0 to 12); each string in the storage as its 8-bit
// text, then as UTF-16 of its Macintosh characters, which the platform 0 and 3 records share.
void SfntWriter::WriteName() {
  std::string family = TextOfTag(font_, kTagFamilyName), style = TextOfTag(font_, kTagStyleName);
  for (std::string* s : {&family, &style}) {
    // These characters are taken out of both parts before the other names are built from them.
    std::erase_if(*s, [](char c) { return c == '-' || c == '/' || c == ':' || c == '\\'; });
  }
  if (family.empty()) family = "GenericFont";
  if (style.empty()) style = "Regular";
  // A regular style is left out of the full name: "Foo" with "Bold" gives "Foo Bold", "Foo" with
  // "Regular" gives "Foo". The token for ID 6 is the same text without spaces and PostScript
  // delimiters, here "FooBold".
  const std::string full = style == "Regular" ? family : family + " " + style;
  std::string token = full;
  std::erase_if(token, [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == '(' || c == ')' || c == '/' || c == '%'; });
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);

  ObjRef credits = TagObjectIfKnown(font_, kTagCopyright);
  if (credits == kNullObject) {
    credits = NewDict(kClassLODict, 0);
    PutObject(font_, kTagCopyright, kTagHandOver, credits);
  }
  auto credit = [&](int32_t key) {
    // Asks first whether the key exists; an unknown key and a null text both give an empty string,
    // and the record then stays empty.
    const char* text = Send(credits, kMsgLODictKnown, key) ? LODictGetCString(credits, key) : nullptr;
    return std::string(text != nullptr ? text : "");
  };
  std::vector<std::pair<int, std::string>> strings = {{1, family}, {2, style}, {4, full}, {3, product_ + " " + full},
                                                      {5, product_ + " " + date}, {6, token}};
  if (!credit(0).empty()) strings.emplace_back(8, credit(0));
  std::string notice = credit(2);
  // The notice comes from the credits, else from the font's notice tag, else from a generated
  // sentence, so ID 0 always has a text.
  if (notice.empty()) notice = TextOfTag(font_, kTagNotice);
  if (notice.empty()) notice = "Generated by " + product_;
  strings.emplace_back(0, notice);
  // The reverse of the reader's table of credit keys and name IDs. A change on one side needs the
  // same change on the other.
  for (const auto& [key, id] : {std::pair{3, 7}, std::pair{4, 9}, std::pair{5, 12}, std::pair{6, 11}}) {
    if (!credit(key).empty()) strings.emplace_back(id, credit(key));
  }

  const auto& mac = bytes::CodePageTable(bytes::CodePage::kMacRoman);
  struct Place {
    uint16_t offset8 = 0, length8 = 0, offset16 = 0, length16 = 0;
  };
  std::map<int, Place> places;
  bytes::Writer storage;
  for (auto& [id, text] : strings) {
    // The cap keeps the 16-bit offsets in range: at most 12 strings of 255 bytes, each stored once
    // in 8 bits and once in 16, make 12 × 765 = 9180 bytes.
    if (text.size() > 255) text.resize(255);
    Place p;
    p.offset8 = uint16_t(storage.size());
    p.length8 = uint16_t(text.size());
    storage.Text(text);
    p.offset16 = uint16_t(storage.size());
    p.length16 = uint16_t(2 * text.size());
    // A byte without a 16-bit code point in the Macintosh table is written as 0xFFFF, which keeps
    // the length at two bytes per character.
    for (unsigned char c : text) storage.U16(mac[c] >= 0 && mac[c] <= 0xFFFF ? uint32_t(mac[c]) : 0xFFFF);
    places[id] = p;
  }
  BeginTable();
  const size_t start = out_.size();
  out_.U16(0);
  out_.U16(39);
  // The storage begins after the 6-byte header and the records: 6 + 39 × 12 = 474.
  out_.U16(6 + 39 * 12);
  // The records must be sorted by platform and then by name ID, which the order of this list and
  // the inner loop provide. 1033 is the Windows language number of US English.
  for (const auto& [platform, encoding, language] :
       {std::array<uint16_t, 3>{0, 0, 0}, std::array<uint16_t, 3>{1, 0, 0},
        std::array<uint16_t, 3>{3, uint16_t((flags_ & kTTWriteSymbol) ? 0 : 1), 1033}}) {
    for (uint16_t id = 0; id <= 12; ++id) {
      const auto it = places.find(id);
      // An ID without text still gets a record, with length 0, because the count of 39 is already
      // written.
      const Place p = it != places.end() ? it->second : Place{};
      out_.U16(platform);
      out_.U16(encoding);
      out_.U16(language);
      out_.U16(id);
      out_.U16(platform == 1 ? p.length8 : p.length16);
      out_.U16(platform == 1 ? p.offset8 : p.offset16);
    }
  }
  out_.Bytes(storage.bytes());
  EndTable("name", start);
}

// Takes over the program and frees it; null writes nothing. With entered false the bytes are
// appended but no directory entry refers to them.
void SfntWriter::WriteProgram(const char* tag, ObjRef program, bool entered) {
  if (program == kNullObject) return;
  const std::vector<uint8_t> code = GlyphProgramBytes(program);
  SendFree(program);
  BeginTable();
  const size_t start = out_.size();
  out_.Bytes(code);
  if (entered) EndTable(tag, start);
}

// Control values: zone middles (bottom zones, then top ones), the stems, the cluster means,
// the serif clusters, each group's end kept as a boundary; then the notice trail.
void SfntWriter::BuildCvt() {
  std::vector<int16_t>& cvt = context_.cvt;
  int bound = 0;
  // Bounds are stored from index 1 on, each being the number of values so far. Seven groups are
  // closed, and an empty one is closed too, so that a group's number never depends on the font.
  auto closeGroup = [&] { context_.cvt_bounds[++bound] = uint16_t(cvt.size()); };
  const ObjRef zones = TagObjectIfKnown(font_, kTagYZones);
  for (const bool top : {false, true}) {
    for (int32_t i = 0; zones != kNullObject && i < ArrayGetCount(zones); ++i) {
      const BlueZoneRecord z = BlueZoneAt(zones, i);
      // The lowest bit of the kind marks a top zone, which sorts each zone into exactly one of the
      // two passes.
      if (((z.kind & 1) != 0) == top) cvt.push_back(Units((z.low + z.high) / 2));
    }
    closeGroup();
  }
  // The user's stem widths go before the measured ones: the first two positive entries count. A
  // list that exists but holds none gives an empty group, without falling back to the cluster
  // means.
  for (const auto& [tag, type] : {std::pair{kTagUserStemSnapV, 0}, std::pair{kTagUserStemSnapH, 1}}) {
    const ObjRef snaps = TagObjectIfKnown(font_, tag);
    if (snaps != kNullObject) {
      int taken = 0;
      for (int32_t i = 0; i < ArrayGetCount(snaps) && taken < 2; ++i) {
        Fixed v = 0;
        ArrayGetItem(snaps, i, &v);
        if (v > 0) cvt.push_back(Units(v)), ++taken;
      }
    } else {
      for (int32_t i = 0; i < 2; ++i) {
        const Fixed mean = GetClusterMean(font_, type, i);
        if (mean < 0) break;
        cvt.push_back(Units(mean));
      }
    }
    closeGroup();
  }
  for (int32_t i = 0; i < 4; ++i) {
    const Fixed mean = GetClusterMean(font_, 4, i);
    if (mean < 0) break;
    cvt.push_back(Units(mean));
  }
  closeGroup();
  for (const int32_t type : {2, 3}) {
    const ObjRef cluster = GetClustersOfTypeOf(font_, type);
    // The loop has no other limit: it ends only when HintClusterValue gives a negative number.
    for (int32_t i = 0; cluster != kNullObject; ++i) {
      const Fixed v = HintClusterValue(cluster, i);
      if (v < 0) break;
      cvt.push_back(Units(v));
    }
    closeGroup();
  }
  std::vector<std::string> texts;
  const ObjRef trail = TagObjectIfKnown(font_, kTagNoticeTrail);
  for (int32_t i = 0; trail != kNullObject && i < ArrayGetCount(trail); ++i) {
    const ObjRef text = OidArrayGet(trail, uint16_t(i));
    if (text != kNullObject) texts.emplace_back(MStrView(text));
  }
  const std::string notice = TextOfTag(font_, kTagNotice);
  // The notice is added only when no trail text equals it exactly, so writing a font read from
  // such a file does not add it again.
  if (!notice.empty() && std::find(texts.begin(), texts.end(), notice) == texts.end()) texts.push_back(notice);
  BeginTable();
  const size_t start = out_.size();
  // The trail goes behind the control values, so their indices stay the same with or without it.
  for (int16_t v : cvt) out_.I16(v);
  for (uint16_t v : CvtNoticeTrail(texts)) out_.U16(v);
  EndTable("cvt ", start);
}

// Writes one glyph and its 'loca' entry. With both objects null the glyph is empty: its offset
// equals the next one. A composite passes into the ownership of composites_, while a simple glyph
// stays the caller's to free.
void SfntWriter::AppendGlyphData(ObjRef simple, ObjRef composite) {
  // Glyphs start at even offsets; a padding byte counts to the glyph before, since the offset is
  // taken afterwards.
  out_.PadTo(2);
  loca_.push_back(uint32_t(out_.size() - glyfStart_));
  ++numGlyphs_;
  if (simple != kNullObject) {
    const GlyphInfo info = GetGlyphInfo(simple);
    maxContours_ = std::max<uint16_t>(maxContours_, uint16_t(std::max<int16_t>(info.contours, 0)));
    maxPoints_ = std::max<uint16_t>(maxPoints_, uint16_t(GlyphPointCount(simple)));
    WriteGlyphObject(simple, out_);
  } else if (composite != kNullObject) {
    maxComponentDepth_ = 1;
    // The position is absolute in out_, so WriteGlyphs can later overwrite the glyph where it
    // stands.
    composites_.emplace_back(out_.size(), composite);
    WriteGlyphObject(composite, out_);
  }
}

void SfntWriter::AddGlyph(int32_t code, ObjRef character, const std::string& name) {
  // An output code that already has a glyph is skipped. This lets WriteGlyphs run two passes over
  // the same characters and keeps the reserved codes.
  if (code >= 0 && glyphOfCode_.count(code)) return;
  context_.character_number = code;
  // Conversion depends on this state, so the previous character's glyphs are cleared and the next
  // free index is set before either call.
  context_.next_glyph_index = glyphCount_;
  context_.current_glyph = context_.current_composite = kNullObject;
  ObjRef simple = CharToBasicGlyph(character, context_);
  ObjRef composite = CharToCompGlyph(character, context_);
  if (simple != kNullObject && composite != kNullObject) {
    // The character's own outlines become a glyph of their own, the composite's first part.
    const GlyphInfo info = GetGlyphInfo(simple);
    postIndex_.push_back(uint16_t(258 + customNames_.size()));
    // With 40 glyphs so far, the outlines become glyph 40 under the name "g40", and the composite
    // follows as glyph 41 with the character's code, name and width.
    customNames_.push_back("g" + std::to_string(glyphCount_));
    // The extra glyph has no width in the font, so its right edge serves as the advance.
    metrics_.push_back({uint16_t(info.x_max), info.x_min});
    AppendGlyphData(simple, kNullObject);
    SendFree(simple);
    simple = kNullObject;
    ++glyphCount_;
  }
  if (code >= 0) {
    glyphOfCode_[code] = glyphCount_;
    int64_t unicode = -1;
    if (flags_ & kTTWriteSymbol) {
      // Symbol fonts place their codes at 0xF000: code 65 becomes 0xF041. Codes below 32 get no
      // code point.
      if (code >= 32) unicode = code | 0xF000;
    } else if (TagKnown(character, kTagUnicode)) {
      // A value set on the character goes before the one derived from its glyph name.
      unicode = TagLong(character, kTagUnicode);
    } else if (const ObjRef atom = FindMName(kClassMName, name)) {
      unicode = CharGetUnicode(atom);
    }
    // The format 4 subtable holds 16-bit code points only.
    if (unicode >= 0 && unicode <= 0xFFFF) {
      // emplace leaves the first glyph in place when two characters claim one code point.
      glyphOfUnicode_.emplace(uint32_t(unicode), glyphCount_);
      lowestUnicode_ = std::min(lowestUnicode_, uint32_t(unicode));
      highestUnicode_ = std::max(highestUnicode_, uint32_t(unicode));
    }
    const int32_t standard = truetype::FindStandardGlyphNameForReaders(name.c_str());
    if (standard >= 0) {
      postIndex_.push_back(uint16_t(standard));
    } else {
      // Custom names are numbered after the 258 standard ones: the third gets 260. The index must
      // be taken before the name is appended.
      postIndex_.push_back(uint16_t(258 + customNames_.size()));
      customNames_.push_back(name.empty() ? "c" + std::to_string(code) : name);
    }
  }
  const uint16_t advance = uint16_t(Units(TagReal(character, kTagWidth)));
  // Stays all zero for a glyph without outline, which then gives a side bearing of 0 and fails the
  // test below.
  GlyphInfo box{};
  if (composite != kNullObject) box = GetGlyphInfo(composite);
  else if (simple != kNullObject) box = GetGlyphInfo(simple);
  metrics_.push_back({advance, box.x_min});
  advanceWidthMax_ = std::max(advanceWidthMax_, advance);
  // The font's box and side bearing extremes come from glyphs that draw something.
  if (box.x_min < box.x_max || box.y_min < box.y_max) {
    xMin_ = std::min(xMin_, box.x_min), yMin_ = std::min(yMin_, box.y_min);
    xMax_ = std::max(xMax_, box.x_max), yMax_ = std::max(yMax_, box.y_max);
    minLsb_ = std::min(minLsb_, box.x_min);
    // The right side bearing is what the advance leaves beyond the box: 600 - 550 = 50. It turns
    // negative for a glyph that reaches past its width.
    minRsb_ = std::min<int16_t>(minRsb_, int16_t(advance - box.x_max));
    xMaxExtent_ = std::max<int16_t>(xMaxExtent_, box.x_max);
  }
  if (composite != kNullObject) {
    maxComponentElements_ = std::max<uint16_t>(maxComponentElements_, uint16_t(CompGlyphElements(composite).size()));
  }
  AppendGlyphData(simple, composite);
  if (simple != kNullObject) SendFree(simple);
  ++glyphCount_;
}

void SfntWriter::WriteGlyphs() {
  BeginTable();
  glyfStart_ = out_.size();
  // Glyph 0: two nested boxes as wide as the common width, or half the em.
  const int32_t w = allWidthsEqual_ ? Units(commonWidth_) : unitsPerEm_ / 2;
  // With w = 800 the margin is 100: the outer box runs from 100 to 700, the inner one from 200 to
  // 600 and 100 units inside at top and bottom.
  const int32_t m = w / 8, a = ascender_;
  SimpleGlyphRecord notdef;
  notdef.info = {2, int16_t(m), 0, int16_t(w - m), int16_t(a)};
  // The last point of each contour. The outer box runs clockwise and the inner one the other way,
  // so the inner area stays open and a frame is drawn.
  notdef.end_points = {3, 7};
  for (const auto& [x, y] : {std::pair{m, 0}, {m, a}, {w - m, a}, {w - m, 0}, {2 * m, m}, {w - 2 * m, m},
                             {w - 2 * m, a - m}, {2 * m, a - m}}) {
    notdef.points.push_back({kGlyfOnCurve, int16_t(x), int16_t(y)});
  }
  const ObjRef notdefGlyph = BasicGlyphFromRecord(notdef);
  metrics_.push_back({uint16_t(w), int16_t(m)});
  postIndex_.push_back(0);
  xMin_ = int16_t(m), yMin_ = 0, xMax_ = int16_t(w - m), yMax_ = int16_t(a);
  AppendGlyphData(notdefGlyph, kNullObject);
  SendFree(notdefGlyph);
  // .notdef does not pass through AddGlyph, so the counter, the metrics, the name index and the
  // font's box are all set by hand here.
  glyphCount_ = 1;

  // Glyphs 1 to 3: .null, nonmarkingreturn and space, without outlines.
  const ObjRef encoding = TagObject(font_, kTagEncoding);
  // Open until the end of the method, because the search for the space and BuildRecodeDict both
  // name this slot.
  EncodingSlotScope fontEncoding(encoding, kFontEncodingSlot);
  int32_t spaceCode = EncodingCodeOfName(FindMName(kClassMName, "space"), kFontEncodingSlot);
  if (spaceCode < 0) spaceCode = 32;
  const ObjRef space = FontGetChar(font_, spaceCode, nullptr, false);
  const uint16_t spaceWidth = space != kNullObject ? uint16_t(Units(TagReal(space, kTagWidth))) : uint16_t(unitsPerEm_ / 2);
  const uint32_t spaceUnicode = space != kNullObject && TagKnown(space, kTagUnicode) ? uint32_t(TagLong(space, kTagUnicode)) : 32;
  for (uint16_t g = 1; g <= 3; ++g) {
    // .null has no width, the other two are as wide as the space. Their indices equal their places
    // in the standard glyph name list.
    metrics_.push_back({uint16_t(g == 1 ? 0 : spaceWidth), 0});
    postIndex_.push_back(g);
    AppendGlyphData(kNullObject, kNullObject);
    ++glyphCount_;
  }
  const uint32_t spaceKey = (flags_ & kTTWriteSymbol) ? 0xF020 : spaceUnicode;
  glyphOfUnicode_[spaceKey] = 3;
  // The space starts the code point range, so the range is valid even for a font without other
  // characters.
  lowestUnicode_ = highestUnicode_ = spaceKey;
  context_.space_character = spaceCode;

  // Output codes: the codes the encoding gives, the others numbered after them.
  int32_t highest = 0;
  const ObjRef recode = BuildRecodeDict(kFontEncodingSlot, kOutputEncodingSlot, &highest);
  for (int32_t i = 0; recode != kNullObject && i < DictGetCount(recode); ++i) {
    uint32_t from = 0, to = 0;
    DictElement(recode, i, &from, &to);
    recode_[int32_t(from)] = int32_t(to);
  }
  if (recode != kNullObject) SendFree(recode);
  // An empty result means that there is nothing to recode by.
  if (recode_.empty()) {
    // No output encoding: the font's codes stand.
    for (int32_t code = 0; code < 256; ++code) recode_[code] = code;
    highest = 255;
  }
  // Two font codes recoded to one output code would leave the second character without a
  // glyph: it gets a number of its own above the others.
  std::set<int32_t> taken;
  for (auto& [fontCode, output] : recode_) {
    // The lowest font code keeps a shared output code. If 65 and 300 both lead to 65, 300 is
    // marked -1 and, when it has a character, gets 256 below as long as the highest is 255.
    if (!taken.insert(output).second) output = -1;
  }
  const ObjRef chars = TagObject(font_, kTagChars);
  for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
    uint32_t code = 0, character = 0;
    DictElement(chars, i, &code, &character);
    if (!recode_.count(int32_t(code)) || recode_[int32_t(code)] < 0) recode_[int32_t(code)] = ++highest;
  }
  // What is still negative has no character. After this, OutputCode gives -1 only for codes that
  // are absent.
  std::erase_if(recode_, [](const auto& entry) { return entry.second < 0; });
  // Control codes and the space are bound to glyphs 1 to 3 before any character is added, so
  // AddGlyph does not make a second glyph for these codes.
  for (int32_t code : {0, 8, 29}) glyphOfCode_[code] = 1;
  glyphOfCode_[13] = 2;
  for (int32_t code : {9, 32}) glyphOfCode_[code] = 3;

  auto nameAt = [&](int32_t fontCode) {
    const std::string name = NameText(EncodingNameAt(encoding, fontCode));
    return name.empty() ? std::string(".notdef") : name;
  };
  if (!(flags_ & kTTWriteSequential)) {
    EncodingSlotScope standard(encoding, kStandardOrderSlot);
    // First pass: characters in the order of the standard glyph names, starting at 4 because 0 to
    // 3 exist already. Names without a code in the encoding are skipped.
    for (int32_t n = 4; n < truetype::kStandardGlyphNameCount; ++n) {
      const ObjRef atom = FindMName(kClassMName, truetype::StandardGlyphNameForReaders(n));
      const int32_t fontCode = atom != kNullObject ? EncodingCodeOfName(atom, kStandardOrderSlot) : -1;
      if (fontCode < 0) continue;
      const ObjRef character = FontGetChar(font_, fontCode, nullptr, false);
      const int32_t output = OutputCode(fontCode);
      if (character != kNullObject && output >= 0) AddGlyph(output, character, nameAt(fontCode));
    }
  }
  // Second pass: everything left, by ascending font code. Characters from the first pass fall out
  // in AddGlyph.
  for (const auto& [fontCode, output] : recode_) {
    const ObjRef character = FontGetChar(font_, fontCode, nullptr, false);
    if (character != kNullObject) AddGlyph(output, character, nameAt(fontCode));
  }

  out_.PadTo(2);
  // One entry more than there are glyphs: the length of the last glyph is the difference to this
  // one.
  loca_.push_back(uint32_t(out_.size() - glyfStart_));
  EndTable("glyf", glyfStart_);
  // Composites name characters until every glyph has its index.
  for (auto& [at, glyph] : composites_) {
    std::vector<ComponentRecord> elements = CompGlyphElements(glyph);
    for (size_t i = 0; i < elements.size(); ++i) {
      if (!(elements[i].flags & kCompUnresolved)) continue;
      elements[i].flags &= uint16_t(~kCompUnresolved);
      // The component field holds a font code until now. It goes through the output code to the
      // glyph index; a character that was not written gives 0. This can only happen once both
      // passes are done, as a component may come later than its composite.
      elements[i].glyph = GlyphOfChar(OutputCode(elements[i].glyph));
      SetCompGlyphElement(glyph, int32_t(i), elements[i]);
    }
    bytes::Writer again;
    WriteGlyphObject(glyph, again);
    std::vector<uint8_t>& all = const_cast<std::vector<uint8_t>&>(out_.bytes());
    // The rewritten glyph must keep its length, because the bytes after it and the offsets in
    // loca_ do not move. Only the index and flag fields change.
    if (at + again.size() <= all.size()) std::copy(again.bytes().begin(), again.bytes().end(), all.begin() + long(at));
  }
  BeginTable();
  size_t start = out_.size();
  // Written as 32-bit offsets, which WriteHead declares with the location format 1.
  for (uint32_t offset : loca_) out_.U32(offset);
  EndTable("loca", start);
  BeginTable();
  start = out_.size();
  for (const Metric& metric : metrics_) {
    out_.U16(metric.advance);
    out_.I16(metric.lsb);
  }
  EndTable("hmtx", start);
  WritePost();
  // True only when ascender minus descender equals the em, as with 800, -200 and 1000. The two are
  // then widened to the box of all glyphs: a highest point of 950 raises 800 to 950. This has to
  // come before OS/2 and hhea are written.
  if (!(flags_ & kTTWriteKeepHhea) && ((int32_t(ascender_) - descender_ - unitsPerEm_) & 0x1FFFF) == 0) {
    ascender_ = std::max(ascender_, yMax_);
    descender_ = std::min(descender_, yMin_);
  }
  for (const int32_t fontCode : {8, 29}) {
    const int32_t output = OutputCode(fontCode);
    // The output codes of these two font codes get the null glyph as well, but only if no
    // character took them.
    if (output >= 0 && !glyphOfCode_.count(output)) glyphOfCode_[output] = 1;
  }
}

void SfntWriter::WritePost() {
  BeginTable();
  const size_t start = out_.size();
  // Version 1 carries no names and implies exactly the standard 258 glyphs in their order; version
  // 2 lists an index for each glyph.
  const bool version2 = (flags_ & kTTWriteSequential) || glyphCount_ != truetype::kStandardGlyphNameCount;
  out_.U32(version2 ? 0x00020000 : 0x00010000);
  out_.I32(TagReal(font_, kTagItalicAngle));
  out_.I16(Units(TagReal(font_, kTagUnderlinePosition)));
  out_.I16(Units(TagReal(font_, kTagUnderlineThickness)));
  out_.U32(FontIsFixedPitch() ? 1 : 0);
  out_.Zeros(16);
  if (version2) {
    out_.U16(postIndex_.size());
    for (uint16_t index : postIndex_) out_.U16(index);
    for (const std::string& name : customNames_) {
      // The length in front of each name is a single byte. The names must come in the order of
      // customNames_, because the indices count from 258 by position.
      const std::string cut = name.substr(0, 255);
      out_.U8(cut.size());
      out_.Text(cut);
    }
  }
  EndTable("post", start);
}

void SfntWriter::WriteCmap() {
  // Starts at the font's character count and drops to the highest code that has a glyph, ending at
  // 0 at the latest.
  int32_t lastCode = TagLong(font_, kTagMaxChars);
  while (lastCode > 0 && !glyphOfCode_.count(lastCode)) --lastCode;
  const bool sequential = flags_ & kTTWriteSequential;
  // Where the format 4 subtable starts, known before it is written and bound to match the PadTo(4)
  // below. Format 0 ends at 28 + 262 = 290, so 292. Format 6 ends at 2 × lastCode + 40: a last
  // code of 255 gives 550 and is rounded up to 552.
  const uint32_t unicodeAt = sequential ? uint32_t((2 * lastCode + 43) & 0xFFFC) : 292;
  BeginTable();
  const size_t start = out_.size();
  out_.U16(0);
  out_.U16(3);
  // Platforms 0 and 3 point to the same subtable. The header takes 4 + 3 × 8 = 28 bytes, the
  // offset of the Macintosh one.
  for (const auto& [platform, encoding, offset] :
       {std::array<uint32_t, 3>{0, 0, unicodeAt}, std::array<uint32_t, 3>{1, 0, 28},
        std::array<uint32_t, 3>{3, (flags_ & kTTWriteSymbol) ? 0u : 1u, unicodeAt}}) {
    out_.U16(platform);
    out_.U16(encoding);
    out_.U32(offset);
  }
  auto glyphOf = [&](int32_t code) -> uint16_t { return GlyphOfChar(code); };
  if (sequential) {
    out_.U16(6);
    out_.U16(2 * lastCode + 12);
    out_.U16(0);
    out_.U16(0);
    out_.U16(lastCode + 1);
    for (int32_t code = 0; code <= lastCode; ++code) out_.U16(glyphOf(code));
  } else {
    out_.U16(0);
    out_.U16(262);
    out_.U16(0);
    // A byte holds glyph indices up to 255.
    for (int32_t code = 0; code < 256; ++code) out_.U8(glyphOf(code) <= 255 ? glyphOf(code) : 0);
  }
  // Code points of a substitution group without a glyph borrow the first mapped one's.
  for (const auto& [a, b] : kGlyphSubstitution) {
    // Works in both directions: when only 0x03A9 has a glyph, 0x2126 gets it too, and the reverse.
    // A group with two glyphs or none stays as it is.
    if (glyphOfUnicode_.count(a) && !glyphOfUnicode_.count(b)) glyphOfUnicode_[b] = glyphOfUnicode_[a];
    else if (glyphOfUnicode_.count(b) && !glyphOfUnicode_.count(a)) glyphOfUnicode_[a] = glyphOfUnicode_[b];
  }
  std::map<uint32_t, uint16_t> map = glyphOfUnicode_;
  map[0xFFFF] = 0;
  // Segments of consecutive code points, each glyph through glyphIdArray.
  struct Segment {
    uint32_t start, end;
    size_t first;
  };
  std::vector<Segment> segments;
  std::vector<uint16_t> glyphIds;
  for (const auto& [code, glyph] : map) {
    if (code == 0xFFFF) break;
    // A gap in the code points starts a new segment: 32, 33, 34 and 40 make two, whose glyphs
    // begin at positions 0 and 3 of glyphIds.
    if (segments.empty() || code != segments.back().end + 1) segments.push_back({code, code, glyphIds.size()});
    segments.back().end = code;
    glyphIds.push_back(glyph);
  }
  // The extra segment is the closing one at 0xFFFF that format 4 demands; its fields are written
  // by hand after each array.
  const size_t segCount = segments.size() + 1;
  out_.PadTo(4);
  out_.U16(4);
  out_.U16(16 + 8 * segCount + 2 * glyphIds.size());
  out_.U16(0);
  out_.U16(2 * segCount);
  const bytes::SearchFields search = bytes::ComputeSearchFields(uint32_t(segCount), 2);
  out_.U16(search.searchRange);
  out_.U16(search.entrySelector);
  out_.U16(search.rangeShift);
  for (const Segment& s : segments) out_.U16(s.end);
  out_.U16(0xFFFF);
  out_.U16(0);
  for (const Segment& s : segments) out_.U16(s.start);
  out_.U16(0xFFFF);
  for (size_t i = 0; i < segments.size(); ++i) out_.U16(0);
  // The closing segment has no glyph array: 0xFFFF plus 1 wraps to 0 in 16 bits, which is the
  // missing glyph.
  out_.U16(1);
  // A byte distance counted from this very slot: past the remaining slots, then to the segment's
  // first glyph. With 3 segments, i = 1 and first = 3 it is 2 × (3 - 1 + 3) = 10.
  for (size_t i = 0; i < segments.size(); ++i) out_.U16(2 * (segCount - i + segments[i].first));
  out_.U16(0);
  for (uint16_t g : glyphIds) out_.U16(g);
  EndTable("cmap", start);
}

// Pairs by glyph in ascending (left << 16 | right), in subtables of at most the pairs a
// 16-bit length can count.
void SfntWriter::WriteKern() {
  const ObjRef kerning = TagObjectIfKnown(font_, kTagKernPairs);
  if (kerning == kNullObject) return;
  std::map<uint32_t, int16_t> pairs;
  int16_t left = 0;
  uint16_t right = 0;
  for (bool more = GetFirstPair(kerning, &left, &right); more; more = GetNextPair(kerning, &left, &right)) {
    // Pairs are stored by font code and go through the output code to glyph indices. A side
    // without a glyph gives 0 and drops the pair. The map sorts the pairs, as binary search in the
    // table needs.
    const uint16_t l = GlyphOfChar(OutputCode(left)), r = GlyphOfChar(OutputCode(right));
    if (l != 0 && r != 0) pairs[uint32_t(l) << 16 | r] = Units(GetPair(kerning, left, right));
  }
  if (pairs.empty()) return;
  // Rounded up: 10920 pairs fit one subtable with a length of 65534, and 10921 need two.
  const size_t tables = (pairs.size() + kMostPairsPerSubtable - 1) / kMostPairsPerSubtable;
  BeginTable();
  const size_t start = out_.size();
  out_.U16(0);
  out_.U16(tables);
  auto it = pairs.begin();
  for (size_t t = 0; t < tables; ++t) {
    const size_t n = std::min(kMostPairsPerSubtable, size_t(std::distance(it, pairs.end())));
    const bytes::SearchFields search = bytes::ComputeSearchFields(uint32_t(n), 6);
    for (uint64_t v : {uint64_t(0), uint64_t(6 * n + 14), uint64_t(1), uint64_t(n), uint64_t(search.searchRange),
                       uint64_t(search.entrySelector), uint64_t(search.rangeShift)}) {
      out_.U16(v);
    }
    // The iterator is not reset, so each subtable goes on where the last one stopped.
    for (size_t i = 0; i < n; ++i, ++it) {
      out_.U16(it->first >> 16);
      out_.U16(it->first & 0xFFFF);
      out_.I16(it->second);
    }
  }
  EndTable("kern", start);
}

// Widths at 9 to 24 pixels per em, each clamped to a byte.
void SfntWriter::WriteHdmx() {
  // Two leading bytes and one byte per glyph, rounded up to 4: 10 glyphs give 12.
  const uint32_t recordSize = (uint32_t(numGlyphs_) + 2 + 3) & ~3u;
  BeginTable();
  const size_t start = out_.size();
  out_.U16(0);
  out_.U16(16);
  out_.U32(recordSize);
  for (uint32_t ppem = 9; ppem <= 24; ++ppem) {
    std::vector<uint8_t> widths;
    for (const Metric& m : metrics_) {
      // Rounded to the nearest pixel: an advance of 500 in an em of 1000 at 9 pixels is (4500 +
      // 500) / 1000 = 5. The lower limit of 1 prevents a division by zero.
      const uint32_t w = (uint32_t(m.advance) * ppem + unitsPerEm_ / 2) / std::max<uint32_t>(unitsPerEm_, 1);
      widths.push_back(uint8_t(std::min<uint32_t>(w, 255)));
    }
    out_.U8(ppem);
    out_.U8(widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end()));
    out_.Bytes(widths);
    // Needs one metric for each counted glyph: with more widths than numGlyphs_ allows for, the
    // unsigned subtraction would wrap.
    out_.Zeros(recordSize - 2 - widths.size());
  }
  EndTable("hdmx", start);
}

void SfntWriter::WriteOS2() {
  int64_t weighted = 0;
  bool complete = true;
  for (size_t i = 0; i < kWidthWeights.size(); ++i) {
    const int32_t code = i < 26 ? int32_t('a' + i) : 32;
    const uint16_t glyph = GlyphOfChar(code);
    // One missing lowercase letter makes the average 0. The space is exempt.
    if (glyph == 0 && code != 32) complete = false;
    weighted += int64_t(glyph < metrics_.size() ? metrics_[glyph].advance : 0) * kWidthWeights[i];
  }
  uint16_t fsType = 0;
  // An embedding value in the font decides, even when it is 0. Otherwise the last three characters
  // of the notice are compared; a shorter notice gives 0.
  if (TagKnown(font_, kTagEmbedding)) {
    fsType = uint16_t(TagLong(font_, kTagEmbedding));
  } else {
    const std::string notice = TextOfTag(font_, kTagNotice);
    const std::string end = notice.size() >= 3 ? notice.substr(notice.size() - 3) : "";
    fsType = end == "ROE" ? 4 : end == "RWE" ? 8 : end == "NOE" ? 2 : 0;
  }
  const int32_t weight = TagLong(font_, kTagWeight);
  const uint16_t u = unitsPerEm_;
  BeginTable();
  const size_t start = out_.size();
  out_.U16(0);
  // The weights add up to 1000, so the division gives the average: if all widths are 600, the
  // result is 600.
  out_.I16(complete ? weighted / 1000 : 0);
  out_.U16(weight);
  out_.U16(5);
  out_.U16(fsType);
  // Sizes and offsets of subscript, superscript and strikeout are fixed shares of the em: in an em
  // of 1000, 1434 gives 700 and 1331 gives 650.
  for (int32_t k : {1434, 1331}) out_.I16(Proportion(u, k));
  out_.I16(0);
  out_.I16(Proportion(u, 293));
  for (int32_t k : {1434, 1331}) out_.I16(Proportion(u, k));
  out_.I16(0);
  out_.I16(Proportion(u, 928));
  out_.I16(Proportion(u, 102));
  out_.I16(Proportion(u, 530));
  out_.I16(0);
  // The ten PANOSE bytes. The third is the weight in hundreds, rounded: 400 gives 4. The fourth is
  // 9, monospaced, when all widths are equal.
  for (int v : {0, 0, (weight + 50) / 100, allWidthsEqual_ ? 9 : 0, 0, 0, 0, 0, 0, 0}) out_.U8(v);
  out_.Zeros(16);
  out_.Text("Zntr");
  // The same two styles as in macStyle at other bits: bold is 0x20, italic 0x01, both together
  // 0x21. The regular bit 0x40 is set only when neither applies.
  const uint16_t selection = (macStyle_ & 1 ? 0x20 : 0) | (macStyle_ & 2 ? 0x01 : 0);
  out_.U16(selection != 0 ? selection : 0x40);
  out_.U16(lowestUnicode_ & 0xFFFF);
  out_.U16(highestUnicode_ & 0xFFFF);
  out_.I16(ascender_);
  out_.I16(descender_);
  out_.I16(lineGap_);
  out_.U16(uint16_t(yMax_));
  // Counted downwards as a positive number: a lowest point of -210 is written as 210.
  out_.U16(uint16_t(-yMin_));
  EndTable("OS/2", start);
}

void SfntWriter::WriteHead(bytes::Writer& w) const {
  const std::time_t now = std::time(nullptr);
  // The format counts seconds from the start of 1904; the added number is the distance to 1970,
  // where time_t starts on the platform.
  const uint64_t since1904 = uint64_t(now) + 2082844800ull;
  w.U32(0x00010000);
  w.U32(0x00010000);
  // The checksum adjustment stays 0 here, because the checksums must be computed with the field
  // empty. Finish fills it in.
  w.U32(0);
  w.U32(kHeadMagic);
  w.U16(0);
  w.U16(unitsPerEm_);
  w.U64(since1904);
  w.U64(since1904);
  for (int16_t v : {xMin_, yMin_, xMax_, yMax_}) w.I16(v);
  w.U16(macStyle_);
  w.U16(3);
  w.I16(2);
  // Declares 32-bit offsets in 'loca' and must change together with the way WriteGlyphs writes
  // them.
  w.I16(1);
  w.I16(0);
}

void SfntWriter::WriteHhea(bytes::Writer& w) const {
  w.U32(0x00010000);
  for (int16_t v : {ascender_, descender_, lineGap_}) w.I16(v);
  w.U16(advanceWidthMax_);
  for (int16_t v : {minLsb_, minRsb_, xMaxExtent_}) w.I16(v);
  w.I16(1);
  w.Zeros(2 + 2 + 8 + 2);
  // Every glyph has a full entry in 'hmtx', so this count equals the number of glyphs.
  w.U16(uint16_t(metrics_.size()));
}

void SfntWriter::WriteMaxp(bytes::Writer& w) const {
  for (uint32_t v : {0x00010000u}) w.U32(v);
  // The order is that of the 'maxp' fields. The stack depth is at least 64 and grows with the
  // value that context_ reports.
  for (uint16_t v : {numGlyphs_, maxPoints_, maxContours_, uint16_t(0), uint16_t(0), uint16_t(2), uint16_t(8), uint16_t(64),
                     uint16_t(hasFontProgram_ ? 22 : 10), uint16_t(0),
                     uint16_t(std::max<uint16_t>(64, context_.max_stack)), context_.max_instructions,
                     maxComponentElements_, maxComponentDepth_}) {
    w.U16(v);
  }
}

void SfntWriter::Finish() {
  // These tables come last because their values are settled only after the glyphs are written.
  for (const char* tag : {"head", "hhea", "maxp"}) {
    bytes::Writer table;
    if (tag[1] == 'e') WriteHead(table);
    else if (tag[1] == 'h') WriteHhea(table);
    else WriteMaxp(table);
    BeginTable();
    const size_t start = out_.size();
    out_.Bytes(table.bytes());
    EndTable(tag, start);
  }
  out_.PadTo(4);
  std::vector<uint8_t>& all = const_cast<std::vector<uint8_t>&>(out_.bytes());
  // Runs before the adjustment is set, as the checksum of 'head' is defined with that field at 0.
  for (sfnt::DirectoryEntry& e : directory_.entries) {
    e.checksum = bytes::TableChecksum(std::span(all).subspan(e.offset, e.length));
  }
  bytes::Writer header;
  sfnt::WriteOffsetTable(header, 0x00010000, uint16_t(directory_.entries.size()));
  for (const sfnt::DirectoryEntry& e : directory_.entries) sfnt::WriteDirectoryEntry(header, e);
  // Fills exactly the room that Write left, since the number of entries has not changed.
  std::copy(header.bytes().begin(), header.bytes().end(), all.begin());
  // The sum covers the whole file, so the directory with its checksums has to be in place first.
  const uint32_t adjustment = sfnt::ChecksumAdjustment(bytes::TableChecksum(all));
  const uint32_t head = SfntDirectoryFind(directory_, Tag("head")) + sfnt::kHeadChecksumAdjustmentOffset;
  // Stored with the highest byte first, like all numbers in the file.
  for (int b = 0; b < 4; ++b) all[head + size_t(b)] = uint8_t(adjustment >> (24 - 8 * b));
}

}  // namespace

// Each text becomes 16-bit values closed by a 0. After the last one come the marker sentence, the
// number of texts and the number of all values, so the trail can be found from the end of the
// table.
std::vector<uint16_t> CvtNoticeTrail(const std::vector<std::string>& texts) {
  std::vector<uint16_t> values;
  auto append = [&](std::string_view text) {
    for (size_t i = 0; i < text.size(); i += 2) {
      // Two characters per value, the first in the high byte: "abc" gives 0x6162 and 0x6300.
      values.push_back(uint16_t(uint8_t(text[i]) << 8 | (i + 1 < text.size() ? uint8_t(text[i + 1]) : 0)));
    }
  };
  for (const std::string& text : texts) {
    append(std::string_view(text).substr(0, kTrailTextLimit));
    values.push_back(0);
  }
  // Without texts there is no marker either, and the control values end the table.
  if (texts.empty()) return values;
  append(std::string(kTrailMarker) + ".");
  values.push_back(uint16_t(texts.size()));
  // The total includes this value itself: the single text "abc" takes 3 values, the marker 10 and
  // the count 1, so 15 is stored.
  values.push_back(uint16_t(values.size() + 1));
  return values;
}

std::vector<uint8_t> WriteSfntFont(ObjRef font, uint32_t flags, const std::string& product) {
  return SfntWriter(font, flags, product).Write();
}

}  // namespace fontio
