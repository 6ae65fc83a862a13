/*
 * Checks the defaults, copying and comparison of the library and generation options, and the
 * tagged form in which the latter are stored. Written turns a record into bytes, Tags lists the
 * tags in them, and Read takes them back into a record. The form is a run of one-byte tags, each
 * followed by a number, closed by tag 100 without one. The last test converts to and from
 * LIBRARY_OPTIONS, where a code page is a name on one side and an index on the other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "fontlib/glyph/generation_options.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/outline/byte_buffer.h"

namespace fontlib {
namespace {

std::vector<uint8_t> Written(const GenerationOptions& options) {
  ByteBuffer b;
  b.Allocate(64);
  // A default record has 54 tags with at least one number byte each, more than 64 bytes, so the
  // buffer must be allowed to grow.
  b.SetGrowing(true);
  EXPECT_EQ(options.Write(b), 1);
  return std::vector<uint8_t>(b.Start(), b.Start() + b.GetSize());
}

// The tags of a written form, in order.
std::vector<int32_t> Tags(const std::vector<uint8_t>& bytes) {
  ByteBuffer b;
  b.Attach(bytes.data(), static_cast<int32_t>(bytes.size()));
  std::vector<int32_t> tags;
  while (!b.AtEnd()) {
    int32_t tag = b.GetByte();
    tags.push_back(tag);
    if (tag == 100) break;
    if (!b.GetNumber()) break;
  }
  return tags;
}

TEST(LibraryOptions, DefaultsAndThumbnailSizes) {
  LIBRARY_OPTIONS o;
  EXPECT_EQ(o.closeDistance, 3);
  EXPECT_STREQ(o.vendorCode, "zntr");
  EXPECT_EQ(o.option1, 1000);
  EXPECT_EQ(o.option2, -400);
  EXPECT_EQ(o.hMinPieceLength, 60);
  EXPECT_EQ(o.hMaxStemWidth, 250);
  EXPECT_EQ(o.option15.x, 0);
  EXPECT_EQ(o.nameRecordSource, 2);
  EXPECT_EQ(o.option20, 15111);
  EXPECT_EQ(o.codePageFlags, 22);
  EXPECT_EQ(o.useTrueTypeExtents, 0);
  EXPECT_EQ(o.glyphSortMode, 1);
  EXPECT_STREQ(o.sampleText, "ABRaeg123");
  EXPECT_EQ(ThumbnailSizeForIndex(3), 48);
  EXPECT_EQ(ThumbnailSizeForIndex(7), 32);
  EXPECT_EQ(ThumbnailSizeForIndex(-1), 32);
}

TEST(LibraryOptions, CopyOwnsItsText) {
  auto* a = new LIBRARY_OPTIONS();
  a->text = DupTrimmedString("shared");
  LIBRARY_OPTIONS b;
  b.Copy(*a);
  ASSERT_NE(b.text, nullptr);
  EXPECT_NE(b.text, a->text);
  // Freeing the source first brings out a shared pointer: b.text would then point to released
  // memory.
  delete a;
  EXPECT_STREQ(b.text, "shared");
}

TEST(LibraryOptions, FontRecordOrLibraryAutohintBlock) {
  LIBRARY_OPTIONS library;
  GenerationOptions font;
  // The same call gives other limits for each kind of options, so the two blocks are not
  // interchangeable.
  EXPECT_EQ(library.AutohintParams().hMinPieceLength, 60);
  EXPECT_EQ(library.AutohintParams().hMaxStemWidth, 250);
  EXPECT_EQ(font.AutohintParams().hMinPieceLength, 70);
  EXPECT_EQ(font.AutohintParams().hMaxStemWidth, 200);
}

TEST(GenerationOptions, DefaultRecordRoundTripsWithTag38Twice) {
  GenerationOptions written;
  std::vector<uint8_t> bytes = Written(written);
  std::vector<int32_t> tags = Tags(bytes);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), 38), 2);
  EXPECT_EQ(bytes.back(), 100);
  EXPECT_EQ(tags.size(), 55u);  // 51 fields under 53 tags, 38 again, then 100
  GenerationOptions read;
  // Both records start from the same defaults, so these changes are what shows that Read restores
  // fields.
  read.option1 = 5;
  read.codePageFlags = 0;
  read.option14 = SHORTPOINT(-7, -8);
  ByteBuffer b;
  b.Attach(bytes.data(), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(read.Read(b), 1);
  EXPECT_EQ(read.IsEqual(written), 1);
}

TEST(GenerationOptions, RatiosTravelInTenThousandths) {
  // 2.00006 x 10000 = 20000.6 is rounded to 20001 and comes back as 2.0001; digits past the fourth
  // decimal are lost.
  struct Case {
    double ratio;
    int32_t tagged;
    double readBack;
  } cases[] = {{2.00004, 20000, 2.0}, {2.00006, 20001, 2.0001}};
  for (const Case& c : cases) {
    GenerationOptions o;
    o.hMaxWidthRatio = c.ratio;
    int32_t tagged = 0;
    ASSERT_TRUE(o.GetTagged(12, &tagged));
    EXPECT_EQ(tagged, c.tagged) << c.ratio;
    std::vector<uint8_t> bytes = Written(o);
    GenerationOptions r;
    ByteBuffer b;
    b.Attach(bytes.data(), static_cast<int32_t>(bytes.size()));
    r.Read(b);
    EXPECT_DOUBLE_EQ(r.hMaxWidthRatio, c.readBack);
  }
}

TEST(GenerationOptions, UnknownLeadingTagAndMissingEnd) {
  GenerationOptions reference;
  GenerationOptions o;
  const uint8_t unknown[] = {60, 139, 1, 140, 100};
  ByteBuffer b;
  b.Attach(unknown, sizeof unknown);
  EXPECT_EQ(o.Read(b), 1);
  EXPECT_EQ(o.IsEqual(reference), 1);

  // One-byte numbers are stored plus 139, so 140 is 1 and 150 is 11. A missing end makes Read
  // return 0, but the fields read so far stay changed.
  const uint8_t noEnd[] = {1, 140, 3, 150};  // option1 = 1, option3 = 11, no tag 100
  ByteBuffer c;
  c.Attach(noEnd, sizeof noEnd);
  EXPECT_EQ(o.Read(c), 0);
  EXPECT_EQ(o.option1, 1);
  EXPECT_EQ(o.option3, 11);
}

TEST(GenerationOptions, Option2IsInitialisedAndComparedByField) {
  GenerationOptions a, b;
  EXPECT_EQ(a.option2, -400);
  b.option2 = 7;
  // Construction sets option2 to -400 but this call does not, so a caller that resets a used
  // record must set it separately.
  b.SetDefaults();  // leaves option2 alone
  EXPECT_EQ(b.option2, 7);
  EXPECT_EQ(a.IsEqual(b), 0);
  b.option2 = -400;
  EXPECT_EQ(a.IsEqual(b), 1);
  b.option15.y = 3;
  EXPECT_EQ(a.IsEqual(b), 0);
}

class TwoCodePages : public CodePageNames {
 public:
  int32_t Count() const override { return 2; }
  const char* Name(int32_t i) const override { return i == 0 ? "Western" : "Cyrillic"; }
};

TEST(GenerationOptions, LibraryRoundTripKeepsTheNamedCodePage) {
  LIBRARY_OPTIONS library;
  library.codePageFlags = 1;
  std::strcpy(library.codePageName, "Cyrillic");
  library.hMinPieceLength = 77;
  TwoCodePages pages;
  GenerationOptions g;
  // The name is looked up in pages and kept as its index, with -1 for none. ToLibraryOptions turns
  // the index back into a name, so both calls need the same list.
  g.FromLibraryOptions(library, &pages);
  EXPECT_EQ(g.codePageIndex, 1);
  EXPECT_EQ(g.hMinPieceLength, 77);
  LIBRARY_OPTIONS back;
  g.ToLibraryOptions(&back, &pages);
  EXPECT_STREQ(back.codePageName, "Cyrillic");
  library.codePageFlags = 1 | 4;  // overridden: no named code page
  g.FromLibraryOptions(library, &pages);
  EXPECT_EQ(g.codePageIndex, -1);
}

}  // namespace
}  // namespace fontlib
