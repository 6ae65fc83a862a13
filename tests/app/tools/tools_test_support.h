// The fixture of the tool tests: preferences from a table, a graphics state on a 200 × 200
// image, em units of 1000 on both sides.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "postscript/graphics/canvas.h"
#include "runtime/numeric/fixed.h"

inline constexpr Fixed U(double v) { return static_cast<Fixed>(v * 65536.0); }

std::map<int, intptr_t>& TestPrefs();
// Preference blocks the tools read by address: 64 zero bytes each until written. After
// UseTestPrefBlocks the store answers numbers from TestPrefs and addresses from these blocks.
uint8_t* TestPrefBlock(int number);
int32_t& TestPrefWord(int number);
void UseTestPrefBlocks();
// The current matrix maps one glyph unit to this many device pixels.
void SetViewScale(Fixed pixels_per_unit);

class ToolsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::shared_ptr<graphics::ImageCanvas> canvas;
};
