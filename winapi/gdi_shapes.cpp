// Lines, curves and shapes. Each call turns its arguments into figures in device coordinates;
// inside BeginPath … EndPath the figures join the path, otherwise the interior is filled with
// the brush and the outline drawn with the pen. Boxes leave out their right and bottom edges.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "winapi/detail/figures.h"
#include "winapi/gdi.h"

using namespace winapi::detail;

namespace {

constexpr double kKappa = 0.5522847498307936;  // Bézier handle length of a quarter circle

// Draws or records figures: `closedShape` fills them first.
BOOL Render(HDC hdc, const std::function<void(DeviceContext&, Figures&)>& make, bool closedShape) {
  auto dc = FindDC(hdc);
  if (!dc) return FALSE;
  Figures f;
  // The callback runs whether or not a path is open, so changes it makes to the context, such as a
  // new current position, take effect in both cases.
  make(*dc, f);
  if (dc->path.open) {
    // While recording, the points are appended and nothing is drawn. They may start with a line
    // instead of a move, which continues the figure already in the path.
    dc->path.figures.points.insert(dc->path.figures.points.end(), f.points.begin(), f.points.end());
    return TRUE;
  }
  DibSync sync(*dc);
  // The fill comes first so that the outline lies on top of it.
  if (closedShape) FillFigures(*dc, f, dc->settings.brush);
  StrokeFigures(*dc, f);
  return TRUE;
}

struct Box {
  double l, t, r, b;
};

// A box of logical coordinates in device pixels, ordered, its right and bottom edge pulled in
// by one pixel; a geometric inside-frame pen pulls it in by half its width more.
Box DeviceBox(const DeviceContext& dc, int left, int top, int right, int bottom) {
  const POINT corners[2] = {{left, top}, {right, bottom}};
  const std::vector<POINT> d = ToDevice(dc, corners, 2);
  // The corners may arrive swapped or be flipped by the transform. With no scaling, 0 to 10
  // becomes 0 to 9, the last pixel that belongs to the box.
  Box box{static_cast<double>(std::min(d[0].x, d[1].x)), static_cast<double>(std::min(d[0].y, d[1].y)),
          static_cast<double>(std::max(d[0].x, d[1].x)) - 1, static_cast<double>(std::max(d[0].y, d[1].y)) - 1};
  const StrokeStyle pen = PenStyle(dc);
  if (pen.insideFrame && !pen.cosmetic) {
    // A pen 5 wide gives 2, so edges 0 and 9 move to 2 and 7 and the outline stays inside the
    // original box; a pen 1 wide gives 0.
    const double in = (pen.width - 1) / 2;
    box.l += in, box.t += in, box.r -= in, box.b -= in;
  }
  return box;
}

// An elliptical arc of the ellipse inscribed in the box, from angle a0 through the sweep
// (radians, y downwards), as Bézier pieces of at most a quarter turn; `first` moves to its start.
void AddArc(Figures& f, const Box& box, double a0, double sweep, bool moveFirst) {
  const double cx = (box.l + box.r) / 2, cy = (box.t + box.b) / 2;
  const double rx = (box.r - box.l) / 2, ry = (box.b - box.t) / 2;
  // The small subtraction keeps rounding noise from adding a piece: a full turn divides to 4 and
  // must not become 5. Three quarters of pi divides to 1.5 and gives two pieces.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
  const double step = sweep / pieces;
  // The length of the control handles for one piece. It takes the sign of step, so the same
  // formula works for arcs in either direction.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double a = a0;
  // Without the move, a straight line joins the last point to the start of the arc, which is how
  // Pie gets its first radius and ArcTo its connecting line.
  if (moveFirst) f.MoveTo(cx + rx * std::cos(a), cy + ry * std::sin(a));
  else f.LineTo(cx + rx * std::cos(a), cy + ry * std::sin(a));
  for (int i = 0; i < pieces; ++i) {
    const double b = a + step;
    const double c0 = std::cos(a), s0 = std::sin(a), c1 = std::cos(b), s1 = std::sin(b);
    f.BezierTo(cx + rx * (c0 - k * s0), cy + ry * (s0 + k * c0), cx + rx * (c1 + k * s1), cy + ry * (s1 - k * c1),
               cx + rx * c1, cy + ry * s1);
    a = b;
  }
}

void AddEllipse(Figures& f, const Box& box) {
  // A full turn beginning at the rightmost point.
  AddArc(f, box, 0, 2 * std::numbers::pi, true);
  f.Close();
}

// Angle on the ellipse of the box for the radial through a device point.
double RadialAngle(const Box& box, double x, double y) {
  const double cx = (box.l + box.r) / 2, cy = (box.t + box.b) / 2;
  // The lower bound keeps the divisions below defined for a box with no width or height.
  const double rx = std::max(1e-9, (box.r - box.l) / 2), ry = std::max(1e-9, (box.b - box.t) / 2);
  // Dividing by the radii gives the angle AddArc works with, not the one seen on screen. For a box
  // from (0, 0) to (20, 10), the point (20, 10) gives (1, 1) and so a quarter of pi.
  return std::atan2((y - cy) / ry, (x - cx) / rx);
}

// The sweep from the start radial to the end radial in the context's arc direction;
// counter-clockwise on the screen is towards negative angles with y downwards.
double Sweep(const DeviceContext& dc, double a0, double a1) {
  // Equal angles give a full turn and not an empty arc, since both loops also run at zero. From 0
  // to a quarter turn clockwise stays a quarter turn; counter-clockwise it becomes minus three
  // quarters.
  double sweep = a1 - a0;
  if (dc.settings.arcDirection == AD_COUNTERCLOCKWISE) {
    while (sweep >= 0) sweep -= 2 * std::numbers::pi;
  } else {
    while (sweep <= 0) sweep += 2 * std::numbers::pi;
  }
  return sweep;
}

// Open is the bare arc, Chord joins its ends, Pie joins them through the centre, and ArcTo
// connects the current position to its start.
enum class ArcKind { Open, Chord, Pie, ArcTo };

BOOL ArcShape(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind) {
  return Render(
      hdc,
      [&](DeviceContext& dc, Figures& f) {
        const Box box = DeviceBox(dc, l, t, r, b);
        // The end points needn't lie on the ellipse; just their direction from the centre counts.
        const POINT ends[2] = {{xs, ys}, {xe, ye}};
        const std::vector<POINT> d = ToDevice(dc, ends, 2);
        const double a0 = RadialAngle(box, d[0].x, d[0].y), a1 = RadialAngle(box, d[1].x, d[1].y);
        const double sweep = Sweep(dc, a0, a1);
        const double cx = (box.l + box.r) / 2, cy = (box.t + box.b) / 2;
        // Starting at the centre makes AddArc draw the first radius, and Close draws the second
        // one back.
        if (kind == ArcKind::Pie) f.MoveTo(cx, cy);
        if (kind == ArcKind::ArcTo) {
          const POINT cur = dc.settings.current;
          const std::vector<POINT> c = ToDevice(dc, &cur, 1);
          f.MoveTo(c[0].x, c[0].y);
        }
        AddArc(f, box, a0, sweep, kind == ArcKind::Open || kind == ArcKind::Chord);
        if (kind == ArcKind::Chord || kind == ArcKind::Pie) f.Close();
        if (kind == ArcKind::ArcTo) {
          // The current position moves to the arc's end.
          cairo_matrix_t m = LogicalToDevice(dc.settings);
          cairo_matrix_invert(&m);
          // The last recorded point is the end of the arc in device units, while the current
          // position is kept in logical ones, hence the inverse mapping and the rounding.
          double x = f.points.back().x, y = f.points.back().y;
          cairo_matrix_transform_point(&m, &x, &y);
          dc.settings.current = POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
        }
      },
      kind == ArcKind::Chord || kind == ArcKind::Pie);
}

// Without startWithMove the first point is a line too, so the caller must have a figure under way
// for it to continue.
void AddPolylineFigure(Figures& f, const std::vector<POINT>& d, bool startWithMove) {
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (i == 0 && startWithMove) f.MoveTo(d[i].x, d[i].y);
    else f.LineTo(d[i].x, d[i].y);
  }
}

