#include "truetype/bitmap_scales.h"

#include "bytes/reader.h"
#include "bytes/writer.h"

namespace truetype {
namespace {

constexpr uint32_t kVersion = 0x00020000;
constexpr uint64_t kRecordSize = 28;

}  // namespace

std::vector<SbitScale> ReadBitmapScales(std::span<const uint8_t> ebsc) {
  std::vector<SbitScale> scales;
  bytes::Reader r(ebsc);
  r.U32();  // version
  const uint32_t count = r.U32();
  if (!r.ok()) return scales;
  const uint64_t present = std::min<uint64_t>(count, r.remaining() / kRecordSize);
  scales.reserve(static_cast<size_t>(present));
  for (uint64_t i = 0; i < present; ++i) {
    SbitScale s;
    r.Bytes(s.hori.data(), s.hori.size());
    r.Bytes(s.vert.data(), s.vert.size());
    s.ppemX = r.U8();
    s.ppemY = r.U8();
    s.substitutePpemX = r.U8();
    s.substitutePpemY = r.U8();
    scales.push_back(s);
  }
  return scales;
}

std::vector<uint8_t> WriteBitmapScales(const std::vector<SbitScale>& scales) {
  bytes::Writer w;
  w.U32(kVersion);
  w.U32(scales.size());
  for (const SbitScale& s : scales) {
    for (uint8_t b : s.hori) w.U8(b);
    for (uint8_t b : s.vert) w.U8(b);
    w.U8(s.ppemX);
    w.U8(s.ppemY);
    w.U8(s.substitutePpemX);
    w.U8(s.substitutePpemY);
  }
  return w.Take();
}

}  // namespace truetype
