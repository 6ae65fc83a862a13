// The rasteriser glyphs are filled with: an outline of lines and cubic curves becomes an
// 8-bit coverage mask, each pixel's value the share of its square the filled outline
// covers (0 none, 255 all). Curves are flattened into chords; every chord, its ends taken to
// 1/256 of a pixel, adds its signed area in whole units to the cells of the rows it crosses,
// and one pass along each row sums them into winding counts, which the fill rule turns into
// coverage.
//
// Coordinates are device pixels, y down; pixel (i, j) is the square from (i, j) to
// (i + 1, j + 1). The mask covers a window of the device; outline parts outside it are cut
// off exactly (those left of the window still count for the pixels right of them). Points
// that are not finite numbers end the contour they are in.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace graphics {

enum class CoverageRule { kNonZero, kEvenOdd };

// A run along a row of a mask: `length` pixels (at least one) from column x of the window, all
// of coverage `cover` (never 0).
struct CoverageRun {
  int x, length;
  uint8_t cover;
};

// Receives a mask a row at a time, as the runs of the row y of the window, left to right
// (rows without coverage are not handed over).
class CoverageSpans {
 public:
  virtual void Row(int y, const CoverageRun* runs, int count) = 0;

 protected:
  ~CoverageSpans() = default;
};

// Receives a mask a row at a time as the coverage of its pixels: the `count` pixels from column
// x of the window hold `covers` (count at least one), those left of them none, and those right of
// them up to the window's edge `rest` (the last of `covers`, which four more bytes of `rest`
// follow, so that a receiver may read whole words). Rows are handed over in order from the top;
// rows that no chord touched are not.
class CoverageRows {
 public:
  virtual void Row(int y, int x, const uint8_t* covers, int count, uint8_t rest) = 0;

 protected:
  ~CoverageRows() = default;
};

class CoverageRaster {
 public:
  // Starts a mask over the device window from (left, top), width x height pixels (a window
  // without area makes an empty mask). The raster keeps four bytes a pixel of the largest
  // window it has had.
  void Begin(int left, int top, int width, int height);

  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void CubicTo(double x1, double y1, double x2, double y2, double x3, double y3);
  // Closes the contour with a line back to its start (a move or the end does the same).
  void Close();

  // Writes the mask, top row first, `stride` bytes from row to row, and clears the cells for
  // the next mask. `out` holds at least height rows of width bytes.
  void Finish(CoverageRule rule, uint8_t* out, std::ptrdiff_t stride);
  // The same mask handed over as runs, row by row from the top, left to right; the cells are
  // cleared likewise.
  void Sweep(CoverageRule rule, CoverageSpans& spans);
  // The same mask handed over as each row's coverage from its first touched pixel.
  void Sweep(CoverageRule rule, CoverageRows& rows);
  // The same mask written as black over white, one byte a pixel: each pixel of a row that a
  // chord touched, from the row's first touched pixel to the window's edge, gets 255 less its
  // coverage; the pixels left of those and the rows no chord touched are left as they are (a
  // picture made white first shows the fill). `out` is the window's top left pixel, `stride`
  // bytes from row to row; the cells are cleared likewise.
  void SweepInverted(CoverageRule rule, uint8_t* out, std::ptrdiff_t stride);
  // The same mask painted in a colour over 32-bit premultiplied pixels, as an anti-aliased fill
  // paints (see CoverageOver): `solid` is the premultiplied colour, its alpha in the highest
  // byte; `corner` the window's top left pixel, `stride` bytes from row to row. The cells are
  // cleared likewise.
  void Paint(CoverageRule rule, uint32_t solid, unsigned char* corner, std::ptrdiff_t stride);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Whether any chord crossed the window (a mask of zeros otherwise).
  bool Touched() const { return first_row_ <= last_row_; }

 private:
  // Window coordinates in 1/256 of a pixel.
  using Sub = int64_t;
  void Edge(double x0, double y0, double x1, double y1);
  void EdgeCut(double x0, double y0, double x1, double y1);
  void Line(Sub x0, Sub y0, Sub x1, Sub y1);
  void LineAcrossRows(Sub x0, Sub y0, Sub x1, Sub y1, int32_t dir);
  void RowPiece(int row, Sub xa, Sub xb, int32_t d);
  void RowPieceAcross(uint32_t* cell, Sub xa, Sub xb, int32_t d);
  // Hands each touched row's cells to `row(y, first, count)` (the row's touched pixels from
  // `first`, count at least one) and clears the cells right of the window.
  template <class RowFunction>
  void ForTouchedRows(RowFunction row);
  template <CoverageRule rule>
  void SweepRows(CoverageRows& rows);
  template <CoverageRule rule>
  void SweepInvertedRows(uint8_t* out, std::ptrdiff_t stride);
  template <CoverageRule rule>
  void PaintRows(uint32_t solid, unsigned char* corner, std::ptrdiff_t stride);
  template <CoverageRule rule, class Over>
  void PaintRowsOver(Over over, unsigned char* corner, std::ptrdiff_t stride);

  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  // (width + 2) per row: signed area deltas in 1/131072 of a pixel, summed along the row
  // (the sums wrap; windings up to 16,383 either way are told apart).
  std::vector<uint32_t> cells_;
  int first_row_ = 0, last_row_ = -1;  // the rows chords reached
  struct Reach {
    int first, last;  // the cells of a row that chords touched (none when first > last)
  };
  static constexpr Reach kUntouched{INT_MAX, -1};
  std::vector<Reach> reach_;
  std::vector<CoverageRun> runs_;  // of the row being swept
  // The coverage of the row being swept, after a pixel of none and before spare bytes that the
  // sweep's whole reads and writes may reach.
  std::vector<uint8_t> covers_;
  bool open_ = false;
  double start_x_ = 0, start_y_ = 0, x_ = 0, y_ = 0;  // window coordinates
};

}  // namespace graphics
