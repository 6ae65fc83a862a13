// The library's Type 1 writer: a FONT written as a PostScript Type 1 font program, either a
// binary PFB file (segments of clear text, encrypted binary, clear text) or a PFA text file
// whose encrypted part is hexadecimal. One writer writes one font: construct it, optionally
// set a glyph order, call Generate, then Close, which puts the file in place only when the
// font was written whole. The program is built in memory; numbers are formatted without the
// process locale.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/writer.h"
#include "fontlib/font/encoding.h"
#include "fontlib/font/master_info.h"
#include "fontlib/formats/t1_charstring_buffer.h"
#include "fontlib/formats/t1_fixed_text.h"
#include "fontlib/formats/t1_outline_steps.h"
#include "fontlib/formats/t1_parser.h"
#include "fontlib/outline/glyph_parts.h"
#include "fontlib/outline/mm_weights.h"
#include "fontlib/outline/points.h"

namespace fontlib {

class FONT;
class GLYPH;

// Writer option bits (T1ESTREAM::Generate).
enum : uint32_t {
  kT1EncodingChoice = 0x3,
  kT1Autohint = 0x4,
  kT1TrademarkAsCopyright = 0x8,
  kT1ConversionFont = 0x10,
  kT1SkipMarkedContours = 0x20,
  kT1SortGlyphs = 0x40,
  kT1WriteFSType = 0x80,
  kT1PreciseMatrix = 0x100,
  kT1DecomposeAll = 0x200,
  kT1Flex = 0x400,
  kT1PreferredFamily = 0x20000,
};

// The bytes every charstring and Subr the writer makes starts with.
inline constexpr int kT1LenIV = 4;
// The longest outline charstring written; the rest of a longer outline is dropped and reported.
inline constexpr size_t kT1MostGlyphBytes = 65487;

// Writer errors.
enum : int16_t { kT1WriteCancelled = 100, kT1WriteGlyphTooLong = 25 };

// Progress codes the writer sends.
enum : int32_t {
  kT1ProgressPoll = 0,
  kT1ProgressStep = 1,
  kT1ProgressRange = 2,
  kT1ProgressText = 11,
  kT1ProgressGlyphTooLong = 13,
  // The development kit's autohinter cannot run: the value is a C string naming what it lacks
  // (the interpreter or module). Sent once per whole-font autohinting.
  kT1ProgressKitMissing = 14,
};

// What a progress call (13) points at: a glyph whose charstring did not fit (code -12, its
// node count, and 1 when an earlier glyph of the same run was reported already).
struct T1_PROBLEM_REPORT {
  int32_t code = -12;
  const char* glyphName = nullptr;  // not owned
  int32_t nodes = 0;
  uint8_t earlierFailed = 0;
  // Stores the fields; of the flag only its low 8 bits.
  T1_PROBLEM_REPORT& Set(const char* name, int32_t newCode, int32_t value, int32_t flag) {
    code = newCode;
    glyphName = name;
    nodes = value;
    earlierFailed = static_cast<uint8_t>(flag);
    return *this;
  }
};

class T1ESTREAM {
 public:
  T1ESTREAM(std::string path, int asciiHex);
  ~T1ESTREAM();
  T1ESTREAM(const T1ESTREAM&) = delete;
  T1ESTREAM& operator=(const T1ESTREAM&) = delete;

  // 1 when the font was written whole, else 0 (error tells why: 100 cancelled, 25 a glyph
  // did not fit). Null weights: the font's current ones.
  int Generate(FONT* font, uint32_t options, const MM_WEIGHTS* weights, const void* instanceInfo,
               const T1Progress& progress);
  // The font with all its masters as a Multiple Master program, blended at run time by the
  // interpreter; a font of one master is written by Generate. 1 when written whole, else 0.
  int GenerateMultipleMaster(FONT* font, uint32_t options, const T1Progress& progress);
  // Puts the written bytes in place of the file (through a temporary file beside it): true
  // when the font was written whole and the file replaced. Nothing is written otherwise.
  bool Close();
  // The bytes of the font program so far.
  const std::vector<uint8_t>& Bytes() const { return out_.bytes(); }

