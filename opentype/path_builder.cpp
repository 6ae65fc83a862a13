#include "opentype/path_builder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bytes/reader.h"
#include "opentype/cff_font.h"
#include "opentype/cff_table.h"
#include "runtime/numeric/fixed.h"
#include "sfnt/cff_data.h"

namespace otf {

namespace {

// Operator keys of Type 2 charstrings.
enum : std::int32_t {
  kHstem = 1, kVstem = 3, kVmoveto = 4, kRlineto = 5, kHlineto = 6, kVlineto = 7, kRrcurveto = 8,
  kCallsubr = 10, kReturn = 11, kEndchar = 14, kHstemhm = 18, kHintmask = 19, kCntrmask = 20,
  kRmoveto = 21, kHmoveto = 22, kVstemhm = 23, kRcurveline = 24, kRlinecurve = 25,
  kVvcurveto = 26, kHhcurveto = 27, kCallgsubr = 29, kVhcurveto = 30, kHvcurveto = 31,
  kAnd = 0x0C03, kOr = 0x0C04, kNot = 0x0C05, kAbs = 0x0C09, kAdd = 0x0C0A, kSub = 0x0C0B,
  kDiv = 0x0C0C, kNeg = 0x0C0E, kEq = 0x0C0F, kDrop = 0x0C12, kIfelse = 0x0C16, kRandom = 0x0C17,
  kMul = 0x0C18, kSqrt = 0x0C1A, kDup = 0x0C1B, kExch = 0x0C1C, kHflex = 0x0C22, kFlex = 0x0C23,
  kHflex1 = 0x0C24, kFlex1 = 0x0C25,
};

// A value arithmetic may hand on: NaN and infinities become 0.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

std::int32_t Fix(double v) { return DoubleToFixed(Finite(v)); }

// Moves an outline and its own components by a 16.16 offset. A coordinate pushed out of the
// 16.16 range takes the out-of-range value of the fixed-point conversions.
void Translate(GlyphOutline& outline, std::int32_t dx, std::int32_t dy) {
  auto add = [](std::int32_t a, std::int32_t b) {
    std::int64_t sum = std::int64_t(a) + b;
    return sum < INT32_MIN || sum > INT32_MAX ? std::int32_t(INT32_MIN) : std::int32_t(sum);
  };
  for (OutlineContour& c : outline.contours) {
    for (OutlineSegment& s : c.segments) {
      for (OutlinePoint& p : s.points) p = {add(p.x, dx), add(p.y, dy)};
    }
  }
  for (GlyphOutline& component : outline.components) Translate(component, dx, dy);
}

std::int32_t Bias(std::uint32_t count) { return count < 1240 ? 107 : count < 33900 ? 1131 : 32768; }

}  // namespace

PathBuilder::PathBuilder(const CFFTable& table, const CFFFont& font)
    : table_(table), font_(font), componentDepth_(0), budget_(&ownBudget_) {}

PathBuilder::PathBuilder(const CFFTable& table, const CFFFont& font, int componentDepth,
                         std::uint64_t* budget)
    : table_(table), font_(font), componentDepth_(componentDepth), budget_(budget) {}

std::optional<GlyphOutline> PathBuilder::BuildGlyph(std::uint32_t glyph, GlyphHints* hints,
                                                    std::int32_t* width) {
  std::span<const std::uint8_t> code = font_.GetCharStrings().Item(table_.Bytes(), glyph);
  if (code.empty()) return std::nullopt;
  if (budget_ == &ownBudget_) ownBudget_ = kMaxTokens;
  glyph_ = glyph;
  width_ = font_.GetDefaultWidthX(glyph);
  widthTaken_ = false;
  outline_ = GlyphOutline();
  hints_ = GlyphHints();
  contour_ = OutlineContour();
  contourOpen_ = false;
  x_ = y_ = startX_ = startY_ = 0;
  stemCount_ = 0;
  done_ = false;
  Clear();
  Run(code, 0);
  CloseContour();
  if (hints != nullptr) *hints = std::move(hints_);
  if (width != nullptr) *width = width_;
  return std::move(outline_);
}

bool PathBuilder::Push(double value) {
  if (count_ >= kMaxStack) return false;
  stack_[count_++] = value;
  return true;
}

PathBuilder::Flow PathBuilder::Run(std::span<const std::uint8_t> code, int depth) {
  bytes::Reader r(code);
  while (r.remaining() > 0) {
    if (*budget_ == 0) return Flow::kStop;
    --*budget_;
    std::uint8_t b0 = r.U8();
    double number = 0;
    bool isNumber = true;
    std::int32_t op = 0;
    std::int32_t integer = 0;
    if (b0 == 28 || b0 >= 32) {
      // Byte 29 is an operator in charstrings; 255 leads a 16.16 number in the 32-bit form.
      if (!sfnt::ReadType1Integer(r, b0, &integer)) return Flow::kStop;
      number = b0 == 255 ? integer / 65536.0 : integer;
    } else if (b0 == 12) {
      isNumber = false;
      op = 0x0C00 | r.U8();
    } else {
      isNumber = false;
      op = b0;
    }
    if (!r.ok()) return Flow::kStop;  // a token cut by the end of the charstring
    if (isNumber) {
      if (!Push(number)) return Flow::kStop;  // a stack overflow ends the glyph
      continue;
    }
    if (op == kHintmask || op == kCntrmask) {
      // The mask bytes follow the operator, one bit per stem declared.
      Operator(op, depth);
      if (!r.Skip(std::uint64_t(stemCount_ + 7) / 8)) return Flow::kStop;
      continue;
    }
    Flow flow = Operator(op, depth);
    if (flow != Flow::kGoOn) return flow;
  }
  return Flow::kGoOn;
}

void PathBuilder::TakeWidth(bool present) {
  if (!present || widthTaken_ || count_ == 0) return;
  double value = Finite(At(0)) + font_.GetNominalWidthX(glyph_);
  width_ = std::fabs(value) < 2147483647.0 ? std::int32_t(value) : 0;
  widthTaken_ = true;
  std::memmove(stack_, stack_ + 1, (count_ - 1) * sizeof(double));
  --count_;
}

void PathBuilder::Stems(bool horizontal) {
  TakeWidth(count_ % 2 == 1 && !contourOpen_);
  std::vector<StemHint>& list = horizontal ? hints_.horizontal : hints_.vertical;
  double edge = 0;
  for (std::size_t i = 0; i + 1 < count_; i += 2) {
    double e1 = edge + At(i);
    double e2 = e1 + At(i + 1);
    edge = e2;
    list.push_back({horizontal ? StemHint::kHorizontal : StemHint::kVertical, Fix(e1), Fix(e2)});
    ++stemCount_;
  }
  Clear();
}

void PathBuilder::NewContour() {
  CloseContour();
  contour_ = OutlineContour();
  contourOpen_ = true;
}

void PathBuilder::CloseContour() {
  if (!contourOpen_) return;
  // The closing line does not move the current point: the next move is relative to the
  // last point drawn.
  if (x_ != startX_ || y_ != startY_) {
    OutlineSegment s;
    s.kind = OutlineSegment::kLine;
    s.points[0] = {Fix(startX_), Fix(startY_)};
    contour_.segments.push_back(s);
  }
  contour_.closed = true;
  outline_.contours.push_back(std::move(contour_));
  contour_ = OutlineContour();
  contourOpen_ = false;
}

void PathBuilder::Move(double dx, double dy) {
  x_ = Finite(x_ + dx);
  y_ = Finite(y_ + dy);
  startX_ = x_;
  startY_ = y_;
  OutlineSegment s;
  s.kind = OutlineSegment::kMove;
  s.points[0] = {Fix(x_), Fix(y_)};
  contour_.segments.push_back(s);
}

void PathBuilder::Line(double dx, double dy) {
  if (!contourOpen_) return;
  x_ = Finite(x_ + dx);
  y_ = Finite(y_ + dy);
  OutlineSegment s;
  s.kind = OutlineSegment::kLine;
  s.points[0] = {Fix(x_), Fix(y_)};
  contour_.segments.push_back(s);
}

void PathBuilder::Curve(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) {
  if (!contourOpen_) return;
  double x1 = Finite(x_ + dx1), y1 = Finite(y_ + dy1);
  double x2 = Finite(x1 + dx2), y2 = Finite(y1 + dy2);
  x_ = Finite(x2 + dx3);
  y_ = Finite(y2 + dy3);
  OutlineSegment s;
  s.kind = OutlineSegment::kCurve;
  s.points[0] = {Fix(x1), Fix(y1)};
  s.points[1] = {Fix(x2), Fix(y2)};
  s.points[2] = {Fix(x_), Fix(y_)};
  contour_.segments.push_back(s);
}

void PathBuilder::AlternatingCurves(bool vertical) {
  // Curves of four values each, alternating between starting vertically and horizontally;
  // a single value left after the last curve's four is its final free coordinate.
  std::size_t i = 0;
  while (count_ - i >= 4) {
    double extra = count_ - i == 5 ? At(i + 4) : 0;
    if (vertical) {
      Curve(0, At(i), At(i + 1), At(i + 2), At(i + 3), extra);
    } else {
      Curve(At(i), 0, At(i + 1), At(i + 2), extra, At(i + 3));
    }
    vertical = !vertical;
    i += 4;
  }
}

void PathBuilder::Flex(std::int32_t op) {
  const std::size_t n = count_;
  if (op == kFlex && n == 13) {
    Curve(At(0), At(1), At(2), At(3), At(4), At(5));
    Curve(At(6), At(7), At(8), At(9), At(10), At(11));
  } else if (op == kHflex && n == 7) {
    Curve(At(0), 0, At(1), At(2), At(3), 0);
    Curve(At(4), 0, At(5), -At(2), At(6), 0);
  } else if (op == kHflex1 && n == 9) {
    Curve(At(0), At(1), At(2), At(3), At(4), 0);
    Curve(At(5), 0, At(6), At(7), At(8), -(At(1) + At(3) + At(7)));
  } else if (op == kFlex1 && n == 11) {
    double dx = At(0) + At(2) + At(4) + At(6) + At(8);
    double dy = At(1) + At(3) + At(5) + At(7) + At(9);
    Curve(At(0), At(1), At(2), At(3), At(4), At(5));
    if (std::fabs(dy) < std::fabs(dx)) {
      Curve(At(6), At(7), At(8), At(9), At(10), -dy);
    } else {
      Curve(At(6), At(7), At(8), At(9), -dx, At(10));
    }
  }
}

void PathBuilder::Accent(double adx, double ady, std::int32_t code) {
  // The component is the glyph that the font's charset names with the Standard Encoding's
  // glyph name for the code.
  std::uint32_t glyph = font_.GlyphOfSID(StandardEncodingSID(code));
  if (glyph == 0 || componentDepth_ + 1 > kMaxComponentDepth) return;
  PathBuilder component(table_, font_, componentDepth_ + 1, budget_);
  GlyphHints componentHints;
  std::optional<GlyphOutline> outline = component.BuildGlyph(glyph, &componentHints, nullptr);
  if (outline) {
    if (adx != 0 || ady != 0) Translate(*outline, Fix(adx), Fix(ady));
    outline_.components.push_back(std::move(*outline));
  }
  // The component's stems join this glyph's, unmoved.
  hints_.vertical.insert(hints_.vertical.end(), componentHints.vertical.begin(),
                         componentHints.vertical.end());
  hints_.horizontal.insert(hints_.horizontal.end(), componentHints.horizontal.begin(),
                           componentHints.horizontal.end());
}

PathBuilder::Flow PathBuilder::CallSubr(const IndexData* subrs, int depth) {
  if (count_ == 0) return Flow::kGoOn;
  double n = stack_[--count_];
  if (subrs == nullptr || subrs->GetCount() == 0) return Flow::kGoOn;
  if (!std::isfinite(n) || std::fabs(n) > 1e9) return Flow::kReturn;
  std::int64_t i = std::int64_t(n) + Bias(subrs->GetCount());
  if (i < 0 || i >= subrs->GetCount()) return Flow::kReturn;
  if (depth + 1 > kMaxSubrDepth) return Flow::kStop;
  Flow flow = Run(subrs->Item(table_.Bytes(), std::uint32_t(i)), depth + 1);
  return flow == Flow::kStop || done_ ? Flow::kStop : Flow::kGoOn;
}

PathBuilder::Flow PathBuilder::Operator(std::int32_t op, int depth) {
  const std::size_t n = count_;
  switch (op) {
    case kHstem:
    case kHstemhm:
      Stems(true);
      return Flow::kGoOn;
    case kVstem:
    case kVstemhm:
    case kHintmask:
    case kCntrmask:
      Stems(false);
      return Flow::kGoOn;
    case kRmoveto:
      if (n >= 2) {
        TakeWidth(n > 2 && !contourOpen_);
        NewContour();
        Move(At(0), At(1));
      }
      Clear();
      return Flow::kGoOn;
    case kHmoveto:
    case kVmoveto:
      if (n >= 1) {
        TakeWidth(n > 1 && !contourOpen_);
        NewContour();
        if (op == kHmoveto) Move(At(0), 0);
        else Move(0, At(0));
      }
      Clear();
      return Flow::kGoOn;
    case kRlineto:
      for (std::size_t i = 0; i + 1 < n; i += 2) Line(At(i), At(i + 1));
      Clear();
      return Flow::kGoOn;
    case kHlineto:
    case kVlineto: {
      bool horizontal = op == kHlineto;
      for (std::size_t i = 0; i < n; ++i, horizontal = !horizontal) {
        if (horizontal) Line(At(i), 0);
        else Line(0, At(i));
      }
      Clear();
      return Flow::kGoOn;
    }
    case kRrcurveto:
      for (std::size_t i = 0; i + 5 < n; i += 6) {
        Curve(At(i), At(i + 1), At(i + 2), At(i + 3), At(i + 4), At(i + 5));
      }
      Clear();
      return Flow::kGoOn;
    case kHhcurveto:
    case kVvcurveto: {
      std::size_t i = 0;
      double first = 0;
      if (n % 2 == 1) {
        first = n >= 5 ? At(0) : 0;
        i = 1;
      }
      for (bool initial = n % 2 == 1; n - i >= 4; i += 4, initial = false) {
        double d1 = initial ? first : 0;
        if (op == kHhcurveto) Curve(At(i), d1, At(i + 1), At(i + 2), At(i + 3), 0);
        else Curve(d1, At(i), At(i + 1), At(i + 2), 0, At(i + 3));
      }
      Clear();
      return Flow::kGoOn;
    }
    case kVhcurveto:
    case kHvcurveto:
      if (n >= 4) AlternatingCurves(op == kVhcurveto);
      Clear();
      return Flow::kGoOn;
    case kRcurveline:
      if (n >= 8 && (n - 2) % 6 == 0) {
        std::size_t i = 0;
        for (; n - i >= 8; i += 6) Curve(At(i), At(i + 1), At(i + 2), At(i + 3), At(i + 4), At(i + 5));
        Line(At(i), At(i + 1));
      }
      Clear();
      return Flow::kGoOn;
    case kRlinecurve:
      if (n >= 8 && n % 2 == 0) {
        std::size_t i = 0;
        for (; n - i > 6; i += 2) Line(At(i), At(i + 1));
        Curve(At(i), At(i + 1), At(i + 2), At(i + 3), At(i + 4), At(i + 5));
      }
      Clear();
      return Flow::kGoOn;
    case kFlex:
    case kHflex:
    case kHflex1:
    case kFlex1:
      Flex(op);
      Clear();
      return Flow::kGoOn;
    case kEndchar:
      TakeWidth(n != 0 && n != 4);
      if (count_ >= 4) {
        double adx = At(0), ady = At(1), bchar = Finite(At(2)), achar = Finite(At(3));
        CloseContour();
        Accent(0, 0, std::int32_t(std::fmod(bchar, 65536.0)));
        Accent(adx, ady, std::int32_t(std::fmod(achar, 65536.0)));
      }
      CloseContour();
      Clear();
      done_ = true;
      return Flow::kStop;
    case kCallsubr: {
      const IndexData* local = font_.GetFDLocalSubrs(glyph_);
      return CallSubr(local != nullptr ? local : &font_.GetLocalSubrs(), depth);
    }
    case kCallgsubr:
      return CallSubr(font_.GetGlobalSubrs(), depth);
    case kReturn:
      return Flow::kReturn;
    default:
      break;
  }

  // Arithmetic on the top of the stack.
  auto pop = [this] { return stack_[--count_]; };
  auto push = [this](double v) { Push(Finite(v)); };
  auto truncated = [](double v) { return std::trunc(v); };
  switch (op) {
    case kAnd:
    case kOr:
    case kAdd:
    case kSub:
    case kDiv:
    case kMul:
    case kEq:
    case kExch: {
      if (n < 2) break;
      double b = pop(), a = pop();
      if (op == kAnd) push(a != 0 && truncated(b) != 0 ? 1 : 0);
      else if (op == kOr) push(a != 0 || b != 0 ? 1 : 0);
      else if (op == kAdd) push(a + b);
      else if (op == kSub) push(a - b);
      else if (op == kDiv) push(b != 0 ? a / b : 0);  // a division by 0 gives 0
      else if (op == kMul) push(a * b);
      else if (op == kEq) push(a == truncated(b) ? 1 : 0);
      else {
        push(b);
        push(a);
      }
      break;
    }
    case kNot:
    case kAbs:
    case kNeg:
    case kSqrt:
    case kDrop:
    case kDup: {
      if (n < 1) break;
      double a = pop();
      if (op == kNot) push(truncated(a) == 0 ? 1 : 0);
      else if (op == kAbs) push(std::fabs(a));
      else if (op == kNeg) push(-a);
      else if (op == kSqrt) push(a > 0 ? std::sqrt(a) : 0);  // no root of a negative
      else if (op == kDup) {
        push(a);
        push(a);
      }
      break;
    }
    case kIfelse: {
      if (n < 4) break;
      double v2 = pop(), v1 = pop(), s2 = pop(), s1 = pop();
      push(v1 <= v2 ? truncated(s1) : truncated(s2));
      break;
    }
    case kRandom:
      push(std::rand() / 32767.0);
      break;
    default:
      break;  // index, roll, put, get and unknown operators change nothing
  }
  return Flow::kGoOn;
}

}  // namespace otf
