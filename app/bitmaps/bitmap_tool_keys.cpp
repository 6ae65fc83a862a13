/*
 * Turns a number key or a set of modifier bits into bitmap tools. SwitchToolForModifiers keeps no
 * state: the caller passes in the current and saved tools, makes the listed tools current in
 * order, and holds the returned saved tool for the next change. TargetFor decides which tool the
 * bits ask for.
 */
#include "app/bitmaps/bitmap_tool_keys.h"

namespace bitmaps {
namespace {

constexpr uint32_t kAlt = 0x02, kSpace = 0x08, kCtrl = 0x10;

// An entry's place is the key's code less '1', so '6' takes entry 5, Transpose.
constexpr BitmapTool kNumberKeys[] = {BitmapTool::kLine,   BitmapTool::kHand,          BitmapTool::kPencil,
                                      BitmapTool::kEraser, BitmapTool::kMarqueeSelect, BitmapTool::kTranspose,
                                      BitmapTool::kRuler,  BitmapTool::kZoomIn};

bool IsMagnifier(BitmapTool t) { return t == BitmapTool::kZoomIn || t == BitmapTool::kZoomOut; }

BitmapTool Magnifier(uint32_t modifiers) {
  return (modifiers & kAlt) ? BitmapTool::kZoomOut : BitmapTool::kZoomIn;
}

BitmapTool TargetFor(uint32_t modifiers, BitmapTool current) {
  if ((modifiers & kCtrl) && (modifiers & kSpace)) return Magnifier(modifiers);
  if (modifiers & kSpace) return BitmapTool::kHand;
  if (modifiers != 0 && IsMagnifier(current)) return Magnifier(modifiers);
  return BitmapTool::kNone;
}

}  // namespace

BitmapTool ToolForNumberKey(int32_t code) {
  if (code < '1' || code > '8') return BitmapTool::kNone;
  return kNumberKeys[code - '1'];
}

ModifierToolSwitch SwitchToolForModifiers(uint32_t modifiers, BitmapTool current, BitmapTool saved) {
  ModifierToolSwitch out;
  const BitmapTool target = TargetFor(modifiers, current);
  if (target == BitmapTool::kNone) {
    if (saved != BitmapTool::kNone && saved != current) out.make_current.push_back(saved);
    return out;
  }
  // A tool already saved is kept while the modifiers change: Pencil, Space, then Ctrl+Space still
  // comes back to Pencil.
  out.saved = saved == BitmapTool::kNone ? current : saved;
  // From a tool other than a magnifier, Zoom out is made current after Zoom in.
  if (target == BitmapTool::kZoomOut && !IsMagnifier(current)) out.make_current.push_back(BitmapTool::kZoomIn);
  if (target != current) out.make_current.push_back(target);
  return out;
}

}  // namespace bitmaps
