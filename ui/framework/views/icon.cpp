/*
 * Makes 1-bit icons out of packed rows and highlights them, reaching the pixels by messages to the
 * bitmap object. `NewIcon` creates the bitmap and sets its pixels one by one; `HiliteIcon` keeps a
 * flag in the instance in step with the inverted pixels.
 */
#include "ui/framework/views/icon.h"

#include <cstring>

#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/fixed.h"

namespace ui::framework {
namespace {

constexpr int kSetPixel = 1;

constexpr Fixed Whole(int value) { return value * kFixedOne; }

// The bitmap messages' rectangle: left, bottom, right, top in 16.16, y growing upwards.
struct BitmapBounds {
  Fixed left, bottom, right, top;
};

uint16_t HiliteFlags(ObjRef icon) {
  uint16_t flags = 0;
  std::memcpy(&flags, HandleData(icon) + kIconHiliteOffset, sizeof flags);
  return flags;
}

void SetHiliteFlags(ObjRef icon, uint16_t flags) {
  std::memcpy(HandleData(icon) + kIconHiliteOffset, &flags, sizeof flags);
}

intptr_t NewIconMethod(uint32_t cls, MessageArgs a) {
  return NewIcon(static_cast<ClassId>(a.Int(0) != 0 ? a.Int(0) : cls), static_cast<int16_t>(a.Int(1)),
                 static_cast<int16_t>(a.Int(2)), a.Ptr<const uint8_t>(3));
}

intptr_t HiliteIconMethod(uint32_t self, MessageArgs a) {
  HiliteIcon(self, a.Bool(0));
  return 0;
}

}  // namespace

ObjRef NewIcon(ClassId cls, int16_t height, int16_t width, const uint8_t* rows) {
  // The bounds name the first and last pixel, so a width of 16 gives right = 15.
  const BitmapBounds bounds{0, 0, Whole(width - 1), Whole(height - 1)};
  const auto icon = static_cast<ObjRef>(SendToClass(cls, kMsgNewBitmap, int32_t(cls), &bounds));
  if (rows == nullptr || height <= 0 || width <= 0) return icon;
  // If setting a pixel fails, the half-filled icon is freed, as the caller never receives it.
  WithCleanupOnFailure(
      [&] {
        const int rowBytes = (width + 7) / 8;
        for (int row = 0; row < height; ++row) {
          const uint8_t* source = rows + static_cast<size_t>(row) * rowBytes;
          for (int column = 0; column < width; ++column) {
            // Column 9 is tested in byte 1 with mask 0x40. Clear bits are skipped, so they stay as
            // the new bitmap has them.
            if ((source[column / 8] & (0x80 >> (column % 8))) == 0) continue;
            // Rows come top first but y grows upwards: row 0 lands at height - 1.
            const FixedPoint at{Whole(column), Whole(height - 1 - row)};
            Send(icon, kMsgBMPixel, &at, kSetPixel);
          }
        }
      },
      [&] { SendFree(icon); });
  return icon;
}

void HiliteIcon(ObjRef icon, bool on) {
  const uint16_t flags = HiliteFlags(icon);
  const uint16_t wanted = on ? (flags | 1) : (flags & ~1);
  // Inverting twice restores the pixels, so a repeated call must not invert again.
  if (wanted == flags) return;
  SetHiliteFlags(icon, wanted);
  Send(icon, kMsgBMInvert);
}

bool IconHilited(ObjRef icon) { return (HiliteFlags(icon) & 1) != 0; }

void InstallIconMethods() {
  DefineMethod(kClassIcon, kMsgNewIcon, NewIconMethod);
  DefineMethod(kClassIcon, kMsgHiliteIcon, HiliteIconMethod);
}

}  // namespace ui::framework