  // ---- output primitives ----
  void WriteRaw(const void* bytes, size_t n);
  // A charstring given before its encryption, written encrypted as the format has it.
  void WriteCharString(const uint8_t* plain, size_t n);
  // An entry of Subrs or CharStrings: the lead ("/" of a name) and the key ("dup" or the
  // glyph's name, cut as WriteString cuts it), its number unless negative, the bytes' count,
  // RD, the bytes (a charstring before its encryption when plainCharString, else as they are)
  // and the closing word (" NP", " ND") ending the line.
  void WriteEntry(std::string_view lead, std::string_view key, int64_t number, const uint8_t* bytes, size_t n,
                  bool plainCharString, std::string_view close);
  void WriteString(std::string_view s);
  void WriteToken(std::string_view s, bool lineEnd);
  void WriteInt(int64_t v, bool lineEnd);
  void WriteBool(bool b, bool lineEnd);
  // Keyword number k of the Type 1 keyword vocabulary as a token.
  void WriteKey(int32_t k, bool lineEnd);
  void WriteNumber(double x, int precision, bool lineEnd);
  void WriteClamped(int64_t v, int64_t low, int64_t high, bool lineEnd);
  void WriteIntArray(const int32_t* values, int32_t count, int32_t low, int32_t high);
  void WritePSString(std::string_view text);
  void WriteShortLE(uint16_t v);
  void WriteLines(Type1Text section, size_t first, size_t last);
  void WriteSection(Type1Text section);

  // ---- charstrings (t1_writer_glyphs.cpp) ----
  void BuildStandardSubrs();
  void PrepareGlyphs(FONT* font, const T1Progress& progress);
  void BuildHintSubrs(FONT* font);
  void WriteSubrs();
  void WriteCharStrings(FONT* font, const T1Progress& progress);
  // The glyph's charstring before its encryption, valid until the next glyph is encoded.
  // The glyph's charstring before its encryption, in the glyph buffer (valid until the next).
  std::span<const uint8_t> EncodeGlyph(FONT* font, int32_t index);
  static void EncryptCharString(uint8_t* data, size_t n);

  // ---- Multiple Master additions (t1_writer_mm.cpp) ----
  // The blend Subrs, numbered on from the Subrs made so far (5 after the standard ones): one
  // per value count the master count allows, each handing k values of every master to its
  // OtherSubr (14 to 18) and taking the k blended values back.
  void BuildBlendSubrs();
  // Closes the Blend's Private dictionary, then writes the OtherSubrs: hint replacement
  // without flex, ten empty procedures, and the blend procedures for the font's masters.
  void WriteMMOtherSubrs();
  // The number of masters the writer blends (set by Generate from the font's weights).
  void SetMasterCount(int32_t masters) { masters_ = std::clamp(masters, 1, 16); }
  // The Subrs made so far, in order.
  size_t SubrCount() const { return subrs_.size(); }
  std::vector<uint8_t> SubrBytes(size_t i) const {
    const auto first = subrBytes_.begin() + static_cast<std::ptrdiff_t>(subrs_[i].at);
    return std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(subrs_[i].size));
  }

  // The Private dictionary's values as written (sorted, stem snaps thinned).
  const MASTER_INFO& HintValues() const { return hintRecord_; }
  int32_t StemSnapHCount() const { return stemSnapHCount_; }
  int32_t StemSnapVCount() const { return stemSnapVCount_; }

