/*
 * Generates TrueType bytecode: a hinting program for a glyph, plus the font program and the
 * pre-program that readies the CVT. GlyphInstructor fixes points by zones, then hints, then
 * leftover extremes, and marks them as placed so that later steps treat them as settled; IUP
 * interpolates the rest. InstructionAssembler keeps small operands in a list that Assemble writes
 * ahead of the opcodes, so they must be pushed in the order in which the opcodes use them. The
 * context supplies the CVT ranges, tracks the vector state and gathers the size limits.
 */
#include "model/truetype/glyph_instructions.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "model/document/tag_access.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/hints/clusters.h"
#include "model/hints/hint_lists.h"
#include "model/tag_numbers.h"
#include "model/truetype/glyph_objects.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/em_units.h"

namespace {

// Opcodes.
enum : uint8_t {
  kSVTCAy = 0x00, kSVTCAx = 0x01, kSRP0 = 0x10, kSRP1 = 0x11, kSLOOP = 0x17, kRTG = 0x18,
  kCALL = 0x2B, kFDEF = 0x2C, kENDF = 0x2D, kMDAP = 0x2E, kMDAPRound = 0x2F, kIUPy = 0x30,
  kIUPx = 0x31, kSHZ1 = 0x37, kSHPIX = 0x38, kALIGNRP = 0x3C, kMIAPRound = 0x3F, kNPUSHB = 0x40,
  kWCVTP = 0x44, kRCVT = 0x45, kMDGrid = 0x49, kGT = 0x52, kIF = 0x58, kEIF = 0x59, kADD = 0x60,
  kSUB = 0x61, kROUND = 0x68, kSROUND = 0x76, kSCANCTRL = 0x85, kSCANTYPE = 0x8D,
  kPUSHB1 = 0xB0, kPUSHB2 = 0xB1, kPUSHB4 = 0xB3, kPUSHW1 = 0xB8, kPUSHW2 = 0xB9, kPUSHW4 = 0xBB,
  // Both forms make the moved point the new rp0, which AlignNear and the next width placement
  // depend on.
  kMDRP = 0xDD, kMIRP = 0xFD,
};

constexpr uint16_t kPlacedX = 0x800;
constexpr uint16_t kPlacedY = 0x1000;
constexpr uint16_t kMarkTopExtreme = 0x200;
constexpr uint16_t kMarkBottomExtreme = 0x400;
constexpr uint8_t kSround70 = 70;

// The function of the font program: CVT[x] = round(CVT[y]) + sround(CVT[x] - CVT[y]).
constexpr uint8_t kFunctionZero[] = {kFDEF, kSROUND, kRCVT, 0x20, kPUSHB1, 0x03, 0x25, kRCVT, 0x23,
                                     kSUB,  kROUND,  kRTG,  0x23, kROUND,  kADD, kWCVTP, kENDF};

// Pushes of up to four values inline: bytes when every value fits, else words.
void EmitInlinePush(InstructionAssembler& a, std::initializer_list<uint16_t> values) {
  const bool bytes = std::all_of(values.begin(), values.end(), [](uint16_t v) { return v < 256; });
  a.Emit(static_cast<uint8_t>((bytes ? kPUSHB1 : kPUSHW1) + values.size() - 1));
  for (uint16_t v : values) {
    if (!bytes) a.Emit(static_cast<uint8_t>(v >> 8));
    a.Emit(static_cast<uint8_t>(v));
  }
}

ObjRef NewProgram(InstructionAssembler& a, TrueTypeGlyphContext& context) {
  return NewGlyphProgram(a.Assemble(context));
}

// One run of the glyph program generator over a glyph's points.
class GlyphInstructor {
 public:
  GlyphInstructor(ObjRef glyph, TrueTypeGlyphContext& context) : glyph_(glyph), context_(context) {
    points_.resize(size_t(GlyphPointCount(glyph)));
    for (size_t i = 0; i < points_.size(); ++i) GetGlyphPoint(glyph, int32_t(i), points_[i]);
  }

