/*
 * Copies metrics and kerning values between glyphs that share an equivalence class.
 * ApplyMetricEquivalences runs a MetricPass over the classes of a list; a pass carries a changed
 * member back to the base, then the base out to the members, and calls ApplyMetricEquivalences
 * again for members that really changed. The kMetEquWorking flag on a class stops cycles until the
 * outermost call ends, and kGlyphChangedMark on a member tells the pass which glyphs to follow.
 * Kerning needs no marks, because KernEquPropagatePair walks the rows once and does not follow its
 * own copies.
 */
#include "app/metrics/equivalence_propagation.h"

#include <algorithm>
#include <vector>

#include "app/metrics/equivalence_files.h"
#include "model/document/doc_manager.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"
#include "model/document/metric_equivalence.h"
#include "runtime/collections/mlist.h"

namespace app::metrics {
namespace {

// The member codes of a class, ranges expanded; the base is not a member.
std::vector<uint16_t> MembersOf(ObjRef item) {
  std::vector<uint16_t> codes;
  MEEachEquChar(
      item,
      [](uint16_t start, uint16_t end, void* data, ObjRef) {
        auto& out = *static_cast<std::vector<uint16_t>*>(data);
        // The counter is wider than the codes: a uint16_t would wrap from 0xFFFF to 0 and a range
        // ending there would not stop.
        for (uint32_t c = start; c <= end; ++c) out.push_back(static_cast<uint16_t>(c));
      },
      &codes);
  return codes;
}

int32_t SizeOf(ObjRef list) { return list == kNullObject ? 0 : MListSize(list); }

// A glyph whose metrics a propagation changed, until its classes have followed.
constexpr uint32_t kGlyphChangedMark = 0x80000000u;
// Nesting of ApplyMetricEquivalences (chains and propagation inside propagation share it).
int g_metric_depth = 0;

ObjRef GlyphOf(ObjRef font, int32_t code) {
  bool created = false;
  return FontGetChar(font, code, &created, true);
}

Rect BoxOf(ObjRef glyph, Fixed advance) {
  Rect box{};
  CharGetBBox(glyph, &box);
  // A glyph with an empty box gets one from 0 to its advance, so both side bearings come out as 0
  // instead of depending on a meaningless box.
  if (RectNormaliseEmpty(box)) box = Rect{0, 0, advance, 0};
  return box;
}

// Serves one class: ApplyClass loads flags and offset, and RangeStep works with them. The writer
// is held by reference and has to outlive the pass.
struct MetricPass {
  ObjRef list, font, manager;
  const MetricEquWriter& writer;
  int32_t changed;  // the glyph that changed, or -1
  int32_t flags = 0;
  Fixed offset = 0;

  void MoveOutline(ObjRef glyph, Fixed shift) const {
    if (writer.move_outline) return writer.move_outline(glyph, shift);
    if (const ObjRef path = TagObjectIfKnown(glyph, kTagPath)) {
      XformRecord move{};
      XformSetTranslate(move, shift, 0);
      PathTransform(path, move);
    }
  }
  void SetWidth(ObjRef glyph, Fixed advance) const {
    if (writer.set_width) return writer.set_width(glyph, advance);
    PutReal(glyph, kTagWidth, 0, advance);
  }

