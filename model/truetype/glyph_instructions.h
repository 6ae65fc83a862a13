// Generated TrueType programs: the glyph program of a simple glyph (built from its point
// marks, the font's zones and the character's stem and serif hints), the font program and
// the pre-program that rounds the control values, and the small assembler they share, which
// gathers byte values into NPUSHB blocks at the start of the program and pushes words where
// they are used.
#pragma once

#include <cstdint>
#include <vector>

#include "model/truetype/truetype_glyph_context.h"
#include "runtime/core/object.h"

// The assembly state of one generator run.
class InstructionAssembler {
 public:
  // Values below 256 join the push list; others are pushed here as a word.
  void Push(uint16_t value);
  void Emit(uint8_t byte) { stream_.push_back(byte); }
  // Runs `opcode` with c on top of b.
  void Op2(uint8_t opcode, uint16_t b, uint16_t c);
  // The program: the push list (last appended first) in NPUSHB blocks of up to 255, then
  // the stream. The context's maxima grow to the program's length and stack depth.
  std::vector<uint8_t> Assemble(TrueTypeGlyphContext& context) const;

  size_t PushCount() const { return push_list_.size(); }
  void InsertPush(size_t at, uint8_t value) { push_list_.insert(push_list_.begin() + long(at), value); }
  void CountWordPushes(int n) { word_pushes_ += n; }

 private:
  std::vector<uint8_t> push_list_;
  std::vector<uint8_t> stream_;
  int word_pushes_ = 0;
};

// The nearest control value of a kind (16-bit differences, the first on ties); -1 when
// the kind has no entries.
int32_t CvtNearest(const TrueTypeGlyphContext& context, int16_t value, int32_t kind);

// The first on-curve point from `start` whose x (axis 1) or y (axis 2) equals `value`,
// preferring one with a mark of 0x2140 (x) or 0x4600 (y); -1 when none.
int16_t FindGlyphPointAt(ObjRef glyph, int16_t value, int32_t axis, int32_t start);

// A new program for the glyph (retained by nobody), or none.
ObjRef InstructGlyph(ObjRef glyph, ObjRef character, TrueTypeGlyphContext& context);
ObjRef FontProgram(TrueTypeGlyphContext& context);
ObjRef PreProgram(TrueTypeGlyphContext& context);
