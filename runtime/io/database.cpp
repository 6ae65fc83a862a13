// The database container: markers, zero-suppressed blocks and the buffered block filter.
#include "runtime/io/database.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "bytes/writer.h"
#include "runtime/core/failure.h"
#include "runtime/io/byte_order.h"
#include "runtime/io/io_context.h"
#include "runtime/io/progress_service.h"
#include "runtime/io/text_stream.h"

namespace {

constexpr std::string_view kPackedMarker1 = "Cff1";
constexpr std::string_view kPackedMarker2 = "Cff2";
constexpr int kMainBar = 0;

int32_t MaskBytes(int32_t n) {
  return (n + 7) / 8;
}

void WriteAll(MStream& stream, int32_t n, const void* data) {
  if (n <= 0) return;
  int32_t count = n;
  stream.Write(count, data);
  if (count != n) Failure(kErrShortWrite, 0);
}

}  // namespace

void ComplementSignature(std::string_view signature, uint8_t header[8]) {
  for (int i = 0; i < 4; ++i) {
    const auto byte = static_cast<uint8_t>(i < int(signature.size()) ? signature[size_t(i)] : 0);
    header[i] = byte;
    header[i + 4] = static_cast<uint8_t>(~byte);
  }
}

void CopySignature(std::string_view signature, uint8_t header[8]) {
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<uint8_t>(i < int(signature.size()) ? signature[size_t(i)] : 0);
    header[i + 4] = header[i];
  }
}

void SetDBCompression(bool on) {
  Io().db_compression = on;
}

void WriteMarker(MStream& stream, std::string_view marker) {
  uint8_t header[8];
  ComplementSignature(marker, header);
  WriteAll(stream, 8, header);
}

int MatchAltHeader(const uint8_t bytes[8], std::initializer_list<std::string_view> markers) {
  int position = 0;
  for (std::string_view marker : markers) {
    ++position;
    uint8_t header[8];
    ComplementSignature(marker, header);
    if (std::memcmp(header, bytes, 8) == 0) return position;
  }
  return 0;
}

namespace {

constexpr uint64_t kLowBits = 0x0101010101010101ull;

// Eight data bytes loaded as one word, data byte j in bits 8j..8j+7. The flags word has 0x01 in
// the byte of every non-zero data byte.
uint64_t NonZeroFlags(uint64_t word) {
  const uint64_t high = 0x8080808080808080ull;
  return ((((word & ~high) + ~high) | word) & high) >> 7;
}

// The mask byte of eight flags: data byte j gives bit 0x80 >> j. The product puts flag j at
// bit 63 - j and nothing else above bit 55 (every flag lands on its own bit, so no carries).
uint8_t MaskOfFlags(uint64_t flags) {
  return static_cast<uint8_t>((flags * 0x8040201008040201ull) >> 56);
}

// One step of the compaction below: the bytes whose distance has bit `kStep` set move down by
// 2^kStep bytes, with their distances.
template <unsigned kStep>
void MoveBytesDown(uint64_t& word, uint64_t& shift) {
  const uint64_t moving = ((shift >> kStep) & kLowBits) * 0xFF;
  constexpr unsigned kBits = 8u << kStep;
  word = (word & ~moving) | ((word & moving) >> kBits);
  shift = (shift & ~moving) | ((shift & moving) >> kBits);
}

// The non-zero bytes of the word moved to its low end in order, without branches: each byte
// moves down by the number of zero bytes before it, in steps of one, two and four bytes taken
// from the low bit of that number up, so no byte lands on one still in place.
uint64_t CompactNonZero(uint64_t word, uint64_t flags) {
  const uint64_t zeros = flags ^ kLowBits;
  // Zero bytes before each byte: the running sum of the zero flags, less the byte's own; zero
  // bytes stay where they are (their value is nothing to move).
  uint64_t shift = (zeros * kLowBits - zeros) & (flags * 0xFF);
  MoveBytesDown<0>(word, shift);
  MoveBytesDown<1>(word, shift);
  MoveBytesDown<2>(word, shift);
  return word;
}

// The whole groups by word arithmetic: the mask and the non-zero bytes of a group come out of
// its bytes taken as one word.
int32_t PackGroupsByWords(uint8_t* mask, const uint8_t* data, uint8_t* out, int32_t whole) {
  int32_t k = 0;
  for (int32_t i = 0; i < whole; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    const uint64_t flags = NonZeroFlags(word);
    mask[i >> 3] = MaskOfFlags(flags);
    const uint64_t packed = CompactNonZero(word, flags);
    std::memcpy(out + k, &packed, 8);
    k += static_cast<int32_t>((flags * kLowBits) >> 56);  // the flags summed in the top byte
  }
  return k;
}

}  // namespace

