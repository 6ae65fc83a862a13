/*
 * Builds new clip and font objects without touching the ones passed in, so a saved graphics state
 * that shares the old clip keeps drawing with it.
 */
#include "postscript/graphics/graphics_objects.h"

#include "runtime/numeric/xform.h"

namespace graphics {

std::shared_ptr<GraphicsClip> ClipToPath(const std::shared_ptr<GraphicsClip>& clip,
                                         const GraphicsPath& path, bool evenOdd) {
  auto out = std::make_shared<GraphicsClip>(clip ? *clip : GraphicsClip{});
  // The path is copied too, because the caller may go on building or clear its own; earlier parts
  // keep sharing theirs.
  out->parts.push_back({std::make_shared<GraphicsPath>(path), evenOdd, {}});
  return out;
}

std::shared_ptr<GraphicsClip> ClipToRect(const std::shared_ptr<GraphicsClip>& clip, const Rect& canvasRect) {
  auto out = std::make_shared<GraphicsClip>(clip ? *clip : GraphicsClip{});
  out->parts.push_back({nullptr, false, canvasRect});
  return out;
}

std::shared_ptr<GraphicsFont> NewGraphicsFont(const std::string& face, Fixed size) {
  auto font = std::make_shared<GraphicsFont>();
  font->face = face;
  XformSetScale(font->matrix, size, size);
  return font;
}

std::shared_ptr<GraphicsFont> DefaultGraphicsFont() { return NewGraphicsFont("Arial", 12 << 16); }

}  // namespace graphics
