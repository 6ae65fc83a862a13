// The program's own scan converter: scales an outline to a strike's pixels per em, fits
// stems and zones to the pixel grid with two grid maps, flattens curves, fills by
// exclusive-or spans on pixel-centre scan lines (even-odd) and repairs thin features that
// fell between pixel centres (dropout control).
//
// A pixel (j, k) is the unit square from (j, k) to (j + 1, k + 1); it is inked when its
// centre lies inside the mapped outline. Contours are walked in the order given; the pixel of
// every downward edge's scan-line crossing is also inked, and a pair of crossings of a
// column-centre line between 0.25 and 2 pixels apart inks the pixel between them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/bitmaps/grid_map.h"
#include "model/bitmaps/mono_bitmap.h"

namespace bitmaps {

struct ScanPoint {
  Fixed x, y;
  friend bool operator==(const ScanPoint&, const ScanPoint&) = default;
};

// One segment from the current point: a line to `to`, or a cubic through c1, c2 to `to`.
struct ScanSegment {
  bool curve;
  ScanPoint c1, c2, to;
};

struct ScanContour {
  ScanPoint start;
  std::vector<ScanSegment> segments;
};

// A stem between two edges (outline units, in either order) and its fitted width, which
// the caller has already replaced by its cluster's value where the font has one.
struct ScanStem {
  Fixed a, b, width;
};

// Everything one rendering needs, in outline units.
struct ScanGlyph {
  std::vector<ScanContour> contours;  // in walking order
  GlyphRect box;                      // the outline's bounding box
  Fixed width = 0;                    // advance width
  std::vector<ScanStem> x_stems, y_stems;
  // Zone values of the y map, in this order: the hint-cluster mean of type 9, the ascent,
  // the hint-cluster mean of type 8, 0 and minus the descent.
  std::array<Fixed, GridMap::kZoneCount> zones{};
  // Components drawn after the glyph's own contours (and their dropout pass), each with a
  // grid of its own, everything already placed in this glyph's outline units.
  std::vector<ScanGlyph> components;
};

struct ScanFont {
  Fixed em;                // outline units per em
  Fixed ascent, descent;   // outline units, descent positive below the baseline
  Fixed side_margin;       // outline units added beside the box in the x map
};

struct ScanStrike {
  int32_t pixels_per_em;
  int32_t ascent, descent;  // whole pixels
};

enum ScanOption : uint32_t {
  kScanFitToStrike = 1,  // scale down so that the glyph fits the strike's ascent and descent
  kScanNoGrid = 8,       // plain scaling, no grid fitting
};

enum class ScanPaint { kFill, kOutline, kNothing };

struct ScanResult {
  MonoBitmap bitmap;
  Fixed width = 0;  // advance in whole pixels
};

// The converter's working tables: both grid maps and the crossing records. One rendering
// at a time; ResetScanContext gives a clean state.
struct ScanContext {
  static constexpr int kMaxCrossings = 384;
  GridMap x_map, y_map;
  std::vector<ScanPoint> downward;  // pixel (column, row) of downward scan-line crossings
  std::vector<ScanPoint> vertical;  // (k + 0.5, y) crossings of column-centre lines
  Fixed fill_right = 0;             // the spare column R that ends every fill span
  ScanPaint paint = ScanPaint::kFill;
  MonoBitmap* target = nullptr;
};
ScanContext& CurrentScanContext();
void ResetScanContext();

// Builds both grid maps for the glyph at `scale` (pixels per outline unit, 16.16).
void PrepareGrid(ScanContext& context, const ScanGlyph& glyph, const ScanFont& font, Fixed scale,
                 uint32_t options);

// Renders the glyph into a minimised bitmap and its advance width.
ScanResult RenderOutline(const ScanGlyph& glyph, const ScanFont& font, const ScanStrike& strike,
                         uint32_t options, ScanPaint paint = ScanPaint::kFill);

// The contours mapped through both grid maps of the context, in pixels.
std::vector<ScanContour> MapToPixels(const ScanContext& context, const std::vector<ScanContour>& contours);

// The contours with every curve replaced by the chords the walk draws it with.
std::vector<ScanContour> FlattenToChords(const std::vector<ScanContour>& contours);

// The pixels (column, row) the dropout pass sets in fill mode, from the context's crossing
// records: every downward crossing pixel, and for each pair of crossings of a column-centre
// line more than 1/4 and less than 2 pixels apart, the pixel holding their midpoint (none
// when the vertical record is full). Sorts the vertical record.
std::vector<ScanPoint> DropoutPixels(ScanContext& context);

// Walks contours already in pixels (no grid map): the edge steps, then the dropout pass.
// The target must be set in the context; the crossing records are emptied first.
void ScanContoursInPixels(ScanContext& context, const std::vector<ScanContour>& contours);

// Fills pixel-space contours into a bitmap over `pixels`, whose right column is the spare
// column that ends every span (cleared afterwards), and minimises it.
MonoBitmap FillPixelContours(ScanContext& context, const std::vector<ScanContour>& contours,
                             const GlyphRect& pixels, ScanPaint paint);

}  // namespace bitmaps
