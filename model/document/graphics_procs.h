// The drawing routine table of the graphics layer: 46 entries through which drawing styles and
// path operations draw, so that an output device (screen, printer, EPS writer) can replace
// any of them. The graphics layer installs its table with SetGraphicsProcs; until it has, a
// drawing raises the pending-service failure.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"

struct GraphicsProcs {
  using Point = void (*)(Fixed x, Fixed y);
  using Curve = void (*)(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3);
  using Plain = void (*)();
  using Box = void (*)(const Rect& r);
  using RoundBox = void (*)(const Rect& r, Fixed radius);
  using Value = void (*)(Fixed v);
  using Code = void (*)(int32_t v);
  using Matrix = void (*)(const XformRecord& m);
  using Cmyk = void (*)(Fixed c, Fixed m, Fixed y, Fixed k);
  using Rgb = void (*)(uint16_t r, uint16_t g, uint16_t b);
  using AShow = void (*)(Fixed ax, Fixed ay, const char* text);
  using AWidthShow = void (*)(Fixed cx, Fixed cy, int32_t c, Fixed ax, Fixed ay, const char* text);
  using Show = void (*)(const char* text);
  using WidthShow = void (*)(Fixed cx, Fixed cy, int32_t c, const char* text);
  using CharHook = void (*)(ObjRef character);

  Point moveto;                   // 0
  Point lineto;                   // 1
  Curve curveto;                  // 2
  Plain closepath;                // 3
  Plain newpath;                  // 4
  Point rmoveto;                  // 5
  Point rlineto;                  // 6
  Curve rcurveto;                 // 7
  Plain clip;                     // 8
  Plain eoclip;                   // 9
  Box clip_oval;                  // 10
  Box clip_rect;                  // 11
  RoundBox clip_round_rect;       // 12
  Plain eofill;                   // 13
  Plain fill;                     // 14
  Box fill_oval;                  // 15
  Box fill_rect;                  // 16
  RoundBox fill_round_rect;       // 17
  Plain stroke;                   // 18
  Box stroke_oval;                // 19
  Box stroke_rect;                // 20
  RoundBox stroke_round_rect;     // 21
  Matrix concat;                  // 22
  Plain gsave;                    // 23
  Plain grestore;                 // 24
  Plain initgraphics;             // 25
  Plain initmatrix;               // 26
  Value rotate;                   // 27
  Cmyk setcmykcolor;              // 28
  Value setflat;                  // 29
  Value setgray;                  // 30
  Code setlinecap;                // 31
  Code setlinejoin;               // 32
  Value setlinewidth;             // 33
  Value setmiterlimit;            // 34
  Rgb setrgbcolor;                // 35
  Point scale;                    // 36
  Point translate;                // 37
  Plain gsave_second;             // 38
  Plain grestore_second;          // 39
  AShow ashow;                    // 40
  AWidthShow awidthshow;          // 41
  Show show;                      // 42
  WidthShow widthshow;            // 43
  CharHook begin_character;       // 44, does nothing by default
  CharHook end_character;         // 45, does nothing by default
};
static_assert(sizeof(GraphicsProcs) == 46 * sizeof(void (*)()));

void SetGraphicsProcs(const GraphicsProcs* table);
// The installed table; raises the pending-service failure when none is installed.
const GraphicsProcs& CurrentGraphicsProcs();
