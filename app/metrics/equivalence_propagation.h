// Propagation through equivalence classes: the offset rule a metric class imposes on its
// members, and the kerning rows (first-letters class i with second-letters class i) that copy
// a pair's value to the pairs of the other linked members.
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::metrics {

// The value a metric class imposes: the source's value `a` with the class's offset `b` by the
// offset mode in the low byte of `flags` (units: a + b; percent: a + a × b / 100), or, with
// `inverse`, the source value that imposes `a`. Percent inverse of −100 % is 0. Other modes
// leave `a` as it is.
Fixed MetricEquOffset(int32_t flags, Fixed a, Fixed b, bool inverse);

// How a metric propagation changes a glyph: its outline moved sideways, its advance set.
// Callers that record an undoable command pass writers that record the change; the defaults
// change the glyph directly.
struct MetricEquWriter {
  std::function<void(ObjRef glyph, Fixed shift)> move_outline;
  std::function<void(ObjRef glyph, Fixed advance)> set_width;
};

// Passes the metrics of base glyphs on to the members of the metric classes in `list`:
// `code` is the glyph that changed (only classes in which it is linked follow; a changed
// linked member first gives the base its metrics less the offset, and keeps its own), or −1
// for every class from its base. Members missing from the font are made. A member that
// changed passes its change on through the classes in which it is linked in turn; a class is
// handled at most once in an outermost pass, so classes that refer to each other stop. The
// working marks are cleared when the outermost pass ends, also through a failure.
void ApplyMetricEquivalences(ObjRef list, ObjRef font, ObjRef manager, int32_t code,
                             const MetricEquWriter& writer = {});

// Puts one pair's value (0 removes the pair). Callers that record an undoable command pass a
// writer that records the change; the default puts into the dictionary directly.
using KernPairWriter = std::function<void(uint16_t left, uint16_t right, Fixed value)>;

// Passes the value of the pair (left, right) on through every kerning row whose first class
// holds `left` and whose second class holds `right` (base or member): to the pairs of the
// linked members of the rows. A pair is put only when `kerning` knows it already or
// `create` is set.
void KernEquPropagatePair(ObjRef first_classes, ObjRef second_classes, ObjRef kerning, int32_t left, int32_t right,
                          Fixed value, bool create, const KernPairWriter& put = nullptr);

// Passes every pair of `kerning` on as KernEquPropagatePair does. The pairs are taken before
// the walk, so pairs added by the walk are not visited again and the walk never runs over a
// dictionary that changes under it. Nothing when either class list is empty.
void ApplyKerningEquivalences(ObjRef first_classes, ObjRef second_classes, ObjRef kerning, bool create,
                              const KernPairWriter& put = nullptr);

}  // namespace app::metrics
