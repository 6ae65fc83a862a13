// A background layer set up after reading: each bitmap takes its stored three-dimensional
// placement when there is exactly one per bitmap, and a layer without a bitmap list gets an
// empty one.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/bitmaps/bitmap_transform.h"
#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/matrix4.h"
#include "tests/model/bitmaps/pixel_test_support.h"

namespace bitmaps {
namespace {

using namespace bitmaps::testing;

constexpr uint16_t kHandOver = kTagHandOver;

// The 33 longs a placement is stored as: the flag word, then each cell low word first.
void AppendLongs(std::vector<int32_t>& longs, const Matrix4Record& placement) {
  // A placement takes 1 + 16 × 2 = 33 longs, and the cells go out row by row. The test below that
  // damages chosen cells relies on this layout.
  longs.push_back(static_cast<int32_t>(placement.Flags()));
  for (int cell = 0; cell < 16; ++cell) {
    uint64_t bits = 0;
    // Copies the bit pattern instead of converting the value, so a fraction such as 7.5 survives
    // exactly.
    std::memcpy(&bits, &placement.m[cell / 4][cell % 4], sizeof bits);
    longs.push_back(static_cast<int32_t>(bits & 0xFFFFFFFFu));
    longs.push_back(static_cast<int32_t>(bits >> 32));
  }
}

Matrix4Record Translation(double x, double y) {
  Matrix4Record r{};
  const double v[3] = {x, y, 0};
  Matrix4SetTranslate(r, v);
  return r;
}

ObjRef LongArray(const std::vector<int32_t>& longs) {
  const ObjRef array = Instantiate(kClassULArray, static_cast<int32_t>(longs.size()));
  for (int32_t value : longs) ArrayAppendItem(array, &value);
  return array;
}

// A background character holding two L-shaped bitmaps at the origin.
struct Layer {
  ObjRef character = kNullObject;
  ObjRef first = kNullObject, second = kNullObject;

  Layer() {
    character = NewChar(kClassBackgroundCharacter, 65, kNullObject);
    const ObjRef bits = NewMList(kClassMListExt, kClassBitmap);
    first = WithPixels(kLShape, {0, 0, F(3), F(4)});
    second = WithPixels(kLShape, {0, 0, F(3), F(4)});
    MListInsLast(bits, first);
    MListInsLast(bits, second);
    // The list goes to the character here, and the destructor frees the character alone. The tests
    // hold `first` and `second` only as references and must not free them.
    PutObject(character, kTagBits, kHandOver, bits);
  }
  ~Layer() { SendFree(character); }
  // A copy would send free to the same character a second time, so copying is ruled out.
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;
};

TEST(BackgroundPlacement, EachBitmapTakesItsStoredPlacementInListOrder) {
  Layer layer;
  std::vector<int32_t> longs;
  AppendLongs(longs, Translation(10, 20));
  AppendLongs(longs, Translation(-3, 7.5));
  // Two placements make 66 longs for two bitmaps. They must be in the dictionary before the init
  // message, which is what applies them.
  PutObject(layer.character, kTagBitsMatrix3D, kHandOver, LongArray(longs));
  Send(layer.character, kMsgDictInit);

  EXPECT_TRUE(XformIs3D(BitmapCurrentTransform(layer.first).xf));
  EXPECT_TRUE(XformIs3D(BitmapCurrentTransform(layer.second).xf));
  // Each box is the bitmap's own 0, 0, 3, 4 moved by its placement: adding (10, 20) gives 10, 20,
  // 13, 24, and adding (-3, 7.5) gives -3, 7.5, 0, 11.5.
  EXPECT_EQ(BitmapBBox(layer.first, true, true), (GlyphRect{F(10), F(20), F(13), F(24)}));
  EXPECT_EQ(BitmapBBox(layer.second, true, true), (GlyphRect{F(-3), F(7.5), F(0), F(11.5)}));
  // Taking (-3, 7.5) off this point gives (0, 3) in the bitmap's own space, so the pixel test has
  // to undo the placement as well.
  EXPECT_TRUE(BitmapTestPixel(layer.second, {F(-3), F(10.5)}, true, true));
}

TEST(BackgroundPlacement, AnythingButOnePlacementPerBitmapLeavesTheBitmapsAlone) {
  std::vector<int32_t> one;
  AppendLongs(one, Translation(10, 20));
  std::vector<int32_t> three = one;
  AppendLongs(three, Translation(1, 1));
  AppendLongs(three, Translation(2, 2));
  std::vector<int32_t> short_by_one = three;
  // Two bitmaps need 66 longs, so 65 is one too few.
  short_by_one.resize(65);
  std::vector<int32_t> not_numbers = one;  // a cell of all bits set: not a number
  AppendLongs(not_numbers, Translation(1, 1));
  // Longs 1 and 2 are the two halves of the first cell. The second placement starts at long 33
  // with its flag word, so its first cell is at 34 and 35. The count is still the right 66, which
  // leaves the contents as the only ground for refusal.
  not_numbers[1] = not_numbers[2] = -1;
  not_numbers[34] = not_numbers[35] = -1;
  for (const std::vector<int32_t>* longs : {&one, &three, &short_by_one, &not_numbers}) {
    SCOPED_TRACE(longs->size());
    // Each pass builds a new layer, so no placement can carry over from the pass before.
    Layer layer;
    PutObject(layer.character, kTagBitsMatrix3D, kHandOver, LongArray(*longs));
    Send(layer.character, kMsgDictInit);
    EXPECT_FALSE(XformIs3D(BitmapCurrentTransform(layer.first).xf));
    EXPECT_FALSE(XformIs3D(BitmapCurrentTransform(layer.second).xf));
    EXPECT_EQ(BitmapBBox(layer.first, true, true), (GlyphRect{0, 0, F(3), F(4)}));
  }
  // Elements of another size are not placements either.
  Layer layer;
  const ObjRef points = Instantiate(kClassPointInsertArray, 0);
  const int32_t element[5] = {};
  // The element count equals the 66 that two placements need, so a check of the count alone would
  // let this array through.
  for (int i = 0; i < 66; ++i) ArrayAppendItem(points, element);
  PutObject(layer.character, kTagBitsMatrix3D, kHandOver, points);
  Send(layer.character, kMsgDictInit);
  EXPECT_FALSE(XformIs3D(BitmapCurrentTransform(layer.first).xf));
}

TEST(BackgroundPlacement, ALayerWithoutABitmapListGetsAnEmptyOneAndANullListStaysNull) {
  const ObjRef fresh = NewChar(kClassBackgroundCharacter, 66, kNullObject);
  Send(fresh, kMsgDictInit);
  ASSERT_TRUE(TagKnown(fresh, kTagBits));
  const ObjRef bits = TagObject(fresh, kTagBits);
  ASSERT_NE(bits, kNullObject);
  EXPECT_TRUE(IsKindOf(bits, kClassMListExt));
  EXPECT_EQ(MListSize(bits), 0);
  SendFree(fresh);

  const ObjRef nulled = NewChar(kClassBackgroundCharacter, 67, kNullObject);
  // The tag is present here but holds null, unlike the first half, where it was never put. Init
  // has to tell the two apart and fill in only the missing one.
  PutObject(nulled, kTagBits, 0, kNullObject);
  Send(nulled, kMsgDictInit);
  EXPECT_EQ(TagObject(nulled, kTagBits), kNullObject);
  SendFree(nulled);
}

}  // namespace
}  // namespace bitmaps