  int16_t error = 0;
  uint32_t options = 0;
  // Set by the caller before Generate: the glyph indices to write, in order.
  std::vector<int32_t> glyphOrder;
  bool hasGlyphOrder = false;
  // May be set by the caller before Generate: the box of master 0 of every glyph of the font
  // as it is written, by index (parts drawn in), measured already; otherwise the writer
  // measures the glyphs itself.
  std::vector<BOX> measuredBoxes;
  // The glyph indices written, in the CharStrings' order (set when the glyphs are prepared).
  std::vector<int32_t> writtenGlyphs;
  std::string encodingNames[256];

 private:
  // A Subr's number and its encrypted bytes' place in subrBytes_.
  struct Subr {
    int32_t number;
    size_t at, size;
  };
  struct PreparedGlyph {
    GLYPH* glyph = nullptr;
    bool isCopy = false;
    bool reversed = false;  // the glyph's own outline, written with every path reversed
    // Groups made for the outline as written reversed, in place of the glyph's own program.
    bool ownProgram = false;
    std::vector<HINTSTEP> program;
    bool seac = false;
    // One Subr per hint group after the first (their numbers' place in hintSubrNumbers_), and
    // the first group's stems unencrypted (their place in initialHintBytes_).
    size_t hintSubrsAt = 0, hintSubrCount = 0;
    size_t initialHintsAt = 0, initialHintsSize = 0;
    int32_t sideBearing = 0;            // the left of the box at the instance
    bool hasSideBearing = false;
  };

  std::span<const int32_t> HintSubrsOf(const PreparedGlyph& prepared) const {
    return std::span<const int32_t>(hintSubrNumbers_)
        .subspan(prepared.hintSubrsAt, prepared.hintSubrCount);
  }
  std::span<const uint8_t> InitialHintsOf(const PreparedGlyph& prepared) const {
    return std::span<const uint8_t>(initialHintBytes_)
        .subspan(prepared.initialHintsAt, prepared.initialHintsSize);
  }
  // Adds a Subr of the charstring's bytes (encrypted as they are stored); answers its number.
  int32_t AddSubr(std::span<const uint8_t> plain);
  // The hint program the prepared glyph is written with (empty: none).
  static std::span<const HINTSTEP> ProgramOf(const PreparedGlyph& prepared);
  void EncodeOutlineMM(const GLYPH& glyph, const PreparedGlyph& prepared, CHARSTRING_BUFFER& cs, const char* name);
  void PrepareHintValues(FONT* font);
  void WriteTopDict(FONT* font);
  // Pieces of the clear text shared by the one-master and the Multiple Master programs.
  void WriteHeaderAndFontInfo(FONT* font, std::string_view dictLine);
  void WriteWeightWord(FONT* font);
  void WriteNameAndType(FONT* font);
  void WriteMatrixAndBox(FONT* font);
  // ---- Multiple Master programs (t1_writer_mm.cpp) ----
  void WriteMMTopDict(FONT* font);
  void WriteMMPrivateBlend(FONT* font);
  void EncodeGlyphMM(FONT* font, int32_t index, CHARSTRING_BUFFER& cs);
  void EncodeSeacMM(FONT* font, const GLYPH& glyph, CHARSTRING_BUFFER& cs);
  // hstem3 or vstem3 when the glyph asks for it and its three stems (16 masters each) form one
  // in every master; false when the stems are to be written one by one.
  bool WriteThreeStemsMM(const GLYPH& glyph, const std::vector<STEM>& all, bool horizontal, const int32_t* sideBearing,
                         CHARSTRING_BUFFER& cs);
  void WriteEncoding(FONT* font);
  void WritePrivate(FONT* font);
  void StartEexec();
  void WriteTrailer();
  // Bytes of the eexec part, each taken through `plain` first, encrypted and appended.
  template <typename Plain>
  void WriteEexec(const uint8_t* p, size_t n, Plain plain);
  // The same bytes encrypted after the first `used` bytes of the scratch buffer, which grows
  // to hold them; the count of bytes it then holds.
  template <typename Plain>
  size_t EncryptAfter(size_t used, const uint8_t* p, size_t n, Plain plain);
  void BeginSegment(uint8_t type);
  void EndSegment();
  void Poll(const T1Progress& progress);
  // Subrs, CharStrings and the trailer, after the glyphs are prepared: 1 when written whole.
  int FinishProgram(FONT* font, const T1Progress& progress);
  // Reports the glyph (with its node count) whose charstring grew too long.
  void ReportTooLong(const char* name, int32_t nodes);
  std::vector<int32_t> GlyphsToWrite(FONT* font) const;
  void AssignWrittenNames(FONT* font);
  const std::string& WrittenName(int32_t index) const;
  // The glyph as written: the source, or a copy when it must change beyond reversing its paths.
  GLYPH* PrepareOne(FONT* font, GLYPH* source, PreparedGlyph* prepared);
  // The steps of a prepared glyph's outline (reversed as prepared) into steps_; with a node map
  // when reversed.
  const std::vector<OutlineStep>& StepsOf(const GLYPH& glyph, const PreparedGlyph& prepared);
  void EncodeOutline(FONT* font, const GLYPH& glyph, const PreparedGlyph& prepared, CHARSTRING_BUFFER& cs,
                     const char* name);
  void EncodeSeac(FONT* font, const GLYPH& glyph, CHARSTRING_BUFFER& cs);

