// Stored bitmaps come from documents: whatever bounds, flags, rowBytes and words a file
// gives, reading the pixels, testing them, unpacking and minimising either works or fails
// with a failure code, never touching memory outside the object, and never allocating more
// than the stored words justify. The bounds read alone agree with the pixels' and are refused
// exactly when the pixels are.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/bitmaps/bitmap_object.h"
#include "runtime/collections/collections.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"

namespace {

int32_t Long(const uint8_t* p) {
  return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
}

// Bounds are kept small enough that a well-formed raw bitmap is never huge: a document's
// bounds must agree with the words it stores.
bool Setup() {
  XformInitIdentities();
  RegisterCollectionClasses();
  bitmaps::RegisterBitmapClasses();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  // Layout: bounds (4 longs, big-endian), flags (long), rowBytes (short), then the words.
  if (size < 22) return 0;
  const ObjRef bm = bitmaps::NewBitmapObject(kClassBitmap, nullptr);
  const size_t word_bytes = (size - 22) / 4 * 4;
  bool stored = false, bounds_read = false, pixels_read = false;
  bitmaps::GlyphRect bounds{};
  TryWithFrame(
      [&] {
        SetElementCountZeroed(bm, static_cast<int32_t>(word_bytes / 4));
        ArraySetCount(bm, static_cast<int32_t>(word_bytes / 4));
        uint8_t* fields = HandleData(bm);
        for (int i = 0; i < 5; ++i) StoreInstanceI32(bm, 12 + 4 * i, Long(data + 4 * i));
        std::memcpy(fields + 64, data + 20, 2);
        std::memcpy(IndexedElements(fields), data + 22, word_bytes);
        stored = true;
        bounds_read = TryWithFrame([&] { bounds = bitmaps::LoadBounds(bm); }, [](int16_t, int32_t) {});
        const bitmaps::MonoBitmap pixels = bitmaps::LoadPixels(bm);
        pixels_read = true;
        if (!bounds_read || !(bounds == pixels.Bounds())) __builtin_trap();
        // Whole-number bounds (what the program makes) address pixels the same both ways.
        const bitmaps::GlyphRect& b = pixels.Bounds();
        const bool whole = ((b.left | b.bottom | b.right | b.top) & 0xFFFF) == 0;
        for (int y = -2; y < 40; y += 3) {
          for (int x = -2; x < 40; x += 3) {
            const FixedPoint p{x * 0x10000 + 0x8000, y * 0x10000 - 0x4000};
            Send(bm, kMsgBMTestPixel, &p, false, false);
            if (whole && pixels.At(x, y) != pixels.TestPixel(x * 0x10000, y * 0x10000, true)) __builtin_trap();
          }
        }
        bitmaps::UnpackBitmap(bm, true);
        Send(bm, kMsgBMMinimize);
        Send(bm, kMsgIsBMEmpty);
      },
      [](int16_t, int32_t) {});
  if (stored && bounds_read && !pixels_read) __builtin_trap();
  SendFree(bm);
  return 0;
}
