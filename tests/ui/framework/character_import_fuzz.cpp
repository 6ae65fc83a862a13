// The character import's TrueType reader: any bytes either open as a font (of a collection,
// the member named "Quill Beta") or are refused with failure -108, or for a collection without
// that member the font is not found; an opened font's glyph walks, advance widths, names and
// notice trail stay within the bytes, and every walked contour is closed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bytes/tag.h"
#include "runtime/core/failure.h"
#include "runtime/io/mfile.h"
#include "ui/framework/services/installed_fonts.h"
#include "ui/framework/services/notice_trail.h"
#include "ui/framework/services/truetype_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ui::framework;
  std::vector<std::uint8_t> file(data, data + size);
  TryWithFrame(
      [&] {
        const TrueTypeReader reader(std::move(file), 1000 << 16, "Quill Beta");
        for (uint32_t code : {0x20u, 0x41u, 0x61u, 0xE9u, 0xF041u, 0x2030u}) {
          std::vector<ImportedContour> contours;
          ReadImportedGlyph(reader, code, &contours);
          for (const ImportedContour& c : contours) {
            if (c.segments.empty()) __builtin_trap();
            if (c.segments.back().x != c.startX || c.segments.back().y != c.startY) __builtin_trap();
          }
          reader.AdvanceWidth(code);
        }
        reader.NameRecord(1, 0, 0, 3);
        reader.NameRecord(0x7FFF, 0x7FFF, 0x7FFF, 0);
        ReadNoticeTrail(reader.TableBytes(bytes::Tag("cvt ")));
      },
      [](int16_t code, int32_t) {
        if (code != -108 && code != kErrFileNotFound) __builtin_trap();
      });
  return 0;
}
