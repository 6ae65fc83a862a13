// Metric equivalence items: packed members with ranges, walking, membership, their text and
// the size limit.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "model/document/metric_equivalence.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "tests/model/object_stream_support.h"

namespace {

using Entries = std::vector<std::pair<int, int>>;

Entries EntriesOf(ObjRef item) {
  Entries out;
  MEEachEquChar(
      item,
      [](uint16_t s, uint16_t e, void* data, ObjRef) { static_cast<Entries*>(data)->emplace_back(s, e); },
      &out);
  return out;
}

// Returns the stored elements as they are, with the range mark still in them, where EntriesOf
// shows them already decoded.
std::vector<uint32_t> ElementsOf(ObjRef item) {
  std::vector<uint32_t> out;
  for (int32_t i = 0; i < ArrayGetCount(item); ++i) {
    uint32_t v = 0;
    ArrayGetItem(item, i, &v);
    out.push_back(v);
  }
  return out;
}

class MetricEquivalenceTest : public ::testing::Test {
 protected:
  void SetUp() override { item_ = Retain(NewMetricEqu(kClassMEItem, 'A', 0x18000, 0)); }
  void TearDown() override { Release(item_); }
  ObjRef item_ = kNullObject;
};

TEST_F(MetricEquivalenceTest, RangesAreStoredPackedAndWalkedAsEntries) {
  struct Case {
    uint16_t a, b;
    std::vector<uint32_t> elements;
    Entries entries;
  };
  // A range takes two elements: the start with bit 16 set, then the plain end. Character codes
  // have 16 bits, so the mark cannot clash with one, even at 0xFFFF. Ends given the wrong way
  // round are swapped, two neighbours are stored as two single characters, and equal ends as one.
  const Case cases[] = {
      {70, 65, {65 | 0x10000, 70}, {{65, 70}}},
      {65, 66, {65, 66}, {{65, 65}, {66, 66}}},
      {65, 65, {65}, {{65, 65}}},
      {0xFFF0, 0xFFFF, {0xFFF0 | 0x10000, 0xFFFF}, {{0xFFF0, 0xFFFF}}},
  };
  for (const Case& c : cases) {
    const ObjRef item = Retain(NewMetricEqu(kClassMEItem, 1, 0, 0));
    MEAddRange(item, c.a, c.b);
    EXPECT_EQ(ElementsOf(item), c.elements) << c.a << "-" << c.b;
    EXPECT_EQ(EntriesOf(item), c.entries) << c.a << "-" << c.b;
    Release(item);
  }
}

TEST_F(MetricEquivalenceTest, TextSetsRangesOffAndQuotesPunctuation) {
  MEAddChar(item_, 'a');
  MEAddChar(item_, 'b');
  MEAddRange(item_, 'x', 'z');
  MEAddChar(item_, ',');
  // Single characters stand side by side, while a range gets a space on each side. The comma is
  // quoted by an apostrophe in front of it.
  EXPECT_EQ(MEGetCharString(item_), "ab x-z ',");
  const ObjRef other = Retain(NewMetricEqu(kClassMEItem, 1, 0, 0));
  MEAddRange(other, '0', '9');
  MEAddRange(other, 'a', 'c');
  MEAddChar(other, ' ');
  MEAddChar(other, '-');
  // Two ranges in a row share one space. After it come the quoted space and the quoted hyphen,
  // each with its own apostrophe, so neither can be read as a separator or a range sign.
  EXPECT_EQ(MEGetCharString(other), "0-9 a-c ' '-");
  Release(other);
}

TEST_F(MetricEquivalenceTest, LinkingFollowsTheFlags) {
  MEAddRange(item_, 'x', 'z');
  struct Case {
    int32_t flags;
    uint16_t c;
    bool linked;
  };
  // With 0x100 only the base character 'A' is linked, with 0x200 the members are too, and with 0
  // not even the base is.
  const Case cases[] = {
      {0x100, 'A', true},  {0x100, 'y', false}, {0x200, 'A', true}, {0x200, 'y', true},
      {0x200, 'w', false}, {0, 'A', false},     {0, 'y', false},
  };
  for (const Case& c : cases) {
    // The last argument false means write, and the null pointers leave base and value as they are.
    // The cast is needed because the same parameter receives the flags when reading.
    MEGetSetData(item_, nullptr, nullptr, const_cast<int32_t*>(&c.flags), false);
    EXPECT_EQ(MEIsCharLinked(item_, c.c), c.linked) << std::hex << c.flags << " " << char(c.c);
    EXPECT_EQ(Send(item_, kMsgMEIsCharLinked, c.c) != 0, c.linked);
  }
  // The flags are 0 after the last case, so membership does not depend on them.
  EXPECT_TRUE(MEItemContains(item_, 'A'));
  EXPECT_TRUE(MEItemContains(item_, 'z'));
  EXPECT_FALSE(MEItemContains(item_, 'B'));
}

TEST_F(MetricEquivalenceTest, FieldsAndOrderByBase) {
  uint16_t base = 0;
  Fixed value = 0;
  // Starts at a value other than the expected 0, so the check fails if the flags are not written.
  int32_t flags = -1;
  MEGetSetData(item_, &base, &value, &flags, true);
  EXPECT_EQ(base, 'A');
  EXPECT_EQ(value, 0x18000);
  EXPECT_EQ(flags, 0);
  const ObjRef later = Retain(NewMetricEqu(kClassMEItem, 'B', 0, 0));
  // The first item has the larger value, 0x18000 against 0, and still sorts first, so the base
  // decides.
  EXPECT_EQ(CompareObjects(item_, later), -1);
  EXPECT_EQ(CompareObjects(later, item_), 1);
  Release(later);
}

TEST_F(MetricEquivalenceTest, SizeLimitRaisesAndLeavesTheItemUnchanged) {
  // Sets the count directly, which brings the item next to its limit without 65000 separate calls.
  AtomSetSize(item_, 65000);
  int16_t code = 0;
  int32_t extra = 0;
  auto add = [&](auto&& body) {
    // Cleared before each attempt, so the code of an earlier failure cannot pass for a new one.
    code = 0;
    TryWithFrame(body, [&](int16_t c, int32_t e) { code = c, extra = e; });
  };
  add([&] { MEAddChar(item_, 'q'); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ArrayGetCount(item_), 65001);
  add([&] { MEAddChar(item_, 'r'); });
  EXPECT_EQ(code, 11504);
  EXPECT_EQ(extra, 0x10008);
  // A range needs two elements. The unchanged count shows that the limit is checked before the
  // first is stored, so no range start is left without its end.
  add([&] { MEAddRange(item_, 'a', 'z'); });
  EXPECT_EQ(code, 11504);
  EXPECT_EQ(ArrayGetCount(item_), 65001);
}

TEST_F(MetricEquivalenceTest, SimplifyWaitsForTheMetricsWindows) {
  int16_t code = 0;
  TryWithFrame([&] { MEItemSimplify(item_); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -4);
}

TEST_F(MetricEquivalenceTest, SavedAndReadBack) {
  MEAddRange(item_, 'a', 'e');
  MEAddChar(item_, 'q');
  const std::vector<uint8_t> bytes = SaveToBytes(item_);
  const ObjRef copy = LoadFromBytes(bytes);
  ASSERT_NE(copy, kNullObject);
  EXPECT_EQ(MEGetCharString(copy), "a-e q");
  EXPECT_EQ(SaveToBytes(copy), bytes);
  Release(copy);
}

}  // namespace
