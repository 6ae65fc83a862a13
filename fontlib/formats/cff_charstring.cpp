// The Type 2 charstring interpreter of the CFF reader: one run builds a glyph's outline for
// every master, its stems and hint replacement groups, its advance and the two components of
// an accented endchar. Without a glyph it computes the operands of a DICT key. Values keep
// one number per master; blend turns a base and its deltas into per-master values.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bytes/reader.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/cff_reader.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "sfnt/cff_data.h"

namespace fontlib {

namespace {

constexpr int32_t kMaxSubrDepth = 10;

enum : int32_t {
  kHstem = 1, kVstem = 3, kVmoveto = 4, kRlineto = 5, kHlineto = 6, kVlineto = 7, kRrcurveto = 8,
  kCallsubr = 10, kReturn = 11, kEscape = 12, kEndchar = 14, kBlend = 16, kHstemhm = 18, kHintmask = 19,
  kCntrmask = 20, kRmoveto = 21, kHmoveto = 22, kVstemhm = 23, kRcurveline = 24, kRlinecurve = 25,
  kVvcurveto = 26, kHhcurveto = 27, kShortInt = 28, kCallgsubr = 29, kVhcurveto = 30, kHvcurveto = 31,
};
// Escaped operators, as 1000 + the second byte.
enum : int32_t {
  kAnd = 1003, kOr = 1004, kNot = 1005, kStore = 1008, kAbs = 1009, kAdd = 1010, kSub = 1011, kDiv = 1012,
  kLoad = 1013, kNeg = 1014, kEq = 1015, kDrop = 1018, kPut = 1020, kGet = 1021, kIfelse = 1022,
  kRandom = 1023, kMul = 1024, kSqrt = 1026, kDup = 1027, kExch = 1028, kIndex = 1029, kRoll = 1030,
  kHflex = 1034, kFlex = 1035, kHflex1 = 1036, kFlex1 = 1037,
};

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
int16_t Low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF)); }
int32_t Truncated(double v) {
  if (!std::isfinite(v) || std::fabs(v) >= 2147483648.0) return 0;
  return static_cast<int32_t>(v);
}

bool IsPathOperator(int32_t op) {
  switch (op) {
    case kRmoveto: case kHmoveto: case kVmoveto: case kRlineto: case kHlineto: case kVlineto:
    case kRrcurveto: case kRcurveline: case kRlinecurve: case kVvcurveto: case kHhcurveto:
    case kVhcurveto: case kHvcurveto: case kHflex: case kFlex: case kHflex1: case kFlex1:
      return true;
    default:
      return false;
  }
}

}  // namespace

void CFF_READER::Add(int32_t m, int64_t dx, int64_t dy) {
  current_[m][0] = Wrap(current_[m][0] + dx);
  current_[m][1] = Wrap(current_[m][1] + dy);
}

int32_t CFF_READER::RunGlyph(GLYPH* glyph, std::span<const uint8_t> bytes) {
  const int32_t result = BuildGlyph(glyph, bytes, 0);
  GiveNodes(glyph, false);
  return result;
}

int32_t CFF_READER::BuildGlyph(GLYPH* glyph, std::span<const uint8_t> bytes, uint32_t reserve) {
  builtNodes_ = 0;
  nodesBefore_ = glyph->nodeCount;
  usedBefore_ = glyph->usedBytes;
  block_ = glyph->PlanBlock();
  block_.Reserve(reserve);
  for (auto& point : current_) point[0] = point[1] = 0;
  hStems_ = vStems_ = 0;
  endFlag_ = 0;
  callDepth_ = 0;
  const std::vector<int32_t>* widths =
      fdIndex >= 0 && static_cast<size_t>(fdIndex) < defaultWidths.size() ? &defaultWidths[static_cast<size_t>(fdIndex)] : nullptr;
  for (int32_t m = 0; m < glyph->masters && m < kCffMaxMasters; ++m) {
    glyph->advances[m].x = Low16(widths != nullptr && static_cast<size_t>(m) < widths->size() ? (*widths)[static_cast<size_t>(m)] : 0);
  }
  SetData(bytes);
  return ReadCharstring(glyph);
}

int32_t CFF_READER::ReadGlyphHinted(GLYPH* glyph, std::span<const uint8_t> bytes) {
  struct OnDemand {
    bool& flag;
    explicit OnDemand(bool& f) : flag(f) { flag = true; }
    ~OnDemand() { flag = false; }
  } onDemand(hintsOnDemand_);
  return BuildGlyph(glyph, bytes, kNodeReserve);
}

