// Canonical form of a hinting program: deltas cut to one size each, merged and joined back
// into ranges, and the commands sorted by kind with the links, interpolations and middle
// deltas of each axis in dependency order.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/tt_glyph_record.h"
#include "truetype/instruction_sorter.h"
#include "truetype/tt_hint_commands.h"
#include "truetype/tt_interpreter.h"

namespace fontlib {

// The kind order: a code's rank is the last position at which it stands.
const int32_t TTH_COMMAND_ORDER[kTthMnemonicCount] = {0, 0, 0, 0,  0, 0,  0,  0,  0,  0,  7,  5,
                                                      20, 3, 13, 8, 1, 2, 6, 21, 4, 14, 22, 23};

namespace {

// Split deltas cover sizes 0 to 255 at most: no other size is ever asked for, and a stored
// range must not turn into billions of commands.
constexpr int64_t kLastDeltaPpem = 255;

int Order(int64_t a, int64_t b) { return (a > b) - (a < b); }

int32_t SearchRank(int32_t code) {
  for (int32_t i = kTthMnemonicCount - 1; i >= 0; --i) {
    if (TTH_COMMAND_ORDER[i] == code) return i;
  }
  return 0;  // codes without an entry come first
}

// The sorts rank both commands of every comparison: the ranks of the codes are looked up
// once.
int32_t Rank(int32_t code) {
  static const std::vector<int32_t> ranks = [] {
    std::vector<int32_t> table(kTthMnemonicCount);
    for (int32_t c = 0; c < kTthMnemonicCount; ++c) table[static_cast<size_t>(c)] = SearchRank(c);
    return table;
  }();
  return code >= 0 && code < kTthMnemonicCount ? ranks[static_cast<size_t>(code)] : SearchRank(code);
}

bool IsMiddleDelta(int32_t code) { return code == kTthMIDDLEDELTAH || code == kTthMIDDLEDELTAV; }

// A command's place in the kind order: the rank of its code, then for a middle delta its
// point and shift, then its list position. Each rank holds one code or none that is a middle
// delta, so the keys order the commands totally and sorting them gives what a stable sort by
// rank, then by the middle deltas' points and shifts, gives.
struct KindKey {
  int32_t rank, point, shift, position;
  TTH_COMMAND* command;
  bool operator<(const KindKey& o) const {
    return std::tie(rank, point, shift, position) < std::tie(o.rank, o.point, o.shift, o.position);
  }
};

// Puts the list's positions into the sort slot and sorts it by kind.
void SortByKind(ITEMARRAY<TTH_COMMAND*>* commands) {
  thread_local std::vector<KindKey> keys;
  keys.clear();
  for (int32_t i = 0; i < commands->count; ++i) {
    TTH_COMMAND* c = commands->data[i];
    c->parameters[kTthSortSlot] = i;
    const bool delta = IsMiddleDelta(c->code);
    keys.push_back({Rank(c->code), delta ? c->parameters[0] : 0, delta ? c->parameters[1] : 0, i, c});
  }
  std::sort(keys.begin(), keys.end());
  for (int32_t i = 0; i < commands->count; ++i) commands->data[i] = keys[static_cast<size_t>(i)].command;
}

// Merge sort by a comparison that need not be a consistent order (CompareDeltas orders
// deltas by their values and everything else by position): every element is kept, ties
// keep list order.
void SortCommands(std::vector<TTH_COMMAND*>* list, int (*compare)(const TTH_COMMAND*, const TTH_COMMAND*)) {
  std::vector<TTH_COMMAND*>& a = *list;
  std::vector<TTH_COMMAND*> b(a.size());
  for (size_t width = 1; width < a.size(); width *= 2) {
    for (size_t lo = 0; lo < a.size(); lo += 2 * width) {
      const size_t mid = std::min(lo + width, a.size()), hi = std::min(lo + 2 * width, a.size());
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) b[k++] = compare(a[j], a[i]) < 0 ? a[j++] : a[i++];
      while (i < mid) b[k++] = a[i++];
      while (j < hi) b[k++] = a[j++];
    }
    a.swap(b);
  }
}

// Puts the list's positions into the sort slot, sorts it, and puts it back.
void SortProgramList(ITEMARRAY<TTH_COMMAND*>* commands, int (*compare)(const TTH_COMMAND*, const TTH_COMMAND*)) {
  std::vector<TTH_COMMAND*> list(commands->data, commands->data + commands->count);
  for (size_t i = 0; i < list.size(); ++i) list[i]->parameters[kTthSortSlot] = static_cast<int32_t>(i);
  SortCommands(&list, compare);
  std::copy(list.begin(), list.end(), commands->data);
}

// Records the order the sorter emits, from the position of the first command it orders.
class CTTHInstructionSorter : public CTTInstructionSorter {
 public:
  CTTHInstructionSorter(uint32_t pointCount, TTH_INTERPRETER* owner) : CTTInstructionSorter(pointCount), interpreter(owner) {}
  void emit(const INSTRUCTION& instruction) override { Place(instruction.id); }
  void Place(int32_t id) {
    if (base + emitted < static_cast<int32_t>(output->size())) (*output)[base + emitted] = id;
    ++emitted;
  }

