// Paths: figures recorded between BeginPath and EndPath, then filled, stroked, flattened,
// widened, turned into a region or made the clip region.
#include <cmath>

#include "winapi/detail/figures.h"
#include "winapi/detail/regions.h"
#include "winapi/gdi.h"

using namespace winapi::detail;

namespace {

// A context whose path has been ended and can be used.
std::shared_ptr<DeviceContext> EndedPath(HDC hdc) {
  auto dc = FindDC(hdc);
  // The path must have been ended and not be recording. Otherwise the last error is set and the
  // null result makes the callers return before they change anything.
  if (!dc || !dc->path.closed || dc->path.open) {
    SetLastError(ERROR_CAN_NOT_COMPLETE);
    return nullptr;
  }
  return dc;
}

// Using a path discards it.
void Discard(DeviceContext& dc) { dc.path = PathRecord{}; }

cairo_fill_rule_t Rule(const DeviceContext& dc) {
  // Any mode other than WINDING counts as even-odd.
  return dc.settings.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
}

}  // namespace

BOOL BeginPath(HDC hdc) {
  auto dc = FindDC(hdc);
  if (!dc) return FALSE;
  // A fresh record drops the figures of an earlier path, so a second BeginPath starts over instead
  // of adding to them.
  dc->path = PathRecord{};
  dc->path.open = true;
  return TRUE;
}

BOOL EndPath(HDC hdc) {
  auto dc = FindDC(hdc);
  // Needs a BeginPath first. A second EndPath in a row fails here, because the first one cleared
  // the open flag.
  if (!dc || !dc->path.open) return FALSE;
  dc->path.open = false;
  dc->path.closed = true;
  return TRUE;
}

BOOL AbortPath(HDC hdc) {
  auto dc = FindDC(hdc);
  if (!dc) return FALSE;
  Discard(*dc);
  return TRUE;
}

BOOL CloseFigure(HDC hdc) {
  auto dc = FindDC(hdc);
  // With no point recorded there is no figure to close, so the call fails and the path stays as it
  // was.
  if (!dc || !dc->path.open || dc->path.figures.points.empty()) return FALSE;
  dc->path.figures.Close();
  return TRUE;
}

BOOL FillPath(HDC hdc) {
  auto dc = EndedPath(hdc);
  if (!dc) return FALSE;
  DibSync sync(*dc);
  Figures f = dc->path.figures;
  // Filling closes every open figure.
  for (std::size_t i = 0; i + 1 < f.points.size(); ++i) {
    // A figure ends where the next point is a PT_MOVETO. For move, line, line, move, line the flag
    // goes on index 2 here; the last figure has no successor and is left to the Close call below.
    if (f.points[i + 1].type == PT_MOVETO) f.points[i].type |= PT_CLOSEFIGURE;
  }
  f.Close();
  FillFigures(*dc, f, dc->settings.brush);
  Discard(*dc);
  return TRUE;
}

BOOL StrokePath(HDC hdc) {
  auto dc = EndedPath(hdc);
  if (!dc) return FALSE;
  DibSync sync(*dc);
  StrokeFigures(*dc, dc->path.figures);
  Discard(*dc);
  return TRUE;
}

BOOL StrokeAndFillPath(HDC hdc) {
  auto dc = EndedPath(hdc);
  if (!dc) return FALSE;
  const Figures f = dc->path.figures;
  {
    DibSync sync(*dc);
    Figures filled = f;
    // Closing is done on the fill's own copy. The stroke gets f as recorded, so an open figure
    // gains no extra edge in its outline.
    filled.Close();
    FillFigures(*dc, filled, dc->settings.brush);
    StrokeFigures(*dc, f);
  }
  Discard(*dc);
  return TRUE;
}

BOOL FlattenPath(HDC hdc) {
  auto dc = EndedPath(hdc);
  if (!dc) return FALSE;
  Figures flat;
  for (const LineStrip& l : Flatten(dc->path.figures, 0, 0)) {
    // The strip stores x and y in turn, hence the step of two: values 0 and 1 become the move,
    // values 2 and 3 the first line.
    for (std::size_t i = 0; i + 1 < l.xy.size(); i += 2) {
      if (i == 0) flat.MoveTo(l.xy[i], l.xy[i + 1]);
      else flat.LineTo(l.xy[i], l.xy[i + 1]);
    }
    if (l.closed) flat.Close();
  }
  // The path is replaced but not discarded, so it can still be filled, stroked or turned into a
  // region afterwards.
  dc->path.figures = flat;
  return TRUE;
}

