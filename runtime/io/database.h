// The database container: the byte layer under the object-graph stream of documents.
//
// A packed database is an 8-byte marker ("Cff1" or "Cff2" and the complement of each of
// its bytes) followed by zero-suppressed blocks up to the end of the file:
//   n (u16, 1..16384 data bytes), k (u16, the non-zero data bytes, 0..n),
//   a mask of ceil(n / 8) bytes (bit i = 0x80 >> (i & 7) of byte i >> 3 is set when data
//   byte i is not zero), then the k non-zero bytes in order.
// Every block but the last holds 16384 data bytes; the data of all blocks, joined, is the
// object stream. A plain database (read only) is the object stream itself from offset 0.
// All integers are big-endian.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "runtime/io/stream.h"

inline constexpr int32_t kDatabaseBlockSize = 16384;
// Failure of a file whose header, class or tag references are not what this program wrote.
inline constexpr int16_t kErrDatabaseFormat = 4;

// The 8-byte form of a 4-byte signature: the bytes, then the complement of each.
void ComplementSignature(std::string_view signature, uint8_t header[8]);
// The 8-byte form that holds the signature twice (zero-padded to 4 bytes each time).
void CopySignature(std::string_view signature, uint8_t header[8]);
// Whether documents are written packed. On from the start; plain documents are always read.
void SetDBCompression(bool on);
// Writes the marker's 4 bytes and their complements; raises kErrShortWrite when the
// stream takes fewer bytes.
void WriteMarker(MStream& stream, std::string_view marker);
// The position (1-based) of the marker the 8 bytes carry with its complement; 0 for none.
int MatchAltHeader(const uint8_t bytes[8], std::initializer_list<std::string_view> markers);

// Zero suppression of one block of n bytes: sets or clears mask bits 0..n-1 (bits beyond n
// in the last mask byte keep their values), copies the non-zero bytes to `out` and
// returns their number. `out` has room for n bytes: the bytes past
// the non-zero ones may be overwritten.
int32_t PackNonZero(uint8_t* mask, const uint8_t* data, uint8_t* out, int32_t n);
// The same the way asked: by the processor's byte shuffle (where the build and the processor
// have one, as PackNonZero takes it) or by word arithmetic alone. Both give the same bytes.
int32_t PackNonZero(uint8_t* mask, const uint8_t* data, uint8_t* out, int32_t n, bool byte_shuffle);
// The reverse: n bytes into `out`, taking the next packed byte for every set mask bit.
// The caller guarantees that the mask's first n bits hold exactly as many set bits as
// `packed` holds bytes.
void UnpackNonZero(const uint8_t* mask, const uint8_t* packed, uint8_t* out, int32_t n);
// The set bits among the first n bits of a mask.
int32_t CountMaskBits(const uint8_t* mask, int32_t n);

// The buffered block layer: a filter between an object stream and the file. A pass
// attaches the file as the next stream (BeginWrite / BeginRead), moves the object
// stream's bytes through `Read` or `Write`, and detaches it again (EndWrite / Detach).
// Positions and the end are counted in object-stream bytes.
class DatabaseFilter : public Filter {
 public:
  explicit DatabaseFilter(StreamRef next = nullptr) : Filter(std::move(next)) {}

  // Writing: remembers the file's position and writes the marker "Cff2"; data then travels
  // in packed blocks.
  void BeginWrite(StreamRef file);
  // Writes out the last block; with `version` 1, goes back and writes "Cff1" over the
  // marker. The file stays attached.
  void EndWrite(int version);
  // Reading: reads the file's first 8 bytes; when they carry "Cff1" or "Cff2" and every
  // block after them has n above 0, the file is packed and reading starts at offset 8;
  // otherwise it is read as a plain stream from offset 0. Raises -201 for a block header
  // out of range or cut short.
  void BeginRead(StreamRef file);
  // Detaches the file and empties the buffer.
  void Detach();

  // 0 for a plain stream, else the marker's version (1 "Cff1", 2 "Cff2").
  int MarkerVersion() const { return marker_version_; }
  bool Packed() const { return packed_; }
  // Object-stream bytes a read pass can deliver in all.
  int32_t DataLength() const { return data_length_; }

  void Close() override;
  int32_t GetEnd() override;
  int32_t GetPosition() override;
  // Delivers all `count` bytes or raises -201; returns false.
  bool Read(int32_t& count, void* buffer) override;
  int32_t SetPosition(int32_t position) override { return 0; }
  // Accepts every byte; full blocks are written out as they fill.
  int32_t Write(int32_t& count, const void* data) override;

 private:
  void FlushBlock();
  void FillBlock();
  void FillPackedBlock();
  void FillPlainBlock();
  void ScanBlocks(int32_t end);
  void Reset();

  bool packed_ = true;
  int marker_version_ = 0;
  int32_t marker_position_ = 0;
  int32_t fill_ = 0;         // bytes held in the buffer
  int32_t read_index_ = 0;   // bytes of the buffer already delivered
  int64_t done_ = 0;         // object-stream bytes before the buffer
  int32_t data_length_ = 0;
  uint8_t buffer_[kDatabaseBlockSize] = {};
  uint8_t mask_[kDatabaseBlockSize / 8] = {};
  uint8_t packed_bytes_[kDatabaseBlockSize] = {};
};
