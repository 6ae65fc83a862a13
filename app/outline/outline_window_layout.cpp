/*
 * Builds the outline window's title and works out its sizes and view frames as plain arithmetic,
 * with no state kept between calls. A title starts from a built-in format; a catalogue text
 * replaces it only when both hold the same conversions in the same order. The values are then
 * pasted in as finished strings, so no printf call sees a catalogue text. The size and frame
 * functions return values only, and applying them is left to the caller.
 */
#include "app/outline/outline_window_layout.h"

#include "app/outline/feedback_bar.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "runtime/core/alert.h"

namespace {

constexpr std::string_view kTitleFormat = "%s: %s[%.4lX]";
constexpr std::string_view kTitleNoUnicode = "%s: %s[**]";

// The printf conversions of a format, in order.
std::vector<std::string> Conversions(std::string_view format) {
  // A doubled percent sign is listed as "%%", so a catalogue text has to repeat it to match.
  std::vector<std::string> out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    size_t j = i + 1;
    while (j < format.size() && std::string_view("0123456789.-+ #lh").find(format[j]) != std::string_view::npos) ++j;
    if (j < format.size()) out.emplace_back(format.substr(i, j - i + 1));
    i = j;
  }
  return out;
}

// The catalogue's text for a built-in format, when its conversions are the same.
std::string LocalFormat(std::string_view builtin) {
  std::string text = CatalogueText("Localizable", builtin);
  if (text.empty() || Conversions(text) != Conversions(builtin)) return std::string(builtin);
  return text;
}

// Fills the conversions of a checked format one after the other.
std::string Fill(const std::string& format, const std::vector<std::string>& values) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    size_t j = i + 1;
    while (j < format.size() && std::string_view("0123456789.-+ #lh").find(format[j]) != std::string_view::npos) ++j;
    // The conversion's own width and precision are ignored here, so numbers must arrive already
    // formatted.
    if (next < values.size()) out += values[next++];
    i = j;
  }
  return out;
}

}  // namespace

std::string OutlineWindowTitle(std::string_view parent, std::string_view glyph_name, int32_t unicode) {
  if (unicode == -1) return Fill(LocalFormat(kTitleNoUnicode), {std::string(parent), std::string(glyph_name)});
  char hex[16];
  // Four digits are a minimum, not a limit: 0x41 gives 0041 and 0x1F600 gives 1F600.
  std::snprintf(hex, sizeof hex, "%.4lX", static_cast<unsigned long>(static_cast<uint32_t>(unicode)));
  return Fill(LocalFormat(kTitleFormat), {std::string(parent), std::string(glyph_name), hex});
}

ClientSize ProposedOutlineClient(int main_width, int main_height) {
  // A main client area of 1000 by 700 gives 580 by 700, since half the width, 500, is below the
  // minimum.
  return {std::max(main_width / 2, kOutlineMinClientWidth), std::max(main_height, kOutlineMinClientHeight)};
}

ClientSize OutlineMaximumSize(int frame_width, int frame_height, int screen_width, int screen_height) {
  return {std::min(std::max(frame_width, screen_width), 32767), std::min(std::max(frame_height, screen_height), 32767)};
}

OutlineWindowFrames LayOutOutlineWindow(int w, int h, int h_bar, int v_bar, bool info_shown) {
  const int top = info_shown ? kFeedbackBarHeight : 0;
  OutlineWindowFrames f;
  // The info frame is filled in even when the bar is hidden; only `top` depends on info_shown.
  f.info = {0, 0, w, kFeedbackBarHeight};
  f.lock = {0, h - v_bar, kLockViewWidth, h};
  f.scroll = {0, top, w, h};
  f.horizontal_bar = {kLockViewWidth, h - v_bar, w - h_bar, h};
  f.vertical_bar = {w - h_bar, top, w, h - v_bar};
  return f;
}