  void Run(ObjRef character) {
    // A glyph program starts with its vectors on the x axis, so the tracked state is reset to
    // match; a state left by the previous glyph could make SetVectors omit a needed SVTCA.
    context_.vector_state = kVectorsX;
    context_.freedom_angle = context_.projection_angle = 0;
    LeftEdge();
    Zones();
    Hints(character);
    TouchExtremes();
    // IUP moves only untouched points, guided by the touched ones, so it must follow every
    // placement. AdvanceBalance can come later because it shifts the whole glyph evenly.
    a_.Emit(kIUPx);
    a_.Emit(kIUPy);
    AdvanceBalance();
    for (size_t i = 0; i < points_.size(); ++i)
      PutGlyphPoint(glyph_, int32_t(i), &points_[i].flags, nullptr, nullptr);
  }

  InstructionAssembler& assembler() { return a_; }

 private:
  bool OnX() const { return (context_.vector_state & 1) != 0; }
  uint16_t PlacedMark() const { return OnX() ? kPlacedX : kPlacedY; }
  int16_t Coord(size_t i, bool x) const { return x ? points_[i].x : points_[i].y; }
  bool OnCurve(size_t i) const { return points_[i].flags & 1; }

  void SetVectors(uint16_t mode) {
    if (context_.vector_state == mode) return;
    const bool x = mode == kVectorsX;
    a_.Emit(x ? kSVTCAx : kSVTCAy);
    context_.freedom_angle = context_.projection_angle = x ? 0 : 90;
    context_.vector_state = mode;
  }

  // Aligns every point not yet placed on the axis, sharing a mark with `mask`, within 2 of
  // v, to the reference point: one looping ALIGNRP when the count fits the push list.
  void AlignNear(int16_t v, uint16_t mask) {
    const bool x = OnX();
    const uint16_t placed = PlacedMark();
    // Remembers where this run of indexes starts, so that the loop count can be put ahead of them:
    // SLOOP takes its operand before ALIGNRP takes the points.
    const size_t at = a_.PushCount();
    int count = 0;
    bool bytes_only = true;
    for (size_t i = 0; i < points_.size(); ++i) {
      GlyphPointRecord& p = points_[i];
      // The unfitted coordinates are compared: for v = 700 a point at 702 joins and one at 703
      // does not.
      if ((p.flags & placed) || !(p.flags & mask) || std::abs(Coord(i, x) - v) > 2) continue;
      a_.Push(static_cast<uint16_t>(i));
      bytes_only = bytes_only && i < 256;
      p.flags |= placed;
      ++count;
    }
    // The loop count is a byte of the push list: more than 255 points take one ALIGNRP each.
    if (bytes_only && count > 2 && count <= 255) {
      a_.InsertPush(at, static_cast<uint8_t>(count));
      a_.Emit(kSLOOP);
      a_.Emit(kALIGNRP);
    } else {
      for (int k = 0; k < count; ++k) a_.Emit(kALIGNRP);
    }
  }

  void Place(size_t point, uint8_t opcode) {
    a_.Push(static_cast<uint16_t>(point));
    a_.Emit(opcode);
    points_[point].flags |= PlacedMark();
  }

  // Moves `point` at the stem width of CVT `entry` from the reference point; a kind without
  // entries has no width to keep, and the point keeps its own distance.
  void PlaceAtWidth(size_t point, int32_t entry) {
    if (entry < 0) {
      a_.Push(static_cast<uint16_t>(point));
      a_.Emit(kMDRP);
    } else {
      a_.Op2(kMIRP, static_cast<uint16_t>(point), static_cast<uint16_t>(entry));
    }
    points_[point].flags |= PlacedMark();
  }

  // Rounds the leftmost on-curve point and shifts the glyph zone by the same amount. No placed
  // mark is set, so a hint may still place that point later. The closing RTG restores grid
  // rounding for the placements that follow.
  void LeftEdge() {
    int32_t best = -1;
    for (size_t i = 0; i < points_.size(); ++i)
      if (OnCurve(i) && (best < 0 || points_[i].x < points_[size_t(best)].x)) best = int32_t(i);
    if (best < 0) return;
    a_.Push(kSround70);
    a_.Emit(kSROUND);
    a_.Push(static_cast<uint16_t>(best));
    a_.Emit(kMDAPRound);
    a_.Push(1);
    a_.Emit(kSHZ1);
    a_.Emit(kRTG);
  }