HINTS* CFF_READER::HintsOf(GLYPH* glyph) {
  if (glyph->hints == nullptr && hintsOnDemand_) glyph->hints = new HINTS(masters);
  return glyph->hints;
}

void CFF_READER::TakeWidth(GLYPH* glyph) {
  if (depth_ == 0) return;
  if (glyph != nullptr) {
    const std::vector<int32_t>* widths =
        fdIndex >= 0 && static_cast<size_t>(fdIndex) < nominalWidths.size() ? &nominalWidths[static_cast<size_t>(fdIndex)] : nullptr;
    for (int32_t m = 0; m < glyph->masters && m < kCffMaxMasters; ++m) {
      int32_t nominal = widths != nullptr && static_cast<size_t>(m) < widths->size() ? (*widths)[static_cast<size_t>(m)] : 0;
      glyph->advances[m].x = Low16(Wrap(int64_t{nominal} + stack_[0].perMaster[m]));
    }
  }
  depth_ = 0;
}

int32_t CFF_READER::ReadCharstring(GLYPH* glyph) {
  const std::span<const uint8_t> data = data_;
  const uint8_t* const bytes = data.data();
  const size_t size = data.size();
  const bool severalMasters = masters > 1;
  for (;;) {
    // A run of operands, decoded with the position, the stack depth and the budget held here
    // and handed back before the operator that ends the run. Every token, operand or
    // operator, spends one unit of the budget.
    size_t at = at_;
    int32_t depth = depth_;
    int64_t budget = budget_;
    int32_t status = 0;
    for (;;) {
      if (at >= size) {
        status = kCffEndOfData;
        break;
      }
      if (--budget < 0) {
        status = kCffOverBudget;
        break;
      }
      const uint8_t b = bytes[at];
      if (b < 32 && b != kShortInt) break;  // an operator
      ++at;
      int32_t value = 0;
      double real = 0;
      if (ReadType1Integer(data, &at, b, &value)) [[likely]] {
        if (b != 255) [[likely]] {
          real = value;
        } else {
          // Lead 255 is no integer but a 16.16 number: its four bytes read as an integer.
          real = value / 65536.0;
          value = RoundNearestClamped(real);
        }
      } else {
        status = kCffEndOfData;
        break;
      }
      if (!PushOnto(depth, severalMasters, value, real)) {
        status = kCffStackFull;
        break;
      }
    }
    at_ = at;
    depth_ = depth;
    budget_ = budget;
    if (status != 0) {
      if (status == kCffOverBudget) endFlag_ = 1;
      return status;
    }
    const uint8_t b = bytes[at_++];
    int32_t op = b;
    if (b == kEscape) {
      if (at_ >= size) return kCffEndOfData;
      op = 1000 + bytes[at_++];
    }
    if (glyph == nullptr && (IsPathOperator(op) || op == kHstem || op == kVstem || op == kHstemhm ||
                             op == kVstemhm || op == kHintmask || op == kCntrmask || op == kCallsubr ||
                             op == kCallgsubr)) {
      depth_ = 0;
      continue;
    }
    int32_t result = 0;
    switch (op) {
      case kReturn:
        if (glyph == nullptr) {
          depth_ = 0;
          continue;
        }
        return 0;
      case kEndchar:
        return EndChar(glyph);
      case kHstem:
      case kHstemhm:
        result = Stems(glyph, kHorizontal);
        break;
      case kVstem:
      case kVstemhm:
        result = Stems(glyph, kVertical);
        break;
      case kHintmask:
      case kCntrmask:
        result = HintMask(glyph, op == kHintmask);
        break;
      case kCallsubr:
      case kCallgsubr:
        result = CallSubr(glyph, op == kCallgsubr);
        if (result < 0 || endFlag_) return result < 0 ? result : depth_;
        continue;
      case kBlend: {
        int32_t n = 0;
        if (Pop(&n, nullptr) < 0) return kCffStackEmpty;
        result = Blend(n);
        break;
      }
      case kRmoveto: case kHmoveto: case kVmoveto: case kRlineto: case kHlineto: case kVlineto:
      case kRrcurveto: case kRcurveline: case kRlinecurve: case kVvcurveto: case kHhcurveto:
      case kVhcurveto: case kHvcurveto:
        result = PathOperator(glyph, op);
        break;
      case kHflex: case kFlex: case kHflex1: case kFlex1:
        result = Flex(glyph, op);
        break;
      default:
        result = Arithmetic(op);
    }
    if (result < 0) return result;
  }
}

