#include "runtime/io/field_plan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/field_stream.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/value_run.h"
#include "tests/runtime/io/stream_test_helpers.h"

namespace {

using Kind = FieldStreamKind;

TEST(FieldPlanTest, StepsFollowTheWalksOfTheFormat) {
  struct Case {
    const char* format;
    std::vector<FieldStep> steps;
    bool numbers_only;
    int32_t number_bytes;
    // The offsets of the references a writer asks for ahead.
    std::vector<uint32_t> object_offsets;
  };
  const Case cases[] = {
      {"ffSCC",
       {{Kind::Long, 0}, {Kind::Long, 4}, {Kind::Short, 8}, {Kind::Byte, 10}, {Kind::Byte, 11}},
       true,
       12,
       {}},
      // Memory-only letters take no step; '.' and '#' are stepped over, 'd' and ';' are not.
      {"c.s#l", {{Kind::Byte, 0}, {Kind::Short, 2}, {Kind::Long, 8}}, true, 7, {}},
      {"dl;S", {{Kind::Long, 0}, {Kind::Short, 4}}, true, 6, {}},
      {"l@^+*",
       {{Kind::Long, 0},
        {Kind::Object, 4},
        {Kind::ClassRef, 8},
        {Kind::Xform, 10},
        {Kind::ObjectUncounted, 38}},
       false,
       0,
       {4, 38}},
      // A memory-only object ('%') is stepped over and is no reference the stream writes.
      {"%@d@", {{Kind::Object, 4}, {Kind::Object, 8}}, false, 0, {4, 8}},
      {"", {}, true, 0, {}},
      {"##", {}, true, 0, {}},
      {"l?s", {{Kind::Long, 0}}, true, 4, {}},  // a letter no walk knows ends the plan
  };
  for (const Case& c : cases) {
    const FieldPlan plan = MakeFieldPlan(c.format);
    ASSERT_EQ(plan.steps.size(), c.steps.size()) << c.format;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(plan.steps[i].kind, c.steps[i].kind) << c.format << " step " << i;
      EXPECT_EQ(plan.steps[i].offset, c.steps[i].offset) << c.format << " step " << i;
    }
    EXPECT_EQ(plan.numbers_only, c.numbers_only) << c.format;
    EXPECT_EQ(plan.number_bytes, c.number_bytes) << c.format;
    EXPECT_EQ(plan.object_offsets, c.object_offsets) << c.format;
  }
}

TEST(FieldPlanTest, NumbersPutAndTurnedGiveTheStreamOrder) {
  // Record "c.s#l": a byte, a skipped byte, a short, a skipped long, a long.
  uint8_t record[12];
  const uint8_t byte = 0x7F;
  const uint16_t s = 0x0102;
  const uint32_t l = 0xA1B2C3D4;
  std::memset(record, 0xEE, sizeof record);
  std::memcpy(record, &byte, 1);
  std::memcpy(record + 2, &s, 2);
  std::memcpy(record + 8, &l, 4);
  const FieldPlan plan = MakeFieldPlan("c.s#l");
  uint8_t out[7];
  EXPECT_EQ(PutNumberFields(plan.steps, record, out, false), out + 7);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 7),
            (std::vector<uint8_t>{0x7F, 0x01, 0x02, 0xA1, 0xB2, 0xC3, 0xD4}));
  PutNumberFields(plan.steps, record, out, true);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 7),
            (std::vector<uint8_t>{0x7F, 0x02, 0x01, 0xD4, 0xC3, 0xB2, 0xA1}));

  // Records without gaps turned where they lie match the values put one by one.
  const FieldPlan points = MakeFieldPlan("ffSCC");
  std::vector<uint8_t> records(3 * 12);
  for (size_t i = 0; i < records.size(); ++i) records[i] = static_cast<uint8_t>(i * 7 + 1);
  for (bool little : {false, true}) {
    std::vector<uint8_t> put(records.size());
    for (int i = 0; i < 3; ++i)
      PutNumberFields(points.steps, records.data() + i * 12, put.data() + i * 12, little);
    std::vector<uint8_t> turned = records;
    TurnNumberFields(points.steps, turned.data(), 3, 12, little);
    EXPECT_EQ(turned, put) << (little ? "little-endian" : "big-endian");
  }
}

TEST(FieldPlanTest, ElementsOfNumbersMatchTheFieldByFieldWalk) {
  InstallAtomStreamMethods();
  ObjRef points = static_cast<ObjRef>(SendToClass(kClassPointArray, kMsgNewSetCap, 5));
  auto* data = ArrayItemPtr(HandleData(points), 0);
  for (int i = 0; i < 5 * 12; ++i) data[i] = static_cast<uint8_t>(0x30 + i * 3);
  const std::string format = FullIndexedFormat(kClassPointArray);
  for (bool little : {false, true}) {
    auto whole_heap = std::make_shared<HeapStream>();
    auto walk_heap = std::make_shared<HeapStream>();
    std::unique_ptr<Filter> whole, walk;
    if (little) {
      whole = std::make_unique<PCFilter>(whole_heap);
      walk = std::make_unique<PCFilter>(walk_heap);
    } else {
      whole = std::make_unique<Filter>(whole_heap);
      walk = std::make_unique<Filter>(walk_heap);
    }
    WriteIndexedElements(*whole, points);
    for (int i = 0; i < 5; ++i)
      StreamWriteFields(*walk, format, ArrayItemPtr(HandleData(points), i));
    EXPECT_EQ(whole_heap->GetEnd(), 5 * 12);
    EXPECT_EQ(StreamBytes(*whole_heap), StreamBytes(*walk_heap))
        << (little ? "little-endian" : "big-endian");
  }
  DisposeHandle(points);
}

TEST(ValueRunTest, LongRunsReachTheStreamInOrderInOneWrite) {
  // More values than the run gathers in place, a long piece of bytes between them.
  auto heap = std::make_shared<HeapStream>();
  Filter stream(heap);
  std::vector<uint8_t> expected;
  const std::vector<uint8_t> piece(1000, 0x5A);
  {
    ValueRun run(stream);
    for (int32_t i = 0; i < 100; ++i) {
      run.Long(0x01020300 + i);
      for (int shift = 24; shift >= 0; shift -= 8)
        expected.push_back(static_cast<uint8_t>((0x01020300 + i) >> shift));
      run.Short(static_cast<int16_t>(-2 - i));
      expected.push_back(static_cast<uint8_t>(uint16_t(-2 - i) >> 8));
      expected.push_back(static_cast<uint8_t>(-2 - i));
      run.Byte(static_cast<uint8_t>(i));
      expected.push_back(static_cast<uint8_t>(i));
      if (i == 50) {
        run.Bytes(piece.data(), piece.size());
        expected.insert(expected.end(), piece.begin(), piece.end());
      }
    }
    EXPECT_EQ(heap->GetEnd(), 0) << "nothing written before the flush";
    run.Flush();
    run.Long(7);
    run.Flush();
    for (uint8_t b : {0, 0, 0, 7}) expected.push_back(b);
  }
  EXPECT_EQ(StreamBytes(*heap), expected);
}

}  // namespace
