// A glyph's visual TrueType hinting program: high-level commands (align a point to a zone,
// link two points, round, interpolate, shift at chosen sizes) and the byte form in which
// the glyph stores them.
//
// Stored form: the command count, then per command its code as one byte followed by its
// parameters, then 0 and the origin (x, y). Numbers use ByteBuffer's coding, so a number
// never begins with a byte below 32 and a command's parameter list ends early at such a
// byte. Point parameters index the glyph's points (outline nodes in order, then the two
// phantom points); they are not checked against any glyph here.
#pragma once

#include <cstdint>

#include "fontlib/outline/item_array.h"

namespace fontlib {

class GLYPH;
class TTH_INTERPRETER;

enum : uint16_t {
#define TTH_KIND(code, name, count, points, stem, horizontal) kTth##name = code,
#include "fontlib/glyph/tt_command_kinds.def"
#undef TTH_KIND
};

constexpr int32_t kTthMnemonicCount = 24;
constexpr int32_t kTthMaxParameters = 6;
// The sixth parameter holds a command's list position while a program is sorted.
constexpr int32_t kTthSortSlot = 5;

// Mnemonics indexed by code 0..23; codes without a kind have a mnemonic too.
extern const char* const TTH_COMMAND_MNEMONICS[kTthMnemonicCount];
// The mnemonic's code (first match from 0), or -1.
int32_t FindTthMnemonic(const char* word);

// What the kinds table says of a code; false for a code without a kind.
struct TthKindInfo {
  int32_t parameterCount;
  int32_t pointParameters;
  int32_t stemParameter;
  int horizontal;
};
bool LookUpTthKind(int32_t code, TthKindInfo* info);
constexpr bool IsTthDelta(int32_t code) { return code >= kTthMIDDLEDELTAH && code <= kTthFINALDELTAV; }

// offset added to a point parameter, held within the i32 range.
int32_t ShiftedPointParameter(int32_t value, int32_t offset);

class TTH_COMMAND {
 public:
  uint16_t code = 0;
  int32_t parameterCount = 0;
  int32_t parameters[kTthMaxParameters] = {0, 0, 0, 0, 0, 0};

  virtual ~TTH_COMMAND() = default;
  virtual void Init(uint16_t c, int32_t count) {
    code = c;
    parameterCount = count;
  }
  virtual void Apply(TTH_INTERPRETER& interpreter) = 0;
  virtual void Prepare(TTH_INTERPRETER&) {}
  virtual int UsesPoint(int32_t) const { return 0; }
  virtual int MovesPoint(int32_t) const { return 0; }
  virtual int IsHorizontal() const = 0;
  virtual int IsVertical() const = 0;
  virtual void ShiftPoints(int32_t offset) = 0;
  // How many leading parameters are point indexes.
  virtual int32_t PointParameterCount() const;
};

// A command without semantics, for programs that are only stored, copied or renumbered.
class TTH_EMPTY_COMMAND : public TTH_COMMAND {
 public:
  int32_t pointParameterCount = 0;
  int32_t stemParameter = -1;

  void Apply(TTH_INTERPRETER&) override {}
  int IsHorizontal() const override { return 0; }
  int IsVertical() const override { return 0; }
  void ShiftPoints(int32_t offset) override;
  int32_t PointParameterCount() const override { return pointParameterCount; }
};

// A program: the commands it owns, in order, and an origin subtracted from outline
// coordinates when points are loaded.
class TTH_BASIC_INTERPRETER {
 public:
  ITEMARRAY<TTH_COMMAND*> commands;
  int16_t originX = 0;
  int16_t originY = 0;

  TTH_BASIC_INTERPRETER() = default;
  TTH_BASIC_INTERPRETER(const TTH_BASIC_INTERPRETER&) = delete;
  TTH_BASIC_INTERPRETER& operator=(const TTH_BASIC_INTERPRETER&) = delete;
  virtual ~TTH_BASIC_INTERPRETER();
  // A generic command for the codes of the kinds table, null for any other code.
  virtual TTH_COMMAND* CreateCommand(int32_t code);

  int32_t CommandCount() const { return commands.count; }
  TTH_COMMAND* Command(int32_t i) const { return i >= 0 && i < commands.count ? commands.data[i] : nullptr; }
  // Takes ownership of the command.
  void AppendCommand(TTH_COMMAND* command);
  void DeleteCommand(int32_t i);
  void ClearProgram();

  // A new block (std::malloc) owned by the caller, or null and 0 for an empty program.
  uint8_t* EncodeProgram(int32_t* length) const;
  // Appends the commands of a stored block; point parameters move up by pointOffset.
  void DecodeProgram(const uint8_t* data, int32_t length, int32_t pointOffset);
  // The glyph's stored program in place of the current one; nothing without a glyph.
  void LoadProgram(const GLYPH* glyph);

  // Queries and edits; indexes into commands, -1 when none.
  int32_t FindAlign(int horizontal, int32_t point) const;
  int32_t FindDeltaExact(int32_t code, int32_t point, int32_t first, int32_t last) const;
  int32_t FindOtherUser(int horizontal, int32_t skipped, int32_t point) const;
  int32_t FindOtherMover(int horizontal, int32_t skipped, int32_t point) const;
  void DeleteDeltas();
  void DeleteFinalDeltas();
  void DeleteAxis(int horizontal);
  int HasVerticalDelta() const;
  int HasVerticalCommand() const;

 private:
  template <typename Keep>
  void DeleteWhere(Keep drop);
};

}  // namespace fontlib