int32_t CFF_READER::EndChar(GLYPH* glyph) {
  endFlag_ = 1;
  // Inside a DICT the values left are the operands of the next key.
  if (glyph == nullptr) return depth_;
  if (depth_ >= 4) {
    const int32_t base = depth_ - 4;
    if (glyph->components == nullptr) glyph->components = new GlyphComponents();
    COMPONENT first, second;
    first.Init();
    second.Init();
    // The codes are standard-encoding codes until the reader turns them into glyph indexes.
    first.glyph = stack_[base + 2].integer;
    second.glyph = stack_[base + 3].integer;
    for (int32_t m = 0; m < masters; ++m) second.offsets[m] = SHORTPOINT(Value(base, m), Value(base + 1, m));
    glyph->components->Append(&first, 1);
    glyph->components->Append(&second, 1);
    depth_ = base;
  }
  TakeWidth(glyph);
  return depth_;
}

int32_t CFF_READER::Stems(GLYPH* glyph, int32_t direction) {
  const int32_t odd = depth_ % 2;
  HINTS* hints = depth_ / 2 > 0 ? HintsOf(glyph) : glyph->hints;
  int32_t position[kCffMaxMasters] = {}, width[kCffMaxMasters] = {};
  for (int32_t k = 0; k < depth_ / 2; ++k) {
    const int32_t delta = odd + 2 * k;
    // The stem's entry holds a value for each of its masters, zeros past the font's.
    STEM* slot = nullptr;
    int32_t slots = 0;
    if (hints != nullptr) {
      HINTS_STEMS* list = hints->Stems(direction);
      slot = list->At(list->count);
      slots = list->itemsPerEntry;
    }
    for (int32_t m = 0; m < masters; ++m) {
      position[m] = Low16(Wrap(int64_t{position[m]} + width[m] + Value(delta, m)));
      width[m] = Low16(Value(delta + 1, m));
      if (m < slots) slot[m] = STEM{static_cast<int16_t>(position[m]), static_cast<int16_t>(width[m])};
    }
    for (int32_t m = masters; m < slots; ++m) slot[m] = STEM{0, 0};
    ++(direction == kHorizontal ? hStems_ : vStems_);
  }
  depth_ = odd;
  TakeWidth(glyph);
  return 0;
}

int32_t CFF_READER::HintMask(GLYPH* glyph, bool keep) {
  if (depth_ > 0) Stems(glyph, kVertical);
  const int32_t stems = hStems_ + vStems_;
  const int32_t bytes = (stems + 7) / 8;
  HINTS* hints = keep ? HintsOf(glyph) : nullptr;
  HintProgram* program = hints != nullptr ? &hints->program : nullptr;
  if (program != nullptr) {
    program->At(program->count)->Set(kStepGroup, nodesBefore_ + builtNodes_);
  }
  for (int32_t j = 0; j < bytes; ++j) {
    if (at_ >= data_.size()) return kCffEndOfData;
    const uint8_t mask = data_[at_++];
    if (program == nullptr) continue;
    // The set bits, first bit (stem 8j) first.
    for (uint32_t rest = mask; rest != 0;) {
      const int32_t bit = std::countl_zero(static_cast<uint8_t>(rest));
      rest &= ~(0x80u >> bit);
      const int32_t s = 8 * j + bit;
      // Bits past the declared stems name nothing and are not kept.
      if (s >= stems) break;
      // Written in place: the program grows exactly as appending one step would grow it.
      HINTSTEP* step = program->At(program->count);
      if (s < hStems_) {
        step->Set(kStepHorizontal, s);
      } else {
        step->Set(kStepVertical, s - hStems_);
      }
    }
  }
  depth_ = 0;
  return 0;
}

