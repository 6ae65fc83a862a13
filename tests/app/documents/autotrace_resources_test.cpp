// The Auto Trace command's resources: the built-in fitting record, the preset names and the
// dialog.
#include <gtest/gtest.h>

#include "model/paths/fit_params_record.h"
#include "winapi/resources.h"
#include "tests/support/builtin_fit_record.h"

namespace autotrace_resources_test {

TEST(AutotraceResources, BuiltInFittingRecordHoldsTheAutotraceDefaults) {
  std::size_t size = 0;
  const BYTE* data = winapi::resources::FindResourceData(MAKEINTRESOURCEW(1001), u"CFit", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 35u);
  auto p = ReadCurveFitParams(std::span<const uint8_t>(data, size));
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p, quill::testing::BuiltInFitRecord());
  EXPECT_EQ(data[34], 0);
}

TEST(AutotraceResources, PresetNamesAndDialogArePresent) {
  std::size_t size = 0;
  const BYTE* names = winapi::resources::FindResourceData(MAKEINTRESOURCEW(194), u"STR", &size);
  ASSERT_NE(names, nullptr);
  const std::string text(reinterpret_cast<const char*>(names), size);
  EXPECT_EQ(text, std::string("Loose\0Normal\0Tight\0-\0Custom\0\0", 29));
  EXPECT_NE(winapi::resources::FindResourceData(MAKEINTRESOURCEW(139), MAKEINTRESOURCEW(5), &size), nullptr);
}

}  // namespace autotrace_resources_test
