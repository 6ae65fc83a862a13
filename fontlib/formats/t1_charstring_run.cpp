// The Type 1 charstring interpreter: runs one glyph program (and the subroutines it calls)
// for all masters at once, building the outline, the stems with their replacement program,
// the advance width and the seac record. Hostile programs are bounded: 24 stack values,
// subroutines nested at most 10 deep, and an operation budget per glyph.
#include <algorithm>

#include "fontlib/formats/t1_parser.h"
#include "fontlib/formats/t1_program.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"

namespace fontlib {

namespace {

// Coordinates are kept in 16 bits: the low half of the exact sum.
int16_t Low16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFF)); }

SHORTPOINT Moved(SHORTPOINT p, int64_t dx, int64_t dy) {
  SHORTPOINT out;
  out.x = Low16(p.x + dx);
  out.y = Low16(p.y + dy);
  return out;
}

}  // namespace

int32_t T1_PARSER::FindSubr(int32_t number) const {
  for (size_t i = 0; i < subrs.size(); ++i) {
    if (subrs[i].number == number) return static_cast<int32_t>(i);
  }
  return 0xFFFF;
}

void T1_PARSER::KeepSideBearings(int32_t glyphIndex) {
  if (glyphIndex < 0) return;
  for (int32_t m = 0; m < stack_.masters; ++m) seacs.SetSideBearing(glyphIndex, m, sideBearing_[m].x);
}

int32_t T1_PARSER::Arg(int32_t m, uint32_t i) const {
  return stack_.masters == 1 ? stack_.ArgAt(i) : stack_.MasterArg(m, i);
}

bool T1_PARSER::RunGlyph(const uint8_t* data, size_t length, int32_t glyphIndex, GLYPH* work, GLYPH** out) {
  *out = nullptr;
  stack_.Reset(masters);
  work_ = work;
  flexActive_ = flexCount_ = 0;
  std::fill(std::begin(current_), std::end(current_), SHORTPOINT());
  std::fill(std::begin(sideBearing_), std::end(sideBearing_), SHORTPOINT());
  replacements_.clear();
  replacementCount_ = 0;
  operations_ = 0;
  programEnded_ = false;
  RunCharString(data, length, glyphIndex, 0);
  if (work->hints != nullptr) {
    work->hints->program.Clear();
    if (replacementCount_ > 0) work->hints->program.Append(replacements_.data(), static_cast<int32_t>(replacements_.size()));
  }
  bool accepted = stack_.error == 0;
  if (accepted) {
    *out = new GLYPH(stack_.masters);
    (*out)->Assign(work);
  }
  work->CONTOUR::Clear();
  if (work->hints != nullptr) {
    work->hints->horizontal->Clear();
    work->hints->vertical->Clear();
    work->hints->program.Clear();
  }
  if (work->components != nullptr) work->components->Clear();
  for (int32_t m = 0; m < work->masters; ++m) work->advances[m] = SHORTPOINT();
  return accepted;
}

// One program level as a machine of the program walk: a stack error or endchar stops it,
// and so does the glyph's operation budget.
struct T1_PARSER::Level {
  T1_PARSER& parser;
  int32_t glyphIndex;
  int32_t depth;
  bool Step() {
    if (parser.stack_.error != 0 || parser.programEnded_) return false;
    if (++parser.operations_ > kOperationBudget) {
      parser.stack_.error = kT1OverBudget;
      return false;
    }
    return true;
  }
  void Number(int32_t value) { parser.stack_.Push(value); }
  bool Operator(int32_t op) {
    if (op < kT1Escape) return parser.Operator(op, glyphIndex, depth);
    parser.Escape(op, glyphIndex);
    return parser.stack_.error == 0 && !parser.programEnded_;
  }
};

void T1_PARSER::RunCharString(const uint8_t* data, size_t length, int32_t glyphIndex, int32_t depth) {
  if (depth > kMaxSubrDepth) {
    if (stack_.error == 0) stack_.error = kT1TooDeep;
    return;
  }
  // The lenIV lead bytes are skipped; a number cut short by the end ends this program level.
  const size_t lead = std::min(lenIV > 0 ? static_cast<size_t>(lenIV) : 0, length);
  Level level{*this, glyphIndex, depth};
  RunType1Program(std::span<const uint8_t>(data + lead, length - lead), level);
}

