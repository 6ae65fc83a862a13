#include "app/fontio/pc_font_filter.h"

#include <algorithm>

#include "bytes/reader.h"
#include "runtime/io/memory_streams.h"

namespace fontio {
namespace {

constexpr uint8_t kPfbText = 1, kPfbBinary = 2;
constexpr int32_t kDataChunk = 65536;

}  // namespace

bool ReadPfbSegmentHeader(std::span<const uint8_t> header, uint32_t* length) {
  bytes::Reader r(header);
  const uint8_t marker = r.U8();
  const uint8_t type = r.U8();
  const uint32_t size = r.U32LE();
  if (!r.ok() || (marker != kPfbMarker && marker != kPfbMarkerAlternative)) return false;
  if (type != kPfbText && type != kPfbBinary) return false;
  *length = size;
  return true;
}

bool BeginsAsPfb(std::span<const uint8_t> bytes) {
  return !bytes.empty() && (bytes[0] == kPfbMarker || bytes[0] == kPfbMarkerAlternative);
}

bool PCFontFilter::NextSegment() {
  uint8_t header[kPfbHeaderSize];
  int32_t n = static_cast<int32_t>(kPfbHeaderSize);
  Next()->Read(n, header);
  if (n != static_cast<int32_t>(kPfbHeaderSize)) return false;
  return ReadPfbSegmentHeader(header, &left_);
}

bool PCFontFilter::Read(int32_t& count, void* buffer) {
  const int32_t wanted = std::max(count, 0);
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t got = 0;
  bool ended = false;
  while (got < wanted) {
    if (left_ == 0) {
      if (!NextSegment()) {
        left_ = 0;
        ended = true;
        break;
      }
      continue;
    }
    const int32_t asked = static_cast<int32_t>(std::min<uint32_t>(static_cast<uint32_t>(wanted - got), left_));
    int32_t n = asked;
    Next()->Read(n, out + got);
    n = std::clamp(n, 0, asked);
    got += n;
    left_ -= static_cast<uint32_t>(n);
    if (n < asked) {
      ended = true;
      break;
    }
  }
  count = got;
  return ended;
}

std::vector<uint8_t> PfbData(std::span<const uint8_t> file) {
  if (!BeginsAsPfb(file)) return {file.begin(), file.end()};
  PCFontFilter filter(HeapStream::Holding(file));
  std::vector<uint8_t> data;
  for (bool ended = false; !ended;) {
    const size_t at = data.size();
    data.resize(at + kDataChunk);
    int32_t n = kDataChunk;
    ended = filter.Read(n, data.data() + at);
    data.resize(at + static_cast<size_t>(n));
  }
  return data;
}

}  // namespace fontio
