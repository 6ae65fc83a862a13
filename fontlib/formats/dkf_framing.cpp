// Header and record framing of DKF files, for both directions.
#include <cstring>

#include "fontlib/formats/dkf_file.h"

namespace fontlib {

namespace {
// Coded records are built and decoded in one buffer of this size, grown as needed.
constexpr int32_t kCodedBufferSize = 30000;
// A kind-5 header: magic, then the line-end pair; revisions 0 and 1 are read.
constexpr uint8_t kAltMagic[6] = {0xFF, 0x4E, 0x56, 0x53, 0x0A, 0x0D};
}  // namespace

DKF_WRITER::DKF_WRITER() {
  buffer_.Allocate(kCodedBufferSize);
  buffer_.SetGrowing(true);
}

int DKF_WRITER::WriteHeader() {
  out_.Bytes(kDkfMagic, sizeof kDkfMagic);
  out_.U32LE(kDkfHeaderSize);
  out_.Zeros(32);
  return Ok();
}

// Lengths below 0x10000 take the short form of two bytes each for tag and length. Longer ones set
// the top tag bit and use four length bytes: tag 2001 (0x07D1) with length 70000 goes out as
// 0x87D1, then 70000. Tags must therefore stay below 0x8000, since ReadRecordHeader masks that bit
// off.
int DKF_WRITER::WriteTag(int32_t tag, uint32_t length) {
  if (length >= 0x10000) {
    out_.U16LE(static_cast<uint16_t>(tag | 0x8000));
    out_.U32LE(length);
  } else {
    out_.U16LE(static_cast<uint16_t>(tag));
    out_.U16LE(length);
  }
  return Ok();
}

int DKF_WRITER::WriteRecord(int32_t tag, const void* data, uint32_t length) {
  WriteTag(tag, length);
  if (length > 0) out_.Bytes(data, length);
  return Ok();
}

// The terminator is not stored, and a null text gives a record of length 0.
int DKF_WRITER::WriteText(int32_t tag, const char* text) {
  return WriteRecord(tag, text, text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0);
}

int DKF_WRITER::WriteShort(int32_t tag, uint16_t value) {
  WriteTag(tag, 2);
  out_.U16LE(value);
  return Ok();
}

int DKF_WRITER::WriteLong(int32_t tag, uint32_t value) {
  WriteTag(tag, 4);
  out_.U32LE(value);
  return Ok();
}

// An overrun buffer is refused before the tag goes out, so no half-built record reaches the
// output. The rewind afterwards lets a caller encode its next record straight away.
int DKF_WRITER::WriteCoded(int32_t tag) {
  if (buffer_.IsOverrun()) return 0;
  int ok = WriteRecord(tag, buffer_.Start(), static_cast<uint32_t>(buffer_.GetSize()));
  buffer_.Rewind();
  return ok;
}

DKF_READER::DKF_READER(std::span<const uint8_t> file, std::string path) : in_(file), path_(std::move(path)) {}

int DKF_READER::CheckHeader() {
  // Reading restarts at the first byte, so the check does not depend on what was read before it.
  in_ = bytes::Reader(in_.data(), in_.size());
  uint8_t header[kDkfHeaderSize];
  if (!in_.Bytes(header, sizeof header)) return Fail(0);
  if (std::memcmp(header, kDkfMagic, 4) != 0 || header[6] != 3 || header[4] != '1' || header[5] != '0') {
    return Fail(0);
  }
  // Bytes 8 to 11 hold the offset of the first record, low byte first. An offset inside the header
  // is refused.
  uint32_t first = bytes::Reader(header + 8, 4).U32LE();
  if (first < kDkfHeaderSize || !in_.Seek(first)) return Fail(0);
  return 1;
}

int DKF_READER::CheckAltHeader() {
  in_ = bytes::Reader(in_.data(), in_.size());
  uint8_t header[kDkfHeaderSize];
  if (!in_.Bytes(header, sizeof header)) return Fail(0);
  if (std::memcmp(header, kAltMagic, sizeof kAltMagic) != 0 || header[6] > 1) return Fail(0);
  uint32_t first = bytes::Reader(header + 8, 4).U32LE();
  if (first < kDkfHeaderSize || !in_.Seek(first)) return Fail(0);
  return 1;
}

int DKF_READER::ReadRecordHeader(int32_t* tag, uint32_t* length) {
  uint16_t word = in_.U16LE();
  *tag = word & 0x7FFF;
  *length = (word & 0x8000) ? in_.U32LE() : in_.U16LE();
  // The fields may hold leftovers of a short read here, so both are replaced before the failure is
  // reported.
  if (!in_.ok()) {
    *tag = 2;
    *length = 0;
    return 0;
  }
  return 1;
}

int DKF_READER::ReadBytes(void* out, uint32_t n) { return in_.Bytes(out, n) ? 1 : 0; }

int DKF_READER::Skip(uint32_t n) { return in_.Skip(n) ? 1 : 0; }

// Searches forward from the current position only. On a match the reader stands at the payload,
// and 0 means an empty record, while -1 means none was found.
int64_t DKF_READER::FindRecord(int32_t tag) {
  int32_t t = 0;
  uint32_t length = 0;
  while (ReadRecordHeader(&t, &length)) {
    if (t == tag) return length;
    if (!Skip(length)) break;
  }
  return -1;
}

int DKF_READER::ReadString(std::string* out, uint32_t n) {
  out->clear();
  if (!in_.CanRead(n, 1)) return Fail(failedTag_);
  out->assign(reinterpret_cast<const char*>(in_.Here()), n);
  in_.Skip(n);
  // The text ends at its first zero byte, then trailing bytes below 32 go: "Note" followed by CR
  // and LF gives "Note", while trailing spaces stay.
  size_t end = out->find('\0');
  if (end != std::string::npos) out->resize(end);
  while (!out->empty() && static_cast<uint8_t>(out->back()) < 32) out->pop_back();
  return 1;
}

// The payload is copied to content_ and buffer_ reads from there, so the next call replaces what
// an earlier one loaded.
int DKF_READER::LoadCoded(uint32_t n) {
  if (!in_.CanRead(n, 1) || n > INT32_MAX) return 0;
  content_.assign(in_.Here(), in_.Here() + n);
  in_.Skip(n);
  buffer_.Attach(content_.data(), static_cast<int32_t>(n));
  return 1;
}

}  // namespace fontlib
