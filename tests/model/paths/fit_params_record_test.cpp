/*
 * Checks that a 34-byte record of curve fitting parameters is read into its fields and written
 * back as the same bytes.
 */
#include "model/paths/fit_params_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace fit_params_record_test {

TEST(FitParamsRecord, StoredRecordRoundTripsLittleEndianAndShortDataIsRefused) {
  // maxError 2, lineTolerance 2, ..., maxSpan 1000 (E8 03), flags 1 1 0 0 0 1 1, spare 0.
  const std::vector<uint8_t> stored = {2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 6, 0, 5, 0, 75, 0, 2, 0,
                                       0xE8, 3, 12, 0, 1, 0, 0xFE, 0xFF, 1, 1, 0, 0, 0, 1, 1, 0};
  auto p = ReadCurveFitParams(stored);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->maxSpan, 1000);
  EXPECT_EQ(p->cornerAngle, 75);
  // The bytes FE FF, low byte first, form 0xFFFE, which is -2 as a signed 16-bit value.
  EXPECT_EQ(p->penAngle, -2);
  EXPECT_EQ(p->findExtrema, 1);
  EXPECT_EQ(p->tangentFit, 0);
  EXPECT_EQ(p->flatAsLine, 1);
  EXPECT_EQ(WriteCurveFitParams(*p), stored);
  // One byte less than the full 34 must give no result.
  EXPECT_FALSE(ReadCurveFitParams(std::span(stored).first(33)).has_value());
}

}  // namespace fit_params_record_test