#if defined(__x86_64__)
namespace {

// For each set of non-zero flags of an eight-byte group (bit j for data byte j): the mask byte
// (data byte j gives bit 0x80 >> j), the number of non-zero bytes, and the byte shuffle that
// moves them to the front of the group in order.
struct GroupTables {
  uint8_t mask[256];
  uint8_t count[256];
  uint64_t shuffle[256];
};

constexpr GroupTables MakeGroupTables() {
  GroupTables t{};
  for (unsigned flags = 0; flags < 256; ++flags) {
    unsigned k = 0;
    for (unsigned j = 0; j < 8; ++j) {
      if ((flags >> j & 1) == 0) continue;
      t.mask[flags] = static_cast<uint8_t>(t.mask[flags] | 0x80 >> j);
      t.shuffle[flags] |= uint64_t{j} << (8 * k++);
    }
    for (unsigned rest = k; rest < 8; ++rest)
      t.shuffle[flags] |= uint64_t{0x80} << (8 * rest);  // zero bytes
    t.count[flags] = static_cast<uint8_t>(k);
  }
  return t;
}

constexpr GroupTables kGroups = MakeGroupTables();

// The whole groups by the processor's byte shuffle: the non-zero flags of a group come from
// one comparison, its non-zero bytes from one shuffle, the rest from the tables.
__attribute__((target("ssse3"))) int32_t PackGroupsByShuffle(uint8_t* mask, const uint8_t* data,
                                                             uint8_t* out, int32_t whole) {
  int32_t k = 0;
  const __m128i zero = _mm_setzero_si128();
  for (int32_t i = 0; i < whole; i += 8) {
    const __m128i group = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + i));
    const auto flags =
        static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmpeq_epi8(group, zero)) & 0xFF);
    mask[i >> 3] = kGroups.mask[flags];
    const __m128i shuffle = _mm_cvtsi64_si128(static_cast<long long>(kGroups.shuffle[flags]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_shuffle_epi8(group, shuffle));
    k += kGroups.count[flags];
  }
  return k;
}

bool ProcessorShufflesBytes() {
  static const bool shuffles = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return shuffles;
}

}  // namespace
#endif

int32_t PackNonZero(uint8_t* mask, const uint8_t* data, uint8_t* out, int32_t n,
                    bool byte_shuffle) {
  // Whole mask bytes first, each from its eight data bytes as one group: all eight bytes are
  // stored with only the non-zero ones counted (the bytes past them are overwritten later or
  // left over), so no branch depends on the data.
  const int32_t whole = std::endian::native == std::endian::little ? n / 8 * 8 : 0;
#if defined(__x86_64__)
  int32_t k = byte_shuffle ? PackGroupsByShuffle(mask, data, out, whole)
                           : PackGroupsByWords(mask, data, out, whole);
#else
  (void)byte_shuffle;
  int32_t k = PackGroupsByWords(mask, data, out, whole);
#endif
  for (int32_t i = whole; i < n; ++i) {
    const auto bit = static_cast<uint8_t>(0x80 >> (i & 7));
    if (data[i] != 0) {
      mask[i >> 3] |= bit;
      out[k++] = data[i];
    } else {
      mask[i >> 3] &= static_cast<uint8_t>(~bit);
    }
  }
  return k;
}

int32_t PackNonZero(uint8_t* mask, const uint8_t* data, uint8_t* out, int32_t n) {
#if defined(__x86_64__)
  return PackNonZero(mask, data, out, n, ProcessorShufflesBytes());
#else
  return PackNonZero(mask, data, out, n, false);
#endif
}

void UnpackNonZero(const uint8_t* mask, const uint8_t* packed, uint8_t* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    out[i] = (mask[i >> 3] & (0x80 >> (i & 7))) != 0 ? *packed++ : 0;
  }
}

int32_t CountMaskBits(const uint8_t* mask, int32_t n) {
  int32_t bits = 0;
  for (int32_t i = 0; i < n / 8; ++i) bits += std::popcount(unsigned{mask[i]});
  if (n % 8 != 0) bits += std::popcount(unsigned(mask[n / 8] & (0xFF00 >> (n % 8)) & 0xFF));
  return bits;
}

// ---------------------------------------------------------------------------------------

void DatabaseFilter::Reset() {
  fill_ = 0;
  read_index_ = 0;
  done_ = 0;
  data_length_ = 0;
}

void DatabaseFilter::BeginWrite(StreamRef file) {
  Reset();
  packed_ = Io().db_compression;
  marker_version_ = packed_ ? 2 : 0;
  std::memset(mask_, 0, sizeof mask_);
  SetNext(std::move(file));
  marker_position_ = Next()->GetPosition();
  if (packed_) WriteMarker(*Next(), kPackedMarker2);
}

void DatabaseFilter::EndWrite(int version) {
  FlushBlock();
  if (!packed_ || version != 1) return;
  const int32_t end = Next()->GetPosition();
  Next()->SetPosition(marker_position_);
  WriteMarker(*Next(), kPackedMarker1);
  Next()->SetPosition(end);
  marker_version_ = 1;
}

