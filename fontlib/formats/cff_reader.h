// The library's reader of a 'CFF ' table (and of the 'fvar' table a Multiple Master CFF
// needs first) into a FONT: the Top DICT into the font's information, the Private DICTs
// into its per-master hinting values, every charstring into a GLYPH with outline, stems,
// hint replacement, advance and accent components. CID-keyed fonts (FDArray, FDSelect) and
// Multiple Master fonts (MultipleMaster, BlendAxisTypes, blend) are read; only the first
// font of a FontSet.
//
// Every read goes through the table's bytes held in memory; offsets are counted from the
// table's start. Work grows with the table's bytes: INDEXes are checked against the table,
// subroutines nest at most 10 deep and the charstrings of one font run within an operation
// budget in proportion to the table's size.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "fontlib/outline/contour.h"
#include "sfnt/cff_data.h"

namespace fontlib {

class FONT;
class GLYPH;
class HINTS;

// Results of the reader (0 is success).
enum : int32_t {
  kCffNoNames = -101,
  kCffFewMasterOperands = -103,
  kCffBadReal = -105,
  kCffEndOfData = -108,
  kCffNoTopDict = -109,
  kCffNoFont = -110,
  kCffAxisMismatch = -112,
  kCffStackFull = -200,
  kCffStackEmpty = -201,
  kCffTransientIndex = -202,
  kCffDivideByZero = -203,
  kCffNegativeRoot = -204,
  kCffNegativeRoll = -205,
  kCffNegativeBlend = -206,
  kCffBadSubr = -207,
  kCffTooDeep = -208,     // subroutines nested past the format's 10 levels
  kCffOverBudget = -209,  // the charstrings ran far more operations than their bytes need
  kCffTooManyGlyphs = -210,  // more charstrings than mostGlyphs: none was decoded
};

constexpr int32_t kCffStackDepth = 48;
constexpr int32_t kCffMaxMasters = 16;

// One operand: a value per master, an integer and a real.
struct CFF_OPERAND {
  int32_t perMaster[kCffMaxMasters];
  int32_t integer;
  double real;
};

// One INDEX of the table: its items as spans of the table's bytes.
class CFF_INDEX {
 public:
  // Reads the INDEX at `offset`; an INDEX that does not fit the table, or whose offsets are
  // unusable, reads as empty. Returns the count.
  int32_t Read(std::span<const uint8_t> table, uint64_t offset);
  int32_t Count() const { return index_.count; }
  // Inline: every subroutine call looks its item up.
  int32_t ItemSize(int32_t i) const {
    if (i < 0 || i >= Count()) return 0;
    return static_cast<int32_t>(index_.offsets[static_cast<size_t>(i) + 1] - index_.offsets[static_cast<size_t>(i)]);
  }
  std::span<const uint8_t> Item(int32_t i) const {
    if (i < 0 || i >= Count()) return {};
    // The INDEX was read whole from the table, so every item lies inside it.
    return table_.subspan(index_.dataStart + index_.offsets[static_cast<size_t>(i)], static_cast<size_t>(ItemSize(i)));
  }
  // The item as an owned trimmed string (null for an empty one or i outside).
  char* ItemString(int32_t i) const;
  // Where the INDEX ends in the table.
  uint64_t End() const { return end_; }

 private:
  sfnt::CffIndexOffsets index_;
  std::span<const uint8_t> table_;
  uint64_t end_ = 0;
};

// Key index of a DICT operator code (b, or 1000 + b for 12 b); -1 for codes not in the table.
int32_t CffDictKeyIndex(int32_t code);
int32_t CffSubrBias(int32_t count);
// The integer of a token with lead byte 28, 29 or 32 to 255 whose further bytes start at
// *at: *at is moved past them. Lead 255 has the four bytes of lead 29 (the integer of a DICT;
// a charstring takes the same value as a 16.16 number). False, *at unmoved, for another lead,
// a position past the data, or when the bytes are not all there. Inline: the charstring
// interpreter decodes every operand through it.
inline bool ReadType1Integer(std::span<const uint8_t> data, size_t* at, uint8_t lead, int32_t* value) {
  if (*at > data.size()) return false;
  bytes::Reader r(data.subspan(*at));
  if (!sfnt::ReadType1Integer(r, lead, value)) return false;
  *at += r.pos();
  return true;
}

// The integer of a real operand: the nearest, halves going down (ceil(x - 0.5)); NaN and
// values out of range give 0. Inline: the charstring interpreter pushes every 16.16 operand
// with it.
inline int32_t RoundNearestClamped(double x) {
  const double r = std::ceil(x - 0.5);
  if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0) return 0;
  return static_cast<int32_t>(r);
}

class CFF_READER {
 public:
  using Progress = int (*)(int message, intptr_t value);

  CFF_READER();
  ~CFF_READER();
  CFF_READER(const CFF_READER&) = delete;
  CFF_READER& operator=(const CFF_READER&) = delete;

