// Tool palettes (`Palette`, class 131) and their cells (`ToolView`, class 132). A palette is a
// grid of 26 × 26 cells at a pitch of 27, laid out from a "TPal" resource (palette_layout.h),
// each cell showing one tool's picture (bitmap resource tool number + 1, highlighted + 101).
// Clicks go to the palette, not the cells: pressing highlights the cell under the mouse,
// dragging moves the highlight, releasing makes the highlighted cell's tool the application's
// current tool; a double click opens the tool's options. The highlight also follows the
// current tool ("CurTool") while the palette's window is the tool window ("ToolWin").
//
// Instance layouts after the view's (view.h):
//   Palette:  100 columns (u16)   102 rows (u16)   104 highlighted cell (not retained)  size 108
//   ToolView: 100 tool (retained)   104 tool number (i16)   106 highlighted (u8)
//             107 picture (pointer-sized)   115 highlighted picture (pointer-sized)  size 123
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

namespace ui::framework {

inline constexpr int32_t kPaletteColumnsOffset = 100;
inline constexpr int32_t kPaletteRowsOffset = 102;
inline constexpr int32_t kPaletteHighlightOffset = 104;
inline constexpr int32_t kPaletteSize = 108;
inline constexpr int32_t kToolViewToolOffset = 100;
inline constexpr int32_t kToolViewNumberOffset = 104;
inline constexpr int32_t kToolViewHighlightedOffset = 106;
inline constexpr int32_t kToolViewPictureOffset = 107;
inline constexpr int32_t kToolViewHighlightPictureOffset = 115;
inline constexpr int32_t kToolViewSize = 123;

// What the palettes need of the application's tools: the tool registered under a number, and
// the name of a tool number (its help key). Installed by the application.
struct PaletteServices {
  std::function<ObjRef(int16_t number)> toolForNumber;
  std::function<std::string(int16_t number)> toolName;
};
void SetPaletteServices(PaletteServices services);
// The tool registered under a number; raises what is missing while no service is installed.
ObjRef ToolForNumber(int16_t number);

// `NewPalette`: the cells of the "TPal" data as subviews of a palette with the frame; the
// palette asks for "CurTool" and "ToolWin" on the application's blackboard.
ObjRef NewPalette(ClassId cls, const Rect& frame, std::span<const uint8_t> tpal);
// `NewToolView`: raises −108 when a picture is missing.
ObjRef NewToolView(ClassId cls, const Rect& cell, int16_t number);

ObjRef PaletteHighlighted(ObjRef palette);
ObjRef PaletteCellAt(ObjRef palette, Fixed x, Fixed y);  // null: no cell there
ObjRef ToolViewTool(ObjRef cell);
bool ToolViewHighlighted(ObjRef cell);

// The interned name of a fact or fact value ("ToolWin", "Yes", ...).
ObjRef FactKey(const char* name);
// The application's facts, through the application object's blackboard messages.
ObjRef PeekFact(const char* name);
void PostFact(const char* name, ObjRef value);

void InstallPaletteMethods();
void ResetPalettes();

}  // namespace ui::framework
