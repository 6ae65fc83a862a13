/*
 * Fills a table of drawing routines by position and keeps one filled copy for the whole program.
 * Entries are matched to fields by order alone, so neighbours of the same signature, such as
 * GEOFill and GFill, would swap without a compile error.
 */
#include "postscript/graphics/graphics_procs.h"

#include "postscript/graphics/shapes.h"

namespace graphics {
namespace {

// Fills the last two slots, so that calling them does nothing instead of jumping through null.
void Nothing() {}

}  // namespace

GraphicsProcs* GInstallProcs(GraphicsProcs* table) {
  *table = GraphicsProcs{
      GMoveTo,      GLineTo,         GCurveTo,       GClosePath,     GNewPath,     GRMoveTo,
      GRLineTo,     GRCurveTo,       GClip,          GEOClip,        GClipOval,    GClipRect,
      GClipRoundRect, GEOFill,       GFill,          GFillOval,      GFillRect,    GFillRoundRect,
      GStroke,      GStrokeOval,     GStrokeRect,    GStrokeRoundRect, GConcat,    GSave,
      GRestore,     GInitGraphics,   GInitMatrix,    GRotate,        GSetCMYKColor, GSetFlat,
      GSetGray,     GSetLineCap,     GSetLineJoin,   GSetLineWidth,  GSetMiterLimit, GSetColor,
      GScale,       GTranslate,      GSave,          GRestore,       GAShow,       GAWidthShow,
      GShow,        GWidthShow,      Nothing,        Nothing,
  };
  return table;
}

GraphicsProcs& TheGraphicsProcs() {
  static GraphicsProcs table = [] {
    GraphicsProcs filled;
    GInstallProcs(&filled);
    return filled;
  }();
  return table;
}

}  // namespace graphics
