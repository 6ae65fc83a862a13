// The Type 2 charstring interpreter: turns the charstring of one glyph of a read CFF font
// into its outline, its stem hints and its advance width. Charstrings are outside input:
// interpretation stays inside each charstring's bytes, the operand stack holds at most 48
// values, subroutine calls nest at most 10 deep, accent components at most 10 deep, one
// glyph (components and subroutines included) reads at most kMaxTokens tokens, and
// arithmetic never lets a NaN or an infinity reach a coordinate.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "opentype/glyph_outline.h"

namespace otf {

class CFFFont;
class CFFTable;
class IndexData;

class PathBuilder {
 public:
  static constexpr std::size_t kMaxStack = 48;
  static constexpr int kMaxSubrDepth = 10;
  static constexpr int kMaxComponentDepth = 10;
  // Subroutines that call subroutines can multiply the work without end; real glyphs read a
  // few thousand tokens at most.
  static constexpr std::uint64_t kMaxTokens = 1u << 20;

  PathBuilder(const CFFTable& table, const CFFFont& font);

  // The glyph's outline, or nothing when its charstring is empty (the outs are then left
  // alone). `hints` and `width` may be null.
  std::optional<GlyphOutline> BuildGlyph(std::uint32_t glyph, GlyphHints* hints, std::int32_t* width);

 private:
  enum class Flow { kGoOn, kReturn, kStop };
  Flow Run(std::span<const std::uint8_t> code, int depth);
  Flow Operator(std::int32_t op, int depth);
  Flow CallSubr(const IndexData* subrs, int depth);

  // Takes the width from the bottom of the stack when the operator's argument count says so.
  void TakeWidth(bool present);
  void Stems(bool horizontal);
  void NewContour();
  void CloseContour();
  void Move(double dx, double dy);
  void Line(double dx, double dy);
  void Curve(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3);
  void AlternatingCurves(bool startVertical);
  void Flex(std::int32_t op);
  void Accent(double adx, double ady, std::int32_t code);
  PathBuilder(const CFFTable& table, const CFFFont& font, int componentDepth, std::uint64_t* budget);
  bool Push(double value);
  void Clear() { count_ = 0; }
  double At(std::size_t i) const { return stack_[i]; }

  const CFFTable& table_;
  const CFFFont& font_;
  int componentDepth_;
  std::uint64_t ownBudget_ = kMaxTokens;
  std::uint64_t* budget_;  // tokens left for the whole glyph, shared with its components
  std::uint32_t glyph_ = 0;
  std::int32_t width_ = 0;
  bool widthTaken_ = false;
  GlyphOutline outline_;
  GlyphHints hints_;
  OutlineContour contour_;
  bool contourOpen_ = false;
  double x_ = 0, y_ = 0, startX_ = 0, startY_ = 0;
  std::int32_t stemCount_ = 0;
  bool done_ = false;
  double stack_[kMaxStack] = {};
  std::size_t count_ = 0;
};

}  // namespace otf
