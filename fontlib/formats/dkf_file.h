// The library's native binary font file: a 44-byte header, then tagged records (u16 tag with
// bit 15 selecting a u32 length, else a u16 length, then the content). Coded records use the
// Type 1 charstring number coding of ByteBuffer; outlines use the contour's byte form.
//
// DKF_WRITER builds the whole file in memory and replaces the target in one step, so a
// failed write never leaves a half-written file under the target's name. DKF_READER reads
// a whole file image with every count, length and index bounded by the bytes that remain.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "fontlib/outline/byte_buffer.h"

namespace fontlib {

class FONT;
class GLYPH;

inline constexpr uint8_t kDkfMagic[8] = {0x1A, 'J', 'V', 'K', '1', '0', 0x03, 0x00};
inline constexpr uint32_t kDkfHeaderSize = 44;
inline constexpr uint8_t kDkfGlyphSignature[4] = {0x01, 0x09, 0x07, 0x01};
// Creator key 2 as the writer stores it.
inline constexpr int32_t kDkfCreatorStamp = 83886945;

class DKF_WRITER {
 public:
  DKF_WRITER();

  // The whole file of the font into bytes(); 1, or 0 for a null font or a failed write.
  int WriteFont(FONT* font);
  const std::vector<uint8_t>& bytes() const { return out_.bytes(); }

  int WriteHeader();
  int WriteTag(int32_t tag, uint32_t length);
  int WriteRecord(int32_t tag, const void* data, uint32_t length);
  int WriteText(int32_t tag, const char* text);
  int WriteShort(int32_t tag, uint16_t value);
  // A 4-byte record of the value, least significant byte first.
  int WriteLong(int32_t tag, uint32_t value);
  // The coded block built in buffer() so far, as one record; the buffer is emptied.
  int WriteCoded(int32_t tag);
  ByteBuffer& buffer() { return buffer_; }

  int WriteGlyph(GLYPH* glyph);
  int WriteGlyphExtras(GLYPH* glyph);
  int WriteEncoding(const FONT* font);
  int WriteFontInfo(const FONT* font);
  int WriteMasters(const FONT* font);

 private:
  int Ok() const { return out_.ok() && !buffer_.IsOverrun() ? 1 : 0; }
  bytes::Writer out_;
  ByteBuffer buffer_;
};

// Writes the font as a DKF file at path (a temporary renamed over the target on success):
// 0, -1 for a null font, -3 when the file could not be written.
int32_t WriteDkfFile(FONT* font, const std::string& path);

class DKF_READER {
 public:
  explicit DKF_READER(std::span<const uint8_t> file, std::string path = {});

  // 1 when the header is a DKF header; the cursor is then at the first record.
  int CheckHeader();
  // 1 when the header is a kind-5 header; the cursor is then at the first record.
  int CheckAltHeader();
  int ReadRecordHeader(int32_t* tag, uint32_t* length);
  int ReadBytes(void* out, uint32_t n);
  int Skip(uint32_t n);
  // Skips records up to one of this tag; its length, or -1 when the file ends first.
  int64_t FindRecord(int32_t tag);
  // A text record of n bytes, trailing control characters cut; empty for none.
  int ReadString(std::string* out, uint32_t n);
  // Loads n content bytes into the coded-record buffer.
  int LoadCoded(uint32_t n);

  int ReadFont(FONT* font);
  int ReadAltFont(FONT* font);

  // After a failed read: the tag of the record being read (0 for the header).
  int32_t failedTag() const { return failedTag_; }
  ByteBuffer& buffer() { return buffer_; }
  int32_t creatorKey(int i) const { return creator_[i]; }

 private:
  friend struct DkfGroupReaders;
  friend struct DkfAltReaders;
  int Fail(int32_t tag) {
    if (failedTag_ == 0) failedTag_ = tag;
    in_.Fail();
    return 0;
  }

  bytes::Reader in_;
  std::string path_;
  ByteBuffer buffer_;
  std::vector<uint8_t> content_;
  int32_t creator_[3] = {1, 0, 0};
  bool metricsRead_ = false;
  bool zonesRead_ = false;
  int32_t failedTag_ = 0;
};

// Reads a DKF (kind 1) or kind-5 file image into the font: 1, or 0 with the failing record's
// tag in *failedTag.
int ReadDkfFile(std::span<const uint8_t> file, int kind, FONT* font, const std::string& path, int32_t* failedTag);

}  // namespace fontlib
