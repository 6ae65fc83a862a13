#include "app/fontio/type1_glyph.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "fontlib/formats/t1_program.h"
#include "model/document/characters.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/ps_views.h"
#include "postscript/standard_encoding.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/xform.h"
#include "sfnt/type1_cipher.h"

namespace fontio {
namespace {

void AddStem(PSReadContext& c, bool horizontal, Fixed at, Fixed width) {
  if (c.hints == kNullObject) return;
  ObjRef& list = horizontal ? c.horizontalStems : c.verticalStems;
  if (list == kNullObject) {
    list = GetHintOfType(c.hints, horizontal ? kHorizontalStemList : kVerticalStemList, 0);
    c.hintFlags |= 2;
    if (list == kNullObject) return;
  }
  Hint hint;
  hint.flags = horizontal ? kHintMeasuresY : kHintMeasuresX;
  const Fixed origin = horizontal ? c.sideBearing.y : c.sideBearing.x;
  hint.v[0] = SaturateFixed(int64_t{at} + origin);
  hint.v[1] = SaturateFixed(int64_t{hint.v[0]} + width);
  AppendHint(list, hint);
}

// The n values on top of the stack, bottom first; they are popped.
template <size_t N>
std::array<Fixed, N> PopValues(PSReadContext& c) {
  std::array<Fixed, N> v{};
  for (size_t i = N; i-- > 0;) v[i] = c.PopFixed();
  return v;
}

void MoveTo(PSReadContext& c, Fixed dx, Fixed dy) {
  if (c.flex) {
    // The two numbers stay on the stack: they are the points of the flex.
    c.Push(dx);
    c.Push(dy);
    return;
  }
  c.NewContour(OffsetSaturated(c.current, dx, dy));
}

void LineBy(PSReadContext& c, Fixed dx, Fixed dy) {
  c.LineTo(OffsetSaturated(c.current, dx, dy));
}

// seac: the base character untransformed and the accent placed by its offsets, both named
// by standard-encoding codes; a code the font does not hold gives no component.
void Seac(PSReadContext& c) {
  const int32_t achar = c.PopInteger();
  const int32_t bchar = c.PopInteger();
  const auto [asb, adx, ady] = PopValues<3>(c);
  const int32_t base = FontCodeOfStandardCode(bchar, c);
  const int32_t accent = FontCodeOfStandardCode(achar, c);
  if (base >= 0) MListInsLast(c.pathList, NewCharComp(c.font, IdentityXform, base));
  if (accent >= 0) {
    XformRecord placement{};
    XformSetTranslate(placement, SaturateFixed(int64_t{c.current.x} + adx - asb), SaturateFixed(int64_t{c.current.y} + ady));
    MListInsLast(c.pathList, NewCharComp(c.font, placement, accent));
  }
}

// The blend of the Multiple Master othersubrs 14 to 18: `results` values from n = results ×
// masters operands.
void Blend(PSReadContext& c, int32_t n, int32_t results) {
  const int32_t m = c.masterCount;
  if (m < 1 || n != results * m || n > c.depth) Failure(kGlyphStackUnderflow, 0);
  const int32_t base = c.depth - n;
  std::array<int64_t, kGlyphStackCapacity> out{};
  for (int32_t i = 0; i < results; ++i) {
    double sum = static_cast<double>(c.stack[static_cast<size_t>(base + i)]);
    for (int32_t j = 1; j < m; ++j) {
      const int64_t v = c.stack[static_cast<size_t>(base + results + i * (m - 1) + j - 1)];
      sum += static_cast<double>(v) * c.weights[static_cast<size_t>(j)] / 65536.0;
    }
    out[static_cast<size_t>(i)] = static_cast<int64_t>(sum < 0 ? sum - 0.5 : sum + 0.5);
  }
  c.depth = base;
  for (int32_t i = 0; i < results; ++i) c.Push(out[static_cast<size_t>(i)]);
}

void CallOtherSubr(PSReadContext& c) {
  const int32_t k = c.PopInteger();
  const int32_t n = c.PopInteger();
  if (k == 1 && n == 0) {
    c.flex = true;
  } else if (k == 0 && n == 3 && c.flex) {
    // From the bottom: reference dx dy, six points' dx dy, flex height, end x, end y.
    if (c.depth < 17) Failure(kGlyphStackUnderflow, 0);
    const size_t b = static_cast<size_t>(c.depth - 17);
    auto at = [&](size_t i) { return SaturateFixed(c.stack[b + i]); };
    const Fixed endX = at(15), endY = at(16);
    c.depth -= 17;
    c.flex = false;
    // The first control point's offsets from the current point: the reference point's plus
    // the first point's.
    const FixedPoint first = OffsetSaturated({at(0), at(1)}, at(2), at(3));
    c.RelativeCurve(first.x, first.y, at(4), at(5), at(6), at(7));
    c.RelativeCurve(at(8), at(9), at(10), at(11), at(12), at(13));
    c.Push(endX);
    c.Push(endY);
  } else if (k >= 14 && k <= 18) {
    static constexpr int32_t kResults[] = {1, 2, 3, 4, 6};
    Blend(c, n, kResults[k - 14]);
  } else {
    // The arguments stay: a hint replacement's subroutine number reaches the callsubr
    // that follows, so every hint set of the glyph is merged into its hints.
  }
}

// The plain bytes of a glyph program: decrypted into `buffer` when the font encrypts its
// programs (lenIV 0 or more), the lead bytes dropped.
std::span<const uint8_t> PlainProgram(std::string_view program, int16_t lenIV, std::vector<uint8_t>& buffer) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(program.data());
  if (lenIV < 0) return {bytes, program.size()};
  buffer.assign(bytes, bytes + program.size());
  sfnt::DecryptType1(buffer, sfnt::kCharstringKey);
  return std::span<const uint8_t>(buffer).subspan(std::min(static_cast<size_t>(lenIV), buffer.size()));
}

void RunProgram(std::span<const uint8_t> plain, PSReadContext& c);

void CallSubr(PSReadContext& c) {
  const int32_t index = c.PopInteger();
  if (c.subrs == kNullObject || index < 0 || index >= ContainerLength(c.subrs)) return;
  const ObjRef subr = ContainerGet(c.subrs, index);
  if (subr == kNullObject || !IsStringView(subr)) return;
  if (c.subrNesting >= kMaxSubrNesting) Failure(kGlyphStackOverflow, 0);
  ++c.subrNesting;
  const std::string_view program = StringViewBytes(subr);
  c.ChargeWork(static_cast<int64_t>(program.size()) + 1);
  // A subroutine's bytes are decrypted at their first call and kept for the calls that
  // follow, whatever number names them, while the kept ones fit their room; past it, they
  // are decrypted for this call alone.
  std::span<const uint8_t> plain;
  std::vector<uint8_t> once;
  const SubrBytesKey key{program.data(), program.size()};
  if (const auto kept = c.plainSubrs.find(key); kept != c.plainSubrs.end()) {
    plain = kept->second;
  } else {
    plain = PlainProgram(program, c.lenIV, once);
    if (c.lenIV >= 0 && program.size() <= c.plainSubrRoom) {
      c.plainSubrRoom -= program.size();
      plain = c.plainSubrs.emplace(key, std::vector<uint8_t>(plain.begin(), plain.end())).first->second;
    }
  }
  RunProgram(plain, c);
  --c.subrNesting;
}

// One operator; answers false at `return`.
bool Type1Operator(PSReadContext& c, int op) {
  switch (op) {
    case fontlib::kT1Hstem: {
      const auto [y, dy] = PopValues<2>(c);
      AddStem(c, true, y, dy);
      break;
    }
    case fontlib::kT1Vstem: {
      const auto [x, dx] = PopValues<2>(c);
      AddStem(c, false, x, dx);
      break;
    }
    case fontlib::kT1Vmoveto: MoveTo(c, 0, c.PopFixed()); break;
    case fontlib::kT1Rlineto: {
      const auto [dx, dy] = PopValues<2>(c);
      LineBy(c, dx, dy);
      break;
    }
    case fontlib::kT1Hlineto: LineBy(c, c.PopFixed(), 0); break;
    case fontlib::kT1Vlineto: LineBy(c, 0, c.PopFixed()); break;
    case fontlib::kT1Rrcurveto: {
      const auto v = PopValues<6>(c);
      c.RelativeCurve(v[0], v[1], v[2], v[3], v[4], v[5]);
      break;
    }
    case fontlib::kT1Closepath: c.ClosePath(); break;
    case fontlib::kT1Callsubr: CallSubr(c); break;
    case fontlib::kT1Return: return false;
    case fontlib::kT1Hsbw: {
      const auto [sbx, wx] = PopValues<2>(c);
      PutReal(c.character, kTagWidth, 0, wx);
      c.current = c.start = c.sideBearing = {sbx, 0};
      break;
    }
    case fontlib::kT1Rmoveto: {
      const auto [dx, dy] = PopValues<2>(c);
      MoveTo(c, dx, dy);
      break;
    }
    case fontlib::kT1Hmoveto: MoveTo(c, c.PopFixed(), 0); break;
    case fontlib::kT1Vhcurveto: {
      const auto v = PopValues<4>(c);
      c.RelativeCurve(0, v[0], v[1], v[2], v[3], 0);
      break;
    }
    case fontlib::kT1Hvcurveto: {
      const auto v = PopValues<4>(c);
      c.RelativeCurve(v[0], 0, v[1], v[2], 0, v[3]);
      break;
    }
    default: break;  // endchar and unknown operators do nothing
  }
  return true;
}

void EscapeOperator(PSReadContext& c, int op) {
  switch (op) {
    case fontlib::kT1Dotsection:
      c.ClosePath();
      c.Clear();
      break;
    case fontlib::kT1Vstem3:
    case fontlib::kT1Hstem3: {
      const auto v = PopValues<6>(c);
      for (int i = 2; i >= 0; --i) AddStem(c, op == fontlib::kT1Hstem3, v[static_cast<size_t>(2 * i)], v[static_cast<size_t>(2 * i + 1)]);
      break;
    }
    case fontlib::kT1Seac: Seac(c); break;
    case fontlib::kT1Sbw: {
      const auto [sbx, sby, wx, wy] = PopValues<4>(c);
      PutReal(c.character, kTagVertWidth, 0, wy);
      PutReal(c.character, kTagWidth, 0, wx);
      c.current = c.start = c.sideBearing = {sbx, sby};
      break;
    }
    case fontlib::kT1Div: c.Divide(); break;
    case fontlib::kT1Callothersubr: CallOtherSubr(c); break;
    case fontlib::kT1Setcurrentpoint: {
      const auto [x, y] = PopValues<2>(c);
      c.current = {x, y};
      break;
    }
    default: break;  // pop (17) included: the value stays where it is
  }
}

// A glyph program or subroutine as a machine of the program walk: it runs to the end of its
// bytes or to `return`.
struct ProgramLevel {
  PSReadContext& c;
  bool Step() { return true; }
  void Number(int32_t value) { c.PushInteger(value); }
  bool Operator(int32_t op) {
    if (op < fontlib::kT1Escape) return Type1Operator(c, op);
    EscapeOperator(c, op);
    return true;
  }
};

void RunProgram(std::span<const uint8_t> plain, PSReadContext& c) {
  ProgramLevel level{c};
  fontlib::RunType1Program(plain, level);
}

}  // namespace

