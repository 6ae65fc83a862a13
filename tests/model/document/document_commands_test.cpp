// Bitmap sizes of a document: text, checks, new and deleted strikes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/document/bitmap_sizes.h"
#include "model/document/characters.h"
#include "model/document/encoding_loader.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {


TEST(NumberRangesTest, ParseAndFormat) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<int16_t> values;
  };
  const Case cases[] = {
      {"", true, {}},          {"12,24", true, {12, 24}},   {"9-11,14", true, {9, 10, 11, 14}},
      {"12,a", false, {}},     {"12,", false, {}},          {"12 ,24", false, {}},
      {"5-3", false, {}},      {"1-300", false, {}},        {"40000", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> values = {99};
    EXPECT_EQ(ParseNumberRanges(c.text, &values, 255), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(values, c.values) << c.text;
    }
  }
  EXPECT_EQ(FormatNumberList({12, 18, 24}), "12,18,24");
  EXPECT_EQ(FormatNumberList({}), "");
}

struct Generated {
  std::vector<int16_t> sizes;
  int32_t mode;
};
std::vector<Generated> g_generated;
int g_answer = 6;
std::vector<std::string> g_alerts;

class BitmapSizesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadEncodingLists();
    document_ = Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew)));
    font_ = TagObject(document_, kTagFont);
    for (int32_t size : {12, 24}) QlmDocGetBMFont(document_, kTagBitmapFonts, size, true, kBMFontExact);
    g_generated.clear();
    g_alerts.clear();
    SetBitmapStrikeService({nullptr, [](ObjRef, const std::vector<int16_t>& sizes, int32_t mode) {
                              g_generated.push_back({sizes, mode});
                            }});
    SetAlertPresenter([](const AlertRequest& r) {
      g_alerts.push_back(r.message);
      return g_answer;
    });
    SetWarningSoundPlayer([] {});
  }
  void TearDown() override {
    SetBitmapStrikeService({});
    SetAlertPresenter({});
    SetWarningSoundPlayer({});
    Release(document_);
  }
  std::string Sizes() {
    std::string text;
    GetBitmapFontSizesText(font_, &text);
    return text;
  }
  ObjRef document_ = kNullObject;
  ObjRef font_ = kNullObject;
};

TEST_F(BitmapSizesTest, NewSizesAreMadeAndRemovedOnesDeletedAfterConfirmation) {
  EXPECT_EQ(Sizes(), "12,24");
  EXPECT_TRUE(DocHasBitmapFonts(font_));
  struct Case {
    const char* name;
    int answer;
    const char* text;
    const char* left;
    std::vector<int16_t> made;
  };
  const Case cases[] = {
      {"declined", 2, "12,18", "12,24", {18}},
      {"confirmed", 6, "12,18", "12", {18}},
      {"emptied", 1, "", "", {}},
  };
  for (const Case& c : cases) {
    g_answer = c.answer;
    g_generated.clear();
    g_alerts.clear();
    DocSetBitmapSizes(c.text, font_, true);
    EXPECT_EQ(Sizes(), c.left) << c.name;
    ASSERT_EQ(g_generated.size(), 2u) << c.name;
    EXPECT_EQ(g_generated[0].sizes, c.made) << c.name;
    EXPECT_EQ(g_generated[0].mode, 0);
    EXPECT_EQ(g_generated[1].mode, 0x24);
    EXPECT_EQ(g_alerts.size(), 1u) << c.name;  // asked once
  }
  EXPECT_FALSE(DocHasBitmapFonts(font_));
}

TEST_F(BitmapSizesTest, InvalidTextsAreRefusedWithTheReason) {
  EXPECT_TRUE(ValidateBitmapSizesText(""));
  EXPECT_TRUE(ValidateBitmapSizesText("12,18"));
  EXPECT_TRUE(g_alerts.empty());
  EXPECT_FALSE(ValidateBitmapSizesText("12,x8"));
  ASSERT_EQ(g_alerts.size(), 1u);
  DocSetBitmapSizes("12,x8", font_, true);  // nothing happens
  EXPECT_EQ(Sizes(), "12,24");
  EXPECT_TRUE(g_generated.empty());
}

}  // namespace
