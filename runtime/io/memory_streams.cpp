// HeapStream, the hexadecimal filters and the progress stream.
#include "runtime/io/memory_streams.h"

#include <algorithm>
#include <cstring>

#include "bytes/hex_text.h"
#include "runtime/io/progress_service.h"

namespace {

// Characters handed to the next stream per transfer (128 data bytes).
constexpr int32_t kHexPiece = 256;

}  // namespace

// Copies what is left up to count and stores the number moved in count. True means nothing was
// copied, which a request for zero bytes also gives; a shortened read still returns false. With
// end_ 10 and position_ 8, a request for 5 yields 2 and false, and the next one 0 and true.
bool HeapStream::Read(int32_t& count, void* buffer) {
  int32_t n = std::max(0, std::min(count, end_ - position_));
  if (n > 0) std::memcpy(buffer, bytes_.data() + position_, size_t(n));
  position_ += n;
  count = n;
  return n == 0;
}

std::shared_ptr<HeapStream> HeapStream::Holding(std::span<const uint8_t> bytes) {
  auto heap = std::make_shared<HeapStream>();
  if (bytes.size() <= static_cast<size_t>(INT32_MAX)) {
    auto count = static_cast<int32_t>(bytes.size());
    heap->Write(count, bytes.data());
    // Writing left the position at the end, so it goes back for the reader.
    heap->SetPosition(0);
  }
  return heap;
}

std::shared_ptr<HeapStream> HeapStream::Holding(std::vector<uint8_t>&& bytes) {
  auto heap = std::make_shared<HeapStream>();
  if (bytes.size() <= static_cast<size_t>(INT32_MAX)) {
    // The end is taken before the padding below, so the cleared tail never counts as data: 1500
    // bytes give end_ 1500 in 2048 bytes of storage.
    heap->end_ = static_cast<int32_t>(bytes.size());
    // Storage stays whole elements, as writing leaves it.
    const size_t elements = (bytes.size() + kElementSize - 1) / kElementSize;
    bytes.resize(elements * kElementSize, 0);
    heap->bytes_ = std::move(bytes);
  }
  return heap;
}

int32_t HeapStream::SetPosition(int32_t position) {
  position_ = std::clamp(position, 0, end_);
  return 0;
}

int32_t HeapStream::Write(int32_t& count, const void* data) {
  if (count <= 0) {
    count = 0;
    return 0;
  }
  // Summed in 64 bits, because a 32-bit sum could overflow before the limit is tested.
  int64_t new_end = int64_t{position_} + count;
  if (new_end > INT32_MAX) {
    count = 0;  // beyond what a 32-bit position can address
    return 0;
  }
  // Overwriting inside the data leaves end_ alone. Growth rounds up to whole elements: 100 bytes
  // written at position 1000 end at 1100 and need two elements.
  if (new_end > end_) {
    if (new_end > Capacity()) {
      int64_t elements = (new_end + kElementSize - 1) / kElementSize;
      bytes_.resize(size_t(elements * kElementSize), 0);
    }
    end_ = static_cast<int32_t>(new_end);
  }
  std::memcpy(bytes_.data() + position_, data, size_t(count));
  position_ += count;
  return count;
}

// "1A" gives 1 * 16 + 10 = 26 and an empty text 0. Beyond eight digits only the low 32 bits
// remain. Characters are not checked here, so the caller passes digits only.
uint32_t ParseHex(std::string_view digits) {
  uint32_t value = 0;
  for (char c : digits) value = value * 16 + uint32_t(bytes::HexDigitValue(static_cast<uint8_t>(c)));
  return value;
}

int32_t HexFilter::GetEnd() { return Filter::GetEnd() / 2; }
int32_t HexFilter::GetPosition() { return Filter::GetPosition() / 2; }

int32_t HexFilter::SetPosition(int32_t position) {
  // Doubled as unsigned, since signed overflow would be undefined.
  return Filter::SetPosition(static_cast<int32_t>(static_cast<uint32_t>(position) * 2));
}

