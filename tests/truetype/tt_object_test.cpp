/*
 * Exercises the object tree, the big-endian transfers and the memory stream that font tables are
 * built on. Streamed objects read and write through a stream of their own or one found through
 * their parent, and swap items between file order and host order. Raw tables use the same streams
 * to load, save and sum their bytes. Failures show up as a zero result together with an error code
 * or stream state, so the tests check both.
 */
#include "truetype/tt_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "truetype/ttf_file.h"

namespace truetype {
namespace {

// A streamed object with no content of its own, to reach the transfer primitives.
class Probe : public TTStreamed {
 public:
  int32_t Load() override { return 1; }
  int32_t Save() override { return 1; }
};

TEST(BigEndianRead, SwapsEachItemBySize) {
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04};
  TTF_FILE_RAM in(bytes, sizeof bytes);
  Probe p;
  p.SetInputStream(&in);
  uint16_t shorts[2] = {};
  // Read takes the item size before the count and returns whole items, not bytes.
  EXPECT_EQ(p.Read(shorts, 2, 2), 2);
  EXPECT_EQ(shorts[0], 0x0102);
  EXPECT_EQ(shorts[1], 0x0304);
  in.Seek(0, 0);
  uint32_t word = 0;
  EXPECT_EQ(p.Read(&word, 4, 1), 1);
  EXPECT_EQ(word, 0x01020304u);
  in.Seek(0, 0);
  uint8_t three[3] = {};
  EXPECT_EQ(p.Read(three, 3, 1), 1);  // other sizes are reversed byte by byte
  EXPECT_EQ(three[0], 0x03);
  EXPECT_EQ(three[2], 0x01);
}

TEST(BigEndianRead, ShortReadAndMissingStreamAreReported) {
  const uint8_t bytes[] = {0x01, 0x02, 0x03};
  TTF_FILE_RAM in(bytes, sizeof bytes);
  Probe p;
  p.SetInputStream(&in);
  uint16_t shorts[2];
  // Two items need four bytes and only three exist. The result is 0, not 1, although the first
  // item was complete.
  EXPECT_EQ(p.Read(shorts, 2, 2), 0);
  EXPECT_EQ(p.GetError(), kTTReadFailure);
  Probe orphan;
  EXPECT_EQ(orphan.Read(shorts, 2, 1), 0);
  EXPECT_EQ(orphan.GetError(), kTTNoStream);
}

TEST(BigEndianWrite, ReturnsBytesAndWritesHighByteFirst) {
  TTF_FILE_RAM out(16);
  Probe p;
  p.SetOutputStream(&out);
  const uint16_t values[3] = {0x0102, 0x0304, 0x0506};
  // Write returns bytes where Read returns items: three values of two bytes give 6.
  EXPECT_EQ(p.Write(values, 2, 3), 6);
  ASSERT_EQ(out.GetLength(), 6);
  EXPECT_EQ(std::memcmp(out.GetBuffer(), "\x01\x02\x03\x04\x05\x06", 6), 0);
}

TEST(StreamResolution, ChildTakesItsParentsStream) {
  const uint8_t bytes[] = {0xAB};
  TTF_FILE_RAM in(bytes, 1);
  auto* parent = new Probe;
  auto* child = new Probe;
  TTObject root;
  root.AddChild(parent);
  parent->AddChild(child);
  // The stream is set after the child was attached, so a stream copied during AddChild would not
  // be enough for the read below.
  parent->SetInputStream(&in);
  uint8_t b = 0;
  EXPECT_EQ(child->Read(&b, 1, 1), 1);
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(child->InputStream(), &in);
}

TEST(RawTable, ZeroLengthCountsAsLoadedAndChecksumIncludesPadding) {
  TTF_TABLE empty(MakeTag("abcd"), nullptr, 0, 0, 0);
  // With no bytes to fetch, the table counts as loaded while its state is still listed.
  EXPECT_TRUE(empty.IsLoaded());
  EXPECT_EQ(empty.GetState(), kTTListed);

  // A 5-byte table at offset 4, followed by three zero padding bytes and a guard word.
  const uint8_t file[] = {9, 9, 9, 9, 0x01, 0x02, 0x03, 0x04, 0x05, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  TTF_FILE_RAM in(file, sizeof file);
  TTF_TABLE t(MakeTag("abcd"), nullptr, 5, 0, 4);
  t.LoadFrom(&in);
  EXPECT_EQ(t.GetError(), kTTNoError);
  EXPECT_EQ(t.GetState(), kTTRead);
  const uint8_t* data = nullptr;
  ASSERT_EQ(t.GetData(&data), 5u);
  EXPECT_EQ(data[4], 0x05);
  // The five bytes are summed as two big-endian words, the second filled up by the padding. The
  // leading nines and the guard word must stay out of the sum.
  EXPECT_EQ(t.ComputeChecksum(&in), 0x01020304u + 0x05000000u);
}

TEST(RawTable, TableBeyondTheDataFailsWithoutAllocating) {
  const uint8_t file[8] = {};
  TTF_FILE_RAM in(file, sizeof file);
  // As a signed 32-bit number this length is -16, so a signed bounds check would let it pass
  // against the 8-byte file.
  TTF_TABLE t(MakeTag("abcd"), nullptr, 0xFFFFFFF0u, 0, 4);
  t.LoadFrom(&in);
  EXPECT_EQ(t.GetError(), kTTReadFailure);
  EXPECT_EQ(t.GetData(nullptr), 0u);
}

TEST(RawTable, ListedButUnreadTableWritesNothing) {
  TTF_FILE_RAM out(16);
  TTF_TABLE t(MakeTag("abcd"), nullptr, 8, 0, 0);
  // The table claims 8 bytes but was never loaded; saving it is a silent no-op, not an error.
  t.SaveTo(&out);
  EXPECT_EQ(out.GetLength(), 0);
  EXPECT_EQ(t.GetError(), kTTNoError);
}

TEST(Children, RemoveOutsideTheListChangesNothing) {
  TTObject o;
  for (int i = 0; i < 3; ++i) o.AddChild(new TTObject);
  // Both arguments are indexes and the last is inclusive. A reversed, overlong or negative range
  // is refused whole, not clipped to the valid part.
  o.RemoveChildren(2, 1);
  o.RemoveChildren(0, 3);
  o.RemoveChildren(-1, 0);
  EXPECT_EQ(o.GetChildCount(), 3);
  TTObject* last = o.GetChild(2);
  // Removes indexes 0 and 1, so the former third child moves to the front.
  o.RemoveChildren(0, 1);
  EXPECT_EQ(o.GetChildCount(), 1);
  EXPECT_EQ(o.GetChild(0), last);
  o.InsertChild(new TTObject, 0);
  EXPECT_EQ(o.GetChild(1), last);
  EXPECT_EQ(last->GetParent(), &o);
}

TEST(Children, CloneCopiesDeeplyAndKeepsTheSource) {
  TTObject parent;
  auto* o = new TTObject;
  parent.AddChild(o);
  o->AddChild(new TTObject);
  o->GetChild(0)->AddChild(new TTObject);
  o->SetState(kTTChanged);
  std::unique_ptr<TTObject> copy(o->Clone());
  // The copy keeps the source's parent pointer, while its own children are new objects that point
  // back to the copy.
  EXPECT_EQ(copy->GetParent(), &parent);
  EXPECT_EQ(copy->GetState(), kTTChanged);
  ASSERT_EQ(copy->GetChildCount(), 1);
  EXPECT_NE(copy->GetChild(0), o->GetChild(0));
  EXPECT_EQ(copy->GetChild(0)->GetParent(), copy.get());
  EXPECT_EQ(copy->GetChild(0)->GetChildCount(), 1);
  EXPECT_EQ(o->GetChildCount(), 1);

  TTF_TABLE raw(MakeTag("abcd"), nullptr, 0, 0, 0);
  const uint8_t bytes[] = {1, 2, 3};
  raw.SetData(bytes, 3);
  std::unique_ptr<TTObject> rawCopy(raw.Clone());
  // Cloning through the base type must keep the derived type, along with its tag and bytes.
  auto* t = dynamic_cast<TTF_TABLE*>(rawCopy.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetTag(), MakeTag("abcd"));
  EXPECT_EQ(t->GetData(nullptr), 3u);
}

TEST(MemoryStream, CallersBlockIsFixedAndSeeksAreClamped) {
  std::vector<uint8_t> block(100);
  TTF_FILE_RAM s(block.data(), 100);
  s.Seek(95, 0);
  // Writing 10 bytes at position 95 would end at 105, past the fixed 100. Nothing is reported as
  // written, not even the 5 that fit, and the stream goes into its error state.
  EXPECT_EQ(s.Write("0123456789", 10), 0);
  EXPECT_EQ(s.State(), -1);
  TTF_FILE_RAM t(block.data(), 100);
  // Seeks stop at 99, the last byte, not at 100 just past it.
  EXPECT_EQ(t.Seek(0, 2), 99);
  EXPECT_EQ(t.Seek(500, 0), 99);
  EXPECT_EQ(t.Seek(-5, 0), 0);
}

TEST(MemoryStream, OwnedBlockGrowsByTheLargerOfStepAndRequest) {
  TTF_FILE_RAM s(16);
  std::vector<uint8_t> bytes(10000, 7);
  EXPECT_EQ(s.Write(bytes.data(), 20), 20);
  // The write needs only 4 bytes more than the 16 held, so the 4096 step wins and is added to the
  // old capacity.
  EXPECT_EQ(s.Capacity(), 16 + 4096);
  TTF_FILE_RAM u(16);
  EXPECT_EQ(u.Write(bytes.data(), 10000), 10000);
  // Here the request exceeds the step. All 10000 bytes are added, not just the 9984 lacking.
  EXPECT_EQ(u.Capacity(), 16 + 10000);
}

TEST(Helpers, FixedPointAndShortHelpers) {
  EXPECT_EQ(ToF2Dot14(1.0), 0x4000);
  EXPECT_EQ(ToF2Dot14(-0.5), -0x2000);
  // The format has 14 fraction bits: 0.75 * 16384 = 12288, which is 0x3000.
  EXPECT_EQ(ToF2Dot14(0.75), 0x3000);
  EXPECT_EQ(ToF2Dot14(5.0), 32767);  // saturates instead of wrapping
  EXPECT_EQ(SwapShort(0x1234), 0x3412);
  EXPECT_EQ(MinCount(70000, 5), 5);
  EXPECT_EQ(MinCount(-1, 5), -1);
  const int* ptrs[] = {&MaxInt, nullptr, &MaxInt, nullptr, nullptr};
  // Only nulls after the last non-null entry are dropped. The one at index 1 still counts, giving
  // 3.
  EXPECT_EQ(TrimNullTail(ptrs, 5), 3);
}

}  // namespace
}  // namespace truetype
