/*
 * Reads, collects and writes signature blocks, treating their contents as opaque bytes. Records
 * and blobs sit in two parallel vectors joined by index, so code that adds to one must add to the
 * other. Writing derives each record's length and offset afresh from the blobs.
 */
#include "opentype/dsig_table.h"

#include "bytes/reader.h"
#include "bytes/writer.h"

namespace otf {

namespace {
constexpr std::uint32_t kHeader = 8;
constexpr std::uint32_t kRecord = 12;
constexpr std::uint32_t kBlockHeader = 8;
}  // namespace

void DSIGTable::AddSignature(const std::uint8_t* blob, std::uint32_t length) {
  // The upper bound keeps length plus the 8-byte block header from wrapping in 32 bits.
  if (blob == nullptr || length == 0 || length > UINT32_MAX - kBlockHeader) return;
  records_.push_back({1, length + kBlockHeader, 0});
  blobs_.emplace_back(blob, blob + length);
}

bool DSIGTable::Read(IOStream& stream) {
  std::vector<std::uint8_t> table;
  if (!LoadTable(stream, table)) return false;
  bytes::Reader r(table);
  std::uint32_t version = r.U32();
  std::uint16_t count = r.U16();
  std::uint16_t flags = r.U16();
  if (!r.ok() || !r.CanRead(count, kRecord)) return false;
  std::vector<SignatureRecord> records(count);
  for (SignatureRecord& rec : records) {
    rec.format = r.U32();
    rec.length = r.U32();
    rec.offset = r.U32();
  }
  std::vector<std::vector<std::uint8_t>> blobs;
  for (const SignatureRecord& rec : records) {
    bytes::Reader block = r.SubFrom(rec.offset);
    block.U32();  // reserved1, reserved2
    std::uint32_t length = block.U32();
    std::span<const std::uint8_t> blob = block.View(length);
    if (!block.ok() || !r.ok()) return false;
    blobs.emplace_back(blob.begin(), blob.end());
  }
  // These members change only after every block has been read, so a failed read keeps the earlier
  // signatures.
  version_ = version;
  flags_ = flags;
  records_ = std::move(records);
  blobs_ = std::move(blobs);
  return true;
}

bool DSIGTable::Write(IOStream& stream) {
  bytes::Writer w;
  w.U32(version_);
  w.U16(records_.size());
  w.U16(flags_);
  // Blocks follow the records back to back: with blobs of 100 and 50 bytes, the first block starts
  // at 8 + 2 * 12 = 32 with length 108, and the second at 140.
  std::uint64_t offset = kHeader + kRecord * std::uint64_t(records_.size());
  for (std::size_t i = 0; i < records_.size(); ++i) {
    SignatureRecord& rec = records_[i];
    rec.length = std::uint32_t(blobs_[i].size() + kBlockHeader);
    rec.offset = std::uint32_t(offset);
    w.U32(rec.format);
    w.U32(rec.length);
    w.U32(offset);
    offset += rec.length;
  }
  for (const std::vector<std::uint8_t>& blob : blobs_) {
    w.U32(0);
    w.U32(blob.size());
    w.Bytes(blob);
  }
  return WriteTable(stream, w);
}

}  // namespace otf
