// Any text typed into the metrics window's text line, and any change of its glyphs: the glyphs
// read from the respelled text are always the new glyphs, and a text made from glyphs reads
// back as the glyphs that have a label.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fake_text_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace m = ::app::metrics;
  const m::TextLineFont font = m::testing::FakeTextFont();
  // The first byte chooses where the text ends and the changes begin.
  if (size == 0) return 0;
  const size_t split = std::min<size_t>(data[0], size - 1);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), split);
  const std::vector<int32_t> old_glyphs = m::TextGlyphNumbers(text, font);

  // The remaining bytes replace glyphs: position, then a code (some without a label).
  std::vector<int32_t> new_glyphs = old_glyphs;
  for (size_t i = 1 + split; i + 1 < size; i += 2) {
    const int32_t code = data[i + 1];
    if (new_glyphs.empty() || (data[i] & 0x80)) {
      new_glyphs.push_back(code);
    } else {
      new_glyphs[data[i] % new_glyphs.size()] = code;
    }
  }
  std::vector<int32_t> labelled;
  for (const int32_t g : new_glyphs) {
    if (!font.label(g).empty()) labelled.push_back(g);
  }
  if (m::TextGlyphNumbers(m::TextFromGlyphs(new_glyphs, font), font) != labelled) std::abort();
  if (labelled != new_glyphs) return 0;  // a glyph without a label cannot be written
  const m::Spelling spelled = m::RespellText(text, old_glyphs, new_glyphs, font);
  if (m::TextGlyphNumbers(spelled.text, font) != new_glyphs) std::abort();
  return 0;
}
