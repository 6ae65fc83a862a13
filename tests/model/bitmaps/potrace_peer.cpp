/*
 * Repacks a bitmap's pixels into the words potrace reads, then traces them and replays the
 * resulting curves into a BezPath. The image remembers the glyph-space place of its bottom-left
 * pixel, and tracing adds it to every point.
 */
#include "tests/model/bitmaps/potrace_peer.h"

#include <climits>
#include <memory>

#include "geometry/engine/bez_path.h"

namespace bitmaps {

PotraceImage::PotraceImage(const MonoBitmap& pixels) {
  constexpr int kWordBits = int(sizeof(potrace_word)) * CHAR_BIT;
  const int w = pixels.Columns(), h = pixels.Rows();
  // Words per scanline, rounded up: with 64-bit words, 65 columns take 2.
  const int dy = (w + kWordBits - 1) / kWordBits;
  words_.assign(size_t(dy) * size_t(h), 0);
  for (int row = 0; row < h; ++row) {
    // Potrace's scanlines run upwards; the bitmap's rows run downwards.
    potrace_word* line = words_.data() + size_t(h - 1 - row) * size_t(dy);
    for (int c = 0; c < w; ++c) {
      // With 64-bit words, column 70 lands in word 1 at bit 63 - 6 = 57.
      if (pixels.Row(row)[c / 8] & (0x80 >> (c % 8))) line[c / kWordBits] |= potrace_word{1} << (kWordBits - 1 - c % kWordBits);
    }
  }
  // The bitmap points into words_, which must have its final size by now.
  bitmap_ = {w, h, dy, words_.data()};
  left_ = pixels.LeftPixel();
  // Rows count down from the top: a top of 7 with 3 rows gives 5.
  bottom_ = pixels.TopPixel() - h + 1;
}

int PotraceTrace(const PotraceImage& image, BezPath* path) {
  // The deleters release potrace's objects on every return, including the failures.
  const std::unique_ptr<potrace_param_t, void (*)(potrace_param_t*)> param(potrace_param_default(), potrace_param_free);
  if (!param) return -1;
  const std::unique_ptr<potrace_state_t, void (*)(potrace_state_t*)> state(potrace_trace(param.get(), &image.Bitmap()),
                                                                          potrace_state_free);
  if (!state || state->status != POTRACE_STATUS_OK) return -1;
  const double dx = image.Left(), dy = image.Bottom();
  int curves = 0;
  for (const potrace_path_t* p = state->plist; p != nullptr; p = p->next, ++curves) {
    const potrace_curve_t& k = p->curve;
    // Without a path the curves are still counted, since the loop header does the counting even
    // after a continue.
    if (path == nullptr || k.n == 0) continue;
    // Each segment starts where the one before it ends; a corner is two straight lines
    // through its middle point.
    const potrace_dpoint_t& start = k.c[k.n - 1][2];
    // The curve is closed, so the last segment's end point is where the first one starts.
    BezPathMoveTo(path, start.x + dx, start.y + dy);
    for (int i = 0; i < k.n; ++i) {
      const potrace_dpoint_t* c = k.c[i];
      // For a curve, c[0] and c[1] are the controls and c[2] the end; a corner leaves c[0] unused.
      if (k.tag[i] == POTRACE_CURVETO) {
        BezPathCurveTo(path, c[0].x + dx, c[0].y + dy, c[1].x + dx, c[1].y + dy, c[2].x + dx, c[2].y + dy);
      } else {
        BezPathLineTo(path, c[1].x + dx, c[1].y + dy);
        BezPathLineTo(path, c[2].x + dx, c[2].y + dy);
      }
    }
    BezPathClosePath(path);
  }
  return curves;
}

}  // namespace bitmaps
