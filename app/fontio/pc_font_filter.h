// The data of a segmented PostScript font file (PFB) read without its segment headers: a
// stream filter (class PCFontFilter) that reads the text and binary segments one after the
// other and ends at the end marker or at a header that is not one. A segment that claims
// more bytes than the stream holds gives what is there.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "runtime/io/stream.h"

namespace fontio {

inline constexpr uint8_t kPfbMarker = 0x80;
inline constexpr uint8_t kPfbMarkerAlternative = 0x82;
inline constexpr size_t kPfbHeaderSize = 6;

// A segment header: the marker byte, a type byte (1 text, 2 binary, 3 end) and the 32-bit
// little-endian length. Answers the length of a text or binary segment; false for the end
// marker and for anything that is no header.
bool ReadPfbSegmentHeader(std::span<const uint8_t> header, uint32_t* length);

// Whether bytes begin as a PFB file.
bool BeginsAsPfb(std::span<const uint8_t> bytes);

class PCFontFilter : public PCFilter {
 public:
  using PCFilter::PCFilter;
  // Reads up to `count` data bytes across segment boundaries; `count` becomes the number
  // read. Answers true when the data ended before the count was reached.
  bool Read(int32_t& count, void* buffer) override;
  std::shared_ptr<Filter> CloneOnto(StreamRef next) const override { return CopyOnto(*this, next); }
  // The data bytes left in the current segment.
  uint32_t SegmentLeft() const { return left_; }

 private:
  bool NextSegment();
  uint32_t left_ = 0;
};

// The data of a whole PFB file; the bytes as they are when they do not begin as one.
std::vector<uint8_t> PfbData(std::span<const uint8_t> file);

}  // namespace fontio
