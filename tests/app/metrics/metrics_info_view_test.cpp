// The row labels beside the metrics table: named for the horizontal or the vertical metrics,
// painted on a light grey ground with a rule above every row and below the last, each label
// inside its own row.
#include "app/metrics/metrics_info_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/dib_surface.h"
#include "winapi/headless.h"

namespace app::metrics {
namespace {

using quill::testing::DibSurface;

constexpr int kHeight = 110;
constexpr uint32_t kGround = 0xD5D5D5u, kRule = 0xAEAEAEu;
constexpr MetricsRowPlaces kRows{21, 17};  // under a 21-pixel header, 17 pixels a row

class MetricsInfoViewTest : public ::testing::Test {
 protected:
  void SetUp() override { winapi::headless::UseHeadless(); }
  void TearDown() override { winapi::headless::Reset(); }
  static std::unique_ptr<DibSurface> Drawn(const MetricsRowPlaces& rows, bool vertical) {
    auto surface = std::make_unique<DibSurface>(kMetricsInfoWidth, kHeight);
    DrawMetricsRowLabels(surface->dc(), kMetricsInfoWidth, kHeight, rows, vertical);
    return surface;
  }
  // The pixels strictly inside a row, between its rules and left of the right edge.
  static std::vector<uint32_t> RowPixels(const DibSurface& s, int row) {
    std::vector<uint32_t> pixels;
    const int top = kRows.first_top + row * kRows.row_height;
    for (int y = top + 1; y < top + kRows.row_height; ++y) {
      for (int x = 0; x < kMetricsInfoWidth - 3; ++x) pixels.push_back(s.Pixel(x, y));
    }
    return pixels;
  }
  static int Ink(const std::vector<uint32_t>& pixels) {
    int ink = 0;
    for (uint32_t p : pixels) ink += p != kGround;
    return ink;
  }
};

TEST_F(MetricsInfoViewTest, LabelsNameTheRowsOfEachMode) {
  using Labels = std::array<std::u16string, kMetricsTableRows>;
  EXPECT_EQ(MetricsRowLabels(false), (Labels{u"Glyph:", u"Width:", u"Left:", u"Right:", u"Kernings:"}));
  EXPECT_EQ(MetricsRowLabels(true), (Labels{u"Glyph:", u"Height:", u"Top:", u"Bottom:", u"Kernings:"}));
}

TEST_F(MetricsInfoViewTest, EachLabelLiesInItsRowBetweenTheRules) {
  const auto horizontal = Drawn(kRows, false);
  const auto vertical = Drawn(kRows, true);
  EXPECT_EQ(horizontal->Pixel(5, 5), kGround) << "the header's band stays empty";
  for (int k = 0; k <= kMetricsTableRows; ++k) {
    EXPECT_EQ(horizontal->Pixel(20, kRows.first_top + k * kRows.row_height), kRule) << "rule " << k;
  }
  EXPECT_EQ(horizontal->Pixel(kMetricsInfoWidth - 2, 50), kRule) << "the right edge along the rows";
  EXPECT_EQ(horizontal->Pixel(kMetricsInfoWidth - 2, 5), kGround);
  for (int row = 0; row < kMetricsTableRows; ++row) {
    EXPECT_GT(Ink(RowPixels(*horizontal, row)), 10) << "row " << row;
    // Only the three middle rows are named differently in vertical mode.
    const bool same = row == 0 || row == kMetricsTableRows - 1;
    EXPECT_EQ(RowPixels(*horizontal, row) == RowPixels(*vertical, row), same) << "row " << row;
  }
  // Without the table's rows known only the ground is painted.
  const auto bare = Drawn(MetricsRowPlaces{}, false);
  int painted = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kMetricsInfoWidth; ++x) painted += bare->Pixel(x, y) != kGround;
  }
  EXPECT_EQ(painted, 0);
}

}  // namespace
}  // namespace app::metrics
