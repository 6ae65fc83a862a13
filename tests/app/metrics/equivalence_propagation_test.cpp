// Propagation through equivalence classes: the offset rule of each mode in both directions,
// and kerning rows that copy a pair's value to the linked members' pairs, only to known pairs
// unless new pairs are to be made, over a snapshot of the pairs.
#include "app/metrics/equivalence_propagation.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "app/metrics/equivalence_files.h"
#include "glyph_command_fixture.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "model/document/metric_equivalence.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"

namespace app::metrics {
namespace {

// Tests how a change to one glyph's metrics or to one kerning pair spreads through the classes
// that hold it. After a table for the offset arithmetic come two fixtures: one keeps kerning
// classes as two parallel lists beside a kerning table, the other keeps one list of metric classes
// applied to a font's glyphs. A test sets up classes and starting values, runs the propagation,
// and compares the resulting values or the recorded writer calls. Values are plain units in the
// tests and 16.16 fixed point in the calls.
constexpr Fixed Units(double v) { return static_cast<Fixed>(v * 65536.0); }

TEST(MetricEquOffset, EachModeBothWays) {
  struct Case {
    const char* name;
    int32_t flags;
    double a, b;
    bool inverse;
    double expected;
  };
  // Units add the offset forward and subtract it in reverse. Percent multiplies, 200 * 1.10 = 220,
  // and divides in reverse, 220 / 1.10 = 200. At -100 the factor is 0, so the reverse has no
  // quotient and must give 0. Without a mode bit the value passes through unchanged.
  const Case cases[] = {
      {"units forward", kMetEquUnits | kMetEquLeft, 40, 10, false, 50},
      {"units inverse", kMetEquUnits, 50, 10, true, 40},
      {"percent forward", kMetEquPercent, 200, 10, false, 220},
      {"percent inverse", kMetEquPercent, 220, 10, true, 200},
      {"percent -100 forward", kMetEquPercent, 300, -100, false, 0},
      {"percent -100 inverse", kMetEquPercent, 300, -100, true, 0},
      {"no mode", 0, 300, 25, false, 300},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(MetricEquOffset(c.flags, Units(c.a), Units(c.b), c.inverse) / 65536.0, c.expected, 0.01) << c.name;  // 16.16 quotients
  }
}

using KernValues = std::map<std::pair<int, int>, double>;

class KernPropagationTest : public app::documents::testing::GlyphCommandTest {
 protected:
  void SetUp() override {
    GlyphCommandTest::SetUp();
    first_ = Retain(NewMList(kClassMList, kClassMEItem));
    second_ = Retain(NewMList(kClassMList, kClassMEItem));
    kerning_ = Retain(NewKerning());
  }
  void TearDown() override {
    Release(kerning_);
    Release(second_);
    Release(first_);
    GlyphCommandTest::TearDown();
  }
  // Adds a row of kerning classes (base 0) with the members given.
  void Row(const char* firsts, int32_t first_flags, const char* seconds, int32_t second_flags) {
    const ObjRef a = NewMetricEqu(kClassMEItem, 0, 0, first_flags), b = NewMetricEqu(kClassMEItem, 0, 0, second_flags);
    // The cast keeps codes above 127 from turning negative where char is signed.
    for (const char* c = firsts; *c; ++c) MEAddChar(a, uint8_t(*c));
    for (const char* c = seconds; *c; ++c) MEAddChar(b, uint8_t(*c));
    // The lists are matched by position, so each call adds one item to both; adding to one alone
    // would shift the partners of later rows.
    MListInsLast(first_, a);
    MListInsLast(second_, b);
  }
  KernValues All() {
    KernValues out;
    // The callback is a plain function without captures, so the map reaches it through the data
    // pointer. Collecting the whole table also reveals pairs that should not have been made.
    PairForAll(
        kerning_,
        [](int16_t l, uint16_t r, Fixed v, void* data, ObjRef) {
          (*static_cast<KernValues*>(data))[{l, r}] = v / 65536.0;
        },
        &out, false);
    return out;
  }
  ObjRef first_ = kNullObject, second_ = kNullObject, kerning_ = kNullObject;
};

TEST_F(KernPropagationTest, APairReachesTheLinkedMembersOfItsRows) {
  struct Case {
    const char* name;
    int32_t first_flags, second_flags;
    bool create;
    KernValues expected;
  };
  // The pair A V is passed on, so a linked first side brings in B and a linked second side brings
  // in W. With both linked, B W changes from 7 to -50; with one side linked it keeps 7, as it
  // differs from A V on both sides. Without creating, A W and B V stay absent because they were
  // not in the table.
  const Case cases[] = {
      {"both linked, creating", kKernEquLinkAll, kKernEquLinkAll, true,
       {{{'A', 'V'}, -50}, {{'A', 'W'}, -50}, {{'B', 'V'}, -50}, {{'B', 'W'}, -50}, {{'B', 'X'}, -20}}},
      {"both linked, known pairs only", kKernEquLinkAll, kKernEquLinkAll, false,
       {{{'A', 'V'}, -50}, {{'B', 'X'}, -20}, {{'B', 'W'}, -50}}},
      {"second side linked only", 0, kKernEquLinkAll, true,
       {{{'A', 'V'}, -50}, {{'A', 'W'}, -50}, {{'B', 'X'}, -20}, {{'B', 'W'}, 7}}},
      {"first side linked only", kKernEquLinkAll, 0, true,
       {{{'A', 'V'}, -50}, {{'B', 'V'}, -50}, {{'B', 'X'}, -20}, {{'B', 'W'}, 7}}},
      {"neither linked", 0, 0, true, {{{'A', 'V'}, -50}, {{'B', 'X'}, -20}, {{'B', 'W'}, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs empty lists and an empty kerning table, or rows and pairs of earlier cases
    // would add up. The framework's own TearDown releases the objects of the last case.
    TearDown();
    SetUp();
    Row("AB", c.first_flags, "VW", c.second_flags);
    Row("Q", kKernEquLinkAll, "R", kKernEquLinkAll);  // holds neither glyph: untouched
    PutPair(kerning_, 'A', 'V', Units(-50));
    PutPair(kerning_, 'B', 'X', Units(-20));  // X is in no class
    // The value 7 tells a pair left alone from one that received the copied -50.
    PutPair(kerning_, 'B', 'W', Units(7));
    KernEquPropagatePair(first_, second_, kerning_, 'A', 'V', Units(-50), c.create);
    EXPECT_EQ(All(), c.expected);
  }
}

TEST_F(KernPropagationTest, ApplyingEveryPairWalksASnapshotThroughTheWriter) {
  Row("AB", kKernEquLinkAll, "VW", kKernEquLinkAll);
  PutPair(kerning_, 'A', 'V', Units(-50));
  // B is in the first class but X is in no second one, so this pair must be neither copied nor
  // changed.
  PutPair(kerning_, 'B', 'X', Units(-20));
  std::vector<std::tuple<int, int, double>> written;
  // The writer adds pairs to the very table being applied. If the walk saw them, A W would be
  // passed on to all four pairs again and the count would exceed four.
  ApplyKerningEquivalences(first_, second_, kerning_, true, [&](uint16_t l, uint16_t r, Fixed v) {
    written.emplace_back(l, r, v / 65536.0);
    PutPair(kerning_, l, r, v);
  });
  // Only the pair in the classes is passed on, once for each of the four member pairs;
  // the pairs it adds are not walked again.
  EXPECT_EQ(written.size(), 4u);
  EXPECT_EQ(All(), (KernValues{{{'A', 'V'}, -50}, {{'A', 'W'}, -50}, {{'B', 'V'}, -50}, {{'B', 'W'}, -50}, {{'B', 'X'}, -20}}));

  // The second list still has its row, but with no first row to match it nothing may be written.
  const ObjRef empty = Retain(NewMList(kClassMList, kClassMEItem));
  written.clear();
  ApplyKerningEquivalences(empty, second_, kerning_, true, [&](uint16_t l, uint16_t r, Fixed v) {
    written.emplace_back(l, r, v / 65536.0);
  });
  EXPECT_TRUE(written.empty());
  Release(empty);
}

class MetricPropagationTest : public app::documents::testing::GlyphCommandTest {
 protected:
  void SetUp() override {
    GlyphCommandTest::SetUp();
    list_ = Retain(NewMList(kClassMList, kClassMEItem));
    // Outline moves are recorded; widths are recorded and stored.
    writer_.move_outline = [this](ObjRef g, Fixed shift) { shifts_.emplace_back(TagLong(g, kTagCharNum), shift / 65536.0); };
    // Storing the width matters when classes are chained: a later class in the same pass must read
    // the value just set. Outline moves are only recorded, so a glyph's box stays where it was.
    writer_.set_width = [this](ObjRef g, Fixed w) {
      widths_.emplace_back(TagLong(g, kTagCharNum), w / 65536.0);
      PutReal(g, kTagWidth, 0, w);
    };
  }
  void TearDown() override {
    Release(list_);
    GlyphCommandTest::TearDown();
  }
  ObjRef Glyph(int code) {
    bool created = false;
    return FontGetChar(glyph.font, code, &created, true);
  }
  void SetWidth(int code, double w) { PutReal(Glyph(code), kTagWidth, 0, Units(w)); }
  double Width(int code) { return TagReal(Glyph(code), kTagWidth) / 65536.0; }
  void Class(int base, const char* members, int32_t flags, double offset) {
    const ObjRef item = NewMetricEqu(kClassMEItem, uint16_t(base), Units(offset), flags);
    for (const char* c = members; *c; ++c) MEAddChar(item, uint8_t(*c));
    MListInsLast(list_, item);
  }
  // A code of -1 applies the classes without naming a changed glyph. A glyph code applies only
  // what follows from a change to that glyph, as far as the link flags allow.
  void Apply(int32_t code) { ApplyMetricEquivalences(list_, glyph.font, kNullObject, code, writer_); }
  ObjRef list_ = kNullObject;
  MetricEquWriter writer_;
  std::vector<std::pair<int, double>> shifts_, widths_;
};

TEST_F(MetricPropagationTest, MembersTakeTheBasesMetricsPlusTheOffset) {
  SetWidth('A', 500);
  SetWidth('B', 300);
  SetWidth('C', 300);
  Class('A', "BC", kMetEquUnits | kMetEquLeft | kMetEquWidth | kMetEquLinkBase, 10);
  Apply(-1);
  // The members are empty (their left edge taken as 0): each moves right to A's left edge
  // plus the offset.
  Rect a{};
  CharGetBBox(Glyph('A'), &a);
  const double left = a.left / 65536.0 + 10;
  // The record grows with each pass, so it is compared before Apply runs again.
  EXPECT_EQ(shifts_, (std::vector<std::pair<int, double>>{{'B', left}, {'C', left}}));
  EXPECT_EQ(Width('B'), 510);
  EXPECT_EQ(Width('C'), 510);

  // A linked base changing passes its metrics on again; a member changing does not, as the
  // class does not link all.
  SetWidth('A', 520);
  Apply('A');
  EXPECT_EQ(Width('B'), 530);
  SetWidth('C', 700);
  Apply('C');
  EXPECT_EQ(Width('A'), 520);
  EXPECT_EQ(Width('B'), 530);
}

TEST_F(MetricPropagationTest, AMemberOfALinkAllClassSetsTheBaseAndTheOthersButKeepsItsOwn) {
  SetWidth('A', 500);
  SetWidth('B', 600);
  SetWidth('C', 300);
  Class('A', "BC", kMetEquUnits | kMetEquWidth | kMetEquLinkAll, 10);
  // B's 600 is taken back through the offset to give the base, 600 - 10 = 590, and the base then
  // gives C 590 + 10 = 600. B is the source and is not rewritten.
  Apply('B');
  EXPECT_EQ(Width('A'), 590);
  EXPECT_EQ(Width('B'), 600);
  EXPECT_EQ(Width('C'), 600);
}

TEST_F(MetricPropagationTest, ClassesReferringToEachOtherStopAfterOnePass) {
  SetWidth('A', 500);
  SetWidth('B', 300);
  Class('A', "B", kMetEquUnits | kMetEquWidth | kMetEquLinkBase, 10);
  Class('B', "A", kMetEquUnits | kMetEquWidth | kMetEquLinkBase, 10);
  // The first class sets B to 500 + 10 = 510, and the second sets A to 510 + 10 = 520. Going round
  // again would add 10 each time without end, so exactly two widths may be written.
  Apply(-1);
  EXPECT_EQ(Width('B'), 510);
  EXPECT_EQ(Width('A'), 520);
  EXPECT_EQ(widths_.size(), 2u);
  // The working marks are gone: the next pass runs again.
  Apply(-1);
  // This pass starts from A at 520, hence 530; a mark left behind would have kept B at 510.
  EXPECT_EQ(Width('B'), 530);
}

}  // namespace
}  // namespace app::metrics