  void Zones() {
    SetVectors(kVectorsY);
    struct Zone {
      uint32_t kind;
      int16_t low, high;
    };
    std::vector<Zone> zones;
    const ObjRef list = context_.font != kNullObject ? TagObject(context_.font, kTagYZones) : kNullObject;
    const int32_t n = list != kNullObject ? ArrayGetCount(list) : 0;
    for (int32_t i = 0; i < n; ++i) {
      const BlueZoneRecord z = BlueZoneAt(list, i);
      zones.push_back({z.kind, FontToInternalUnitsRounded(z.low), FontToInternalUnitsRounded(z.high)});
    }
    for (size_t i = 0; i < points_.size(); ++i) {
      for (const Zone& z : zones) {
        // AlignNear may already have placed points that this loop has yet to reach, so the mark is
        // tested for each one.
        if (points_[i].flags & kPlacedY) break;
        const int16_t y = points_[i].y;
        if (y < z.low || y > z.high) continue;
        // The zone is represented by its middle, rounded down: -15 to 0 gives -8.
        const int16_t middle = static_cast<int16_t>((z.low + z.high) >> 1);
        int32_t entry = -1;
        uint16_t mark = 0;
        if ((z.kind & 1) && (points_[i].flags & kMarkTopExtreme)) {
          entry = CvtNearest(context_, middle, kCvtTopZones);
          mark = kMarkTopExtreme;
        } else if (!(z.kind & 1) && (points_[i].flags & kMarkBottomExtreme)) {
          entry = CvtNearest(context_, middle, kCvtBottomZones);
          mark = kMarkBottomExtreme;
        }
        if (entry < 0) continue;
        a_.Op2(kMIAPRound, static_cast<uint16_t>(i), static_cast<uint16_t>(entry));
        points_[i].flags |= kPlacedY;
        AlignNear(y, mark);
        break;
      }
    }
    int32_t lowest = -1, highest = -1;
    for (size_t i = 0; i < points_.size(); ++i) {
      if (!OnCurve(i)) continue;
      if (lowest < 0 || points_[i].y < points_[size_t(lowest)].y) lowest = int32_t(i);
      if (highest < 0 || points_[i].y > points_[size_t(highest)].y) highest = int32_t(i);
    }
    // A lowest or highest point that no zone caught is rounded to the grid on its own. In a flat
    // glyph both can be the same point, and the mark set by the first pass then stops the second.
    for (int32_t p : {lowest, highest}) {
      if (p < 0 || (points_[size_t(p)].flags & kPlacedY)) continue;
      Place(size_t(p), kMDAPRound);
      AlignNear(points_[size_t(p)].y, kMarkTopExtreme | kMarkBottomExtreme);
    }
  }

  struct Axis {
    int32_t axis;  // 1 x, 2 y
    uint16_t mask;
    int32_t cluster;
    int32_t kind;
  };

  int16_t PointAt(int16_t value, const Axis& axis) {
    // The search reads the marks placed so far.
    for (size_t i = 0; i < points_.size(); ++i)
      PutGlyphPoint(glyph_, int32_t(i), &points_[i].flags, nullptr, nullptr);
    return FindGlyphPointAt(glyph_, value, axis.axis, 0);
  }

  int32_t WidthEntry(Fixed width, const Axis& axis) {
    const int16_t w = FontToInternalUnitsRounded(FontSnapToCluster(context_.font, width, axis.cluster));
    return CvtNearest(context_, w, axis.kind);
  }