int32_t CFF_READER::CallSubr(GLYPH* glyph, bool global) {
  int32_t number = 0;
  if (Pop(&number, nullptr) < 0) return kCffStackEmpty;
  const CFF_INDEX* index = &globalSubrs;
  int32_t bias = globalBias;
  if (!global) {
    if (fdIndex < 0 || static_cast<size_t>(fdIndex) >= localSubrs.size() || !localSubrs[static_cast<size_t>(fdIndex)]) {
      endFlag_ = 1;
      return kCffBadSubr;
    }
    index = localSubrs[static_cast<size_t>(fdIndex)].get();
    bias = localBias[static_cast<size_t>(fdIndex)];
  }
  const int64_t subr = int64_t{number} + bias;
  if (subr < 0 || subr >= index->Count()) {
    endFlag_ = 1;
    return kCffBadSubr;
  }
  if (callDepth_ >= kMaxSubrDepth) {
    endFlag_ = 1;
    return kCffTooDeep;
  }
  const std::span<const uint8_t> saved = data_;
  const size_t savedAt = at_;
  SetData(index->Item(static_cast<int32_t>(subr)));
  ++callDepth_;
  int32_t result = ReadCharstring(glyph);
  --callDepth_;
  if (result < 0) {
    endFlag_ = 1;
    return result;
  }
  if (endFlag_) return depth_;
  data_ = saved;
  at_ = savedAt;
  return 0;
}

int32_t CFF_READER::Blend(int32_t n) {
  if (n < 0) return kCffNegativeBlend;
  const int64_t k = masters;
  if (int64_t{n} * k > depth_) return kCffStackEmpty;
  const int32_t base = depth_ - static_cast<int32_t>(n * k);
  for (int32_t i = 0; i < n; ++i) {
    CFF_OPERAND& e = stack_[base + i];
    for (int32_t j = 1; j < k; ++j) {
      e.perMaster[j] = Wrap(int64_t{e.perMaster[j]} + stack_[base + n + (k - 1) * i + (j - 1)].integer);
    }
    if (font != nullptr) {
      double sum = 0;
      for (int32_t j = 0; j < k; ++j) sum += e.perMaster[j] * *font->info.weights.XWeight(j);
      e.real = sum;
      e.integer = Truncated(sum);
    }
  }
  depth_ = base + n;
  return n;
}

template <bool kOneMaster>
void CFF_READER::AppendNode(GLYPH* glyph, uint16_t type, const int32_t (*points)[kCffMaxMasters][2], int32_t count) {
  const int32_t n = kOneMaster ? 1 : std::min(glyph->masters, kCffMaxMasters);
  // An outline always starts with a move node.
  if (nodesBefore_ + builtNodes_ == 0 && type != kNodeMove) {
    type = kNodeMove;
    count = 1;
  }
  const int32_t size = NODE::SizeFor(type, kOneMaster ? 1 : glyph->masters);
  // Where the node goes in the reader's bytes: after the nodes built before it.
  const size_t at = static_cast<size_t>(block_.used - usedBefore_);
  if (!block_.Take(size)) return;
  if (at + static_cast<size_t>(size) > built_.size()) {
    built_.resize(std::max<size_t>(2 * built_.size(), at + static_cast<size_t>(size)));
  }
  // Written in place: every byte of the new node is set below.
  NODE* node = reinterpret_cast<NODE*>(built_.data() + at);
  node->SetFlags(type);
  lastBuilt_ = static_cast<uint32_t>(at);
  ++builtNodes_;
  for (int32_t p = 0; p < count; ++p) {
    for (int32_t m = 0; m < n; ++m) node->SetPoint(n, SHORTPOINT(Low16(points[p][m][0]), Low16(points[p][m][1])), m, p);
  }
}

void CFF_READER::GiveNodes(GLYPH* glyph, bool compact) {
  glyph->AppendLaidOut(block_, built_.data(), builtNodes_, lastBuilt_, compact);
}

int32_t CFF_READER::PathOperator(GLYPH* glyph, int32_t op) {
  // Nearly every font has one master: its loops over the masters are made for one alone.
  if (masters == 1 && glyph->masters == 1) return PathOperatorFor<true>(glyph, op);
  return PathOperatorFor<false>(glyph, op);
}