  // Imposes the source glyph's metrics on the glyphs first..last (the changed glyph excepted).
  void RangeStep(uint16_t first, uint16_t last, int32_t source, bool inverse) const {
    const ObjRef from = GlyphOf(font, source);
    if (from == kNullObject) return;
    const Fixed source_advance = TagReal(from, kTagWidth);
    const Rect source_box = BoxOf(from, source_advance);
    const auto offset_of = [&](Fixed value) { return MetricEquOffset(flags, value, offset, inverse); };
    for (uint32_t c = first; c <= last; ++c) {
      // The edited glyph is the origin of the change, so imposing the class on it would overwrite
      // the edit.
      if (int32_t(c) == changed) continue;
      const ObjRef glyph = GlyphOf(font, int32_t(c));
      if (glyph == kNullObject) continue;
      Fixed advance = TagReal(glyph, kTagWidth);
      Rect box = BoxOf(glyph, advance);
      bool moved = false;
      if (flags & kMetEquLeft) {
        const Fixed left = offset_of(source_box.left);
        if (left != box.left) {
          const Fixed shift = left - box.left;
          MoveOutline(glyph, shift);
          // The local box follows the move because the right bearing below is worked out from
          // box.right, which is not read again from the glyph.
          box.left += shift;
          box.right += shift;
          moved = true;
        }
      }
      if (flags & kMetEquWidth) {
        const Fixed width = offset_of(source_advance);
        if (width != advance) {
          SetWidth(glyph, width);
          advance = width;
          moved = true;
        }
      }
      if (flags & kMetEquRight) {
        // The right bearing is advance minus box.right. If the class also rules the width, the
        // advance is settled and the outline has to move: advance 600, right edge 560 and wanted
        // bearing 50 give a shift of -10, so the edge lands on 550. Otherwise the width gives way
        // and becomes 50 + 560 = 610. This step runs last, so with all three flags set it can
        // shift the outline away from the left bearing set above.
        const Fixed right = offset_of(source_advance - source_box.right);
        if (flags & kMetEquWidth) {
          if (const Fixed shift = advance - box.right - right; shift != 0) {
            MoveOutline(glyph, shift);
            moved = true;
          }
        } else if (const Fixed width = right + box.right; width != advance) {
          SetWidth(glyph, width);
          moved = true;
        }
      }
      if (moved) {
        // The mark is the top bit, hence the unsigned arithmetic. It is set only after a real
        // change, so chains end where the values already agree.
        PutLong(glyph, kTagFlags, 0, int32_t(uint32_t(TagLong(glyph, kTagFlags)) | kGlyphChangedMark));
        if (manager != kNullObject) DMDictChanged(manager, glyph, GetTagNameObject(kTagPath), 2);
      }
    }
  }

