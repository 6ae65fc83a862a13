// The metrics window's resources: every marker and toolbar image decodes at its size, the
// magnification menu lists the nine steps and the zoom items, and the views' help texts are
// in the "Help" catalogue.
#include <gtest/gtest.h>

#include <string>

#include "ui/framework/canvas/marker_images.h"
#include "ui/platform/services/string_catalog.h"
#include "winapi/gdiplus.h"

namespace app::metrics {
namespace {

TEST(MetricsResources, ImagesListsAndHelpTextsAreThere) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  struct Image {
    const char16_t* name;
    unsigned width, height;
  };
  const Image images[] = {
      {u"MetricMarkerK", 9, 13},           {u"MetricMarkerL", 9, 13},          {u"MetricMarkerR", 9, 13},
      {u"MetricMarkerT", 9, 13},           {u"MetricMarkerB", 9, 13},          {u"MetricBitmapUpNormal", 20, 17},
      {u"MetricBitmapDownPressed", 20, 17}, {u"MetricBitmapVerticalHovered", 20, 17},
      {u"MetricBitmapKerningNormal", 20, 17}, {u"UpDownMetricUp", 13, 13},     {u"UpDownMetricDown", 13, 13},
  };
  for (const Image& i : images) {
    Gdiplus::Bitmap* image = ui::framework::LoadPNGResource(i.name);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), i.width);
    EXPECT_EQ(image->GetHeight(), i.height);
    delete image;
  }
  Gdiplus::GdiplusShutdown(token);

  std::string item;
  ASSERT_TRUE(ui::platform::LookupListItem(item, "MetricsMagnifyMenu", 1));
  EXPECT_EQ(item, "6.25%");
  ASSERT_TRUE(ui::platform::LookupListItem(item, "MetricsMagnifyMenu", 9));
  EXPECT_EQ(item, "1600%");
  ASSERT_TRUE(ui::platform::LookupListItem(item, "MetricsMagnifyMenu", 12));
  EXPECT_EQ(item, "Zoom out");
  EXPECT_TRUE(ui::platform::StringCatalog::Instance()
                  .Entry(u"Help", u"Enter numbers into these cells to exactly specify metrics values.")
                  .has_value());
}

}  // namespace
}  // namespace app::metrics