template <bool kOneMaster>
int32_t CFF_READER::PathOperatorFor(GLYPH* glyph, int32_t op) {
  const int32_t n = kOneMaster ? 1 : masters;
  int32_t points[3][kCffMaxMasters][2];
  auto snapshot = [&](int32_t p) {
    for (int32_t m = 0; m < n; ++m) {
      points[p][m][0] = current_[m][0];
      points[p][m][1] = current_[m][1];
    }
  };
  auto move = [&]() {
    snapshot(0);
    AppendNode<kOneMaster>(glyph, kNodeMove, points, 1);
  };
  auto line = [&]() {
    snapshot(0);
    AppendNode<kOneMaster>(glyph, kNodeLine, points, 1);
  };
  // A curve from operand `at` on: the first control point by (dx1, dy1) with each delta an
  // operand index or -1 for none, and so on.
  auto curve = [&](int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t dx3, int32_t dy3) {
    auto v = [&](int32_t i, int32_t m) -> int64_t { return i < 0 ? 0 : Value(i, m); };
    for (int32_t m = 0; m < n; ++m) Add(m, v(dx1, m), v(dy1, m));
    snapshot(1);
    for (int32_t m = 0; m < n; ++m) Add(m, v(dx2, m), v(dy2, m));
    snapshot(2);
    for (int32_t m = 0; m < n; ++m) Add(m, v(dx3, m), v(dy3, m));
    snapshot(0);
    AppendNode<kOneMaster>(glyph, kNodeCubic, points, 3);
  };
  const int32_t d = depth_;
  switch (op) {
    case kRmoveto:
      if (d < 2) return kCffStackEmpty;
      for (int32_t m = 0; m < n; ++m) Add(m, Value(d - 2, m), Value(d - 1, m));
      move();
      depth_ -= 2;
      TakeWidth(glyph);
      return 0;
    case kHmoveto:
    case kVmoveto:
      if (d < 1) return kCffStackEmpty;
      for (int32_t m = 0; m < n; ++m) Add(m, op == kHmoveto ? Value(d - 1, m) : 0, op == kVmoveto ? Value(d - 1, m) : 0);
      move();
      depth_ -= 1;
      TakeWidth(glyph);
      return 0;
    case kRlineto:
      for (int32_t k = 0; k < d / 2; ++k) {
        for (int32_t m = 0; m < n; ++m) Add(m, Value(2 * k, m), Value(2 * k + 1, m));
        line();
      }
      break;
    case kHlineto:
    case kVlineto:
      for (int32_t k = 0; k < d; ++k) {
        const bool horizontal = (k % 2 == 0) == (op == kHlineto);
        for (int32_t m = 0; m < n; ++m) Add(m, horizontal ? Value(k, m) : 0, horizontal ? 0 : Value(k, m));
        line();
      }
      break;
    case kRrcurveto:
      for (int32_t k = 0; k < d / 6; ++k) {
        const int32_t a = 6 * k;
        curve(a, a + 1, a + 2, a + 3, a + 4, a + 5);
      }
      break;
    case kRcurveline:
      if (d < 2) return kCffStackEmpty;
      for (int32_t k = 0; k < (d - 2) / 6; ++k) {
        const int32_t a = 6 * k;
        curve(a, a + 1, a + 2, a + 3, a + 4, a + 5);
      }
      for (int32_t m = 0; m < n; ++m) Add(m, Value(d - 2, m), Value(d - 1, m));
      line();
      break;
    case kRlinecurve:
      if (d < 6) return kCffStackEmpty;
      for (int32_t k = 0; k < (d - 6) / 2; ++k) {
        for (int32_t m = 0; m < n; ++m) Add(m, Value(2 * k, m), Value(2 * k + 1, m));
        line();
      }
      curve(d - 6, d - 5, d - 4, d - 3, d - 2, d - 1);
      break;
    case kVvcurveto:
    case kHhcurveto: {
      const int32_t first = d % 2;
      const bool vertical = op == kVvcurveto;
      for (int32_t k = 0; k < (d - first) / 4; ++k) {
        const int32_t a = first + 4 * k;
        // An odd first operand goes across the direction of travel of the first curve.
        const int32_t across = k == 0 && first ? 0 : -1;
        if (vertical) {
          curve(across, a, a + 1, a + 2, -1, a + 3);
        } else {
          curve(a, across, a + 1, a + 2, a + 3, -1);
        }
      }
      break;
    }
    case kVhcurveto:
    case kHvcurveto:
      for (int32_t k = 0; k < d / 4; ++k) {
        const int32_t a = 4 * k;
        const bool startsVertical = (k % 2 == 0) == (op == kVhcurveto);
        // The last operand of a depth of 4k + 5 ends the last curve off its axis.
        const int32_t extra = k == d / 4 - 1 && d % 4 == 1 ? d - 1 : -1;
        if (startsVertical) {
          curve(-1, a, a + 1, a + 2, a + 3, extra);
        } else {
          curve(a, -1, a + 1, a + 2, extra, a + 3);
        }
      }
      break;
    default:
      break;
  }
  depth_ = 0;
  return 0;
}