  void ApplyClass(ObjRef item) {
    if (changed != -1 && !MEIsCharLinked(item, uint16_t(changed))) return;
    uint16_t base = 0;
    MEGetSetData(item, &base, &offset, &flags, true);
    if (base == 0xFFFF || (flags & kMetEquWorking)) return;
    // The working flag has to be stored in the class before any glyph is touched, since the calls
    // below walk the same list and must find this class taken.
    flags |= kMetEquWorking;
    MEGetSetData(item, nullptr, nullptr, &flags, false);
    // With a unit offset of 10, a member changed to advance 610 gives the base 600, and the next
    // line gives the other members 610 from that base. Reversing the two steps would spread the
    // base's old metrics.
    if (changed != -1 && changed != base) RangeStep(base, base, changed, true);
    for (const uint16_t member : MembersOf(item)) RangeStep(member, member, base, false);
    for (const uint16_t member : MembersOf(item)) {
      const ObjRef glyph = GlyphOf(font, member);
      if (glyph == kNullObject) continue;
      const auto marks = uint32_t(TagLong(glyph, kTagFlags));
      if ((marks & kGlyphChangedMark) == 0) continue;
      // The mark comes off before the nested call; left on, a further class holding this member
      // would take it for changed again and follow it once more.
      PutLong(glyph, kTagFlags, 0, int32_t(marks & ~kGlyphChangedMark));
      ApplyMetricEquivalences(list, font, manager, member, writer);
    }
  }
};

}  // namespace

void ApplyMetricEquivalences(ObjRef list, ObjRef font, ObjRef manager, int32_t code, const MetricEquWriter& writer) {
  if (list == kNullObject || font == kNullObject) return;
  // Only the outermost call clears the working flags. Clearing them when a nested call ends would
  // release classes still in progress further up, and a cycle from A to B and back to A would
  // start over.
  struct Depth {
    ObjRef list;
    Depth(ObjRef l) : list(l) { ++g_metric_depth; }
    ~Depth() {
      if (--g_metric_depth != 0) return;
      for (int32_t i = 0; i < MListSize(list); ++i) {
        const ObjRef item = MListAt(list, i);
        if (item == kNullObject) continue;
        int32_t flags = 0;
        MEGetSetData(item, nullptr, nullptr, &flags, true);
        flags &= ~kMetEquWorking;
        MEGetSetData(item, nullptr, nullptr, &flags, false);
      }
    }
  } depth(list);
  for (int32_t i = 0; i < MListSize(list); ++i) {
    if (const ObjRef item = MListAt(list, i)) {
      MetricPass pass{list, font, manager, writer, code};
      pass.ApplyClass(item);
    }
  }
}

Fixed MetricEquOffset(int32_t flags, Fixed a, Fixed b, bool inverse) {
  switch (flags & 0xFF) {
    case kMetEquUnits:
      return inverse ? a - b : a + b;
    case kMetEquPercent: {
      if (!inverse) {
        // Offsets are 16.16 fixed, so b / 65536 is the percentage: 600 with 10 % becomes 660. The
        // sum is formed in double and clamped because converting an out-of-range double to an
        // integer is undefined.
        const double value = double(a) + double(a) * (double(b) / 100.0 / 65536.0);
        return static_cast<Fixed>(std::clamp(value, double(INT32_MIN + 1), double(INT32_MAX)));
      }
      // Undoes the percent rule by division: p is 0.1 for 10 %, and 660 / 1.1 gives back 600. At
      // -100 % the divisor would be 0, so that case answers before the division.
      const Fixed p = FixedDivide(b, 100 << 16);
      if (p == -kFixedOne) return 0;
      return FixedDivide(a, kFixedOne + p);
    }
    default:
      return a;
  }
}

void KernEquPropagatePair(ObjRef first_classes, ObjRef second_classes, ObjRef kerning, int32_t left, int32_t right,
                          Fixed value, bool create, const KernPairWriter& put) {
  // Checked before the casts below, which would turn 65536 into glyph 0.
  if (left < 0 || right < 0 || left > 0xFFFF || right > 0xFFFF) return;
  const auto l = static_cast<uint16_t>(left), r = static_cast<uint16_t>(right);
  const auto write = [&](uint16_t a, uint16_t b) {
    if (!create && (kerning == kNullObject || !PairKnown(kerning, a, b))) return;
    if (put) {
      put(a, b, value);
    } else if (kerning != kNullObject) {
      PutPair(kerning, a, b, value);
    }
  };
  // Row i needs a class on both sides, so surplus entries of the longer list are ignored.
  const int32_t rows = std::min(SizeOf(first_classes), SizeOf(second_classes));
  for (int32_t i = 0; i < rows; ++i) {
    const ObjRef class1 = MListAt(first_classes, i), class2 = MListAt(second_classes, i);
    if (class1 == kNullObject || class2 == kNullObject) continue;
    if (!MEItemContains(class1, l) || !MEItemContains(class2, r)) continue;
    const bool linked1 = MEIsCharLinked(class1, l), linked2 = MEIsCharLinked(class2, r);
    // A glyph that is in the class without being linked stands for itself only. If both sides are
    // linked, the value goes to every combination, so 2 firsts and 3 seconds give 6 writes; if one
    // is linked, only that side varies; if neither is, the row writes nothing.
    if (linked2) {
      const std::vector<uint16_t> seconds = MembersOf(class2);
      const std::vector<uint16_t> firsts = linked1 ? MembersOf(class1) : std::vector<uint16_t>{l};
      for (uint16_t b : seconds)
        for (uint16_t a : firsts) write(a, b);
    } else if (linked1) {
      for (uint16_t a : MembersOf(class1)) write(a, r);
    }
  }
}

void ApplyKerningEquivalences(ObjRef first_classes, ObjRef second_classes, ObjRef kerning, bool create,
                              const KernPairWriter& put) {
  if (kerning == kNullObject || SizeOf(first_classes) == 0 || SizeOf(second_classes) == 0) return;
  std::vector<KerningEntry> pairs;
  PairForAll(
      kerning,
      [](int16_t left, uint16_t right, Fixed amount, void* data, ObjRef) {
        static_cast<std::vector<KerningEntry>*>(data)->push_back({KerningKey(left, right), amount});
      },
      &pairs, false);
  // Amounts come from the snapshot, so when two pairs of one row disagree, the later one decides:
  // -50 followed by -30 for pairs that copy to each other leaves both at -30.
  for (const KerningEntry& pair : pairs) {
    KernEquPropagatePair(first_classes, second_classes, kerning, int32_t(pair.key >> 16), int32_t(pair.key & 0xFFFF),
                         pair.amount, create, put);
  }
}

}  // namespace app::metrics
