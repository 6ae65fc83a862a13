// The Type 1 reader's parser: byte input over PFB segment framing and eexec decryption
// (binary or hexadecimal), a PostScript tokenizer, the value readers that follow a
// dictionary key, the skipping operations, and (t1_charstring_run.cpp) the charstring
// interpreter that builds one glyph per program.
//
// The whole file is held in memory and read through the checked byte reader; the end of
// the input is never an error: readers return 0 or stop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/reader.h"
#include "fontlib/formats/t1_charstring.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/outline/points.h"
#include "sfnt/type1_cipher.h"

namespace fontlib {

class GLYPH;

// Parser error codes (the first problem met; reading stops once one is set).
enum : uint16_t {
  kT1BadBoolean = 3,
  kT1GlyphsRead = 10,  // the normal end: the glyph programs have been read
  kT1EncodingCode = 12,
  kT1DesignMapPairs = 14,
  kT1DesignMapEarly = 15,
  kT1MasterMismatch = 16,
  kT1NotAnArray = 17,
  kT1HexHighBit = 22,
  kT1DesignPosition = 24,
  kT1Cancelled = 100,
};

// (what, value) -> nonzero to cancel. what 1: the byte position reached; 2: the address of
// a pair {0, input size}.
using T1Progress = std::function<int(int32_t what, intptr_t value)>;

struct SUBR_ENTRY {
  int32_t number = 0;
  std::vector<uint8_t> bytes;  // decrypted
};

// The shape of an array read by the array readers: per nesting level, the number of
// entries (inner arrays or numbers) at that level, the longest when several.
struct ArrayShape {
  uint16_t counts[16] = {};
};

class T1_PARSER {
 public:
  static constexpr size_t kTokenRoom = 4096;
  static constexpr size_t kTextRoom = 65535;
  static constexpr int32_t kMaxSubrDepth = 10;
  // Operations per glyph: real glyphs need a few thousand; a hostile program stops here.
  static constexpr int32_t kOperationBudget = 1 << 16;

  uint16_t error = 0;
  uint32_t plain = 0;
  std::string path;
  uint16_t masters = 1;
  T1Progress progress;
  std::string ndName = "ND";
  uint32_t paraTypeSeac = 0;
  uint32_t decrypting = 0;
  uint32_t hexMode = 0;
  uint32_t binarySegment = 0;
  uint64_t nextSegment = 0;
  std::vector<SUBR_ENTRY> subrs;
  SEAC_TABLE seacs;
  int32_t lenIV = 4;
  uint16_t eexecR = sfnt::kEexecKey;
  uint16_t braceDepth = 0;

  // The parser reads a copy of the bytes.
  explicit T1_PARSER(std::vector<uint8_t> bytes);
  // Reads the file whole; an unreadable file gives an empty input.
  static T1_PARSER FromPath(const std::string& filePath);

  // ---- byte input ----
  bool Good() const { return !ended_ && error == 0; }
  bool Ended() const { return ended_; }
  uint64_t Position() const { return in_.pos(); }
  uint64_t InputSize() const { return in_.size(); }
  // The next plain (decrypted) byte; 0 at the end of the input.
  uint8_t ReadByte();
  // The next n plain bytes; false when the input ends first or an error is set.
  bool ReadBlock(uint8_t* out, size_t n);
  // Steps back over raw bytes already read (plain input only).
  void StepBack(size_t n) {
    ended_ = noMoreData_ = false;
    in_.Seek(in_.pos() >= n ? in_.pos() - n : 0);
  }
  void StartDecrypting(uint16_t key = sfnt::kEexecKey) {
    decrypting = 1;
    eexecR = key;
  }

  // ---- tokens ----
  // The next token into *out (at most 4,095 characters); false when there is none.
  bool GetToken(std::string* out);
  void PushBack(char delimiter);

  // ---- skipping ----
  bool SkipTo(std::string_view word);
  void SkipToDef();
  bool SkipArray();

  // ---- values ----
  int32_t ReadInt();
  double ReadReal();
  int32_t ReadBool();
  // The next string value, at most `room` - 1 characters kept; false when there is none.
  bool ReadString(std::string* out, size_t room = kTextRoom);
  // Numbers of the next array in reading order (nested arrays flattened), at most `room`
  // kept; false when the next token opens no array.
  bool ReadIntArray(std::vector<int32_t>* out, ArrayShape* shape, size_t room);
  bool ReadRealArray(std::vector<double>* out, ArrayShape* shape, size_t room);

  // ---- the charstring interpreter (t1_charstring_run.cpp) ----
  // Builds the glyph of one decrypted program; false (and no glyph) when the interpreter
  // rejects it. glyphIndex selects the glyph's seac record (negative: none).
  bool RunGlyph(const uint8_t* data, size_t length, int32_t glyphIndex, GLYPH* work, GLYPH** out);
  uint16_t CharstringError() const { return stack_.error; }
  int32_t FindSubr(int32_t number) const;

 private:
  uint8_t RawByte();
  // How many of the next `wanted` bytes ReadByte would read one raw byte each for, with nothing
  // else to do: no segment header after them, no progress report and no hexadecimal text.
  size_t PlainRun(size_t wanted) const;
  void ReadSegmentHeaders();
  template <typename T, typename Convert>
  bool ReadArray(std::vector<T>* out, ArrayShape* shape, size_t room, Convert convert);

  // interpreter
  struct Level;
  void RunCharString(const uint8_t* data, size_t length, int32_t glyphIndex, int32_t depth);
  // A one-byte operator; false: the current program level ends.
  bool Operator(int32_t op, int32_t glyphIndex, int32_t depth);
  // An escape operator (its code in the program walk's numbering).
  void Escape(int32_t op, int32_t glyphIndex);
  void OtherSubr(int32_t number);
  void AddNode(uint16_t type, const SHORTPOINT* points, int32_t count);
  void AddCurve(const SHORTPOINT first[], const SHORTPOINT second[], const SHORTPOINT end[]);
  void Stem(int32_t direction);
  // Keeps the side bearings of the glyph being run as the glyph's: seac glyphs place their parts
  // by them.
  void KeepSideBearings(int32_t glyphIndex);
  int32_t Arg(int32_t m, uint32_t i) const;

  bytes::Reader in_;
  std::vector<uint8_t> bytes_;
  bool ended_ = false;       // a read went past the last byte
  bool noMoreData_ = false;  // the PFB end marker (or damaged framing) was met
  uint64_t progressBlock_ = 0;
  int hasPushback_ = 0;
  char pushback_ = 0;

  CHARSTRING_STACK stack_;
  GLYPH* work_ = nullptr;
  SHORTPOINT current_[kT1MaxMasters];
  SHORTPOINT sideBearing_[kT1MaxMasters];
  uint32_t flexActive_ = 0;
  uint32_t flexCount_ = 0;
  SHORTPOINT flex_[7][kT1MaxMasters];
  std::vector<HINTSTEP> replacements_;
  uint32_t replacementCount_ = 0;
  int32_t operations_ = 0;
  bool programEnded_ = false;
};

}  // namespace fontlib