bool HexFilter::Read(int32_t& count, void* buffer) {
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t made = 0;
  // The first digit of a pair waits here across pieces; -1 means none, as 0 is a digit value. For
  // two bytes from "4A\r4B", the first piece is "4A\r4", which makes 0x4A and leaves 4 waiting, so
  // the next request is for one character.
  int high = -1;
  bool result = false;
  char piece[kHexPiece];
  while (made < count) {
    // Never ask for more characters than the bytes still wanted need, so that nothing is
    // read past the last digit of the request.
    int32_t want = std::min<int64_t>(kHexPiece, (int64_t{count} - made) * 2 - (high >= 0));
    int32_t got = want;
    result = Filter::Read(got, piece);
    for (int32_t i = 0; i < got && made < count; ++i) {
      int32_t v = bytes::HexDigitValue(static_cast<uint8_t>(piece[i]));
      if (v > 15) continue;
      if (high < 0) {
        high = v;
      } else {
        out[made++] = static_cast<uint8_t>((high << 4) | v);
        high = -1;
      }
    }
    if (result || got == 0) break;
  }
  // The result is that of the last transfer below, so true can come together with bytes delivered;
  // callers must look at count as well.
  count = made;
  return result;
}

int32_t HexFilter::Write(int32_t& count, const void* data) {
  const auto* in = static_cast<const uint8_t*>(data);
  char piece[kHexPiece];
  int64_t written_chars = 0;
  int32_t done = 0;
  while (done < count) {
    int32_t n = std::min(count - done, kHexPiece / 2);
    for (int32_t i = 0; i < n; ++i) {
      piece[2 * i] = bytes::HexDigit(in[done + i] >> 4, bytes::HexCase::kUpper);
      piece[2 * i + 1] = bytes::HexDigit(in[done + i], bytes::HexCase::kUpper);
    }
    int32_t chars = 2 * n;
    Filter::Write(chars, piece);
    written_chars += chars;
    done += n;
    // A short transfer below ends the loop, and count then covers only bytes whose two characters
    // both went out.
    if (chars < 2 * n) break;
  }
  count = static_cast<int32_t>(written_chars / 2);
  return count;
}

int32_t HexWrite::Write(int32_t& count, const void* data) {
  const auto* in = static_cast<const uint8_t*>(data);
  int32_t done = 0;
  while (done < count) {
    // room_ carries over between calls. With lines of 32 bytes, writing 20 and then 20 more sends
    // 20, then 12 and a carriage return, then 8, leaving room for 24.
    int32_t n = std::min(count - done, room_ > 0 ? room_ : count - done);
    int32_t wrote = n;
    HexFilter::Write(wrote, in + done);
    done += wrote;
    if (wrote < n) break;
    room_ -= n;
    if (room_ == 0 && line_length_ > 0) {
      const char cr = '\r';
      int32_t one = 1;
      // Goes straight to Filter::Write, as HexFilter::Write would turn the carriage return into
      // two digits.
      Filter::Write(one, &cr);
      room_ = line_length_;
    }
  }
  count = done;
  return count;
}

void ProgressStream::Open(uint16_t mode) {
  Filter::Open(mode);
  // Asked only after opening, because a file stream without a handle reports an end of 0.
  ProgressSetMax(0, GetEnd(), false);
}

bool ProgressStream::Read(int32_t& count, void* buffer) {
  bool result = Filter::Read(count, buffer);
  // count now holds the bytes really moved, so a short read advances the bar by no more than that.
  ProgressAdvance(0, count);
  return result;
}

int32_t ProgressStream::SetPosition(int32_t position) {
  ProgressSetValue(0, position);
  return Filter::SetPosition(position);
}

int32_t ProgressStream::Write(int32_t& count, const void* data) {
  int32_t result = Filter::Write(count, data);
  ProgressAdvance(0, count);
  return result;
}