  // Steps 1, 3 and 4 of a stem: the first edge placed (or made the reference), the second
  // at the width from it. False when an edge has no point.
  bool StemEdges(Fixed a, Fixed b, const Axis& axis, bool swap) {
    int16_t ea = FontToInternalUnitsRounded(a), eb = FontToInternalUnitsRounded(b);
    int16_t pa = PointAt(ea, axis), pb = PointAt(eb, axis);
    if (pa < 0 || pb < 0) return false;
    const uint16_t placed = PlacedMark();
    // The second edge is already fixed. A serif stops here, while a stem turns round and works
    // from that edge: for 100 to 180 with only 180 placed, 180 becomes the reference and 100 is
    // moved.
    if (points_[size_t(pb)].flags & placed) {
      if (!swap) return true;
      std::swap(pa, pb);
      std::swap(ea, eb);
      if (points_[size_t(pb)].flags & placed) return true;
    }
    if (points_[size_t(pa)].flags & placed) {
      a_.Push(static_cast<uint16_t>(pa));
      a_.Emit(kSRP0);
    } else {
      Place(size_t(pa), kMDAPRound);
      AlignNear(ea, points_[size_t(pa)].flags & axis.mask);
    }
    PlaceAtWidth(size_t(pb), WidthEntry(std::abs(b - a), axis));
    AlignNear(eb, points_[size_t(pb)].flags & axis.mask);
    return true;
  }

  static Axis StemAxis(uint16_t flags) {
    return (flags & 2) ? Axis{1, 0x6140, 0, kCvtXStems} : Axis{2, 0x6600, 1, kCvtYStems};
  }
  static Axis SerifAxis(uint16_t flags) {
    return (flags & 2) ? Axis{1, 0x140, 2, kCvtXSerifs} : Axis{2, 0x600, 3, kCvtYSerifs};
  }

  // The axis comes from the hint's own flags, but the opcodes and the placed mark follow the
  // current vectors, so Hints must set the vectors that match the list.
  void StemHint(const Hint& h) { StemEdges(h.v[0], h.v[1], StemAxis(h.flags), true); }

  void SerifHint(const Hint& h) {
    const Axis axis = SerifAxis(h.flags);
    if (StemEdges(h.v[0], h.v[2], axis, false)) StemEdges(h.v[1], h.v[3], axis, false);
  }

  // Three x stems with equal outer widths and equally spaced centres keep their symmetry.
  bool ThreeStems(ObjRef list) {
    std::vector<Hint> hints;
    Hint h;
    for (int32_t i = 0; GetNdxHint(list, i, &h); ++i) hints.push_back(h);
    if (hints.size() < 3) return false;
    struct Stem {
      int16_t left, width;
      Fixed doc_width;
    };
    std::vector<Stem> stems;
    for (const Hint& s : hints)
      if (!(s.flags & (kHintConflicts | kHintNoConflictTest)))
        stems.push_back({FontToInternalUnitsRounded(std::min(s.v[0], s.v[1])),
                         FontToInternalUnitsRounded(std::abs(s.v[1] - s.v[0])), std::abs(s.v[1] - s.v[0])});
    if (stems.size() != 3) return false;
    auto order = [&](size_t i, size_t j) {
      if (stems[j].left < stems[i].left) std::swap(stems[i], stems[j]);
    };
    order(0, 1);
    order(1, 2);
    order(0, 1);
    auto centre = [](const Stem& s) { return s.left + (s.width >> 1); };
    // Lefts 100, 310 and 500 with widths 80, 60 and 80 have centres 140, 340 and 540: equal outer
    // widths and two steps of 200, so they pass.
    if (stems[0].width != stems[2].width ||
        centre(stems[1]) - centre(stems[0]) != centre(stems[2]) - centre(stems[1]))
      return false;
    const Axis axis{1, 0x6140, 0, kCvtXStems};
    int16_t p[3], q[3];
    for (int k = 0; k < 3; ++k) {
      // All six points are looked up before any opcode is emitted, so a false result leaves the
      // program untouched and Hints can treat the stems one by one.
      p[k] = PointAt(stems[size_t(k)].left, axis);
      q[k] = PointAt(static_cast<int16_t>(stems[size_t(k)].left + stems[size_t(k)].width), axis);
      if (p[k] < 0 || q[k] < 0) return false;
    }
    const int32_t middle_entry = WidthEntry(stems[1].doc_width, axis);
    const int32_t first_entry = WidthEntry(stems[0].doc_width, axis);
    auto align = [&](int16_t point, int32_t edge) {
      AlignNear(static_cast<int16_t>(edge), points_[size_t(point)].flags & axis.mask);
    };
    const Stem &s1 = stems[0], &s2 = stems[1], &s3 = stems[2];
    Place(size_t(p[1]), kMDAPRound);
    align(p[1], s2.left);
    PlaceAtWidth(size_t(q[1]), middle_entry);
    align(q[1], s2.left + s2.width);
    // Measures from the middle stem's right edge to the third stem's right edge; further down, the
    // two left edges are paired the same way. In the example above both distances are 210, so they
    // round alike.
    Place(size_t(q[2]), kMDRP);
    align(q[2], s3.left + s3.width);
    PlaceAtWidth(size_t(p[2]), first_entry);
    align(p[2], s3.left);
    a_.Push(static_cast<uint16_t>(p[1]));
    a_.Emit(kSRP0);
    Place(size_t(p[0]), kMDRP);
    align(p[0], s1.left);
    PlaceAtWidth(size_t(q[0]), first_entry);
    align(q[0], s1.left + s1.width);
    return true;
  }

