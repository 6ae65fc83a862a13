// The table of 46 drawing routines through which the document model's drawing styles and
// the path operations draw: filled with this layer's routines by `GInstallProcs`, and
// replaceable entry by entry (a recording table in tests, a PostScript writer when printing).
#pragma once

#include <cstdint>
#include <string_view>

#include "postscript/graphics/graphics_state.h"

namespace graphics {

// Holds one function pointer per drawing operation, so callers can draw through the table without
// knowing which routines fill it. With the routines of GInstallProcs, the path entries build up
// the current path, the clip and painting entries use it, and the attribute entries change the
// current graphics state. The order of the fields is part of the contract, since the table is
// filled by position.
struct GraphicsProcs {
  void (*moveto)(Fixed x, Fixed y);                                             // 0
  // Needs a current point: with GLineTo a missing one adds nothing and leaves -1202 as the pending
  // error.
  void (*lineto)(Fixed x, Fixed y);                                             // 1
  void (*curveto)(Fixed, Fixed, Fixed, Fixed, Fixed, Fixed);                    // 2
  // Without a current point GClosePath does nothing and raises no error.
  void (*closepath)();                                                          // 3
  void (*newpath)();                                                            // 4
  void (*rmoveto)(Fixed dx, Fixed dy);                                          // 5
  void (*rlineto)(Fixed dx, Fixed dy);                                          // 6
  // All three offsets count from the current point before the call, not from each other: from (10,
  // 10), offsets (1, 0), (2, 0), (3, 0) give x = 11, 12 and 13 under an identity matrix.
  void (*rcurveto)(Fixed, Fixed, Fixed, Fixed, Fixed, Fixed);                   // 7
  // Intersects the clip with a copy of the path and keeps the path, unlike fill, eofill and
  // stroke, which start a new one.
  void (*clip)();                                                               // 8
  void (*eoclip)();                                                             // 9
  void (*clipOval)(const Rect& r);                                              // 10
  void (*clipRect)(const Rect& r);                                              // 11
  void (*clipRoundRect)(const Rect& r, Fixed radius);                           // 12
  void (*eofill)();                                                             // 13
  void (*fill)();                                                               // 14
  void (*fillOval)(const Rect& r);                                              // 15
  void (*fillRect)(const Rect& r);                                              // 16
  void (*fillRoundRect)(const Rect& r, Fixed radius);                           // 17
  void (*stroke)();                                                             // 18
  void (*strokeOval)(const Rect& r);                                            // 19
  void (*strokeRect)(const Rect& r);                                            // 20
  void (*strokeRoundRect)(const Rect& r, Fixed radius);                         // 21
  void (*concat)(const XformRecord& m);                                         // 22
  // Null when the stack is full, so the result must be checked before use.
  GraphicsState* (*gsave)();                                                    // 23
  void (*grestore)();                                                           // 24
  // GInitGraphics leaves the matrix, clip, font and dash as they are.
  void (*initgraphics)();                                                       // 25
  void (*initmatrix)();                                                         // 26
  void (*rotate)(Fixed degrees);                                                // 27
  void (*setcmykcolor)(const uint16_t cmyk[4]);                                 // 28
  void (*setflat)(Fixed flatness);                                              // 29
  // The level is 16.16: 0 is black, 0x10000 is white, and GSetGray clamps values outside that
  // range.
  void (*setgray)(Fixed level);                                                 // 30
  int16_t (*setlinecap)(int16_t cap);                                           // 31
  int16_t (*setlinejoin)(int16_t join);                                         // 32
  void (*setlinewidth)(Fixed width);                                            // 33
  void (*setmiterlimit)(Fixed limit);                                           // 34
  void (*setrgbcolor)(const Color& color);                                      // 35
  void (*scale)(Fixed sx, Fixed sy);                                            // 36
  void (*translate)(Fixed tx, Fixed ty);                                        // 37
  // Holds the same routine as gsave; a replacement that must see every save has to set both.
  GraphicsState* (*gsave2)();                                                   // 38
  void (*grestore2)();                                                          // 39
  void (*ashow)(Fixed ax, Fixed ay, std::string_view text);                     // 40
  void (*awidthshow)(Fixed cx, Fixed cy, char32_t ch, Fixed ax, Fixed ay, std::string_view text);  // 41
  void (*show)(std::string_view text);                                          // 42
  void (*widthshow)(Fixed cx, Fixed cy, char32_t ch, std::string_view text);    // 43
  void (*unused44)();                                                           // 44
  void (*unused45)();                                                           // 45
};
// The assertion fails when a field is added or removed without changing this count, and relies on
// function pointers of different signatures having the same size.
inline constexpr int kGraphicsProcCount = 46;
static_assert(sizeof(GraphicsProcs) == kGraphicsProcCount * sizeof(void (*)()), "46 routine slots");

// Fills the table with this layer's routines and returns it.
GraphicsProcs* GInstallProcs(GraphicsProcs* table);
// The one global table (filled on first use).
GraphicsProcs& TheGraphicsProcs();

}  // namespace graphics
