// What the PostScript font reader's tests start from: the font file tests' fixture, and a
// read of bytes or text that keeps the font until the test ends and tells what was raised.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "app/fontio/ps_font_read.h"
#include "runtime/core/failure.h"
#include "tests/app/fontio/fontio_fixture.h"

namespace fontio::testing {

// What a read raised: code 1 when nothing was.
struct ReadFailure {
  int16_t code = 1;
  int32_t extra = 0;
};

class PostScriptFontTest : public FontIOTest {
 protected:
  // The font read from the bytes (none when nothing was read). Without `failure` any
  // failure fails the test.
  ObjRef Read(std::span<const uint8_t> bytes, ReadFailure* failure = nullptr) {
    ObjRef font = kNullObject;
    ReadFailure raised;
    TryWithFrame([&] { font = ReadPostScriptFont(bytes); }, [&](int16_t code, int32_t extra) { raised = {code, extra}; });
    if (failure != nullptr) {
      *failure = raised;
    } else {
      EXPECT_EQ(raised.code, 1) << "extra " << raised.extra;
    }
    if (font != kNullObject) fonts_.push_back(Retain(font));
    return font;
  }
  ObjRef Read(const std::string& text, ReadFailure* failure = nullptr) {
    return Read(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), failure);
  }
  void TearDown() override {
    for (ObjRef font : fonts_) Release(font);
    fonts_.clear();
    FontIOTest::TearDown();
  }

 private:
  std::vector<ObjRef> fonts_;
};

}  // namespace fontio::testing
