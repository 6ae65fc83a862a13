// The tool feedback bar along the top of the outline window: a row of small icons with
// numbers under them showing the pointer position, the selected point, distances from the
// base point, the point counts and, while a tool works, the tool's own measures. Tools
// describe what to show with one of the TIShow calls; the bar lays out its 31 fields from a
// fixed layout, formats the numbers and repaints at once.
//
// Values are 16.16 glyph coordinates in stored (font) units; they are shown in the user's
// units. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

inline constexpr int kFeedbackFieldCount = 31;
inline constexpr int kFeedbackBarHeight = 54;
// The no-point value: a position of 32767.0 leaves the last position in place.
inline constexpr Fixed kNoPoint = 0x7FFF0000;

enum class FieldKind : uint8_t { kIcon = 2, kGrayLine = 3, kPoint = 4, kNumber = 5, kFontUnits = 6 };

struct FeedbackField {
  Rect frame;  // bar pixels, Y down: left, top, right, bottom
  FieldKind kind;
};
// The laid-out field (value fields centred under their icon fields).
const FeedbackField& FeedbackFieldAt(int index);
// The help text key of a field with a tooltip (empty for the others).
std::string_view FeedbackHelpKey(int index);

class FeedbackBar {
 public:
  FeedbackBar();

  bool Shown() const { return shown_; }
  void Show(bool on) { shown_ = on; }
  void StoreSelectionInfo(int selected, int points, Fixed x, Fixed y, Fixed base_x, Fixed base_y);

  void ShowCenterAngle(Fixed cx, Fixed cy, Fixed x, Fixed y, Fixed angle);
  void ShowCenterScale(Fixed cx, Fixed cy, Fixed x, Fixed y, Fixed h_scale, Fixed v_scale, bool centre_mark);
  void ShowDoubleAngle(Fixed x, Fixed y, Fixed first, Fixed second);
  void ShowNothing();
  void ShowPosition(Fixed x, Fixed y);
  void ShowPositionDist(Fixed x, Fixed y, Fixed x0, Fixed y0);
  void ShowPositionDistAngle(Fixed x, Fixed y, Fixed x0, Fixed y0);
  void ShowPositionSize(Fixed x, Fixed y, Fixed width, Fixed height);

  uint32_t VisibleFields() const { return visible_; }
  uint32_t FieldsToRepaint() const { return repaint_; }
  Fixed Element(int index) const { return elements_[index]; }
  FixedPoint Position() const { return position_; }
  // The text a value field shows now; empty for icon fields, hidden fields and the
  // selected-point fields while the selected count is not 1.
  std::string FieldText(int index) const;

  // Paints the fields to repaint (all visible fields and the background when `full`) into
  // the painter; the bar calls its painter itself after every TIShow while shown.
  struct Painter {
    std::function<void(const Rect& frame)> erase;                                  // button face
    std::function<void(const Rect& frame, int icon)> icon;
    std::function<void(const Rect& frame)> gray_line;
    std::function<void(const Rect& frame, const std::string& text)> text;          // centred
  };
  void SetPainter(Painter painter) { painter_ = std::move(painter); }
  void Paint(bool full);
  int PaintCount() const { return paint_count_; }

 private:
  void Display(uint32_t fields, Fixed x, Fixed y, bool keep_position_on_no_point);
  void Repaint();

  bool shown_ = true;
  uint32_t visible_ = 0;
  uint32_t repaint_ = 0;
  uint16_t point_count_ = 0;
  uint16_t selected_count_ = 0;
  FixedPoint selected_{0, 0};
  FixedPoint base_{0, 0};
  FixedPoint position_{0, 0};
  FixedPoint centre_{0, 0};
  std::array<Fixed, kFeedbackFieldCount> elements_{};
  Painter painter_;
  int paint_count_ = 0;
};

// The tooltip fields' help text key under a bar point (pixels, Y down): the first of fields
// 2 to 8 and 0 whose rectangle, reaching 13 pixels higher, holds the point; empty for none.
std::string_view FeedbackHelpAt(int x, int y);

// A number as the bar writes it: "%1.1f", trailing zeros and a bare point removed, the
// user's decimal separator.
std::string FormatFeedbackNumber(Fixed value);
