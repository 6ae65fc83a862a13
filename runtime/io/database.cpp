// The database container: markers, zero-suppressed blocks and the buffered block filter.
#include "runtime/io/database.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

int32_t MaskBytes(int32_t n) { return (n + 7) / 8; }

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

void SetDBCompression(bool on) { Io().db_compression = on; }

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

int32_t PackNonZero(uint8_t* mask, const uint8_t* data, uint8_t* out, int32_t n) {
  int32_t k = 0;
  // Whole mask bytes first, each built from its eight data bytes; every data byte is stored
  // and only the non-zero ones are counted, so no branch depends on the data.
  const int32_t whole = n / 8 * 8;
  for (int32_t i = 0; i < whole; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    if (word == 0) {  // documents hold long runs of zeros
      mask[i >> 3] = 0;
      continue;
    }
    // Eight non-zero bytes: all taken, all bits set.
    const uint64_t low = 0x0101010101010101ull;
    if (((word - low) & ~word & (low << 7)) == 0) {
      std::memcpy(out + k, &word, 8);
      k += 8;
      mask[i >> 3] = 0xFF;
      continue;
    }
    unsigned bits = 0;
    for (int32_t j = 0; j < 8; ++j) {
      const uint8_t byte = data[i + j];
      const unsigned present = byte != 0 ? 1u : 0u;
      bits |= present << (7 - j);
      out[k] = byte;
      k += static_cast<int32_t>(present);
    }
    mask[i >> 3] = static_cast<uint8_t>(bits);
  }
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