  void Hints(ObjRef character) {
    const ObjRef set = character != kNullObject ? TagObject(character, kTagHints) : kNullObject;
    if (set == kNullObject) return;
    auto each = [&](ObjRef list, auto&& body) {
      Hint h;
      for (int32_t i = 0; GetNdxHint(list, i, &h); ++i) body(h);
    };
    // On each axis stems precede serifs, so a serif edge that shares a point with a stem finds it
    // already placed.
    if (ObjRef list = GetHintOfType(set, kHorizontalStemList, 1)) {
      SetVectors(kVectorsY);
      each(list, [&](const Hint& h) { StemHint(h); });
    }
    if (ObjRef list = GetHintOfType(set, kHorizontalSerifList, 1)) {
      SetVectors(kVectorsY);
      each(list, [&](const Hint& h) { SerifHint(h); });
    }
    if (ObjRef list = GetHintOfType(set, kVerticalStemList, 1)) {
      SetVectors(kVectorsX);
      if (!ThreeStems(list)) each(list, [&](const Hint& h) { StemHint(h); });
    }
    if (ObjRef list = GetHintOfType(set, kVerticalSerifList, 1)) {
      SetVectors(kVectorsX);
      each(list, [&](const Hint& h) { SerifHint(h); });
    }
  }

  void TouchExtremes() {
    // Extremes that no zone or hint reached are touched without rounding, so that IUP takes them
    // as fixed ends and does not interpolate them.
    for (const auto& [mode, mask] : {std::pair<uint16_t, uint16_t>{kVectorsX, 0x140}, {kVectorsY, 0x600}}) {
      SetVectors(mode);
      for (size_t i = 0; i < points_.size(); ++i)
        if ((points_[i].flags & mask) && !(points_[i].flags & PlacedMark())) Place(i, kMDAP);
    }
  }

  // When rounding makes the distance from the origin to the leftmost point exceed the
  // distance from the rightmost point to the advance by more than a pixel, the origin moves
  // one pixel, the glyph zone follows, and the origin moves back.
  void AdvanceBalance() {
    // Two phantom points follow the glyph's own: index n is the origin and n + 1 the advance.
    const auto n = static_cast<uint16_t>(points_.size());
    int32_t left = -1, right = -1;
    int16_t left_x = 0x3FFF, right_x = -0x8000;
    for (size_t i = 0; i < points_.size(); ++i) {
      if (!OnCurve(i)) continue;
      if (points_[i].x < left_x) left_x = points_[i].x, left = int32_t(i);
      if (points_[i].x > right_x) right_x = points_[i].x, right = int32_t(i);
    }
    if (left < 0 || right < 0 || left == right) return;
    SetVectors(kVectorsX);
    a_.Op2(kMDGrid, static_cast<uint16_t>(n + 1), static_cast<uint16_t>(right));
    a_.Emit(kROUND);
    // These operands go inline because a rounded distance is already on the stack, and values from
    // the front list would lie beneath it. They bypass Push, hence the count by hand.
    a_.Emit(kPUSHW2);
    for (uint16_t v : {static_cast<uint16_t>(left), n}) {
      a_.Emit(static_cast<uint8_t>(v >> 8));
      a_.Emit(static_cast<uint8_t>(v));
    }
    a_.CountWordPushes(2);
    a_.Emit(kMDGrid);
    a_.Emit(kROUND);
    // The left gap is subtracted from the right gap, in 64ths of a pixel. A right gap of 192 and a
    // left gap of 64 leave 128, which is above 64, so the glyph moves one pixel right.
    a_.Emit(kSUB);
    a_.Emit(kPUSHB1);
    a_.Emit(64);
    a_.Emit(kGT);
    a_.Emit(kIF);
    // When the test fails, the front-list operands of this branch stay on the stack, so nothing
    // that takes operands from that list may follow EIF.
    a_.Op2(kSHPIX, n, 64);
    a_.Push(n);
    a_.Emit(kSRP1);
    a_.Push(1);
    a_.Emit(kSHZ1);
    // As a signed word 0xFFC0 is -64, which takes back the origin's move but not the glyph's.
    a_.Op2(kSHPIX, n, 0xFFC0);
    a_.Emit(kEIF);
  }

