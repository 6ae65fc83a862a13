// The objects a graphics state holds: the current path (in canvas coordinates), the clip,
// the dash pattern and the text font. States share them by reference: a save copies the
// references, so the saved state and the new one hold the same path until path building
// starts a fresh one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"

namespace graphics {

enum class PathOp : uint8_t { kMove, kLine, kCurve, kClose };

struct PathElement {
  PathOp op;
  FixedPoint p[3];  // kMove, kLine: p[0]; kCurve: the two control points and the end
};

// A path in canvas coordinates (16.16).
class GraphicsPath {
 public:
  void Clear() { elements_.clear(); }
  void Move(FixedPoint p) { Add(PathOp::kMove, p, {}, {}); }
  void Line(FixedPoint p) { Add(PathOp::kLine, p, {}, {}); }
  void Curve(FixedPoint a, FixedPoint b, FixedPoint c) { Add(PathOp::kCurve, a, b, c); }
  void Close() { Add(PathOp::kClose, {}, {}, {}); }
  const std::vector<PathElement>& Elements() const { return elements_; }
  bool Empty() const { return elements_.empty(); }

 private:
  // Each field is stored straight into the new element: an element built whole elsewhere and
  // copied in would be read back in wide loads over the narrower stores that just wrote it,
  // which the processor cannot forward and waits for, at every element of every path.
  void Add(PathOp op, FixedPoint a, FixedPoint b, FixedPoint c) {
    PathElement& e = elements_.emplace_back();
    e.op = op;
    e.p[0] = a;
    e.p[1] = b;
    e.p[2] = c;
  }

  std::vector<PathElement> elements_;
};

// A clip: the intersection of the areas of its parts (paths with their fill rule, or
// rectangles in canvas pixels). No parts: unclipped.
struct ClipPart {
  std::shared_ptr<const GraphicsPath> path;  // null: the rectangle
  bool evenOdd = false;
  Rect rect{};  // 16.16 canvas coordinates, left, top, right, bottom with top < bottom
};
struct GraphicsClip {
  std::vector<ClipPart> parts;
};
std::shared_ptr<GraphicsClip> ClipToPath(const std::shared_ptr<GraphicsClip>& clip,
                                         const GraphicsPath& path, bool evenOdd);
std::shared_ptr<GraphicsClip> ClipToRect(const std::shared_ptr<GraphicsClip>& clip, const Rect& canvasRect);

// A dash pattern: lengths alternate dash and gap in canvas units.
struct GraphicsDash {
  std::vector<Fixed> lengths;
  Fixed offset = 0;
};

// A text font: a face name found through fontconfig and the matrix that sizes it (canvas
// units per em unit: a scale by the point size).
struct GraphicsFont {
  std::string face;
  XformRecord matrix;
};
std::shared_ptr<GraphicsFont> NewGraphicsFont(const std::string& face, Fixed size);
// The screen's default font: "Arial" at 12 (fontconfig gives its metric twin).
std::shared_ptr<GraphicsFont> DefaultGraphicsFont();

}  // namespace graphics
