/*
 * Turns yes-or-no tests on a pixel's offset from the centre into 9 × 9 masks, and masks into
 * coloured pictures. Fill runs a test over the grid; ShapeMask picks the test for a shape and
 * derives hollow and turned shapes from filled ones through Outline and Rotated; Paint colours the
 * mask. One table ties a kind to its name and shape, and both the name lookup and MarkerImage read
 * it. MarkerImage paints the whole set on its first call and afterwards only hands out references.
 */
#include "app/tools/marker_pictures.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace {

using Mask = std::array<bool, kMarkerSize * kMarkerSize>;

enum Shape {
  kSquare7Hollow, kTriangle7Hollow, kCircle7Hollow, kSquare7, kTriangle7, kCircle7, kPlus7, kCross5,
  kThickRing9, kCrossThickEnds7, kZoneDown, kZoneUp, kZoneDownHollow, kZoneUpHollow, kArrowUp,
  kArrowUpHollow, kArrowDown, kArrowDownHollow, kArrowLeft, kArrowLeftHollow, kArrowRight,
  kArrowRightHollow, kSquare5, kCircle5, kTriangle5,
};

struct MarkerRow {
  const char* name;
  Shape shape;
};
// The row order is the kind number, so moving a row renumbers the markers. More than 25 rows do
// not compile; fewer would leave null names at the end, which MarkerName cannot use.
constexpr MarkerRow kMarkers[kMarkerKindCount] = {
#define MARKER(kind, name, shape) {name, shape},
#include "app/tools/marker_kinds.def"
#undef MARKER
};

constexpr int kCentre = 4;
constexpr uint32_t kInk = 0xFF3E3E3E;  // red, green and blue 62
constexpr uint32_t kWhite = 0xFFFFFFFF;

bool Square(int dx, int dy, int half) { return std::abs(dx) <= half && std::abs(dy) <= half; }
// Fractional radii decide which pixels round off the corners: 3.2 squared is 10.24, so offset (3,
// 1) with 10 is in and (3, 2) with 13 is out.
bool Circle(int dx, int dy, double radius) { return dx * dx + dy * dy <= radius * radius; }
// A triangle pointing up, `size` wide and high, centred on the picture.
bool TriangleUp(int dx, int dy, int size) {
  const int half = size / 2;
  if (dy < -half || dy > half) return false;
  const int row = dy + half;  // 0 at the tip
  // For size 7 the half widths run 0, 1, 1, 2, 2, 3, 3 down the rows.
  return std::abs(dx) <= (row + 1) / 2;
}
// A zone triangle, 7 wide and 4 high: pointing down in the upper half or up in the lower.
bool Zone(int dx, int dy, bool down) {
  // Both directions put the tip on the centre row: pointing down, dy from -3 to 0 gives rows 0 to
  // 3 and widths 7, 5, 3, 1.
  const int row = down ? dy + 3 : 3 - dy;  // 0 at the wide edge
  if (row < 0 || row > 3) return false;
  return std::abs(dx) <= 3 - row;
}
// An arrow pointing up: a head of four rows, a stem and a barbed tail.
bool ArrowUp(int dx, int dy, bool head_only) {
  const int row = dy + kCentre;  // 0 at the top
  if (row <= 3) return std::abs(dx) <= row;
  if (head_only) return false;
  if (row <= 6) return dx == 0;
  return std::abs(dx) <= row - 6;
}

