// Contour tracing of bitmaps for autotrace: every boundary of a region of inked pixels and of a
// hole inside one is walked, handed to the sample fitter as a closed list of pixel points, and
// the fitted contour is pushed off the pixel centres, its curves' handles fitted to the pixels'
// edges, straightened, transformed into the glyph's space and handed to the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/fitting/sample_types.h"
#include "model/bitmaps/mono_bitmap.h"
#include "model/paths/path_types.h"
#include "runtime/core/object.h"
#include "runtime/numeric/xform.h"

namespace bitmaps {

inline constexpr int16_t kErrTraceTooComplex = 11500;
inline constexpr int kTraceGrowth = 500;
inline constexpr int kTraceCapacityLimit = 29999;

// The working state of one trace: the image with a clear border of one pixel (1 bit per pixel,
// y up, row 0 at the bottom), the boundary marks (2 bits per pixel) and the point list. Reset
// frees it between traces.
struct TraceContext {
  int width = 0;
  int height = 0;
  int rowBytes = 0;
  std::vector<uint8_t> image;
  std::vector<uint8_t> marks;
  std::vector<SamplePoint> points;
  std::vector<SamplePoint> spare;  // the list rebuilt beside the points and swapped with them
  std::vector<SamplePoint> walked;  // the scaled walk, kept while the fitter rewrites the points
  std::vector<PathTriple> triples;  // the fitted contour's triples, worked on after the fit
  int capacity = 0;
  void Reset() { *this = TraceContext{}; }

  // Whether pixel (x, y) is inked; nothing outside the image is. The walk asks it of a few
  // neighbours at every step, so it is defined here, where the walk can inline it.
  bool Inked(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return (image[static_cast<size_t>(y) * static_cast<size_t>(rowBytes) +
                  static_cast<unsigned>(x) / 8] &
            (0x80u >> (static_cast<unsigned>(x) % 8))) != 0;
  }
  // The mark of pixel (x, y), 0 outside the image; a row of marks is a row of their high bits
  // followed by a row of their low bits.
  int Mark(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const size_t at = static_cast<size_t>(y) * 2 * static_cast<size_t>(rowBytes) + static_cast<unsigned>(x) / 8;
    const unsigned bit = 0x80u >> (static_cast<unsigned>(x) % 8);
    return ((marks[at] & bit) != 0 ? 2 : 0) | ((marks[at + static_cast<size_t>(rowBytes)] & bit) != 0 ? 1 : 0);
  }
};

// The scale from pixels to fitter units: u = the font's user em, e = its em (both rounded).
struct TraceRatio {
  int16_t u = 1;
  int16_t e = 1;
};

// Raises the user's cancel (or does nothing); called before each scanned row.
using TraceCancelCheck = std::function<void()>;
// Receives each fitted contour, already in the glyph's space; the receiver owns it.
using TraceContourSink = std::function<void(ObjRef path)>;

// Fills the context from the pixels: the image with its border, cleared marks, room for 500
// points.
void TraceSetup(TraceContext& cx, const MonoBitmap& pixels);
// Walks one boundary from (x0, y0) with the crossing count c (even: an outer boundary of inked
// pixels; odd: a hole of clear pixels); answers the number of points recorded. Raises 11500
// when the boundary needs more than about 30000 points.
int TraceContour(TraceContext& cx, int x0, int y0, int c);

// Traces every boundary of the bitmap's pixels. The pixel at column c, row r of the image (y
// up) lies at (left + c, bottom + r) of the bitmap's bounds. Points are scaled by u/e, fitted
// with `params` and a unit of u/e rounded (at least 1), offset, their handles fitted to the
// pixels' edges and straightened, transformed by
// `transform` and handed to `sink`; a hole's contour runs against the one around it. Answers
// whether any contour was handed over. A scaled point that does not fit 16 bits raises 11500
// with an explanation naming the glyph.
bool TraceBitmapContours(TraceContext& cx, const MonoBitmap& pixels, const CurveFitParams& params,
                         TraceRatio ratio, const XformRecord& transform, int32_t glyph,
                         const TraceCancelCheck& cancel, const TraceContourSink& sink);

// Pushes a fitted trace outwards off the pixel centres: every segment moves across its direction
// by 4 units times the larger of its direction's sine and cosine (4 units across an upright or
// a level segment, 2.8 across a diagonal one), the corners moving to where the moved segments
// meet.
void OffsetTraceSegments(ObjRef path);
// Makes straight segments whose ends differ by at most 4 units in x (or else in y) exactly
// vertical (horizontal).
void StraightenTraceSegments(ObjRef path);
// The same passes over a contour's triples read into a list (`closed`: whether the contour
// is), for a trace that runs them one after another and stores the triples once.
void OffsetTraceSegments(std::vector<PathTriple>& triples);
void StraightenTraceSegments(std::vector<PathTriple>& triples, bool closed);
// Makes the two handles of every smooth point collinear through it, keeping their lengths.
void AlignSmoothHandles(ObjRef path);

}  // namespace bitmaps