bool T1_PARSER::Operator(int32_t op, int32_t glyphIndex, int32_t depth) {
  const int32_t n = stack_.masters;
  auto take = [this](uint32_t count) { return stack_.CheckDepth(count); };
  auto drop = [this](uint32_t count) { stack_.DropBlended(count); };
  switch (op) {
    case kT1Hstem:
    case kT1Vstem:
      if (!take(2)) return false;
      Stem(op == kT1Hstem ? kHorizontal : kVertical);
      drop(2);
      return true;
    case kT1Vmoveto:
    case kT1Hmoveto:
    case kT1Rmoveto: {
      uint32_t count = op == kT1Rmoveto ? 2 : 1;
      if (!take(count)) return false;
      for (int32_t m = 0; m < n; ++m) {
        int32_t dx = op == kT1Vmoveto ? 0 : Arg(m, count - 1);
        int32_t dy = op == kT1Hmoveto ? 0 : Arg(m, 0);
        current_[m] = Moved(current_[m], dx, dy);
      }
      drop(count);
      if (!flexActive_) AddNode(kNodeMove, current_, 1);
      return true;
    }
    case kT1Rlineto:
    case kT1Hlineto:
    case kT1Vlineto: {
      uint32_t count = op == kT1Rlineto ? 2 : 1;
      if (!take(count)) return false;
      for (int32_t m = 0; m < n; ++m) {
        int32_t dx = op == kT1Vlineto ? 0 : Arg(m, count - 1);
        int32_t dy = op == kT1Hlineto ? 0 : Arg(m, 0);
        current_[m] = Moved(current_[m], dx, dy);
      }
      drop(count);
      AddNode(kNodeLine, current_, 1);
      return true;
    }
    case kT1Rrcurveto:
    case kT1Vhcurveto:
    case kT1Hvcurveto: {
      uint32_t count = op == kT1Rrcurveto ? 6 : 4;
      if (!take(count)) return false;
      SHORTPOINT first[kT1MaxMasters], second[kT1MaxMasters], end[kT1MaxMasters];
      for (int32_t m = 0; m < n; ++m) {
        int32_t a[6];
        for (uint32_t i = 0; i < count; ++i) a[i] = Arg(m, count - 1 - i);
        if (op == kT1Rrcurveto) {
          first[m] = Moved(current_[m], a[0], a[1]);
          second[m] = Moved(first[m], a[2], a[3]);
          end[m] = Moved(second[m], a[4], a[5]);
        } else if (op == kT1Vhcurveto) {
          first[m] = Moved(current_[m], 0, a[0]);
          second[m] = Moved(first[m], a[1], a[2]);
          end[m] = Moved(second[m], a[3], 0);
        } else {
          first[m] = Moved(current_[m], a[0], 0);
          second[m] = Moved(first[m], a[1], a[2]);
          end[m] = Moved(second[m], 0, a[3]);
        }
        current_[m] = end[m];
      }
      drop(count);
      AddCurve(first, second, end);
      return true;
    }
    case kT1Closepath:
      return true;
    case kT1Callsubr: {
      int32_t number = stack_.Pop();
      if (stack_.error != 0) return false;
      int32_t position = FindSubr(number);
      if (position == 0xFFFF) {
        stack_.error = kT1UnknownSubr;
        return false;
      }
      const SUBR_ENTRY& subr = subrs[static_cast<size_t>(position)];
      RunCharString(subr.bytes.data(), subr.bytes.size(), glyphIndex, depth + 1);
      return stack_.error == 0 && !programEnded_;
    }
    case kT1Return:
      return false;
    case kT1Endchar:
      programEnded_ = true;
      return false;
    case kT1Hsbw:
      if (!take(2)) return false;
      for (int32_t m = 0; m < n; ++m) {
        int32_t sbx = Arg(m, 1);
        work_->advances[m].x = Low16(Arg(m, 0));
        current_[m].x = sideBearing_[m].x = Low16(sbx);
      }
      if (glyphIndex >= 0) seacs.Drop(glyphIndex);
      KeepSideBearings(glyphIndex);
      drop(2);
      return true;
    default:
      stack_.error = kT1UnknownOperator;
      return false;
  }
}

void T1_PARSER::Escape(int32_t op, int32_t glyphIndex) {
  const int32_t n = stack_.masters;
  switch (op) {
    case kT1Dotsection:
    case kT1Pop:
      return;
    case kT1Vstem3:
    case kT1Hstem3:
      // Three stems from the top down; a shortage here never rejects the glyph.
      for (int i = 0; i < 3 && stack_.CheckDepth(2); ++i) {
        Stem(op == kT1Hstem3 ? kHorizontal : kVertical);
        stack_.DropBlended(2);
      }
      stack_.error = 0;
      return;
    case kT1Seac: {
      if (!stack_.CheckDepth(5)) return;
      if (glyphIndex >= 0) {
        SEAC_RECORD* seac = seacs.Seac(glyphIndex);
        seac->achar = static_cast<uint16_t>(stack_.ArgAt(0));
        seac->bchar = static_cast<uint16_t>(stack_.ArgAt(1));
        for (int32_t m = 0; m < n; ++m) {
          seac->ady[m] = Low16(Arg(m, 2));
          seac->adx[m] = Low16(Arg(m, 3));
          seac->asb[m] = Low16(Arg(m, 4));
        }
        KeepSideBearings(glyphIndex);
      }
      stack_.DropBlended(5);
      return;
    }
    case kT1Sbw:
      if (!stack_.CheckDepth(4)) return;
      for (int32_t m = 0; m < n; ++m) {
        work_->advances[m].x = Low16(Arg(m, 1));
        current_[m] = sideBearing_[m] = SHORTPOINT(Arg(m, 3), Arg(m, 2));
      }
      if (glyphIndex >= 0) seacs.Drop(glyphIndex);
      KeepSideBearings(glyphIndex);
      stack_.DropBlended(4);
      return;
    case kT1Div: {
      int64_t b = stack_.Pop();
      if (stack_.error != 0) return;
      if (b == 0) {
        stack_.error = kT1DivideByZero;
        return;
      }
      int64_t a = stack_.Pop();
      if (stack_.error != 0) return;
      int64_t q = (a + b / 2) / b;
      stack_.Push(static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX)));
      return;
    }
    case kT1Callothersubr: {
      int32_t number = stack_.Pop();
      if (stack_.error == 0) OtherSubr(number);
      return;
    }
    case kT1Setcurrentpoint:
      stack_.DropBlended(2);
      return;
    default:
      return;
  }
}