  TTH_INTERPRETER* interpreter;
  std::vector<int32_t>* output = nullptr;
  int32_t base = 0;
  int32_t emitted = 0;
};

bool DeltaMatches(const TTH_COMMAND* c, int32_t amount, int32_t first, int32_t last, int32_t tolerance) {
  const int32_t* p = c->parameters;
  if (amount != 0 && p[1] != amount) return false;
  const int64_t lo = static_cast<int64_t>(p[2]) - tolerance, hi = static_cast<int64_t>(p[3]) + tolerance;
  return lo <= first && first <= hi && lo <= last && last <= hi;
}

// FindDelta over the list being rebuilt, looking only at the deltas of one code and point:
// the same answer as a scan of the whole list, without making the passes quadratic in the
// number of deltas.
class DeltaIndex {
 public:
  explicit DeltaIndex(const ITEMARRAY<TTH_COMMAND*>* list) : list_(list) {}
  int32_t Find(int32_t code, int32_t point, int32_t amount, int32_t first, int32_t last, int32_t tolerance) const {
    auto group = groups_.find(Key(code, point));
    if (group == groups_.end()) return -1;
    for (int32_t i : group->second) {
      if (DeltaMatches(list_->data[i], amount, first, last, tolerance)) return i;
    }
    return -1;
  }
  // Records the command just appended to the list.
  void Added() {
    const int32_t i = list_->count - 1;
    const TTH_COMMAND* c = list_->data[i];
    if (IsTthDelta(c->code)) groups_[Key(c->code, c->parameters[0])].push_back(i);
  }

 private:
  static uint64_t Key(int32_t code, int32_t point) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(code)) << 32) | static_cast<uint32_t>(point);
  }
  const ITEMARRAY<TTH_COMMAND*>* list_;
  std::unordered_map<uint64_t, std::vector<int32_t>> groups_;
};

}  // namespace

int CompareDeltas(const TTH_COMMAND* a, const TTH_COMMAND* b) {
  if (IsTthDelta(a->code) && a->code == b->code) {
    for (int32_t j = 0; j < 3; ++j) {
      if (int r = Order(a->parameters[j], b->parameters[j])) return r;
    }
    return 0;
  }
  return Order(a->parameters[kTthSortSlot], b->parameters[kTthSortSlot]);
}

void TTH_INTERPRETER::SortProgram() {
  if (commands.count == 0) return;
  SortByKind(&commands);
  for (const bool horizontal : {true, false}) {
    const int32_t link = horizontal ? kTthSINGLELINKH : kTthSINGLELINKV;
    const int32_t interpolation = horizontal ? kTthINTERPOLATEH : kTthINTERPOLATEV;
    const int32_t delta = horizontal ? kTthMIDDLEDELTAH : kTthMIDDLEDELTAV;
    const int32_t n = commands.count;
    std::vector<int32_t> output(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) output[i] = i;
    CTTHInstructionSorter sorter(static_cast<uint32_t>(unhintedPoints.count), this);
    sorter.output = &output;
    int32_t base = -1;
    // Commands naming a point the sorter has no node for keep their order after the rest.
    std::vector<int32_t> unordered;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t* p = commands.data[i]->parameters;
      const int32_t code = commands.data[i]->code;
      bool registered;
      if (code == link) {
        registered = sorter.addRefNode(i, p[1], p[0]);
      } else if (code == interpolation) {
        registered = sorter.addTwoRefNode(i, p[0], p[1], p[2]);
      } else if (code == delta) {
        registered = sorter.addOneNode(i, p[0]);
      } else {
        continue;
      }
      if (base < 0) base = i;
      if (!registered) unordered.push_back(i);
    }
    if (base < 0) continue;
    sorter.base = base;
    sorter.emitAll();
    for (int32_t id : unordered) sorter.Place(id);
    std::vector<TTH_COMMAND*> reordered(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) reordered[i] = commands.data[output[i]];
    std::copy(reordered.begin(), reordered.end(), commands.data);
  }
}

int32_t TTH_INTERPRETER::FindDelta(int32_t code, int32_t point, int32_t amount, int32_t first, int32_t last,
                                   int32_t tolerance) const {
  for (int32_t i = 0; i < commands.count; ++i) {
    const TTH_COMMAND* c = commands.data[i];
    if (c->code == code && c->parameters[0] == point && DeltaMatches(c, amount, first, last, tolerance)) return i;
  }
  return -1;
}