int32_t CFF_READER::Flex(GLYPH* glyph, int32_t op) {
  const int32_t n = masters;
  const int32_t need = op == kHflex ? 7 : op == kFlex ? 13 : op == kHflex1 ? 9 : 11;
  if (depth_ < need) return kCffStackEmpty;
  const int32_t a = depth_ - need;  // the operands are the top ones
  int32_t start[kCffMaxMasters][2];
  for (int32_t m = 0; m < n; ++m) {
    start[m][0] = current_[m][0];
    start[m][1] = current_[m][1];
  }
  int32_t points[3][kCffMaxMasters][2];
  auto snapshot = [&](int32_t p) {
    for (int32_t m = 0; m < n; ++m) {
      points[p][m][0] = current_[m][0];
      points[p][m][1] = current_[m][1];
    }
  };
  auto v = [&](int32_t i, int32_t m) -> int64_t { return i < 0 ? 0 : Value(a + i, m); };
  auto step = [&](int32_t p, int32_t dx, int32_t dy) {
    for (int32_t m = 0; m < n; ++m) Add(m, v(dx, m), v(dy, m));
    snapshot(p);
  };
  auto emit = [&]() { AppendNode<false>(glyph, kNodeCubic, points, 3); };
  switch (op) {
    case kHflex:
      step(1, 0, -1), step(2, 1, 2), step(0, 3, -1), emit();
      step(1, 4, -1);
      for (int32_t m = 0; m < n; ++m) Add(m, v(5, m), -v(2, m));
      snapshot(2);
      for (int32_t m = 0; m < n; ++m) {
        Add(m, v(6, m), 0);
        current_[m][1] = start[m][1];
      }
      snapshot(0), emit();
      break;
    case kFlex:
      step(1, 0, 1), step(2, 2, 3), step(0, 4, 5), emit();
      step(1, 6, 7), step(2, 8, 9), step(0, 10, 11), emit();
      break;
    case kHflex1:
      step(1, 0, 1), step(2, 2, 3), step(0, 4, -1), emit();
      step(1, 5, -1), step(2, 6, 7);
      for (int32_t m = 0; m < n; ++m) {
        Add(m, v(8, m), 0);
        current_[m][1] = start[m][1];
      }
      snapshot(0), emit();
      break;
    default:  // flex1
      step(1, 0, 1), step(2, 2, 3), step(0, 4, 5), emit();
      step(1, 6, 7), step(2, 8, 9);
      for (int32_t m = 0; m < n; ++m) {
        const int64_t dx = std::llabs(int64_t{current_[m][0]} - start[m][0]);
        const int64_t dy = std::llabs(int64_t{current_[m][1]} - start[m][1]);
        if (dy < dx) {
          Add(m, v(10, m), 0);
          current_[m][1] = start[m][1];
        } else {
          Add(m, 0, v(10, m));
          current_[m][0] = start[m][0];
        }
      }
      snapshot(0), emit();
      if (decoderCopy_) {
        flexSeen_ = true;
      } else if (font != nullptr) {
        font->info.flex = 1;
      }
      break;
  }
  depth_ = 0;
  return 0;
}