void DatabaseFilter::BeginRead(StreamRef file) {
  Reset();
  SetNext(std::move(file));
  packed_ = false;
  marker_version_ = 0;
  MStream& f = *Next();
  const int32_t start = f.GetPosition();
  uint8_t header[8];
  StreamReadExact(f, 8, header);
  const int32_t end = f.GetEnd();
  const int version = MatchAltHeader(header, {kPackedMarker1, kPackedMarker2});
  if (version != 0) ScanBlocks(end);
  if (packed_) {
    marker_version_ = version;
    f.SetPosition(start + 8);
  } else {
    data_length_ = end - start;
    f.SetPosition(start);
  }
  ProgressSetMax(kMainBar, data_length_, true);
}

// Walks the block headers from the current position to the end of the file. The file is
// packed when every block has n above 0; the total of n is then the data length.
void DatabaseFilter::ScanBlocks(int32_t end) {
  MStream& f = *Next();
  int64_t position = f.GetPosition();
  int64_t total = 0;
  while (position < end) {
    if (end - position < 4) Failure(kErrShortRead, 0);
    const int16_t n = StreamReadShortBE(f);
    const int16_t k = StreamReadShortBE(f);
    if (n <= 0) return;  // not a packed file: read it plain
    if (n > kDatabaseBlockSize || k < 0 || k > n) Failure(kErrShortRead, 0);
    position += 4 + MaskBytes(n) + k;
    if (position > end) Failure(kErrShortRead, 0);
    total += n;
    if (total > INT32_MAX) Failure(kErrShortRead, 0);
    f.SetPosition(static_cast<int32_t>(position));
  }
  packed_ = true;
  data_length_ = static_cast<int32_t>(total);
}

void DatabaseFilter::Detach() {
  SetNext(nullptr);
  fill_ = 0;
  read_index_ = 0;
}

void DatabaseFilter::Close() {
  FlushBlock();
  if (Next()) Next()->Close();
}

int32_t DatabaseFilter::GetEnd() {
  return data_length_ > 0 ? data_length_ : GetPosition();
}

int32_t DatabaseFilter::GetPosition() {
  return static_cast<int32_t>(std::min<int64_t>(done_ + read_index_, INT32_MAX));
}

bool DatabaseFilter::Read(int32_t& count, void* buffer) {
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t delivered = 0;
  while (delivered < count) {
    if (read_index_ >= fill_) FillBlock();
    const int32_t n = std::min(count - delivered, fill_ - read_index_);
    std::memcpy(out + delivered, buffer_ + read_index_, size_t(n));
    read_index_ += n;
    delivered += n;
  }
  return false;
}

int32_t DatabaseFilter::Write(int32_t& count, const void* data) {
  const auto* in = static_cast<const uint8_t*>(data);
  int32_t taken = 0;
  while (taken < count) {
    if (fill_ == kDatabaseBlockSize) FlushBlock();
    const int32_t n = std::min(count - taken, kDatabaseBlockSize - fill_);
    std::memcpy(buffer_ + fill_, in + taken, size_t(n));
    fill_ += n;
    read_index_ = fill_;
    taken += n;
  }
  return count;
}

void DatabaseFilter::FlushBlock() {
  const int32_t n = fill_;
  if (n == 0 || !Next()) return;
  MStream& f = *Next();
  if (packed_) {
    const int32_t k = PackNonZero(mask_, buffer_, packed_bytes_, n);
    bytes::Writer head;
    head.U16(static_cast<uint32_t>(n));
    head.U16(static_cast<uint32_t>(k));
    WriteAll(f, 4, head.bytes().data());
    WriteAll(f, MaskBytes(n), mask_);
    WriteAll(f, k, packed_bytes_);
  } else {
    WriteAll(f, n, buffer_);
  }
  done_ += n;
  fill_ = 0;
  read_index_ = 0;
  ProgressAdvance(kMainBar, 0);
}

void DatabaseFilter::FillBlock() {
  done_ += fill_;
  fill_ = 0;
  read_index_ = 0;
  if (!Next()) Failure(kErrShortRead, 0);
  if (packed_) {
    FillPackedBlock();
  } else {
    FillPlainBlock();
  }
}

void DatabaseFilter::FillPackedBlock() {
  MStream& f = *Next();
  const int16_t n = StreamReadShortBE(f);
  const int16_t k = StreamReadShortBE(f);
  // A block must hold data, no more non-zero bytes than data bytes, and a mask that
  // names exactly its non-zero bytes; anything else would unpack stale or foreign bytes.
  if (n <= 0 || n > kDatabaseBlockSize || k < 0 || k > n) Failure(kErrShortRead, 0);
  StreamReadExact(f, MaskBytes(n), mask_);
  if (k > 0) StreamReadExact(f, k, packed_bytes_);
  if (CountMaskBits(mask_, n) != k) Failure(kErrShortRead, 0);
  UnpackNonZero(mask_, packed_bytes_, buffer_, n);
  fill_ = n;
  ProgressAdvance(kMainBar, n);
}

void DatabaseFilter::FillPlainBlock() {
  int32_t count = kDatabaseBlockSize;
  Next()->Read(count, buffer_);
  if (count <= 0) Failure(kErrShortRead, 0);
  fill_ = count;
  ProgressAdvance(kMainBar, count);
}
