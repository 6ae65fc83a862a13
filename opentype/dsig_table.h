// The 'DSIG' table: a list of signature blocks, each a PKCS #7 signed-data blob.
#pragma once

#include <cstdint>
#include <vector>

#include "opentype/font_table.h"

namespace otf {

struct SignatureRecord {
  std::uint32_t format = 1;
  std::uint32_t length = 0;  // the blob's length + 8
  std::uint32_t offset = 0;  // from the start of the table, computed when written
};

class DSIGTable : public FontTable {
 public:
  using FontTable::FontTable;
  // False for a wrong checksum, or for a block that does not lie inside the table.
  bool Read(IOStream& stream) override;
  bool Write(IOStream& stream) override;

  // Appends a signature; an empty blob is ignored.
  void AddSignature(const std::uint8_t* blob, std::uint32_t length);
  std::uint16_t GetNumSignatures() const { return std::uint16_t(records_.size()); }
  const std::vector<SignatureRecord>& Records() const { return records_; }
  const std::vector<std::vector<std::uint8_t>>& Blobs() const { return blobs_; }

 private:
  std::uint32_t version_ = 1;
  std::uint16_t flags_ = 0;
  std::vector<SignatureRecord> records_;
  std::vector<std::vector<std::uint8_t>> blobs_;
};

}  // namespace otf