void TTH_INTERPRETER::NormalizeDeltas() {
  // Without deltas every pass below keeps the list as it is (the sorts order other commands
  // by position alone), so a program without them is left untouched.
  if (std::none_of(commands.data, commands.data + commands.count, [](const TTH_COMMAND* c) { return IsTthDelta(c->code); }))
    return;
  auto takeOut = [this] {
    std::vector<TTH_COMMAND*> list(commands.data, commands.data + commands.count);
    commands.Remove(0, commands.count, false);
    return list;
  };
  // Split: one delta per size; a delta of amount 0 goes.
  for (TTH_COMMAND* c : takeOut()) {
    if (!IsTthDelta(c->code)) {
      AppendCommand(c);
      continue;
    }
    if (c->parameters[1] == 0) {
      delete c;
      continue;
    }
    const int32_t first = c->parameters[2];
    const int64_t last = std::min<int64_t>(c->parameters[3], kLastDeltaPpem);
    c->parameters[3] = first;
    AppendCommand(c);
    for (int64_t size = std::max<int64_t>(static_cast<int64_t>(first) + 1, 0); size <= last; ++size) {
      TTH_COMMAND* one = CreateCommand(c->code);
      one->parameters[0] = c->parameters[0];
      one->parameters[1] = c->parameters[1];
      one->parameters[2] = one->parameters[3] = static_cast<int32_t>(size);
      AppendCommand(one);
    }
  }
  SortProgramList(&commands, CompareDeltas);
  // Merge: one delta per point and size, with the stronger shift.
  DeltaIndex merged(&commands);
  for (TTH_COMMAND* c : takeOut()) {
    const int32_t* p = c->parameters;
    const int32_t found = IsTthDelta(c->code) ? merged.Find(c->code, p[0], 0, p[2], p[3], 0) : -1;
    if (found < 0) {
      AppendCommand(c);
      merged.Added();
      continue;
    }
    int32_t& kept = commands.data[found]->parameters[1];
    kept = p[1] <= 0 ? std::min(kept, p[1]) : std::max(kept, p[1]);
    delete c;
  }
  SortProgramList(&commands, CompareDeltas);
  // Join: neighbouring sizes of one shift become one range.
  DeltaIndex joined(&commands);
  for (TTH_COMMAND* c : takeOut()) {
    const int32_t* p = c->parameters;
    if (IsTthDelta(c->code)) {
      const int32_t found = joined.Find(c->code, p[0], p[1], p[2], p[3], 1);
      if (found >= 0) {
        int32_t* range = commands.data[found]->parameters;
        range[2] = std::min(range[2], p[2]);
        range[3] = std::max(range[3], p[3]);
        delete c;
        continue;
      }
      if (p[1] == 0) {
        delete c;
        continue;
      }
    }
    AppendCommand(c);
    joined.Added();
  }
}

void TTH_INTERPRETER::StoreProgram(GLYPH* g) {
  // A mask glyph keeps its program and its compiled instructions.
  if (g == nullptr || g->maskFlag) return;
  NormalizeDeltas();
  SortProgram();
  int32_t length = 0;
  uint8_t* block = EncodeProgram(&length);
  const bool same = length == g->ttInstructionCount &&
                    (length == 0 || std::memcmp(block, g->ttInstructions, static_cast<size_t>(length)) == 0);
  if (same) {
    std::free(block);
    return;
  }
  if (g->ttGlyph != nullptr) {
    delete[] g->ttGlyph->instructions;
    g->ttGlyph->instructions = nullptr;
    g->ttGlyph->instructionCount = 0;
  }
  FreeBlock(&g->ttInstructions);
  g->ttInstructions = block;
  g->ttInstructionCount = length;
}

void TTH_INTERPRETER::RevalidateZoneAlignments() {
  if (ppem <= 0) return;
  const int32_t n = unhintedPoints.count;
  for (int32_t i = 0; i < commands.count; ++i) {
    TTH_COMMAND* c = commands.data[i];
    const bool top = c->code == kTthALIGNTOP;
    if (!top && c->code != kTthALIGNBOTTOM) continue;
    const int32_t p = c->parameters[0];
    if (p < 0 || p >= n) continue;
    double y = 0;
    if (p < n - 2) y = std::trunc(unhintedPoints.data[p].y / 64.0 * unitsPerEm / ppem);
    const ITEMARRAY<TTH_ZONE>& zones = top ? topZonesFU : bottomZonesFU;
    int32_t zone = -1;
    for (int32_t z = 0; z < zones.count && zone < 0; ++z) {
      const double lo = top ? zones.data[z].position : static_cast<double>(zones.data[z].position) - zones.data[z].width;
      const double hi = top ? static_cast<double>(zones.data[z].position) + zones.data[z].width : zones.data[z].position;
      if (std::min(lo, hi) <= y && y <= std::max(lo, hi)) zone = z;
    }
    if (zone >= 0) {
      c->parameters[1] = zone;
    } else {
      commands.data[i] = new TTH_COMMAND_ALIGNV(p, 0);
      delete c;
    }
  }
}

void TTH_INTERPRETER::RefitLinkStems() {
  for (int32_t i = 0; i < commands.count; ++i) {
    TTH_COMMAND* c = commands.data[i];
    if (c->code < kTthSINGLELINKH || c->code > kTthDOUBLELINKV || c->parameters[2] < 0) continue;
    c->parameters[2] = FindNearestStem(c->IsHorizontal(), c->parameters[0], c->parameters[1]);
  }
}

}  // namespace fontlib
