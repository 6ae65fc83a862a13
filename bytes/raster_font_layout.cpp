#include "bytes/raster_font_layout.h"

#include "bytes/reader.h"

namespace bytes::fon {
namespace {

bool Refuse(std::string* reason, const char* why) {
  if (reason != nullptr) *reason = why;
  return false;
}

}  // namespace

bool ListFontResources(std::span<const std::uint8_t> file, std::vector<FontResource>* fonts, std::string* reason) {
  fonts->clear();
  bytes::Reader r(file);
  if (r.Text(2) != "MZ" || !r.Seek(kNewHeaderPointer)) return Refuse(reason, "it is not a Windows font file");
  const std::uint32_t header = r.U32LE();
  bytes::Reader ne = r.SubFrom(header);
  if (!r.ok() || ne.Text(2) != "NE" || !ne.Seek(kResourceTableField)) {
    return Refuse(reason, "it has no Windows font header");
  }
  const std::uint16_t table = ne.U16LE();
  const std::uint16_t names = ne.U16LE();
  if (!ne.ok() || table == names) return Refuse(reason, "it has no resource table");
  bytes::Reader types = r.SubFrom(std::uint64_t(header) + table);
  const std::uint16_t shift = types.U16LE();
  if (!types.ok() || shift > kLargestShift) return Refuse(reason, "its resource table lies outside the file");
  // Each type takes at least eight bytes and each resource twelve, so the walk ends with the
  // file's bytes whatever the counts claim.
  for (std::uint16_t type = types.U16LE(); types.ok() && type != 0; type = types.U16LE()) {
    const std::uint16_t count = types.U16LE();
    types.Skip(4);
    if (!types.CanRead(count, 12)) return Refuse(reason, "its resource table lies outside the file");
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint64_t offset = std::uint64_t(types.U16LE()) << shift;
      const std::uint64_t length = std::uint64_t(types.U16LE()) << shift;
      types.Skip(8);
      if (type != kFontType) continue;
      if (!r.Contains(offset, length)) {
        fonts->clear();
        return Refuse(reason, "a font resource lies outside the file");
      }
      fonts->push_back({offset, length});
    }
    if (type == kFontType) break;  // only the first block of fonts counts
  }
  if (!types.ok()) {
    fonts->clear();
    return Refuse(reason, "its resource table lies outside the file");
  }
  if (fonts->empty()) return Refuse(reason, "it holds no bitmap fonts");
  return true;
}

bool ReadFontHeader(std::span<const std::uint8_t> resource, FontHeader* h, std::string* reason) {
  bytes::Reader r(resource);
  h->version = r.U16LE();
  h->size = r.U32LE();
  if (!r.ok() || r.size() < kHeaderSize) return Refuse(reason, "a font header lies outside the file");
  if (h->version != kVersion2 && h->version != kVersion3) return Refuse(reason, "a font is not of version 2.0");
  if (h->size < kHeaderSize || h->size > r.size()) return Refuse(reason, "a font's size lies outside the file");
  r.Seek(kPointsField);
  h->points = r.U16LE();
  r.Seek(kAscentField);
  h->ascent = r.U16LE();
  h->leading = r.U16LE();
  r.Seek(kPixHeightField);
  h->pixHeight = r.U16LE();
  r.Seek(kFirstCharField);
  h->firstChar = r.U8();
  h->lastChar = r.U8();
  r.Seek(kFaceField);
  const std::uint32_t face = r.U32LE();
  if (!r.ok() || face < kHeaderSize || face >= h->size) return Refuse(reason, "a font's face name lies outside it");
  // The name runs to its terminating zero, the resource's end or the longest name taken.
  h->face.clear();
  for (std::uint32_t at = face; at < h->size && h->face.size() < kLongestFace && resource[at] != 0; ++at) {
    h->face.push_back(static_cast<char>(resource[at]));
  }
  return true;
}

bool ReadFontGlyphs(std::span<const std::uint8_t> resource, FontHeader* h, std::vector<FontGlyph>* glyphs,
                    std::string* reason) {
  glyphs->clear();
  if (!ReadFontHeader(resource, h, reason)) return false;
  if (h->version != kVersion2) return Refuse(reason, "a font is not of version 2.0");
  if (h->lastChar < h->firstChar) return Refuse(reason, "a font's character range is reversed");
  bytes::Reader font(resource.first(h->size));
  bytes::Reader table = font.SubFrom(kHeaderSize);
  const unsigned count = h->lastChar - h->firstChar + 1u;
  if (!table.CanRead(count, 4)) return Refuse(reason, "a font's character table lies outside it");
  for (unsigned i = 0; i < count; ++i) {
    FontGlyph g;
    g.code = static_cast<std::uint8_t>(h->firstChar + i);
    g.width = table.U16LE();
    const std::uint16_t offset = table.U16LE();
    const std::uint64_t length = std::uint64_t((g.width + 7u) / 8u) * h->pixHeight;
    if (!font.Contains(offset, length)) {
      glyphs->clear();
      return Refuse(reason, "a character's image lies outside its font");
    }
    g.image = resource.subspan(offset, static_cast<std::size_t>(length));
    glyphs->push_back(g);
  }
  return true;
}

}  // namespace bytes::fon