int32_t CFF_READER::Arithmetic(int32_t op) {
  auto need = [this](int32_t k) { return depth_ >= k; };
  const CFF_OPERAND* top = depth_ > 0 ? &stack_[depth_ - 1] : nullptr;
  const CFF_OPERAND* below = depth_ > 1 ? &stack_[depth_ - 2] : nullptr;
  switch (op) {
    case kAnd: case kOr: case kEq: case kAdd: case kSub: case kMul: case kDiv: case kExch: {
      if (!need(2)) return kCffStackEmpty;
      const CFF_OPERAND a = *below, b = *top;
      depth_ -= 2;
      switch (op) {
        case kAnd: return PushInt(a.integer != 0 && b.integer != 0);
        case kOr: return PushInt(a.integer != 0 || b.integer != 0);
        case kEq: return PushInt(a.real == b.real);
        case kAdd: return Push(Wrap(int64_t{a.integer} + b.integer), a.real + b.real);
        case kSub: return Push(Wrap(int64_t{a.integer} - b.integer), a.real - b.real);
        case kMul: return Push(Wrap(int64_t{a.integer} * b.integer), a.real * b.real);
        case kDiv:
          if (b.real == 0) return kCffDivideByZero;
          return Push(b.integer == 0 ? a.integer : Wrap(int64_t{a.integer} / b.integer), a.real / b.real);
        default:
          stack_[depth_] = b;
          stack_[depth_ + 1] = a;
          depth_ += 2;
          return 0;
      }
    }
    case kDup:
      if (!need(1)) return kCffStackEmpty;
      if (depth_ >= kCffStackDepth) return kCffStackFull;
      stack_[depth_] = *top;
      return ++depth_;
    case kNot: case kAbs: case kNeg: case kSqrt: case kDrop: {
      if (!need(1)) return kCffStackEmpty;
      const CFF_OPERAND a = *top;
      --depth_;
      switch (op) {
        case kNot: return PushInt(a.integer == 0);
        case kAbs: return Push(Wrap(std::llabs(int64_t{a.integer})), std::fabs(a.real));
        case kNeg: return Push(Wrap(-int64_t{a.integer}), -a.real);
        case kSqrt:
          if (a.real < 0) return kCffNegativeRoot;
          return PushReal(std::sqrt(a.real));
        default:
          return 0;
      }
    }
    case kStore:
      if (!need(4)) return kCffStackEmpty;
      depth_ -= 4;
      return 0;
    case kLoad:
      if (!need(3)) return kCffStackEmpty;
      depth_ -= 3;
      return 0;
    case kPut: {
      sharedStateUsed_ = true;
      if (!need(2)) return kCffStackEmpty;
      const int32_t i = top->integer;
      const CFF_OPERAND value = *below;
      depth_ -= 2;
      if (i >= 0 && i < kCffStackDepth) transient_[i] = Transient{value.integer, value.real};
      return 0;
    }
    case kGet: {
      sharedStateUsed_ = true;
      if (!need(1)) return kCffStackEmpty;
      const int32_t i = top->integer;
      --depth_;
      if (i < 0 || i >= kCffStackDepth) return kCffTransientIndex;
      return Push(transient_[i].integer, transient_[i].real);
    }
    case kIfelse: {
      if (!need(4)) return kCffStackEmpty;
      const CFF_OPERAND* e = &stack_[depth_ - 4];
      const int32_t chosen = e[2].real <= e[3].real ? e[0].integer : e[1].integer;
      depth_ -= 4;
      return PushInt(chosen);
    }
    case kRandom:
      sharedStateUsed_ = true;
      randomState_ = randomState_ * 1103515245u + 12345u;
      return PushReal(((randomState_ >> 16) & 0x7FFF) / 32767.0);
    case kIndex: {
      if (!need(1)) return kCffStackEmpty;
      const int32_t i = std::max(top->integer, 0);
      --depth_;
      if (i >= depth_) return kCffStackEmpty;
      stack_[depth_] = stack_[depth_ - 1 - i];
      ++depth_;
      return 0;
    }
    case kRoll: {
      if (!need(2)) return kCffStackEmpty;
      const int32_t j = top->integer, count = below->integer;
      depth_ -= 2;
      if (count < 0) return kCffNegativeRoll;
      if (count > depth_) return kCffStackEmpty;
      if (count == 0) return 0;
      // After `count` single steps every entry has wrapped once; more steps only rotate.
      const int64_t turns = std::llabs(int64_t{j});
      const int64_t steps = std::min<int64_t>(turns, count + turns % count);
      CFF_OPERAND* group = &stack_[depth_ - count];
      for (int64_t s = 0; s < steps; ++s) {
        CFF_OPERAND moved;
        if (j > 0) {
          moved = group[count - 1];
          std::copy_backward(group, group + count - 1, group + count);
          group[0] = moved;
        } else {
          moved = group[0];
          std::copy(group + 1, group + count, group);
          group[count - 1] = moved;
        }
        CFF_OPERAND& wrapped = j > 0 ? group[0] : group[count - 1];
        for (int32_t& value : wrapped.perMaster) value = wrapped.integer;
      }
      return 0;
    }
    default:
      return 0;  // operators without a meaning here leave the stack as it is
  }
}

}  // namespace fontlib
