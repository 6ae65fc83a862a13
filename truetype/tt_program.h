// The TrueType program generator: from the font-wide hinting data of a hinting context it
// builds the control values (cvt), the font program (ten functions) and the control program
// (prep), and then compiles each glyph's visual hinting commands into its instructions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "truetype/tt_font_functions.h"
#include "truetype/tt_instruction_buffer.h"

namespace fontlib {
class TTH_INTERPRETER;
}

namespace truetype {

constexpr int32_t kDefaultDeltaBase = 9;
constexpr int32_t kDefaultCutIn = 68;  // 1 1/16 pixel
constexpr int32_t kMostCvtEntries = 65535;

class TTFontProgram : public TTInstructionBuffer {
 public:
  int32_t firstFunction = 0;
  int32_t cutIn = 0;  // 0: kDefaultCutIn
  uint32_t dropoutThreshold = 255;
  int32_t deltaBase = kDefaultDeltaBase;
  int32_t functionNumbers[kFunctionCount] = {};

  // Appends the ten function definitions, numbered from firstFunction.
  void Build();
  int32_t FunctionNumber(int32_t id) const { return functionNumbers[id]; }
};

// Sizes from which a stem is 1 … 6 pixels wide, for the stem's CVT entry.
struct TTStemPpems {
  int32_t cvt;
  int32_t t[6];
};

struct TTZoneEntry {
  int32_t position, width, cvt;
  std::vector<std::pair<int32_t, int32_t>> deltas;  // (size, shift in 1/8 pixel)
};

class TTControlProgram : public TTInstructionBuffer {
 public:
  explicit TTControlProgram(const TTFontProgram& functions) : fontProgram(functions) {}
  int32_t hintingLimit = 0;
  std::vector<TTStemPpems> stemSizes;
  std::vector<TTZoneEntry> zones;
  const TTFontProgram& fontProgram;
};

class TTCvtBuilder {
 public:
  std::vector<int16_t> values;
  int32_t stemsAdded = 0, firstStem = -1;
  std::vector<int32_t> hStemEntries, vStemEntries;
  int32_t zonesAdded = 0, firstZone = -1;
  std::vector<std::pair<int32_t, int32_t>> topZoneEntries, bottomZoneEntries;
  int32_t zoneSnapEntry = -1;

  // The index of the value, or -1 when the table is full (65,535 entries).
  int32_t AddValue(int32_t value);
  int32_t AddHStem(int32_t stem, int32_t width);
  int32_t AddVStem(int32_t stem, int32_t width);
  int32_t AddBottomZone(int32_t zone, int32_t position, int32_t width);
  int32_t AddTopZone(int32_t zone, int32_t position, int32_t width);
  void SetZoneSnapEntry(int32_t value);
  // The recorded entry, -1 for an index that has none.
  int32_t HStemEntry(int32_t stem) const { return Lookup(hStemEntries, stem); }
  int32_t VStemEntry(int32_t stem) const { return Lookup(vStemEntries, stem); }
  int32_t TopZoneEntry(int32_t zone) const;
  int32_t BottomZoneEntry(int32_t zone) const;
  int32_t ByteSize() const { return static_cast<int32_t>(values.size() * 2); }

 private:
  static int32_t Lookup(const std::vector<int32_t>& entries, int32_t i);
  int32_t AddStem(std::vector<int32_t>* entries, int32_t stem, int32_t width);
  int32_t AddZone(std::vector<std::pair<int32_t, int32_t>>* entries, int32_t zone, int32_t position,
                  int32_t width);
};

// The font's per-size data for the control program: stem size records (the sizes from which
// each stem is 2 … 6 pixels wide) and zone deltas.
struct TTStemSizeRecord {
  int32_t t[6];  // t[0]: from 1 pixel (0: every size)
};
struct TTZoneDelta {
  int32_t zone, size, shift;
};

struct TTProgramSettings {
  std::vector<uint8_t> prep, fpgm, cvt;  // the font's own, used when retained
  bool retain = false;
  int32_t firstFunction = 0;
  int32_t cutIn = 0;
  int32_t zoneSnap = 0;  // unitsPerEm ÷ zone snap size, 0 for none
  int32_t hintingLimit = 0;
  uint32_t dropoutThreshold = 255;
  int32_t deltaBase = kDefaultDeltaBase;
};

class TTProgram {
 public:
  uint16_t zones = 1, storage = 0, functionDefs = 0, stackElements = 512, instructionSize = 0;
  std::unique_ptr<TTControlProgram> controlProgram;
  std::unique_ptr<TTFontProgram> fontProgram;
  std::unique_ptr<TTCvtBuilder> cvt;
  std::unique_ptr<TTInstructionBuffer> glyphProgram;
  std::vector<TTStemSizeRecord> hStemSizes, vStemSizes;
  std::vector<TTZoneDelta> zoneDeltas;

  void Initialize(const TTProgramSettings& settings);
  void SetContext(fontlib::TTH_INTERPRETER* interpreter) { context_ = interpreter; }
  void BuildControlProgram();
  // 0, or -1 when the program would exceed the largest glyph program (then none is kept).
  int32_t BuildGlyphProgram();
  int32_t FunctionNumber(int32_t id) const { return fontProgram->FunctionNumber(id); }
  bool Retained() const { return retain_; }
  // Commands dropped because they name a zone or a size the program cannot express.
  int32_t DroppedCommands() const { return dropped_; }
  // Counts a glyph program built before and taken again: its length and dropped commands.
  void CountRemembered(int32_t length, int32_t dropped) {
    instructionSize = static_cast<uint16_t>(std::max<int32_t>(instructionSize, length));
    dropped_ += dropped;
  }

 private:
  void CompileCommand(TTInstructionBuffer& out, int32_t code, const int32_t* p);
  void CompileDelta(TTInstructionBuffer& out, int32_t code, const int32_t* p);

  fontlib::TTH_INTERPRETER* context_ = nullptr;
  bool retain_ = false;
  int32_t deltaBase_ = kDefaultDeltaBase;
  int32_t dropped_ = 0;
};

// Selector of a delta shift in 1/8 pixel: -8 … -1 give 0 … 7 and 1 … 8 give 8 … 15;
// -1 for a shift no selector expresses.
int32_t DeltaSelector(int32_t shift);
// The rounding kind of a command as a round state; -1 for a kind outside 0 … 4.
int32_t RoundStateOfKind(int32_t kind);

}  // namespace truetype
