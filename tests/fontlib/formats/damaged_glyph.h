// A TrueType font with one glyph's outline entry damaged: its box is inverted (xMin above
// xMax), which no reader accepts as a glyph.
#pragma once

#include <cstdint>
#include <vector>

#include "bytes/reader.h"
#include "bytes/tag.h"
#include "sfnt/table_directory.h"

namespace fontlib::testing {

// False when the font's tables cannot be found.
inline bool InvertGlyphBox(std::vector<uint8_t>& font, int32_t glyph) {
  const sfnt::TableDirectory directory = sfnt::ReadTableDirectory(font);
  const sfnt::DirectoryEntry* head = directory.Find(bytes::Tag("head"));
  const sfnt::DirectoryEntry* loca = directory.Find(bytes::Tag("loca"));
  const sfnt::DirectoryEntry* glyf = directory.Find(bytes::Tag("glyf"));
  if (head == nullptr || loca == nullptr || glyf == nullptr) return false;
  bytes::Reader format(std::span<const uint8_t>(font).subspan(head->offset + 50, 2));
  const bool shortForm = format.I16() == 0;
  bytes::Reader at(std::span<const uint8_t>(font).subspan(loca->offset + glyph * (shortForm ? 2 : 4), 4));
  const uint32_t offset = shortForm ? uint32_t{at.U16()} * 2 : at.U32();
  const size_t entry = glyf->offset + offset;
  if (!at.ok() || entry + 10 > font.size()) return false;
  // xMin := 0x7FFF, xMax := 0.
  font[entry + 2] = 0x7F, font[entry + 3] = 0xFF;
  font[entry + 6] = 0x00, font[entry + 7] = 0x00;
  return true;
}

}  // namespace fontlib::testing
