// Which bitmap tool the keyboard asks for: the number keys '1' to '8' while the keyboard is
// locked, and the tools held while modifier keys are down (Space the Hand, Ctrl+Space the
// magnifier, Alt the magnifier's other direction), with the tool to come back to when they
// are released.
#pragma once

#include <cstdint>
#include <vector>

namespace bitmaps {

enum class BitmapTool {
  kNone,
  kLine,
  kRuler,
  kTranspose,
  kPencil,
  kEraser,
  kMarqueeSelect,
  kMarqueeMove,
  kZoomIn,
  kZoomOut,
  kHand,
};

// The tool of a number key ('1' Line, '2' Hand, '3' Pencil, '4' Eraser, '5' Marquee, '6'
// Transpose, '7' Ruler, '8' Zoom in); none for any other code.
BitmapTool ToolForNumberKey(int32_t code);

// A change of the modifier bits (1 Shift, 2 Alt, 8 Space, 0x10 Ctrl, 0x20 Caps Lock): the
// tools to make current, in order, and the saved tool afterwards.
struct ModifierToolSwitch {
  std::vector<BitmapTool> make_current;
  BitmapTool saved = BitmapTool::kNone;
};
ModifierToolSwitch SwitchToolForModifiers(uint32_t modifiers, BitmapTool current, BitmapTool saved);

}  // namespace bitmaps
