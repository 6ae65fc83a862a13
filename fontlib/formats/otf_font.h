// The font library's sfnt container: a font kept as a list of tables, read from the
// directory of a font held in memory (through the one sfnt directory reader) and written as a
// complete sfnt file with the table checksums and the 'head' checksum adjustment. A table's
// content lies in the source (state 4) and is copied byte for byte, or is held by the table
// object: raw bytes (OTF_BINARY_TABLE) or the parsed 'head' fields (TABLE_HEAD). Failures are
// thrown as OT_EXCEPTION.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "bytes/writer.h"
#include "fontlib/layout/ot_buffer.h"
#include "sfnt/head_table.h"

namespace fontlib {

class OTF_FONT;

enum : int32_t { kTableHeld = 3, kTableInSource = 4 };

class OTF_TABLE {
 public:
  uint32_t tag = 0;
  uint32_t offset = 0;  // in the source while in source; in the output once written
  uint32_t length = 0;  // unpadded
  uint32_t checksum = 0;
  int32_t state = 0;
  OTF_FONT* owner = nullptr;

  explicit OTF_TABLE(uint32_t tableTag) : tag(tableTag) {}
  virtual ~OTF_TABLE() = default;
  virtual int32_t Prepare(int32_t, int32_t) { return 0; }
  virtual int32_t Read() { return 0; }
  // Writes the table at the end of `out` (null: the owner's output).
  virtual int32_t Write(bytes::Writer* out);
  virtual int32_t GetLength() { return 0; }

  // The table's bytes in its owner's source, cut at the source's end.
  std::span<const uint8_t> SourceBytes() const;

 protected:
  bytes::Writer* Output(bytes::Writer* out) const;
  // Writes bytes made by the table, its checksum taken over them.
  void WriteHeld(std::span<const uint8_t> bytes, bytes::Writer* out);
};

class OTF_BINARY_TABLE : public OTF_TABLE {
 public:
  OTF_BINARY_TABLE(uint32_t tableTag, std::vector<uint8_t> bytes);
  int32_t Write(bytes::Writer* out) override;
  std::vector<uint8_t> data;
};

class TABLE_HEAD : public OTF_TABLE {
 public:
  explicit TABLE_HEAD(uint32_t tableTag) : OTF_TABLE(tableTag) {}
  int32_t Read() override;
  int32_t Write(bytes::Writer* out) override;
  int32_t GetLength() override {
    length = sfnt::kHeadSize;
    return static_cast<int32_t>(length);
  }
  sfnt::HeadFields fields;
};

class OTF_FONT {
 public:
  std::span<const uint8_t> source;  // the whole file; not owned
  bool hasSource = false;
  uint32_t start = 0;  // this font's offset table in the source (a collection member's)
  bytes::Writer* output = nullptr;
  uint32_t headAdjustmentPos = 0;
  std::vector<std::unique_ptr<OTF_TABLE>> tables;

  OTF_FONT() = default;
  OTF_FONT(const OTF_FONT&) = delete;
  OTF_FONT& operator=(const OTF_FONT&) = delete;
  virtual ~OTF_FONT() = default;
  virtual std::unique_ptr<OTF_TABLE> CreateTable(uint32_t tag);

  void SetSource(std::span<const uint8_t> bytes) {
    source = bytes;
    hasSource = true;
  }
  // Reads the directory; 'head' is parsed at once. Returns the number of tables.
  int32_t ReadDirectory();
  int32_t FindTableIndex(uint32_t tag) const;
  OTF_TABLE* FindTable(uint32_t tag) const;
  void SortByTag();
  // Writes the whole font to the output (which must be empty); 0.
  int32_t Write(int32_t forceCff);
  // Adds an empty 'GSUB' to a font with 'GPOS' and without 'GSUB' (1), else 0.
  int32_t AddEmptyGsub();
};

// The 16 bytes of an empty 'GSUB' table.
std::vector<uint8_t> NewEmptyGsub();

}  // namespace fontlib
