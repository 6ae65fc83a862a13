// The bitmap tools the keyboard picks: number keys, and tools held with modifier keys that
// give the previous tool back when the keys are released.
#include "app/bitmaps/bitmap_tool_keys.h"

#include <gtest/gtest.h>

namespace bitmaps {
namespace {

using T = BitmapTool;

TEST(BitmapToolKeys, NumberKeysOneToEightNameTheTools) {
  // Position gives the key: entry i belongs to '1' + i, so want[2], the Pencil, is key '3'.
  // Reordering the list changes the expected bindings.
  const T want[] = {T::kLine, T::kHand, T::kPencil, T::kEraser, T::kMarqueeSelect, T::kTranspose, T::kRuler, T::kZoomIn};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ToolForNumberKey('1' + i), want[i]) << i;
  // The characters on either side of '1' to '8', a letter and a code far above them must all give
  // kNone.
  for (int code : {int{'0'}, int{'9'}, int{'a'}, 0x1020}) EXPECT_EQ(ToolForNumberKey(code), T::kNone) << code;
}

TEST(BitmapToolKeys, ModifiersHoldATemporaryToolAndReleasingThemRestoresTheSavedOne) {
  struct Step {
    const char* what;
    uint32_t modifiers;
    T current, saved;
    // Tools to make current, in order; empty means the current tool stays.
    std::vector<T> make_current;
    // Stays the tool in use before the first modifier: adding Alt to Ctrl+Space keeps the Pencil
    // here, not Zoom in.
    T saved_after;
  };
  // Modifier bits add up: Space 0x08 with Ctrl 0x10 is 0x18, and Alt 0x02 makes it 0x1A.
  const Step steps[] = {
      {"Space over the Pencil", 0x08, T::kPencil, T::kNone, {T::kHand}, T::kPencil},
      {"Space released", 0, T::kHand, T::kPencil, {T::kPencil}, T::kNone},
      {"Ctrl+Space", 0x18, T::kPencil, T::kNone, {T::kZoomIn}, T::kPencil},
      {"Alt added", 0x1A, T::kZoomIn, T::kPencil, {T::kZoomOut}, T::kPencil},
      {"Ctrl+Alt+Space from the Pencil", 0x1A, T::kPencil, T::kNone, {T::kZoomIn, T::kZoomOut}, T::kPencil},
      {"all released", 0, T::kZoomOut, T::kPencil, {T::kPencil}, T::kNone},
      {"Alt over Zoom in", 0x02, T::kZoomIn, T::kNone, {T::kZoomOut}, T::kZoomIn},
      {"Alt released", 0, T::kZoomOut, T::kZoomIn, {T::kZoomIn}, T::kNone},
      {"Shift over the Pencil", 0x01, T::kPencil, T::kNone, {}, T::kNone},
      {"Caps Lock over the Eraser", 0x20, T::kEraser, T::kNone, {}, T::kNone},
  };
  for (const Step& s : steps) {
    // Each row supplies its own current and saved tools, so no row relies on an earlier result.
    const ModifierToolSwitch got = SwitchToolForModifiers(s.modifiers, s.current, s.saved);
    EXPECT_EQ(got.make_current, s.make_current) << s.what;
    EXPECT_EQ(got.saved, s.saved_after) << s.what;
  }
}

}  // namespace
}  // namespace bitmaps