POINT CurrentDevice(const DeviceContext& dc) { return ToDevice(dc, &dc.settings.current, 1)[0]; }

// Drawing "to" points starts at the current position; inside a path the figure goes on.
void StartAtCurrent(const DeviceContext& dc, Figures& f) {
  // MoveToEx records its move in an open path, so no second move is added that would split the
  // figure.
  if (dc.path.open) return;
  const POINT c = CurrentDevice(dc);
  f.MoveTo(c.x, c.y);
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
  auto dc = FindDC(hdc);
  if (!dc) return FALSE;
  // Must be read before the position is overwritten on the next line.
  if (previous != nullptr) *previous = dc->settings.current;
  dc->settings.current = POINT{x, y};
  if (dc->path.open) {
    const POINT p{x, y};
    // The path takes device coordinates, while the current position above stays as the caller gave
    // it.
    const POINT d = ToDevice(*dc, &p, 1)[0];
    dc->path.figures.MoveTo(d.x, d.y);
  }
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* position) {
  auto dc = FindDC(hdc);
  if (!dc || position == nullptr) return FALSE;
  *position = dc->settings.current;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  const POINT p{x, y};
  // A single line is a polyline of one point, which also moves the current position there.
  return PolylineTo(hdc, &p, 1);
}

BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count) {
  // Null is accepted along with a count of zero, and the call then succeeds without adding a
  // point.
  if (points == nullptr && count > 0) return FALSE;
  return Render(
      hdc,
      [&](DeviceContext& dc, Figures& f) {
        if (count == 0) return;
        StartAtCurrent(dc, f);
        AddPolylineFigure(f, ToDevice(dc, points, count), false);
        // Stored in logical units, straight from the caller's array and not from the mapped
        // points.
        dc.settings.current = points[count - 1];
      },
      false);
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  // Needs two points for a line. Unlike PolylineTo, it neither uses nor moves the current
  // position.
  if (points == nullptr || count < 2) return FALSE;
  return Render(
      hdc,
      [&](DeviceContext& dc, Figures& f) {
        AddPolylineFigure(f, ToDevice(dc, points, static_cast<std::size_t>(count)), true);
      },
      false);
}

