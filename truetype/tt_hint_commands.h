// The typed hinting commands the interpreter runs: one class per kind of the kinds table
// (fontlib/glyph/tt_command_kinds.def), each applying itself to the interpreter's points.
#pragma once

#include <cstdint>

#include "fontlib/glyph/tt_commands.h"

namespace fontlib {

class TTH_INTERPRETER;

class TTH_BASIC_COMMAND : public TTH_COMMAND {
 public:
  int IsHorizontal() const override;
  int IsVertical() const override { return IsHorizontal() ? 0 : 1; }
  // Adds the offset to the leading point parameters.
  void ShiftPoints(int32_t offset) override;
  // Drops the stem (parameter becomes -1) when the measured distance does not fit it.
  virtual void FitStemX(TTH_INTERPRETER& interpreter);
  virtual void FitStemY(TTH_INTERPRETER& interpreter);

  // Rounds a point's x (or y) by the rounding parameter and marks it touched on that axis;
  // a negative parameter does nothing.
  static void RoundX(TTH_INTERPRETER& interpreter, int32_t point, int32_t rounding);
  static void RoundY(TTH_INTERPRETER& interpreter, int32_t point, int32_t rounding);
};

template <uint16_t Code>
class TTH_KIND_COMMAND : public TTH_BASIC_COMMAND {
 public:
  TTH_KIND_COMMAND();
  // The parameters in table order (as many as the kind has).
  TTH_KIND_COMMAND(int32_t p0, int32_t p1, int32_t p2 = 0, int32_t p3 = 0);
  void Apply(TTH_INTERPRETER& interpreter) override;
  void Prepare(TTH_INTERPRETER& interpreter) override;
  int UsesPoint(int32_t q) const override;
  int MovesPoint(int32_t q) const override;
};

#define TTH_KIND(code, name, count, points, stem, horizontal) \
  extern template class TTH_KIND_COMMAND<code>;                \
  using TTH_COMMAND_##name = TTH_KIND_COMMAND<code>;
#include "fontlib/glyph/tt_command_kinds.def"
#undef TTH_KIND

// A typed command for a code of the kinds table, null for any other code.
TTH_COMMAND* CreateTypedCommand(int32_t code);

}  // namespace fontlib
