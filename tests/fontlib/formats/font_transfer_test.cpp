#include "fontlib/formats/font_transfer.h"

#include <gtest/gtest.h>

#include <string>

namespace fontlib {
namespace {

TEST(FontTransfer, DefaultsAcceptEverythingAndKeepNothing) {
  zt2qlm_transfer transfer;
  EXPECT_EQ(transfer.GetFont(), nullptr);
  EXPECT_TRUE(transfer.BeginFileKind(4));
  EXPECT_TRUE(transfer.WantsFont(3));
  EXPECT_TRUE(transfer.ReserveGlyphs(40000));
  EXPECT_TRUE(transfer.FontComplete(nullptr));
  double weights[2] = {0.5, 0.5};
  EXPECT_FALSE(transfer.GetInstanceWeights(weights));
  EXPECT_EQ(transfer.GetError(), 0);
  transfer.SetError(kTransferGlyphsRefused);
  EXPECT_EQ(transfer.GetError(), -9);
}

TEST(FontTransfer, FeatureFileKeepsTheLastCopyAndNullClearsIt) {
  zt2qlm_transfer transfer;
  EXPECT_EQ(transfer.GetFeatureFile(), nullptr);
  std::string first = "/tmp/a.fea";
  transfer.SetFeatureFile(first.c_str());
  first[5] = 'z';  // the path is copied, not borrowed
  EXPECT_STREQ(transfer.GetFeatureFile(), "/tmp/a.fea");
  transfer.SetFeatureFile("/tmp/b.fea");
  EXPECT_STREQ(transfer.GetFeatureFile(), "/tmp/b.fea");
  transfer.SetFeatureFile(nullptr);
  EXPECT_EQ(transfer.GetFeatureFile(), nullptr);
}

TEST(FontTransfer, ToUtf8SizesTheScratchBufferByUnits) {
  struct Case {
    size_t units;
    int32_t length;  // -1: counted to the terminator
    int32_t capacity;
  };
  const Case cases[] = {{127, -1, 512}, {200, -1, 868}, {200, 10, 512}, {10, 300, 1268}};
  for (const Case& c : cases) {
    zt2qlm_transfer transfer;
    std::u16string text(c.units, u'e');
    const char* utf8 = transfer.ToUtf8(text.c_str(), c.length);
    EXPECT_EQ(transfer.ScratchCapacity(), c.capacity) << c.units << " " << c.length;
    EXPECT_EQ(std::string(utf8), std::string(c.units, 'e')) << c.units << " " << c.length;
  }
}

TEST(FontTransfer, ToUtf8ConvertsAndGivesEmptyWhenItDoesNotFit) {
  zt2qlm_transfer transfer;
  EXPECT_EQ(transfer.ToUtf8(nullptr, -1), nullptr);
  EXPECT_STREQ(transfer.ToUtf8(u"\u00e9t\u00e9 \U0001F600", -1), "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80");
  // Sized for 10 units but holding 600 three-byte characters: the text does not fit.
  std::u16string wide(600, u'\u20ac');
  EXPECT_STREQ(transfer.ToUtf8(wide.c_str(), 10), "");
}

}  // namespace
}  // namespace fontlib
