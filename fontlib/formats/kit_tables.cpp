#include "fontlib/formats/kit_tables.h"

#include <cstring>
#include <unordered_map>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_object.h"
#include "truetype/tt_writer.h"

namespace fontlib {
namespace {

constexpr int32_t kTableStream = 16384;

// The compiled index of every glyph of the font: found by name, ".notdef" at 0.
std::vector<int32_t> CompiledIndexes(const FONT& font, std::span<const std::string> order) {
  std::unordered_map<std::string, int32_t> at;
  for (size_t k = 0; k < order.size(); ++k) at.emplace(order[k], static_cast<int32_t>(k));
  std::vector<int32_t> inverse(static_cast<size_t>(std::max(font.GlyphCount(), 0)), -1);
  for (int32_t g = 0; g < font.GlyphCount(); ++g) {
    const GLYPH* glyph = font.GetGlyph(g);
    if (glyph == nullptr || glyph->GetName() == nullptr) continue;
    const auto found = at.find(glyph->GetName());
    if (found != at.end()) inverse[static_cast<size_t>(g)] = found->second;
  }
  return inverse;
}

// Builds one table with the TrueType generator over a scratch font and gives its bytes.
template <class Build>
std::vector<uint8_t> TableBytes(FONT& font, std::span<const std::string> order, int32_t id, Build build) {
  truetype::TTF_FILE_RAM stream(kTableStream);
  truetype::TTF_WRITER writer(&stream);
  writer.SetWrittenOrder(CompiledIndexes(font, order));
  truetype::TTF ttf;
  if (!build(writer, ttf)) return {};
  auto* table = dynamic_cast<truetype::TTStreamed*>(ttf.GetTableObject(id));
  truetype::TTF_FILE_RAM out(kTableStream);
  out.SetGrowthStep(kTableStream);
  if (table == nullptr || !table->SaveTo(&out) || out.GetLength() <= 0) return {};
  return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetLength());
}

}  // namespace

std::vector<uint8_t> KitKernTable(FONT& font, std::span<const std::string> order) {
  return TableBytes(font, order, truetype::kIdKern,
                    [&](truetype::TTF_WRITER& w, truetype::TTF& ttf) { return w.BuildKernTable(&font, &ttf) != 0; });
}

std::vector<uint8_t> KitCmapTable(FONT& font, std::span<const std::string> order) {
  if (font.ttInfo.cmapRecords.count <= 0) return {};
  return TableBytes(font, order, truetype::kIdCmap,
                    [&](truetype::TTF_WRITER& w, truetype::TTF& ttf) { return w.BuildCmapTable(&font, &ttf) != 0; });
}

}  // namespace fontlib
