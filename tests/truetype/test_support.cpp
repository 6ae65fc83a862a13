/*
 * Moves fonts and tables between byte vectors and memory streams, and builds small big-endian sfnt
 * files for the tests. BuildSfnt makes the input, LoadFromBytes reads it into a font, and
 * SaveToBytes or SaveTableBytes writes the result out for comparison. Loading and saving return no
 * error, so the caller has to ask the font.
 */
#include "tests/truetype/test_support.h"

#include "bytes/reader.h"


namespace truetype::testing {

std::vector<uint8_t> SaveToBytes(TTF& font) {
  TTF_FILE_RAM out(4096);
  font.SaveTo(&out);
  return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetLength());
}

std::vector<uint8_t> SaveTableBytes(TTF_TABLE& table) {
  TTF_FILE_RAM out(4096);
  table.SaveTo(&out);
  return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetLength());
}

std::vector<uint8_t> TableBytesOf(const std::vector<uint8_t>& font, const char* tag) {
  bytes::Reader r(font);
  r.Skip(4);
  const uint16_t count = r.U16();
  r.Skip(6);
  for (uint16_t i = 0; i < count && r.ok(); ++i) {
    const std::string t(r.Text(4));
    r.Skip(4);
    const uint32_t offset = r.U32(), length = r.U32();
    // An entry that points outside the file is passed over, as if the table were absent.
    if (t == tag && r.Contains(offset, length))
      return std::vector<uint8_t>(font.begin() + offset, font.begin() + offset + length);
  }
  return {};
}

LoadedFont LoadFromBytes(std::vector<uint8_t> bytes, uint32_t loadFlags) {
  LoadedFont f;
  f.bytes = std::move(bytes);
  // The stream uses the vector's own storage, so the bytes are moved in first. Returning f keeps
  // that storage in place, because moving a vector hands over its heap block.
  f.stream = std::make_unique<TTF_FILE_RAM>(f.bytes.data(), static_cast<int32_t>(f.bytes.size()));
  f.font = std::make_unique<TTF>(loadFlags);
  f.font->LoadFrom(f.stream.get());
  return f;
}

void PutU16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}

void PutU32(std::vector<uint8_t>& v, uint32_t x) {
  PutU16(v, static_cast<uint16_t>(x >> 16));
  PutU16(v, static_cast<uint16_t>(x));
}

std::vector<uint8_t> BuildSfnt(const std::vector<TableBytes>& tables) {
  std::vector<uint8_t> out;
  PutU32(out, 0x00010000);
  PutU16(out, static_cast<uint16_t>(tables.size()));
  PutU16(out, 0), PutU16(out, 0), PutU16(out, 0);
  uint32_t offset = static_cast<uint32_t>(12 + 16 * tables.size());
  for (const TableBytes& t : tables) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t.tag[i]));
    PutU32(out, 0);
    PutU32(out, offset);
    PutU32(out, static_cast<uint32_t>(t.bytes.size()));
    // Tables start at multiples of four: 5 bytes advance the offset by 8, matching the padding
    // loop below.
    offset += static_cast<uint32_t>((t.bytes.size() + 3) / 4 * 4);
  }
  for (const TableBytes& t : tables) {
    out.insert(out.end(), t.bytes.begin(), t.bytes.end());
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

}  // namespace truetype::testing