  // 'fvar': axes (at most 4) with their design ranges, and the named instances.
  int32_t ReadFvar(std::span<const uint8_t> table, FONT* font);
  int32_t ReadFont(std::span<const uint8_t> table, FONT* font, Progress progress);
  int32_t ReadMmfx(std::span<const uint8_t> table, FONT* font);

  // ---- the operand stack and the transient array ----
  int32_t Depth() const { return depth_; }
  const CFF_OPERAND& Entry(int32_t i) const { return stack_[i]; }
  int32_t Push(int32_t integer, double real) {
    return PushOnto(depth_, masters > 1, integer, real) ? depth_ : kCffStackFull;
  }
  int32_t PushInt(int32_t a) { return Push(a, a); }
  int32_t PushReal(double x) { return Push(RoundNearestClamped(x), x); }
  int32_t Pop(int32_t* integer, double* real) {
    if (depth_ == 0) return kCffStackEmpty;
    --depth_;
    if (integer != nullptr) *integer = stack_[depth_].integer;
    if (real != nullptr) *real = stack_[depth_].real;
    return depth_;
  }
  void ClearStack() { depth_ = 0; }

  // ---- DICT decoding over the data window ----
  void SetData(std::span<const uint8_t> bytes) {
    data_ = bytes;
    at_ = 0;
  }
  int32_t NextDictOperator();
  // Text of a SID: a standard string, a custom string, or null.
  const char* GetString(int32_t sid) const;

  // ---- the Type 2 interpreter (cff_charstring.cpp) ----
  // Runs a glyph's charstring and appends the nodes it draws to the glyph's outline.
  int32_t RunGlyph(GLYPH* glyph, std::span<const uint8_t> bytes);
  // The interpreter itself: with a glyph, only inside a glyph's run (its nodes are held by
  // the reader until the run hands them over); without one, for a DICT's operands.
  int32_t ReadCharstring(GLYPH* glyph);
  int32_t Blend(int32_t n);

  // A font of more charstrings is refused (kCffTooManyGlyphs) before any is decoded.
  int32_t mostGlyphs = INT32_MAX;
  // Threads that decode the charstrings while the reader names and keeps the finished
  // glyphs (cff_glyph_workers.cpp): -1 as many as the processors this process may run on
  // allow, for fonts of many glyphs; 0 none; more, that many for any font. The font read is
  // the same glyph for glyph.
  int32_t decodeWorkers = -1;

  // Test access to the reader's pieces.
  int32_t masters = 1;
  FONT* font = nullptr;
  int32_t fdIndex = 0;
  std::vector<std::unique_ptr<CFF_INDEX>> localSubrs;
  std::vector<int32_t> localBias;
  CFF_INDEX globalSubrs;
  int32_t globalBias = 107;
  std::vector<std::vector<int32_t>> defaultWidths, nominalWidths;  // per FD, per master

 private:
  struct Transient {
    int32_t integer = 0;
    double real = 0;
  };

  // The one push: onto the stack of `depth` entries, the reader's own depth or the copy the
  // charstring interpreter keeps while it decodes a run of operands. Only the masters in use
  // are ever read, so the value goes to every master only for a font with several.
  // False when the stack is full. Always inline: every operand of every charstring goes
  // through it.
  [[gnu::always_inline]] bool PushOnto(int32_t& depth, bool severalMasters, int32_t integer, double real) {
    if (depth >= kCffStackDepth) return false;
    CFF_OPERAND& e = stack_[depth++];
    e.perMaster[0] = integer;
    if (severalMasters) std::fill(e.perMaster + 1, e.perMaster + kCffMaxMasters, integer);
    e.integer = integer;
    e.real = real;
    return true;
  }

  // A glyph's outline is built as in a block of this many bytes reserved, appended to and
  // compacted; the progress callback hears every this many glyphs.
  static constexpr uint32_t kNodeReserve = 4096;
  static constexpr int32_t kProgressStep = 20;

