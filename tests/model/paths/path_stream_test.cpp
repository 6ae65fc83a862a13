// Paths saved through the document stream and read back are equal, for each path class.
#include <gtest/gtest.h>

#include "tests/model/object_stream_support.h"

#include "path_test_support.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/object_stream.h"

namespace {

std::vector<uint8_t> Save(ObjRef root) { return SaveToBytes(root); }
ObjRef Load(const std::vector<uint8_t>& bytes) { return LoadFromBytes(bytes); }

// The copy is compared field by field first, so that a mismatch names the property or point that
// differs.
void ExpectRoundTrip(ObjRef path) {
  const std::vector<uint8_t> bytes = Save(path);
  const ObjRef back = Load(bytes);
  ASSERT_NE(back, kNullObject);
  EXPECT_EQ(ObjectClass(back), ObjectClass(path));
  EXPECT_EQ(PathFlags(back), PathFlags(path));
  EXPECT_EQ(Send(back, kMsgGetUserPathFlags), Send(path, kMsgGetUserPathFlags));
  ASSERT_EQ(PointArrayGetCount(back), PointArrayGetCount(path));
  for (int32_t i = 0; i < PointArrayGetCount(path); ++i) {
    EXPECT_EQ(PointArrayPoint(back, i), PointArrayPoint(path, i)) << i;
  }
  // Saving the copy again must give the same bytes, which also covers stored state that the checks
  // above do not read.
  EXPECT_EQ(Save(back), bytes);
  Release(back);
}

TEST(PathStream, EachPathClassRoundTrips) {
  Owned array(NewPointArray());
  PathMoveto(array, U(1.5), U(-2));
  PathLineto(array, U(300), U(0.25));
  PathClose(array);
  ExpectRoundTrip(array);

  Owned cubic(NewCubic());
  PathMoveto(cubic, 0, 0);
  PathCurveto(cubic, U(10), U(20), U(30), U(40), U(50), 0);
  PathLineto(cubic, U(25), U(-20));
  PathClose(cubic);
  PathCleanup(cubic);
  Send(cubic, kMsgSetUserPathFlags, 0x1234);
  // Called for its side effect: it records the orientation in the path flags, so the flags
  // compared after loading include it.
  PathIsClockwise(cubic);
  ExpectRoundTrip(cubic);

  Owned quad(NewQuad());
  PathMoveto(quad, 0, 0);
  PathQuadto(quad, U(5), U(5), U(10), 0);
  PathSetClosed(quad, 1);
  ExpectRoundTrip(quad);
}

// The cubic holds four points, one from the moveto and three from the lineto, but is saved
// claiming 1000.
TEST(PathStream, ACountBeyondTheStoredPointsIsRefused) {
  Owned cubic(NewCubic());
  PathMoveto(cubic, 0, 0);
  PathLineto(cubic, U(1), U(1));
  StoreInstanceI32(cubic, kPointCountOffset, 1000);
  const std::vector<uint8_t> bytes = Save(cubic);
  // The true count goes back before anything else uses the path, including its release at the end
  // of the test.
  StoreInstanceI32(cubic, kPointCountOffset, 4);
  // Counted after the bytes exist, so a difference at the end can only come from objects the
  // failed load left behind.
  const size_t before = LiveHandleCount();
  int16_t code = 0;
  TryWithFrame([&] { Load(bytes); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, 4);
  EXPECT_EQ(LiveHandleCount(), before);
}

}  // namespace