  ObjRef glyph_;
  TrueTypeGlyphContext& context_;
  std::vector<GlyphPointRecord> points_;
  InstructionAssembler a_;
};

}  // namespace

// A small value waits in the front list, while a larger one is pushed just ahead of its opcode.
// Either way it is on top when the opcode runs, provided earlier opcodes have used up everything
// pushed before it.
void InstructionAssembler::Push(uint16_t value) {
  if (value < 256) {
    push_list_.push_back(static_cast<uint8_t>(value));
    return;
  }
  Emit(kPUSHW1);
  Emit(static_cast<uint8_t>(value >> 8));
  Emit(static_cast<uint8_t>(value));
  ++word_pushes_;
}

void InstructionAssembler::Op2(uint8_t opcode, uint16_t b, uint16_t c) {
  // The opcode finds c on top and b beneath. If either needs a word both go inline, since the
  // inline one of a split pair would lie on top whatever the order.
  if ((b | c) & 0xFF00) {
    Emit(kPUSHW2);
    for (uint16_t v : {b, c}) {
      Emit(static_cast<uint8_t>(v >> 8));
      Emit(static_cast<uint8_t>(v));
    }
    word_pushes_ += 2;
  } else {
    push_list_.push_back(static_cast<uint8_t>(c));
    push_list_.push_back(static_cast<uint8_t>(b));
  }
  Emit(opcode);
}

std::vector<uint8_t> InstructionAssembler::Assemble(TrueTypeGlyphContext& context) const {
  std::vector<uint8_t> program;
  const size_t n = push_list_.size();
  program.reserve(stream_.size() + n + 2 * ((n + 254) / 255));
  for (size_t done = 0; done < n;) {
    const size_t run = std::min<size_t>(255, n - done);
    program.push_back(kNPUSHB);
    program.push_back(static_cast<uint8_t>(run));
    // The list is written in reverse, so the value pushed first ends on top. A run length is one
    // byte: 300 values make runs of 255 and 45.
    for (size_t k = 0; k < run; ++k) program.push_back(push_list_[n - 1 - done - k]);
    done += run;
  }
  program.insert(program.end(), stream_.begin(), stream_.end());
  context.max_instructions = static_cast<uint16_t>(
      std::max<size_t>(context.max_instructions, std::min<size_t>(program.size(), 0xFFFF)));
  // This is an estimate, not a simulation: the full list plus two slots for each counted word,
  // capped at 16 bits. The context keeps the largest figure across programs.
  context.max_stack = static_cast<uint16_t>(
      std::max<size_t>(context.max_stack, std::min<size_t>(n + 2 * size_t(word_pushes_), 0xFFFF)));
  return program;
}

