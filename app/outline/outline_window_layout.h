// The outline window's arithmetic: its title from the glyph, the proposed and the limiting
// sizes, and the frames of its views (feedback bar, lock view, scroll view and scroll bars).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/numeric/rect.h"

inline constexpr int kOutlineMinClientWidth = 580;
inline constexpr int kOutlineMinClientHeight = 200;
inline constexpr int kLockViewWidth = 42;

// "parent: glyph[0041]", or "parent: glyph[**]" when the Unicode value is -1. The format
// texts come from the "Localizable" catalogue under their own text; a catalogue text whose
// placeholders differ from the built-in ones is not used.
std::string OutlineWindowTitle(std::string_view parent, std::string_view glyph_name, int32_t unicode);

struct ClientSize {
  int width;
  int height;
};
// The client size a new outline window is proposed with for the main frame's client area.
ClientSize ProposedOutlineClient(int main_client_width, int main_client_height);
// The largest size: per axis the larger of the main frame and the full screen, at most 32767.
ClientSize OutlineMaximumSize(int frame_width, int frame_height, int screen_width, int screen_height);

// Frames in window client pixels (Y down) for a content area of width × height; without the
// feedback bar the scroll view and the vertical bar reach the top.
struct OutlineWindowFrames {
  Rect info;
  Rect lock;
  Rect scroll;
  Rect horizontal_bar;
  Rect vertical_bar;
};
OutlineWindowFrames LayOutOutlineWindow(int width, int height, int h_bar_height, int v_bar_width,
                                        bool info_shown = true);