  std::string path_;
  bytes::Writer out_;
  std::string headerText_, privateText_;
  int target_ = 0;  // 0 the file, 1 the clear text, 2 the Private text
  bool eexecOn_ = false;
  uint16_t eexecKey_ = 0;
  int asciiHex_ = 0;
  int hexColumn_ = 0;
  size_t segmentLengthPos_ = 0;
  bool segmentOpen_ = false;
  bool generated_ = false;
  // The standard encoding's names, for seac: the library's own table, built once for every writer.
  const ENCODING& standardEncoding_;
  MM_WEIGHTS weights_;
  int32_t masters_ = 1;
  int32_t flexThreshold_ = 0;
  MASTER_INFO hintRecord_;   // sorted and thinned: zones, BlueScale, stem snaps, box
  MASTER_INFO ownRecord_;    // the font's own (or its blend): StdHW and StdVW
  MASTER_INFO masterRecords_[16];  // each master's, sorted and thinned like hintRecord_
  bool mmForm_ = false;            // writing a Multiple Master program
  int32_t stemSnapHCount_ = 0, stemSnapVCount_ = 0;
  std::vector<PreparedGlyph> prepared_;
  std::vector<Subr> subrs_;
  // The bytes every Subr, every glyph's first hint group and its hint Subrs' numbers are kept
  // in, one after another: one allocation each for the font instead of one per glyph.
  std::vector<uint8_t> subrBytes_, initialHintBytes_;
  std::vector<int32_t> hintSubrNumbers_;
  std::vector<std::string> writtenNames_;  // per glyph index: the name in CharStrings
  std::vector<BOX> sourceBounds_;          // per glyph index: its box in master 0, parts drawn in
  std::vector<uint8_t> scratch_;           // encrypted bytes on their way out
  CHARSTRING_BUFFER glyphBuffer_;          // the charstring being encoded
  CHARSTRING_BUFFER hintBuffer_;           // the first hint group being gathered
  CHARSTRING_BUFFER groupBuffer_;          // a later hint group being gathered
  std::vector<STEM> collected_[2];         // a glyph's stems, horizontal and vertical: every master
                                           // (16 each) when blended, else the first master's
  std::vector<STEM> instanceStems_[2];     // the same at the instance, one per stem
  std::vector<OutlineStep> steps_;         // the outline being written, as drawn
  std::string entryText_;                  // the text around an entry's bytes
  bool anyTooLong_ = false;
  T1Progress progress_;
  int32_t currentGlyph_ = 0;
};

}  // namespace fontlib
