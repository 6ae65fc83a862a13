// The column of row labels left of the metrics table: "Glyph:", the advance and the two
// sidebearings (named after the vertical metrics in vertical mode) and "Kernings:", each level
// with its row of the table, on a light grey ground ruled between the rows.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "app/metrics/metrics_table.h"
#include "winapi/gdi.h"
#include "winapi/win_types.h"

namespace app::metrics {

inline constexpr int kMetricsInfoWidth = 60;  // the table starts one pixel inside its right edge

// Where the table's rows lie in the info view (pixels from its top).
struct MetricsRowPlaces {
  int first_top = 0;
  int row_height = 0;
};

// The labels of the table's rows from the top, in the catalogue's texts.
std::array<std::u16string, kMetricsTableRows> MetricsRowLabels(bool vertical);

// Paints the column into a device context of its size.
void DrawMetricsRowLabels(HDC dc, int width, int height, const MetricsRowPlaces& rows, bool vertical);

// The info view: a child window of the metrics window painting the labels; `state` tells it
// where the rows lie and whether the window shows vertical metrics.
struct MetricsInfoState {
  MetricsRowPlaces rows;
  bool vertical = false;
};
class MetricsInfoView {
 public:
  MetricsInfoView() = default;
  MetricsInfoView(const MetricsInfoView&) = delete;
  MetricsInfoView& operator=(const MetricsInfoView&) = delete;
  ~MetricsInfoView();
  void Create(HWND parent, std::function<MetricsInfoState()> state);
  HWND Handle() const { return hwnd_; }
  MetricsInfoState State() const { return state_ ? state_() : MetricsInfoState{}; }

 private:
  HWND hwnd_ = nullptr;
  std::function<MetricsInfoState()> state_;
};

}  // namespace app::metrics
