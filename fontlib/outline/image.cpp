/*
 * Keeps a bitmap of one bit per pixel, in rows of rowBytes bytes with the leftmost pixel in the
 * highest bit. A clear bit counts as ink and a set bit as background, which is also what reads
 * outside the image give. The owns flag decides whether Free releases the pixels or merely forgets
 * them, and every operation that replaces the buffer goes through Free first.
 */
#include "fontlib/outline/image.h"

#include <cstdlib>
#include <cstring>

namespace fontlib {

IMAGE::IMAGE(const IMAGE& other) {
  // CopyTo frees its target first, so the new object must already be empty.
  Reset();
  other.CopyTo(this);
}

IMAGE& IMAGE::operator=(const IMAGE& other) {
  if (this != &other) other.CopyTo(this);
  return *this;
}

void IMAGE::Reset() {
  owns = 0;
  width = height = rowBytes = size = 0;
  data = nullptr;
}

void IMAGE::Free() {
  if (owns) std::free(data);
  Reset();
}

void IMAGE::SetSize(int32_t w, int32_t h) {
  width = w;
  height = h;
  rowBytes = RowBytesFor(w);
  size = h * rowBytes;
}

void IMAGE::Attach(int32_t w, int32_t h, uint8_t* pixels, uint8_t takeOwnership) {
  // The old buffer goes first, so pixels must not be one this image already owns. If ownership is
  // taken, it must come from malloc, as Free ends in std::free.
  Free();
  if (pixels == nullptr) return;
  SetSize(w, h);
  data = pixels;
  owns = takeOwnership;
}

void IMAGE::Allocate(int32_t w, int32_t h) {
  Free();
  // Dividing instead of multiplying keeps the check itself from overflowing.
  if (w < 0 || h < 0 || (w > 0 && h > INT32_MAX / RowBytesFor(w))) RaiseLibraryError(kArrayErrorNoMemory);
  SetSize(w, h);
  if (size == 0) return;  // nothing to hold: the image stays empty
  data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
  if (data == nullptr) {
    Reset();
    RaiseLibraryError(kArrayErrorNoMemory);
  }
  // New pixels are not blank but alternate between clear and set, so the caller has to fill or
  // overwrite them.
  std::memset(data, 0x55, static_cast<size_t>(size));
  owns = 1;
}

void IMAGE::CopyTo(IMAGE* other) const {
  if (other == nullptr || other == this) return;
  other->Free();
  if (data == nullptr) {
    other->SetSize(width, height);
    return;
  }
  other->Allocate(width, height);
  if (other->data != nullptr) std::memcpy(other->data, data, static_cast<size_t>(size));
}

void IMAGE::MoveTo(IMAGE* other) {
  if (other == nullptr || other == this) return;
  other->Free();
  other->data = data;
  other->width = width;
  other->height = height;
  other->rowBytes = rowBytes;
  other->size = size;
  other->owns = owns;
  // Reset, not Free: the buffer now belongs to the other image.
  Reset();
}

int IMAGE::GetPixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height || data == nullptr) return 1;
  // The result is the masked bit, not 1: x 10 tests 0x20 in byte 1.
  return data[y * rowBytes + x / 8] & (0x80 >> (x % 8));
}

void IMAGE::SetPixel(int32_t x, int32_t y, int32_t value) {
  if (x < 0 || y < 0 || x >= width || y >= height || data == nullptr) return;
  uint8_t& byte = data[y * rowBytes + x / 8];
  uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  byte = (value & 0xFF) ? (byte | bit) : (byte & ~bit);
}

void IMAGE::Fill(int32_t value) {
  if (data != nullptr) std::memset(data, (value & 0xFF) ? 0xFF : 0x00, static_cast<size_t>(size));
}

void IMAGE::Invert() {
  if (data == nullptr) return;
  for (int32_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(~data[i]);
}

void IMAGE::SetSpan(int32_t x0, int32_t y, int32_t x1, int32_t value) {
  if (y < 0 || y >= height || data == nullptr || width <= 0) return;
  if (x0 < 0) x0 = 0;
  if (x1 > width - 1) x1 = width - 1;
  if (x1 < x0) return;
  bool set = (value & 0xFF) != 0;
  uint8_t* row = data + static_cast<size_t>(y) * rowBytes;
  int32_t firstByte = x0 / 8, lastByte = x1 / 8;
  uint8_t head = static_cast<uint8_t>(0xFF >> (x0 % 8));
  // Both ends are inclusive. For x 3 to 12, head is 0x1F in byte 0 and tail 0xF8 in byte 1; within
  // a single byte the two masks are combined.
  uint8_t tail = static_cast<uint8_t>(0xFF << (7 - x1 % 8));
  auto apply = [set](uint8_t& b, uint8_t mask) { b = set ? (b | mask) : (b & ~mask); };
  if (firstByte == lastByte) {
    apply(row[firstByte], head & tail);
    return;
  }
  apply(row[firstByte], head);
  if (lastByte - firstByte > 1) {
    std::memset(row + firstByte + 1, set ? 0xFF : 0x00, static_cast<size_t>(lastByte - firstByte - 1));
  }
  apply(row[lastByte], tail);
}

void IMAGE::InkBounds(int32_t* left, int32_t* bottom, int32_t* right, int32_t* top) const {
  // Without ink these inverted limits are returned, so left exceeds right.
  int32_t l = 0x7FFF, b = 0x7FFF, r = -0x7FFF, t = -0x7FFF;
  for (int32_t y = 0; y < height && data != nullptr; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (GetPixel(x, y) != 0) continue;
      if (x < l) l = x;
      if (x > r) r = x;
      if (y < b) b = y;
      if (y > t) t = y;
    }
  }
  if (left) *left = l;
  if (bottom) *bottom = b;
  if (right) *right = r;
  if (top) *top = t;
}

}  // namespace fontlib