// Pixels of the mask that touch an unset pixel (or the picture's edge) across a side.
Mask Outline(const Mask& m) {
  Mask out{};
  for (int y = 0; y < kMarkerSize; ++y) {
    for (int x = 0; x < kMarkerSize; ++x) {
      if (!m[y * kMarkerSize + x]) continue;
      bool edge = false;
      for (auto [ox, oy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + ox, ny = y + oy;
        if (nx < 0 || ny < 0 || nx >= kMarkerSize || ny >= kMarkerSize || !m[ny * kMarkerSize + nx]) edge = true;
      }
      out[y * kMarkerSize + x] = edge;
    }
  }
  return out;
}

// The test is a plain function pointer, so the lambdas passed in cannot capture anything. It gets
// offsets from -4 to 4, with dy growing downwards.
Mask Fill(bool (*inside)(int dx, int dy)) {
  Mask m{};
  for (int y = 0; y < kMarkerSize; ++y) {
    for (int x = 0; x < kMarkerSize; ++x) m[y * kMarkerSize + x] = inside(x - kCentre, y - kCentre);
  }
  return m;
}

// An arrow with a hollow head: the head's outline and the rest of the arrow filled.
Mask HollowHeadArrow() {
  // The head is outlined on its own: with the stem in the mask, the middle pixel of the head's
  // lowest row would have four set neighbours and leave a gap.
  const Mask head = Outline(Fill([](int dx, int dy) { return ArrowUp(dx, dy, true); }));
  Mask m = Fill([](int dx, int dy) { return ArrowUp(dx, dy, false) && dy + kCentre > 3; });
  for (int i = 0; i < kMarkerSize * kMarkerSize; ++i) m[i] = m[i] || head[i];
  return m;
}

Mask Rotated(const Mask& m, int quarter_turns) {
  Mask out = m;
  for (int q = 0; q < quarter_turns; ++q) {
    Mask next{};
    for (int y = 0; y < kMarkerSize; ++y) {
      // One clockwise quarter turn: the up arrow's tip at column 4, row 0 lands at column 8, row
      // 4. So one turn points right, two down and three left.
      for (int x = 0; x < kMarkerSize; ++x) next[x * kMarkerSize + (kMarkerSize - 1 - y)] = out[y * kMarkerSize + x];
    }
    out = next;
  }
  return out;
}

Mask ShapeMask(Shape shape) {
  switch (shape) {
    case kSquare7: return Fill([](int dx, int dy) { return Square(dx, dy, 3); });
    case kSquare7Hollow: return Outline(ShapeMask(kSquare7));
    case kTriangle7: return Fill([](int dx, int dy) { return TriangleUp(dx, dy, 7); });
    case kTriangle7Hollow: return Outline(ShapeMask(kTriangle7));
    case kCircle7: return Fill([](int dx, int dy) { return Circle(dx, dy, 3.2); });
    case kCircle7Hollow: return Outline(ShapeMask(kCircle7));
    case kPlus7: return Fill([](int dx, int dy) { return Square(dx, dy, 3) && (std::abs(dx) <= 1 || std::abs(dy) <= 1); });
    case kCross5: return Fill([](int dx, int dy) { return std::abs(dx) == std::abs(dy) && std::abs(dx) <= 2; });
    case kThickRing9: return Fill([](int dx, int dy) { return Circle(dx, dy, 4.6) && !Square(dx, dy, 1); });
    case kCrossThickEnds7:
      return Fill([](int dx, int dy) {
        const int ax = std::abs(dx), ay = std::abs(dy);
        // Beside the diagonals this sets the two pixels next to each corner, (3, 2) and (2, 3),
        // which thickens the ends.
        return (ax == ay && ax <= 3) || (std::max(ax, ay) == 3 && std::abs(ax - ay) <= 1);
      });
    case kZoneDown: return Fill([](int dx, int dy) { return Zone(dx, dy, true); });
    case kZoneUp: return Fill([](int dx, int dy) { return Zone(dx, dy, false); });
    case kZoneDownHollow: return Outline(ShapeMask(kZoneDown));
    case kZoneUpHollow: return Outline(ShapeMask(kZoneUp));
    case kArrowUp: return Fill([](int dx, int dy) { return ArrowUp(dx, dy, false); });
    case kArrowUpHollow: return HollowHeadArrow();
    case kArrowDown: return Rotated(ShapeMask(kArrowUp), 2);
    case kArrowDownHollow: return Rotated(ShapeMask(kArrowUpHollow), 2);
    case kArrowLeft: return Rotated(ShapeMask(kArrowUp), 3);
    case kArrowLeftHollow: return Rotated(ShapeMask(kArrowUpHollow), 3);
    case kArrowRight: return Rotated(ShapeMask(kArrowUp), 1);
    case kArrowRightHollow: return Rotated(ShapeMask(kArrowUpHollow), 1);
    case kSquare5: return Fill([](int dx, int dy) { return Square(dx, dy, 2); });
    case kCircle5: return Fill([](int dx, int dy) { return Circle(dx, dy, 2.3); });
    case kTriangle5: return Fill([](int dx, int dy) { return TriangleUp(dx, dy, 5); });
  }
  return {};
}

MarkerPicture Paint(const Mask& m, bool border) {
  MarkerPicture p{};
  for (int y = 0; y < kMarkerSize; ++y) {
    for (int x = 0; x < kMarkerSize; ++x) {
      if (m[y * kMarkerSize + x]) {
        p[y * kMarkerSize + x] = kInk;
        continue;
      }
      if (!border) continue;
      // A white edge on every pixel that touches the shape, inside hollow shapes too.
      for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
          const int nx = x + ox, ny = y + oy;
          // Diagonal neighbours count here, unlike in Outline. A shape that reaches the picture's
          // side, as the arrows do, has no room for white there.
          if (nx >= 0 && ny >= 0 && nx < kMarkerSize && ny < kMarkerSize && m[ny * kMarkerSize + nx]) {
            p[y * kMarkerSize + x] = kWhite;
          }
        }
      }
    }
  }
  return p;
}

}  // namespace

// Negative kinds fall back to the generic one too, which keeps the table and cache indexes in
// range.
int MarkerKindDrawn(int kind) { return kind >= 0 && kind < kMarkerKindCount ? kind : kMarkerGeneric; }

std::string MarkerName(int kind, bool border) {
  std::string name = kMarkers[MarkerKindDrawn(kind)].name;
  if (border) name += "Border";
  return name;
}

std::optional<MarkerNameMatch> FindMarkerNamed(std::string_view name) {
  for (int kind = 0; kind < kMarkerKindCount; ++kind) {
    for (bool border : {false, true}) {
      const std::string candidate = MarkerName(kind, border);
      // The lengths must agree first, as strncasecmp over the given length alone would accept a
      // mere prefix of a candidate. The first match in table order wins.
      if (candidate.size() == name.size() && strncasecmp(candidate.data(), name.data(), name.size()) == 0) {
        return MarkerNameMatch{kind, border};
      }
    }
  }
  return std::nullopt;
}

const MarkerPicture& MarkerImage(int kind, bool border) {
  // C++ runs this initialiser once, even when threads race to the first call. The array lasts
  // until the program ends, so returned references stay valid.
  static const auto pictures = [] {
    std::array<std::array<MarkerPicture, 2>, kMarkerKindCount> all{};
    for (int k = 0; k < kMarkerKindCount; ++k) {
      const Mask m = ShapeMask(kMarkers[k].shape);
      all[k][0] = Paint(m, false);
      all[k][1] = Paint(m, true);
    }
    return all;
  }();
  return pictures[MarkerKindDrawn(kind)][border ? 1 : 0];
}