int32_t FontCodeOfStandardCode(int32_t standardCode, const PSReadContext& context) {
  const char* text = StandardEncodingName(standardCode);
  if (text == nullptr) return -1;
  const ObjRef name = MakeName(text);
  const auto it = context.nameToCode.find(name);
  const int32_t code = it == context.nameToCode.end() ? -1 : it->second;
  Release(name);
  return code;
}

void InterpretType1CharString(std::string_view charstring, PSReadContext& c) {
  c.ChargeWork(static_cast<int64_t>(charstring.size()) + 1);
  // An encrypted program is decrypted whole before it runs, so that its operands are read
  // from plain bytes.
  RunProgram(PlainProgram(charstring, c.lenIV, c.glyphProgram), c);
}

ObjRef ConvertType1Glyph(std::string_view charstring, int32_t code, PSReadContext& c) {
  return c.BuildCharacter(code, [&] {
    c.hintFlags = 0;
    if (c.hints != kNullObject) {
      SetCharHintDefaults(c.hints, kDefaultHintOptions);
      SetCharHintFlags(c.hints, 2);
    }
    if (c.style != kNullObject) PutLong(c.style, kTagFlags, 0, TagLong(c.style, kTagFlags) & ~3);
    InterpretType1CharString(charstring, c);
    PathReverse(c.path);
    PutLong(c.character, kTagFlags, 0, (TagLong(c.character, kTagFlags) | c.hintFlags) & ~2);
    if (c.hints != kNullObject) {
      CopyHintSetsAll(c.font, c.hints);
      CharCleanupHints(c.hints, 8);
    }
  });
}

}  // namespace fontio
