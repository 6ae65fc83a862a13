/*
 * Checks bitmap objects through the messages and functions that callers use: saving and loading,
 * packing, reading damaged data, the selection rectangle, and transforms. Most tests start from
 * the same small drawing, change its state, and compare the pixels or bounds read back with those
 * read before. Calls expected to fail run inside a failure frame, which turns the failure into a
 * false result and hands over its code. Each test frees the objects it makes.
 */
#include "model/bitmaps/bitmap_object.h"

#include <gtest/gtest.h>

#include "tests/model/bitmaps/pixel_test_support.h"

#include <cstring>

#include "model/bitmaps/bitmap_transform.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/numeric/xform.h"
#include "runtime/io/database.h"
#include "runtime/numeric/value_objects.h"
#include "tests/model/object_stream_support.h"

namespace bitmaps {
namespace {

using namespace bitmaps::testing;


// A bitmap with a diagonal and a block, wide enough to pack.
ObjRef Sample(ClassId cls, int width = 40, int height = 60) {
  // The edges are inclusive: 40 by 60 runs from -3 to 36 and from -10 to 49. Leaving the origin
  // off zero makes a lost offset show up in the comparisons.
  const GlyphRect r{F(-3), F(-10), F(width - 4), F(height - 11)};
  const ObjRef bm = NewBitmapObject(cls, &r);
  const FixedPoint a{F(-3), F(-10)}, b{F(20), F(13)};
  Send(bm, kMsgBMLine, &a, &b, 1);
  const GlyphRect block{F(5), F(0), F(12), F(5)};
  Send(bm, kMsgBMFillRect, &block, 1);
  Send(bm, kMsgBMSetFlags, 0x1234);
  return bm;
}

TEST(BitmapObject, SaveAndLoadKeepPixelsBoundsAndFlags) {
  for (ClassId cls : {ClassId{kClassBitmap}, ClassId{kClassQKBitmap}}) {
    for (bool packed : {false, true}) {
      const ObjRef bm = Sample(cls);
      if (cls == kClassQKBitmap) SetSelectedRect(bm, {F(1), F(2), F(3), F(4)});
      if (packed) {
        ASSERT_TRUE(PackBitmap(bm));
      }
      // Read after packing, so in the packed pass this already goes through the packed form.
      const MonoBitmap before = LoadPixels(bm);
      const ObjRef back = LoadFromBytes(SaveToBytes(bm));
      ASSERT_NE(back, kNullObject);
      EXPECT_EQ(ClassOf(back), cls);
      // Loading must keep the stored form: a packed bitmap comes back packed, not expanded.
      EXPECT_EQ(IsPacked(back), packed);
      EXPECT_EQ(LoadPixels(back), before);
      // Only the low sixteen bits are compared, which is where the sample's 0x1234 was set.
      EXPECT_EQ(BitmapFlags(back) & 0xFFFF, 0x1234u);
      EXPECT_EQ(TransformedImage(back), kNullObject);
      if (cls == kClassQKBitmap) {
        EXPECT_EQ(SelectedRect(back), (GlyphRect{F(1), F(2), F(3), F(4)}));
      }
      SendFree(back);
      SendFree(bm);
    }
  }
}

TEST(BitmapObject, PackingNeedsFiveRowBytesAndTwoHundredFiftySixBytes) {
  struct Case {
    int width, height;
    bool packs;
  } cases[] = {{40, 60, true}, {20, 200, false}, {40, 20, false}, {33, 42, false}, {33, 64, true}};
  for (const Case& c : cases) {
    const ObjRef bm = Sample(kClassBitmap, c.width, c.height);
    const MonoBitmap raw = LoadPixels(bm);
    EXPECT_EQ(PackBitmap(bm), c.packs) << c.width << "x" << c.height;
    EXPECT_EQ(LoadPixels(bm), raw);
    // The first point is where the diagonal starts. The second is on the same row and clear in the
    // 40-wide samples; in the narrower ones it lies beyond the right edge (16 or 29) and must read
    // as clear too.
    const FixedPoint inked{F(-3), F(-10)}, clear{F(30), F(-10)};
    EXPECT_TRUE(Send(bm, kMsgBMTestPixel, &inked, false, true));
    EXPECT_FALSE(Send(bm, kMsgBMTestPixel, &clear, false, true));
    // The result is false whether or not the bitmap was packed, so success is judged by the state
    // and pixels checked next.
    EXPECT_FALSE(UnpackBitmap(bm, false));
    EXPECT_FALSE(IsPacked(bm));
    EXPECT_EQ(LoadPixels(bm), raw);
    SendFree(bm);
  }
}

TEST(BitmapObject, DamagedStoredBitmapsAreRefused) {
  const ObjRef bm = Sample(kClassBitmap);
  const std::vector<uint8_t> good = SaveToBytes(bm);
  SendFree(bm);
  // Every single-byte change is either read back consistently or refused with a failure.
  int refused = 0;
  for (size_t i = 0; i < good.size(); ++i) {
    std::vector<uint8_t> bytes = good;
    // The mask is not zero, so every pass really changes its byte, flipping four of the eight
    // bits.
    bytes[i] ^= 0x5A;
    ObjRef back = kNullObject;
    const bool read = TryWithFrame([&] { back = LoadFromBytes(bytes); }, [&](int16_t, int32_t) { ++refused; });
    // A load can also end without a failure and still give null, so both are checked before the
    // object is used.
    if (read && back != kNullObject) {
      if (IsKindOf(back, kClassBitmap)) (void)LoadPixels(back);
      SendFree(back);
    }
  }
  EXPECT_GT(refused, 0);
}

// The bounds read alone are those of the pixels and are refused exactly when the pixels are,
// over every single-byte change of a stored bitmap, packed and not, and for an empty one.
TEST(BitmapObject, BoundsAreReadAndCheckedAsThePixelsAre) {
  // The left edge 4 lies past the right edge 3, which with inclusive edges means no columns at
  // all.
  const GlyphRect none{F(4), F(0), F(3), F(0)};
  const ObjRef empty = NewBitmapObject(kClassBitmap, &none);
  EXPECT_EQ(LoadBounds(empty), LoadPixels(empty).Bounds());
  SendFree(empty);
  for (bool packed : {false, true}) {
    const ObjRef bm = Sample(kClassBitmap);
    if (packed) {
      ASSERT_TRUE(PackBitmap(bm));
    }
    EXPECT_EQ(LoadBounds(bm), LoadPixels(bm).Bounds());
    const std::vector<uint8_t> good = SaveToBytes(bm);
    SendFree(bm);
    int compared = 0;
    for (size_t i = 0; i < good.size(); ++i) {
      std::vector<uint8_t> bytes = good;
      bytes[i] ^= 0x5A;
      ObjRef back = kNullObject;
      if (!TryWithFrame([&] { back = LoadFromBytes(bytes); }, [](int16_t, int32_t) {})) continue;
      if (back == kNullObject) continue;
      // Damaged bytes may load as some other kind of object, which has no pixels to compare.
      if (IsKindOf(back, kClassBitmap)) {
        GlyphRect from_pixels{}, alone{};
        // The two reads run in separate frames so that a failure in one does not hide how the
        // other ends. The outcomes must match, and the rectangles are compared only when both
        // succeeded.
        const bool pixels_read = TryWithFrame([&] { from_pixels = LoadPixels(back).Bounds(); }, [](int16_t, int32_t) {});
        const bool bounds_read = TryWithFrame([&] { alone = LoadBounds(back); }, [](int16_t, int32_t) {});
        EXPECT_EQ(bounds_read, pixels_read) << "byte " << i << (packed ? " packed" : "");
        if (pixels_read && bounds_read) {
          EXPECT_EQ(alone, from_pixels) << "byte " << i;
        }
        ++compared;
      }
      SendFree(back);
    }
    // Without this the loop could pass having compared nothing, if every damaged copy were refused
    // while loading.
    EXPECT_GT(compared, 0);
  }
}

TEST(SelectionBitmap, NewSelectionIsEmptyAndClonesKeepIt) {
  const GlyphRect r{0, 0, F(7), F(7)};
  const ObjRef qk = static_cast<ObjRef>(SendToClass(kClassQKBitmap, kMsgNewBitmap, kClassQKBitmap, &r));
  GlyphRect got{};
  Send(qk, kMsgBMGetSelectedRect, &got);
  EXPECT_EQ(got, kEmptyBounds);
  const GlyphRect sel{F(2), F(3), F(4), F(6)};
  Send(qk, kMsgBMSetSelectedRect, &sel);
  const auto copy = static_cast<ObjRef>(Send(qk, kMsgClone));
  Send(copy, kMsgBMGetSelectedRect, &got);
  EXPECT_EQ(got, sel);
  EXPECT_EQ(LoadPixels(copy).Bounds(), r);
  SendFree(copy);
  SendFree(qk);
}

TEST(SelectionBitmap, AnswersTheBoxAndSelectionTags) {
  const GlyphRect r{0, 0, F(7), F(7)};
  const ObjRef qk = NewBitmapObject(kClassQKBitmap, &r);
  constexpr int kAscent = 0, kBbox = 3, kSelectedRect = 59;
  EXPECT_FALSE(Send(qk, kMsgTagDictKnown, kAscent));
  EXPECT_TRUE(Send(qk, kMsgTagDictKnown, kBbox));
  EXPECT_TRUE(Send(qk, kMsgTagDictKnown, kSelectedRect));
  uint16_t type = 0;
  const auto first = static_cast<ObjRef>(Send(qk, kMsgTagDictGetAny, kSelectedRect, &type));
  EXPECT_EQ(type, 4);
  Retain(first);  // kept beyond the next call, which releases the bitmap's hold on it
  const auto second = static_cast<ObjRef>(Send(qk, kMsgTagDictGetAny, kSelectedRect, &type));
  // The retain above keeps the first rectangle alive, so its address cannot be reused and
  // differing references prove that a new object was made.
  EXPECT_NE(first, second);
  // Only the test's own hold is left, which shows that the bitmap let go of the first rectangle
  // when asked again.
  EXPECT_EQ(ObjectRefCount(first), 1);
  Release(first);
  const ObjRef box = static_cast<ObjRef>(Send(qk, kMsgTagDictGetAny, kBbox, &type));
  const Rect sides = ZoviRectSides(box);
  EXPECT_EQ((GlyphRect{sides.left, sides.bottom, sides.right, sides.top}), r);
  // Rect gives the top second and the bottom fourth, while GlyphRect has them the other way round:
  // 1, 5, 3, 2 here reads back as 1, 2, 3, 5.
  const ObjRef wanted = NewZoviRect(Rect{F(1), F(5), F(3), F(2)});
  Send(qk, kMsgTagDictPutAny, kSelectedRect, 4, wanted);  // tag, type, value as for any tag dictionary
  EXPECT_EQ(SelectedRect(qk), (GlyphRect{F(1), F(2), F(3), F(5)}));
  EXPECT_EQ(LoadPixels(qk).Bounds(), r);
  // Putting the value leaves the rectangle with the caller, so the test frees it itself.
  SendFree(wanted);
  SendFree(qk);
}

TEST(BitmapObject, DrawingWithoutTheWindowLayerRaisesPendingAndScalesNeedNoDrawing) {
  // The model tests install no drawing service: a rotation needs the transformed image, a
  // positive scale only the transform.
  const ObjRef bm = Sample(kClassBitmap);
  XformRecord turn, twice;
  XformSetRotate(turn, F(90));
  XformSetScale(twice, F(2), F(2));
  int16_t code = 0;
  EXPECT_FALSE(TryWithFrame([&] { Send(bm, kMsgTransform, &turn); }, [&](int16_t c, int32_t) { code = c; }));
  EXPECT_EQ(code, kErrPendingService);
  EXPECT_FALSE(TryWithFrame([&] { Send(bm, kMsgBMWidthLine, F(2), 0, 0, F(5), F(5), 1); }, [](int16_t, int32_t) {}));
  EXPECT_FALSE(TryWithFrame([&] { Send(bm, kMsgBMToScreen, nullptr, nullptr); }, [](int16_t, int32_t) {}));
  // Back to the identity first, so the box below comes from the scale alone: the left edge -3
  // times 2 is -6.
  SetBitmapTransform(bm, IdentityXform);
  Send(bm, kMsgTransform, &twice);
  EXPECT_EQ(TransformedImage(bm), kNullObject);
  GlyphRect box{};
  Send(bm, kMsgBMGetBBox, &box, true, true);
  EXPECT_EQ(box.left, F(-6));
  SendFree(bm);
}

}  // namespace
}  // namespace bitmaps
