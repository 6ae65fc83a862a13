// Closing the paths of a glyph whose ends nearly meet.
#include <cmath>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_options.h"

namespace fontlib {

namespace {

bool AnySelected(const CONTOUR& c, int32_t first, int32_t last) {
  for (int32_t i = first; i <= last; ++i) {
    if (c.GetNode(i)->IsSelected()) return true;
  }
  return false;
}

}  // namespace

int GLYPH::CloseNearPaths(int all) {
  const LIBRARY_OPTIONS* options = LibraryOptions();
  const double closeDistance = options != nullptr ? options->closeDistance : 3;
  // With nothing selected, every path is handled even when `all` is 0.
  const bool everyPath = all || !HasSelection();
  int changed = 0;
  for (int32_t start = 0; start < nodeCount;) {
    const int32_t end = GetContourEnd(start);
    const int32_t count = end - start + 1;
    // Contours of one or two nodes are passed over, and keep their mark too.
    if (count > 2 && (everyPath || AnySelected(*this, start, end))) {
      NODE* move = GetNode(start);
      NODE* last = GetNode(end);
      for (int32_t m = 0; m < masters; ++m) {
        const SHORTPOINT from = move->Point(masters, m, 0), to = last->Point(masters, m, 0);
        const double dx = static_cast<double>(from.x) - to.x, dy = static_cast<double>(from.y) - to.y;
        // Each master is judged alone, so one may close while another stays open. At a distance of
        // 3, a gap of (2, 2), about 2.83, closes; (3, 1), about 3.16, does not.
        if (std::sqrt(dx * dx + dy * dy) > closeDistance || from.IsEqual(to)) continue;
        last->SetPoint(masters, from, m, 0);
        changed = 1;
      }
      // The start node's mark goes even if no point moved, and that alone makes the result 1.
      if (move->Flags() & kNodeMark) {
        move->SetFlags(static_cast<uint16_t>(move->Flags() & ~kNodeMark));
        changed = 1;
      }
    }
    start = end + 1;
  }
  return changed;
}

}  // namespace fontlib