// Searches only the range of the kind, ties going to the lower index: 90 between entries 80 and
// 100 picks whichever is listed first. No distance is too great, and an empty range gives -1.
int32_t CvtNearest(const TrueTypeGlyphContext& context, int16_t value, int32_t kind) {
  const int32_t first = context.cvt_bounds[kind];
  const int32_t end = std::min<int32_t>(context.cvt_bounds[kind + 1], int32_t(context.cvt.size()));
  int32_t best = -1;
  int32_t best_distance = 0;
  for (int32_t i = first; i < end; ++i) {
    const int32_t d = std::abs(static_cast<int16_t>(context.cvt[size_t(i)] - value));
    if (best < 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

// The coordinate must match exactly and the point must be on the curve. A point with a preferred
// mark wins at once; otherwise the first match is returned, or -1.
int16_t FindGlyphPointAt(ObjRef glyph, int16_t value, int32_t axis, int32_t start) {
  const uint16_t preferred = axis == 1 ? 0x2140 : 0x4600;
  int16_t first = -1;
  const int32_t n = GlyphPointCount(glyph);
  for (int32_t i = std::max(start, 0); i < n; ++i) {
    GlyphPointRecord p;
    GetGlyphPoint(glyph, i, p);
    if (!(p.flags & 1) || (axis == 1 ? p.x : p.y) != value) continue;
    if (p.flags & preferred) return static_cast<int16_t>(i);
    if (first < 0) first = static_cast<int16_t>(i);
  }
  return first;
}

ObjRef InstructGlyph(ObjRef glyph, ObjRef character, TrueTypeGlyphContext& context) {
  context.current_glyph = glyph;
  if (!(context.option_flags & kTTOptionInstruct)) return kNullObject;
  const GlyphInfo info = GetGlyphInfo(glyph);
  const ObjRef set = character != kNullObject ? TagObject(character, kTagHints) : kNullObject;
  const uint16_t hint_flags = set != kNullObject ? GetCharHintFlags(set) : 0;
  if (info.contours <= 0 || (info.contours >= 9 && !(hint_flags & 2))) return kNullObject;
  int16_t last = -1;
  GetNdxEndPt(glyph, info.contours - 1, last);
  if (last + 1 <= 1) return kNullObject;
  GlyphInstructor instructor(glyph, context);
  instructor.Run(character);
  return NewProgram(instructor.assembler(), context);
}

ObjRef FontProgram(TrueTypeGlyphContext& context) {
  InstructionAssembler a;
  // FDEF takes this as the function number; the CALL in PreProgram uses the same 0.
  a.Push(0);
  for (uint8_t op : kFunctionZero) a.Emit(op);
  return NewProgram(a, context);
}

ObjRef PreProgram(TrueTypeGlyphContext& context) {
  const uint32_t flags = context.option_flags;
  if (!(flags & (kTTOptionInstruct | kTTOptionScanTypeSmart))) return kNullObject;
  InstructionAssembler a;
  a.Push((flags & kTTOptionScanTypeDropouts) ? 1 : (flags & kTTOptionScanTypeSmart) ? 0 : 2);
  a.Emit(kSCANTYPE);
  a.Push(0x01FF);
  a.Emit(kSCANCTRL);
  const uint16_t* b = context.cvt_bounds;
  auto round_entry = [&](uint16_t i) {
    a.Push(i);
    a.Emit(kRCVT);
    a.Emit(kROUND);
    a.Push(i);
    a.Emit(kWCVTP);
  };
  for (uint16_t i = 0; i < b[2]; ++i) round_entry(i);
  for (uint16_t i = b[4]; i < b[7]; ++i) round_entry(i);
  for (int kind : {kCvtXStems, kCvtYStems}) {
    for (uint16_t i = b[kind] + 1; i < b[kind + 1]; ++i) {
      // CALL takes the 0, SROUND the 70 and RCVT the index of the kind's first entry, while i
      // stays at the bottom until WCVTP stores the result there.
      EmitInlinePush(a, {i, b[kind], kSround70, 0});
      a.Emit(kCALL);
    }
  }
  // The first entry of each stem kind is rounded last, because the calls above subtract its
  // unrounded value from the others; rounding it sooner would change those differences.
  for (int kind : {kCvtXStems, kCvtYStems}) {
    if (b[kind] >= b[kind + 1]) continue;
    EmitInlinePush(a, {b[kind], b[kind]});
    a.Emit(kRCVT);
    a.Emit(kROUND);
    a.Emit(kWCVTP);
  }
  return NewProgram(a, context);
}