namespace {

// Several polylines (or polygons, closed) from one array of points and a count for each.
template <class Count>
BOOL PolyFigures(HDC hdc, const POINT* points, const Count* counts, std::size_t figures, bool closed) {
  if (points == nullptr || counts == nullptr || (closed && figures < 1)) return FALSE;
  for (std::size_t i = 0; i < figures; ++i) {
    // The counts are checked before Render, so one bad count means nothing is drawn or recorded. A
    // negative count fails here too, before it could be cast to a huge size.
    if (counts[i] < 2) return FALSE;
  }
  return Render(
      hdc,
      [&](DeviceContext& dc, Figures& f) {
        const POINT* p = points;
        for (std::size_t i = 0; i < figures; ++i) {
          // All figures are gathered in one list and drawn by a single Render call, so polygons
          // are filled together and not one by one.
          AddPolylineFigure(f, ToDevice(dc, p, static_cast<std::size_t>(counts[i])), true);
          if (closed) f.Close();
          // Moves to the next figure's points: counts 3 and 5 start the second figure at index 3.
          p += counts[i];
        }
      },
      closed);
}

}  // namespace

BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines) {
  return PolyFigures(hdc, points, counts, polylines, false);
}

namespace {

void AddBeziers(Figures& f, const std::vector<POINT>& d, std::size_t from) {
  // Takes two control points and an end point at a time, starting at from; the bound drops an
  // incomplete group instead of reading past the end.
  for (std::size_t i = from; i + 2 < d.size(); i += 3) {
    f.BezierTo(d[i].x, d[i].y, d[i + 1].x, d[i + 1].y, d[i + 2].x, d[i + 2].y);
  }
}

}  // namespace

BOOL PolyBezier(HDC hdc, const POINT* points, DWORD count) {
  // One starting point plus three for each curve: 4, 7 and 10 are valid, 5 is not. Testing for
  // less than 4 first also keeps count - 1 from wrapping at zero.
  if (points == nullptr || count < 4 || (count - 1) % 3 != 0) return FALSE;
  return Render(
      hdc,
      [&](DeviceContext& dc, Figures& f) {
        const std::vector<POINT> d = ToDevice(dc, points, count);
        f.MoveTo(d[0].x, d[0].y);
        AddBeziers(f, d, 1);
      },
      false);
}

