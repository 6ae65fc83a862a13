#include "generate/pict_picture.h"

#include <utility>

#include "bytes/writer.h"

namespace generate {
namespace {

constexpr uint16_t kOpVersion = 0x0011, kVersion2 = 0x02FF, kOpHeader = 0x0C00,
                   kOpDefHilite = 0x001E;
constexpr uint16_t kOpClip = 0x0001, kOpPackBitsRect = 0x0098, kOpEnd = 0x00FF;
constexpr int16_t kExtendedHeader = -2;
constexpr uint32_t kSeventyTwoDpi = 72u << 16;
constexpr uint16_t kSrcCopy = 0;
// Rows narrower than this are stored without packing.
constexpr int32_t kPackedFromRowBytes = 8;
// Rows wider than this give their packed length in two bytes.
constexpr int32_t kOneByteCountRowBytes = 250;
constexpr int kMaxRun = 128;
constexpr uint16_t kPixMapFlag = 0x8000;
// Pixel 0 is white paper, pixel 1 black ink.
constexpr std::pair<uint16_t, uint16_t> kColours[2] = {{0, 0xFFFF}, {1, 0}};

void Rect(bytes::Writer& w, int32_t top, int32_t left, int32_t bottom, int32_t right) {
  w.I16(top);
  w.I16(left);
  w.I16(bottom);
  w.I16(right);
}

}  // namespace

std::vector<uint8_t> PackBitsRow(std::span<const uint8_t> row) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && run < kMaxRun && row[i + run] == row[i]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    // Literal bytes up to the next run of two or more.
    size_t end = i + 1;
    while (end < row.size() && end - i < kMaxRun &&
           !(end + 1 < row.size() && row[end] == row[end + 1]))
      ++end;
    out.push_back(static_cast<uint8_t>(end - i - 1));
    out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(i),
               row.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
  }
  return out;
}

std::vector<uint8_t> PictOfBitmap(int32_t width, int32_t height, int32_t rowBytes,
                                  std::span<const uint8_t> bits) {
  bytes::Writer w;
  w.U16(0);  // the picture size, patched at the end
  Rect(w, 0, 0, height, width);
  w.U16(kOpVersion);
  w.U16(kVersion2);
  w.U16(kOpHeader);
  w.I16(kExtendedHeader);
  w.U16(0);
  w.U32(kSeventyTwoDpi);
  w.U32(kSeventyTwoDpi);
  Rect(w, 0, 0, height, width);
  w.U32(0);
  w.U16(kOpDefHilite);
  w.U16(kOpClip);
  w.U16(10);
  Rect(w, 0, 0, height, width);
  w.U16(kOpPackBitsRect);
  // A one-bit PixMap with its two-colour table: readers that take only colour pictures take
  // it too, and it draws the same as a BitMap.
  w.U16(kPixMapFlag | static_cast<uint16_t>(rowBytes));
  Rect(w, 0, 0, height, width);  // bounds
  w.U16(0);                      // version
  w.U16(0);                      // packing: the default (PackBits from 8 row bytes)
  w.U32(0);                      // packed size
  w.U32(kSeventyTwoDpi);
  w.U32(kSeventyTwoDpi);
  w.U16(0);  // indexed pixels
  w.U16(1);  // bits per pixel
  w.U16(1);  // components
  w.U16(1);  // bits per component
  w.U32(0);  // plane bytes
  w.U32(0);  // colour table handle
  w.U32(0);  // reserved
  w.U32(0);  // colour table: seed
  w.U16(0);  // flags
  w.U16(1);  // entries - 1
  for (const auto& [value, level] : kColours) {
    w.U16(value);
    for (int i = 0; i < 3; ++i) w.U16(level);
  }
  Rect(w, 0, 0, height, width);  // source
  Rect(w, 0, 0, height, width);  // destination
  w.U16(kSrcCopy);
  for (int32_t r = 0; r < height; ++r) {
    const std::span<const uint8_t> row = bits.subspan(static_cast<size_t>(r) * rowBytes, rowBytes);
    if (rowBytes < kPackedFromRowBytes) {
      w.Bytes(row);
      continue;
    }
    const std::vector<uint8_t> packed = PackBitsRow(row);
    if (rowBytes > kOneByteCountRowBytes) {
      w.U16(packed.size());
    } else {
      w.U8(packed.size());
    }
    w.Bytes(packed);
  }
  w.PadTo(2);
  w.U16(kOpEnd);
  w.SetU16At(0, w.bytes().size() & 0xFFFF);
  return w.bytes();
}

}  // namespace generate