  // cff_reader.cpp
  int32_t ReadTopDict(std::span<const uint8_t> dict);
  int32_t TopKey(int32_t key);
  int32_t MultipleMaster();
  int32_t BlendAxisTypes();
  int32_t ReadFontDicts();
  void ReadFdSelect(int32_t n);
  void ReadCharset(int32_t n);
  void ReadEncoding(int32_t n);
  int32_t ReadGlyphs(const CFF_INDEX& charStrings, Progress progress);
  // The glyphs from `first` on, each decoded here.
  int32_t ReadGlyphsFrom(const CFF_INDEX& charStrings, Progress progress, int32_t first);
  // What a glyph's run leaves for its glyph once it has succeeded: stems kept only when
  // present, the outline handed over, smooth and hint flags.
  void FinishGlyph(GLYPH* glyph);
  // cff_glyph_workers.cpp
  struct DecodedGlyph;
  class DecodeWorkers;
  int32_t WorkersFor(int32_t glyphs) const;
  int32_t ReadGlyphsOnWorkers(const CFF_INDEX& charStrings, Progress progress, int32_t workers);
  // A reader that runs charstrings as this one would, for a worker thread.
  std::unique_ptr<CFF_READER> DecoderCopy() const;
  // Runs glyph i's charstring on a decoder copy, with `budget` units.
  void DecodeGlyph(std::span<const uint8_t> bytes, int32_t fd, int64_t budget, DecodedGlyph* out);
  void NameGlyph(GLYPH* glyph, int32_t i);
  void GatherUsedNames();
  void ResolveAccents();
  // cff_private.cpp
  int32_t PrivateKey(int32_t key, int32_t fd);
  void FinishHintValues();
  // cff_charstring.cpp
  void TakeWidth(GLYPH* glyph);
  int32_t Stems(GLYPH* glyph, int32_t direction);
  int32_t HintMask(GLYPH* glyph, bool keep);
  int32_t PathOperator(GLYPH* glyph, int32_t op);
  template <bool kOneMaster>
  int32_t PathOperatorFor(GLYPH* glyph, int32_t op);
  int32_t Flex(GLYPH* glyph, int32_t op);
  int32_t Arithmetic(int32_t op);
  int32_t CallSubr(GLYPH* glyph, bool global);
  int32_t EndChar(GLYPH* glyph);
  template <bool kOneMaster>
  void AppendNode(GLYPH* glyph, uint16_t type, const int32_t (*points)[kCffMaxMasters][2], int32_t count);
  // A glyph's run: its nodes are built in the reader's own bytes, after the glyph's own, and
  // stay there until GiveNodes; the glyph's outline block is planned as GrowBuffer(reserve)
  // would grow it (0: as it is) and then as appending each node would.
  int32_t BuildGlyph(GLYPH* glyph, std::span<const uint8_t> bytes, uint32_t reserve);
  // A glyph read into the font gets its hint record at its first stem or hint mask: most
  // glyphs of a large font have none, and a record made for them would be dropped again.
  int32_t ReadGlyphHinted(GLYPH* glyph, std::span<const uint8_t> bytes);
  // The glyph's hint record, made now when the glyph is read with hints and has none yet.
  HINTS* HintsOf(GLYPH* glyph);
  // Appends the built nodes to the glyph's outline, in the planned block, or with `compact` in
  // the block CONTOUR::Compact(true) would then leave.
  void GiveNodes(GLYPH* glyph, bool compact);
  void Add(int32_t m, int64_t dx, int64_t dy);
  int32_t Value(int32_t entry, int32_t m) const { return stack_[entry].perMaster[m]; }
  int32_t ExactOperands(int32_t n) const;

  std::span<const uint8_t> table_;
  std::span<const uint8_t> data_;
  size_t at_ = 0;
  CFF_OPERAND stack_[kCffStackDepth];
  int32_t depth_ = 0;
  Transient transient_[kCffStackDepth];
  int32_t endFlag_ = 0;
  int32_t callDepth_ = 0;
  int64_t budget_ = 0;
  uint32_t randomState_ = 1;
  int32_t current_[kCffMaxMasters][2] = {};
  int32_t hStems_ = 0, vStems_ = 0;
  // The nodes of the glyph being built, and the glyph's outline block as appending them would
  // have left it: the built nodes are its bytes past usedBefore_.
  std::vector<uint8_t> built_;
  int32_t builtNodes_ = 0;
  int32_t nodesBefore_ = 0;
  uint32_t usedBefore_ = 0;
  uint32_t lastBuilt_ = 0;
  CONTOUR::BlockPlan block_;
  int32_t cidKeyed_ = 0;
  std::vector<char*> customStrings_;
  std::vector<int32_t> privateSize_, privateOffset_, subrsOffset_;
  std::vector<uint8_t> fdSelect_;
  std::vector<uint16_t> charset_;
  int32_t charsetOffset_ = 0, encodingOffset_ = 0, charStringsOffset_ = 0, fdArrayOffset_ = 0, fdSelectOffset_ = 0;
  int32_t charsetCovered_ = 0;
  // Names of the font's glyphs (which own them), gathered only once a name must be made up:
  // most fonts name every glyph from their strings and never need the set.
  std::unordered_set<std::string_view> usedNames_;
  bool usedNamesGathered_ = false;
  bool haveStdHW_ = false, haveStdVW_ = false;
  // A decoder copy on a worker thread writes nothing outside its glyph: the flex flag for the
  // font is noted instead, and so is a run that used the state one glyph's run leaves for the
  // next (the transient array, the random number), which only the reader itself may run.
  bool decoderCopy_ = false;
  bool flexSeen_ = false;
  bool sharedStateUsed_ = false;
  bool hintsOnDemand_ = false;  // while ReadGlyphHinted runs
};

}  // namespace fontlib
