// The button bar in the metrics window's top strip: the previous-line and next-line buttons and
// the "Text:" button that loads a text file whose lines the text line then shows one at a time,
// and the check box that switches the display of kerning.
#pragma once

#include <optional>
#include <string>

#include "app/metrics/metrics_text_file.h"
#include "winapi/win_types.h"

namespace app::metrics {

// The controls' identifiers among the window's children.
inline constexpr int kPreviousLineButton = 3, kNextLineButton = 4, kTextFileButton = 5, kKerningBox = 6;
// The text line starts right of the bar.
inline constexpr int kButtonBarWidth = 310;

class MetricsButtonBar {
 public:
  // Makes the four controls in the window (the kerning box ticked, the arrows disabled).
  void Create(HWND window);
  // The text file's lines: a file loaded (false when it cannot be read; the loaded text stays).
  bool LoadFile(const std::string& path);
  // The line shown after a press of one of the arrows; none for another control.
  std::optional<std::string> StepLine(int control);
  bool KerningTicked() const;
  void SetKerningTicked(bool on);
  const MetricsTextFile& Text() const { return text_; }
  HWND Control(int id) const;

 private:
  void EnableArrows();
  HWND window_ = nullptr;
  MetricsTextFile text_;
};

}  // namespace app::metrics