BOOL PolyBezierTo(HDC hdc, const POINT* points, DWORD count) {
  // The current position serves as the starting point, so the count is a plain multiple of three,
  // zero included.
  if (points == nullptr || count % 3 != 0) return FALSE;
  return Render(
      hdc,
      [&](DeviceContext& dc, Figures& f) {
        if (count == 0) return;
        StartAtCurrent(dc, f);
        AddBeziers(f, ToDevice(dc, points, count), 0);
        dc.settings.current = points[count - 1];
      },
      false);
}

BOOL PolyDraw(HDC hdc, const POINT* points, const BYTE* types, int count) {
  if (count < 0 || (count > 0 && (points == nullptr || types == nullptr))) return FALSE;
  // Checks the whole array first: a Bézier takes three points, types are known kinds.
  for (int i = 0; i < count; ++i) {
    // The close flag can be combined with a point's type, so it is masked off before types are
    // compared.
    const BYTE kind = types[i] & ~PT_CLOSEFIGURE;
    if (kind == PT_BEZIERTO) {
      if (i + 2 >= count || (types[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO ||
          (types[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO) {
        return FALSE;
      }
      // Together with the loop's own step this passes over the three points of the curve.
      i += 2;
    } else if (kind != PT_MOVETO && kind != PT_LINETO) {
      return FALSE;
    }
  }
  return Render(
      hdc,
      [&](DeviceContext& dc, Figures& f) {
        const std::vector<POINT> d = ToDevice(dc, points, static_cast<std::size_t>(count));
        // When the array doesn't begin with a move, its first line or curve starts at the current
        // position.
        if (count == 0 || (types[0] & ~PT_CLOSEFIGURE) != PT_MOVETO) StartAtCurrent(dc, f);
        for (int i = 0; i < count; ++i) {
          const BYTE kind = types[i] & ~PT_CLOSEFIGURE;
          if (kind == PT_MOVETO) {
            f.MoveTo(d[i].x, d[i].y);
          } else if (kind == PT_LINETO) {
            f.LineTo(d[i].x, d[i].y);
          } else {
            // Reading i + 1 and i + 2 is within bounds because the check above refused incomplete
            // curves.
            f.BezierTo(d[i].x, d[i].y, d[i + 1].x, d[i + 1].y, d[i + 2].x, d[i + 2].y);
            i += 2;
          }
          // For a curve, i already stands on its third point here, so the flag that counts is the
          // one on the end point.
          if (types[i] & PT_CLOSEFIGURE) f.Close();
        }
        if (count > 0) dc.settings.current = points[count - 1];
      },
      false);
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  return Render(
      hdc,
      [&](DeviceContext& dc, Figures& f) {
        const Box box = DeviceBox(dc, l, t, r, b);
        // Clockwise on the screen from the top left. A call with 0, 0, 10, 10 and no scaling has
        // its outline on pixels 0 and 9.
        f.MoveTo(box.l, box.t);
        f.LineTo(box.r, box.t);
        f.LineTo(box.r, box.b);
        f.LineTo(box.l, box.b);
        f.Close();
      },
      true);
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int width, int height) {
  return Render(
      hdc,
      [&](DeviceContext& dc, Figures& f) {
        const Box box = DeviceBox(dc, l, t, r, b);
        const POINT corner[2] = {{0, 0}, {width, height}};
        const std::vector<POINT> d = ToDevice(dc, corner, 2);
        // Both points are mapped and subtracted so that a shift in the transform cancels out. With
        // scale 2, a width of 10 maps to 20 and gives a radius of 10, held to half the box.
        const double rx = std::min(std::fabs(static_cast<double>(d[1].x - d[0].x)) / 2, (box.r - box.l) / 2);
        const double ry = std::min(std::fabs(static_cast<double>(d[1].y - d[0].y)) / 2, (box.b - box.t) / 2);
        const double kx = rx * kKappa, ky = ry * kKappa;
        // Goes round clockwise, a straight edge and then a corner curve each time. With radii of
        // zero the curves shrink to the corner points and a plain rectangle remains.
        f.MoveTo(box.l + rx, box.t);
        f.LineTo(box.r - rx, box.t);
        f.BezierTo(box.r - rx + kx, box.t, box.r, box.t + ry - ky, box.r, box.t + ry);
        f.LineTo(box.r, box.b - ry);
        f.BezierTo(box.r, box.b - ry + ky, box.r - rx + kx, box.b, box.r - rx, box.b);
        f.LineTo(box.l + rx, box.b);
        f.BezierTo(box.l + rx - kx, box.b, box.l, box.b - ry + ky, box.l, box.b - ry);
        f.LineTo(box.l, box.t + ry);
        f.BezierTo(box.l, box.t + ry - ky, box.l + rx - kx, box.t, box.l + rx, box.t);
        f.Close();
      },
      true);
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  return Render(hdc, [&](DeviceContext& dc, Figures& f) { AddEllipse(f, DeviceBox(dc, l, t, r, b)); }, true);
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Open);
}
BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::ArcTo);
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons) {
  // Refused before the cast to size_t, which would turn a negative number into a huge one.
  if (polygons < 1) return FALSE;
  return PolyFigures(hdc, points, counts, static_cast<std::size_t>(polygons), true);
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  const INT counts[1] = {count};
  // A count below two is refused further down, in PolyFigures.
  return PolyPolygon(hdc, points, counts, 1);
}

// Rectangles filled or framed with a brush: no pen, no mix mode, right and bottom edges out.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  auto dc = FindDC(hdc);
  if (!dc || rect == nullptr) return FALSE;
  // An empty or inverted rectangle has nothing to paint and counts as success; FrameRect relies on
  // this for thin rectangles.
  if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
  DibSync sync(*dc);
  // The corners in device pixels; under a turning transform the rectangle is a parallelogram.
  const POINT c[4] = {{rect->left, rect->top}, {rect->right, rect->top}, {rect->right, rect->bottom}, {rect->left, rect->bottom}};
  POINT d[4];
  ToDeviceInto(*dc, c, 4, d);
  // Held as doubles so that adding them to a corner can't overflow an integer; the sum goes
  // through ClampFar before it is cast.
  const double ox = dc->origin.x, oy = dc->origin.y;
  if (d[0].y == d[1].y && d[1].x == d[2].x && d[2].y == d[3].y && d[3].x == d[0].x) {
    // Axes kept: a box of whole pixels, painted span by span.
    const int l = static_cast<int>(ClampFar(std::min(d[0].x, d[2].x) + ox));
    const int t = static_cast<int>(ClampFar(std::min(d[0].y, d[2].y) + oy));
    const int r = static_cast<int>(ClampFar(std::max(d[0].x, d[2].x) + ox));
    const int b = static_cast<int>(ClampFar(std::max(d[0].y, d[2].y) + oy));
    FillBox(*dc, cairo_rectangle_int_t{l, t, r - l, b - t}, BrushPaint(*dc, brush), R2_COPYPEN);
    return TRUE;
  }
  FillShape(
      *dc,
      [&](cairo_t* cr) {
        for (int i = 0; i < 4; ++i) {
          const POINT& p = d[static_cast<std::size_t>(i)];
          // The origin takes the corners from device to surface coordinates, as in the branch
          // above.
          if (i == 0) cairo_move_to(cr, ClampFar(p.x + ox), ClampFar(p.y + oy));
          else cairo_line_to(cr, ClampFar(p.x + ox), ClampFar(p.y + oy));
        }
        cairo_close_path(cr);
      },
      CAIRO_FILL_RULE_WINDING, BrushPaint(*dc, brush), R2_COPYPEN);
  return TRUE;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) return FALSE;
  // The left and right sides leave out the first and last row, which the top and bottom sides
  // already paint. In a rectangle one unit high they are empty and FillRect skips them.
  const RECT sides[4] = {{rect->left, rect->top, rect->right, rect->top + 1},
                         {rect->left, rect->bottom - 1, rect->right, rect->bottom},
                         {rect->left, rect->top + 1, rect->left + 1, rect->bottom - 1},
                         {rect->right - 1, rect->top + 1, rect->right, rect->bottom - 1}};
  for (const RECT& s : sides) {
    if (!FillRect(hdc, &s, brush)) return FALSE;
  }
  return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  if (rect == nullptr) return FALSE;
  // DSTINVERT flips the pixels already there and uses no brush, so a second call restores them.
  return PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  // A dotted frame drawn with XOR, so that drawing it again takes it away.
  auto dc = FindDC(hdc);
  if (!dc || rect == nullptr) return FALSE;
  DibSync sync(*dc);
  const POINT c[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  const std::vector<POINT> d = ToDevice(*dc, c, 2);
  if (d[1].x <= d[0].x || d[1].y <= d[0].y) return TRUE;
  const LONG ox = dc->origin.x, oy = dc->origin.y;
  // The dots are collected as coverage first and painted in one go by Apply. Both loops visit
  // corner pixels, and XOR painted directly would cancel itself there.
  Coverage cov(*dc, cairo_rectangle_int_t{d[0].x + ox, d[0].y + oy, d[1].x - d[0].x, d[1].y - d[0].y});
  if (cov.empty()) return TRUE;
  // Every other pixel of the four edges, counted from the top-left corner; only the part
  // over the surface is visited.
  const LONG w = cairo_image_surface_get_width(dc->surface), h = cairo_image_surface_get_height(dc->surface);
  // Surface column x + ox must lie between 0 and w, so x runs from -ox to w - ox. This keeps the
  // loops short for a huge rectangle.
  const LONG x0 = std::max(d[0].x, -ox), x1 = std::min(d[1].x, w - ox);
  const LONG y0 = std::max(d[0].y, -oy), y1 = std::min(d[1].y, h - oy);
  auto dot = [&](LONG x, LONG y) {
    // Keeps pixels whose device coordinates add up to an even number: (4, 4) is set and (5, 4) is
    // not.
    if (((x + y) & 1) == 0) cov.Set(x + ox, y + oy);
  };
  for (LONG x = x0; x < x1; ++x) {
    dot(x, d[0].y);
    dot(x, d[1].y - 1);
  }
  for (LONG y = y0; y < y1; ++y) {
    dot(d[0].x, y);
    dot(d[1].x - 1, y);
  }
  // XOR with white flips every colour bit: 0x20 turns into 0xDF and, drawn again, back into 0x20.
  cov.Apply(*dc, SolidPaint(*dc, RGB(255, 255, 255)), R2_XORPEN);
  return TRUE;
}

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
  if (rect == nullptr) return FALSE;
  // Outer and inner rings, each with a light and a dark side.
  const UINT outer = edge & 0x3, inner = (edge >> 2) & 0x3;
  // The rings shrink this copy; the caller's rectangle is not changed.
  RECT r = *rect;
  auto ring = [&](UINT kind, COLORREF topLeft, COLORREF bottomRight) {
    if (kind == 0) return;
    // Kind 1 is raised, with the first colour at the top and left. The other nonzero kinds swap
    // the two colours and look sunken. An edge of 0x5 has kind 1 in both rings, 0xA has kind 2.
    const bool raised = kind == 1;
    HBRUSH light = CreateSolidBrush(raised ? topLeft : bottomRight);
    HBRUSH dark = CreateSolidBrush(raised ? bottomRight : topLeft);
    if (flags & BF_TOP) {
      const RECT s{r.left, r.top, r.right, r.top + 1};
      FillRect(hdc, &s, light);
    }
    if (flags & BF_LEFT) {
      const RECT s{r.left, r.top, r.left + 1, r.bottom};
      FillRect(hdc, &s, light);
    }
    // Bottom and right are painted after top and left, so they win the corner pixels they share.
    if (flags & BF_BOTTOM) {
      const RECT s{r.left, r.bottom - 1, r.right, r.bottom};
      FillRect(hdc, &s, dark);
    }
    if (flags & BF_RIGHT) {
      const RECT s{r.right - 1, r.top, r.right, r.bottom};
      FillRect(hdc, &s, dark);
    }
    // The brushes are made anew for each ring, so they must be deleted here or their handles would
    // pile up.
    DeleteObject(light);
    DeleteObject(dark);
    // Moves in just the sides that were drawn, so the next ring lies directly inside this one. A
    // ring of kind 0 returns earlier, and the inner ring then takes its place at the edge.
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  };
  ring(outer, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  ring(inner, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
  return TRUE;
}