BOOL WidenPath(HDC hdc) {
  // The area the pen would paint, as the outline of its pixels.
  auto dc = EndedPath(hdc);
  if (!dc) return FALSE;
  const StrokeStyle pen = PenStyle(*dc);
  // Without a pen there is nothing to widen; the call fails and the path is kept.
  if (pen.none) return FALSE;
  // The stroke extents don't depend on the surface size, so one pixel is enough for measuring. The
  // surface is made once and reused by later calls.
  static cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  AppendToCairo(cr, dc->path.figures, 0.5, 0.5);
  cairo_set_line_width(cr, pen.width);
  cairo_set_line_cap(cr, pen.cap);
  cairo_set_line_join(cr, pen.join);
  double x0, y0, x1, y1;
  cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
  cairo_destroy(cr);
  // Leaves a margin around the stroke. Extents from 2.5 to 7.5 give l = 1 and w = 8 - 1 + 2 = 9,
  // so the mask covers pixels 1 to 9.
  const int l = static_cast<int>(std::floor(x0)) - 1, t = static_cast<int>(std::floor(y0)) - 1;
  const int w = static_cast<int>(std::ceil(x1)) - l + 2, h = static_cast<int>(std::ceil(y1)) - t + 2;
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > (1LL << 26)) return FALSE;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cr = cairo_create(mask);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr, -l, -t);
  // Offsets and pen settings must match the measuring pass above, or the stroke could fall outside
  // the mask.
  AppendToCairo(cr, dc->path.figures, 0.5, 0.5);
  cairo_set_line_width(cr, pen.width);
  cairo_set_line_cap(cr, pen.cap);
  cairo_set_line_join(cr, pen.join);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  // Each covered run of pixels becomes a closed rectangle figure.
  Figures wide;
  const unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w;) {
      if (data[y * stride + x] < 0x80) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < w && data[y * stride + x] >= 0x80) ++x;
      // Mask columns are moved back by l and t. With l = 1, a run from column 2 up to but not
      // including 5 becomes a rectangle from x = 3 to x = 6, one pixel high.
      wide.MoveTo(l + start, t + y);
      wide.LineTo(l + x, t + y);
      wide.LineTo(l + x, t + y + 1);
      wide.LineTo(l + start, t + y + 1);
      wide.Close();
    }
  }
  cairo_surface_destroy(mask);
  dc->path.figures = wide;
  return TRUE;
}

HRGN PathToRegion(HDC hdc) {
  auto dc = EndedPath(hdc);
  if (!dc) return nullptr;
  Figures f = dc->path.figures;
  // Works on a copy, which outlives the Discard below; the result is in the path's device
  // coordinates.
  f.Close();
  cairo_region_t* r = RegionFromFigures(f, Rule(*dc));
  Discard(*dc);
  return MakeRegion(r);
}

int GetPath(HDC hdc, POINT* points, BYTE* types, int count) {
  auto dc = FindDC(hdc);
  if (!dc || !dc->path.closed) {
    SetLastError(ERROR_CAN_NOT_COMPLETE);
    return -1;
  }
  const auto& p = dc->path.figures.points;
  // A count of zero asks for the number of points, so a caller can size its arrays before the real
  // call.
  if (count == 0) return static_cast<int>(p.size());
  if (count < static_cast<int>(p.size()) || points == nullptr || types == nullptr) return -1;
  cairo_matrix_t m = LogicalToDevice(dc->settings);
  // Points are recorded in device coordinates and handed out in logical ones, so a transform that
  // can't be inverted makes the call fail.
  if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return -1;
  for (std::size_t i = 0; i < p.size(); ++i) {
    double x = p[i].x, y = p[i].y;
    cairo_matrix_transform_point(&m, &x, &y);
    points[i] = POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
    types[i] = p[i].type;
  }
  return static_cast<int>(p.size());
}

BOOL SelectClipPath(HDC hdc, int mode) {
  HRGN r = PathToRegion(hdc);
  if (r == nullptr) return FALSE;
  // The clip gets its own copy or combination of the region, so the temporary handle is deleted
  // whatever the outcome.
  const int kind = ExtSelectClipRgn(hdc, r, mode);
  DeleteObject(r);
  return kind != ERROR;
}
