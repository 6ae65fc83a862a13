// The glyph grid as a view of the font window (`FontView`): it holds the grid of the window's
// font, paints its visible cells through the grid painter into the window's canvas, turns
// clicks, drags and keys into grid selections, opens glyph windows on a double click or
// Return, scrolls by whole rows, and tells its window when the selection changed
// (`SetInfoViewStuff`).
//
// The grid is the document view of a scroll view: its height is that of all its rows, and the
// clip view above it shows whole rows (one cell per scroll step).
#pragma once

#include <cstdint>
#include <string_view>

#include "app/fontwindow/glyph_grid.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

namespace fontwindow {

// A grid view over the font with the frame (window coordinates), its first selection made.
ObjRef NewFontView(const Rect& frame, ObjRef font);

// The grid of a font view; null for any other object.
GlyphGrid* GridOfView(ObjRef view);

int32_t FontViewColumns(ObjRef view);
// Pixels of the grid above the visible part.
int32_t FontViewScroll(ObjRef view);
int32_t FontViewLabelMode(ObjRef view);
void FontViewSetLabelMode(ObjRef view, int32_t mode);
// The pixel height of the visible part and of the whole grid.
int32_t FontViewVisibleHeight(ObjRef view);
int32_t FontViewContentHeight(ObjRef view);
// The grid takes the width and the height of its rows.
void FontViewFitWidth(ObjRef view, Fixed width);
// Scrolls to `pixels` from the top (clamped to the grid); true when the position changed.
bool FontViewScrollTo(ObjRef view, int32_t pixels);
// Scrolls the least that shows the cell's whole row.
void FontViewScrollCellIntoView(ObjRef view, int32_t cell);
// The cell at the top left of the visible part (`FontViewGetTopLeft`), or -1.
int32_t FontViewTopLeft(ObjRef view);
// After a resize: scrolls so that the row of `cell` (the current top-left cell when negative)
// is the first visible one, as far as the grid's height allows.
void FontViewKeepTopLeft(ObjRef view, int32_t cell);
// A glyph of the grid's font changed: its image is made again, and when its cell shows the
// window is invalidated to paint the grid (`FontViewPaintIfStale`) before it shows.
void FontViewGlyphChanged(ObjRef view, int32_t code);
void FontViewPaintIfStale(ObjRef view);
// The cell under a point in window coordinates, or -1.
int32_t FontViewCellAtWindowPoint(ObjRef view, Fixed x, Fixed y);

// A search from the search field: marks (and, for one match, selects) cells, scrolls to the
// first, repaints and posts the selection.
void FontViewSetFilter(ObjRef view, int32_t kind, std::string_view text);

// Has the grid painted into the window's canvas when the window next paints (requests made
// before then are painted once).
void FontViewRedraw(ObjRef view);
// After any change of the selection: "CharSelection" is posted, the window's toolbar
// refreshed, and (with `redraw`) the grid painted.
void FontViewSelectionChanged(ObjRef view, bool redraw);

void InstallFontViewMethods();
void ResetFontViews();

}  // namespace fontwindow