void T1_PARSER::OtherSubr(int32_t number) {
  auto dropCounted = [this] {
    int32_t count = stack_.Pop();
    if (stack_.error == 0 && count > 0) stack_.DropBlended(static_cast<uint32_t>(count));
  };
  switch (number) {
    case 0:
      stack_.DropBlended(2);
      return;
    case 1:
      flexActive_ = 1;
      flexCount_ = 0;
      dropCounted();
      return;
    case 2:
      if (flexActive_) {
        ++flexCount_;
        if (flexCount_ >= 2 && flexCount_ <= 7) {
          std::copy(std::begin(current_), std::end(current_), flex_[flexCount_ - 1]);
        }
        if (flexCount_ == 7) {
          flexActive_ = 0;
          AddCurve(flex_[1], flex_[2], flex_[3]);
          AddCurve(flex_[4], flex_[5], flex_[6]);
        }
      }
      dropCounted();
      return;
    case 3: {
      ++replacementCount_;
      HINTSTEP step;
      step.Set(kStepGroup, work_->nodeCount);
      replacements_.push_back(step);
      stack_.DropBlended(1);
      return;
    }
    case 14: stack_.Blend(1); return;
    case 15: stack_.Blend(2); return;
    case 16: stack_.Blend(3); return;
    case 17: stack_.Blend(4); return;
    case 18: stack_.Blend(6); return;
    default:
      dropCounted();
      return;
  }
}

// A stem from the two operands on top (position, width) for every master.
void T1_PARSER::Stem(int32_t direction) {
  HINTS* hints = work_->hints;
  if (hints == nullptr) return;
  STEM values[kT1MaxMasters];
  for (int32_t m = 0; m < stack_.masters; ++m) {
    int64_t base = direction == kHorizontal ? sideBearing_[m].y : sideBearing_[m].x;
    values[m].position = Low16(Arg(m, 1) + base);
    values[m].width = Low16(Arg(m, 0));
  }
  int32_t index = hints->FindStem(direction, values);
  HINTS_STEMS* list = hints->Stems(direction);
  if (index < 0) {
    index = list->count;
    STEM* slot = list->At(index);
    for (int32_t m = 0; m < stack_.masters && m < list->itemsPerEntry; ++m) slot[m] = values[m];
  }
  HINTSTEP step;
  step.Set(direction == kHorizontal ? kStepHorizontal : kStepVertical, index);
  replacements_.push_back(step);
}

void T1_PARSER::AddNode(uint16_t type, const SHORTPOINT* points, int32_t count) {
  NODE_BUFFER node;
  const int32_t n = stack_.masters;
  if (work_->nodeCount == 0 || type == kNodeMove) {
    // A path always starts with a move node holding only the end point.
    node.SetFlags(kNodeMove);
    for (int32_t m = 0; m < n; ++m) node.SetPoint(n, points[(count - 1) * n + m], m, 0);
  } else {
    node.SetFlags(type);
    for (int32_t p = 0; p < count; ++p) {
      for (int32_t m = 0; m < n; ++m) node.SetPoint(n, points[p * n + m], m, p);
    }
  }
  work_->AppendNode(node);
}

void T1_PARSER::AddCurve(const SHORTPOINT first[], const SHORTPOINT second[], const SHORTPOINT end[]) {
  // Point order of a curve node: end, first control, second control.
  SHORTPOINT points[3 * kT1MaxMasters];
  const int32_t n = stack_.masters;
  for (int32_t m = 0; m < n; ++m) {
    points[m] = end[m];
    points[n + m] = first[m];
    points[2 * n + m] = second[m];
  }
  if (work_->nodeCount == 0) {
    AddNode(kNodeMove, end, 1);
    return;
  }
  AddNode(kNodeCubic, points, 3);
}

}  // namespace fontlib
