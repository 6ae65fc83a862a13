#include "model/paths/path_order.h"

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "geometry/engine/bez_path.h"
#include "geometry/engine/contour_tree.h"
#include "model/paths/comp_path.h"
#include "model/paths/engine_adapters.h"
#include "model/paths/path_bounds.h"
#include "model/paths/path_messages.h"
#include "runtime/collections/mlist.h"
#include "runtime/io/progress_service.h"

namespace {

constexpr uint16_t kUnplacedDepth = 32767;

bool IsComposite(ObjRef path) {
  return IsKindOf(path, kClassGenericCompPath);
}

enum class Oriented { kNothingToDo, kUnchanged, kChanged };

// Gives every path its nesting depth and reverses those whose direction does not suit it.
// Each path's first engine contour speaks for it; a path that gave the engine no contour (all
// its points on one spot) is left as it is and goes last.
Oriented OrientByDepth(ObjRef list, std::vector<uint16_t>* depths) {
  const int32_t n = MListSize(list);
  std::vector<int32_t> first_contour(n, -1);
  BezPath* engine = nullptr;
  bool changed = false;
  try {
    for (int32_t i = 0; i < n; ++i) {
      const ObjRef p = MListAt(list, i);
      if (p == kNullObject || IsComposite(p) || PathCountTriples(p) < 2) continue;
      if (engine == nullptr) engine = BezPathNew();
      const int32_t before = engine->contour_count;
      PathToEngine(engine, p);
      if (engine->contour_count > before) first_contour[i] = before;
    }
    if (engine == nullptr) return Oriented::kNothingToDo;
    ContourDirectionNormalise(engine);
    for (int32_t i = 0; i < n; ++i) {
      const ObjRef p = MListAt(list, i);
      if (p == kNullObject || IsComposite(p)) continue;
      if (first_contour[i] < 0) {
        (*depths)[i] = kUnplacedDepth;
        continue;
      }
      int16_t depth = 0;
      if (BezPathContourInfo(engine, first_contour[i], &depth) != 0) {
        PathReverse(p);
        changed = true;
      }
      (*depths)[i] = static_cast<uint16_t>(depth);
    }
  } catch (...) {
    BezPathFreeAll();
    throw;
  }
  BezPathFreeAll();
  return changed ? Oriented::kChanged : Oriented::kUnchanged;
}

bool SortByDepth(ObjRef list, std::vector<uint16_t>* depths) {
  const int32_t n = static_cast<int32_t>(depths->size());
  bool changed = false;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = i + 1; j < n; ++j) {
      if ((*depths)[i] > (*depths)[j]) {
        std::swap((*depths)[i], (*depths)[j]);
        MListSwap(list, i, j);
        changed = true;
      }
    }
  }
  return changed;
}

struct Centre {
  int64_t x;
  int64_t y;
};

// Whether the path centred at b goes before the one centred at a: measured along the axis on
// which they lie further apart, the upper one, or the one further right.
bool GoesBefore(Centre a, Centre b) {
  if (std::llabs(b.y - a.y) < std::llabs(b.x - a.x)) {
    std::swap(a.x, a.y);
    std::swap(b.x, b.y);
  }
  return b.y > a.y || (b.y == a.y && b.x > a.x);
}

bool SortByPlace(ObjRef list, const std::vector<uint16_t>& depths) {
  const int32_t n = static_cast<int32_t>(depths.size());
  std::vector<Centre> centres(n);
  for (int32_t i = 0; i < n; ++i) {
    ProgressAdvance(0, 0);
    Rect box;
    PathGetBBox(MListAt(list, i), box);
    centres[i] = {(static_cast<int64_t>(box.left) + box.right) / 2,
                  (static_cast<int64_t>(box.top) + box.bottom) / 2};
  }
  bool changed = false;
  for (int32_t i = 0; i + 1 < n; ++i) {
    ProgressAdvance(0, 0);
    for (int32_t j = i + 1; j < n && depths[j] == depths[i]; ++j) {
      if (GoesBefore(centres[i], centres[j])) {
        MListSwap(list, i, j);
        std::swap(centres[i], centres[j]);
        changed = true;
      }
    }
  }
  return changed;
}

}  // namespace

bool PathListOrderByNesting(ObjRef outline) {
  const ObjRef list = CompPathList(outline);
  const int32_t n = MListSize(list);
  std::vector<uint16_t> depths(n, 0);
  const Oriented oriented = OrientByDepth(list, &depths);
  if (oriented == Oriented::kNothingToDo) return false;
  bool changed = oriented == Oriented::kChanged;
  if (n > 1) {
    changed = SortByDepth(list, &depths) || changed;
    changed = SortByPlace(list, depths) || changed;
  }
  return changed;
}
