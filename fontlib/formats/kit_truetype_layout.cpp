#include "fontlib/formats/kit_truetype_layout.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bytes/reader.h"
#include "bytes/tag.h"
#include "bytes/whole_file.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/kit_client.h"
#include "fontlib/formats/otf_font.h"
#include "fontlib/formats/private_folder.h"
#include "fontlib/formats/t1_writer.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_helpers.h"

namespace fontlib {
namespace {

constexpr uint64_t kMostCompiledFont = 256u << 20;
constexpr size_t kOs2MaxContext = 92;  // usMaxContext of an OS/2 table of version 2 and later

// The stand-in font: one empty glyph per entry of the order, named as the font's glyph (a
// glyph without a usable name, or with a name taken before, gets a made-up one).
std::unique_ptr<FONT> StandIn(const FONT& font, std::span<const int32_t> order, std::string* goadb) {
  auto standIn = std::make_unique<FONT>(0);
  standIn->info.SetUnitsPerEm(font.info.unitsPerEm);
  SetString(&standIn->info.familyName, "Layout");
  SetString(&standIn->info.fontName, "Layout");
  std::set<std::string> taken;
  for (size_t k = 0; k < order.size(); ++k) {
    const GLYPH* source = order[k] >= 0 && order[k] < font.GlyphCount() ? font.GetGlyph(order[k]) : nullptr;
    std::string name = source != nullptr && source->GetName() != nullptr ? source->GetName() : "";
    if (name.empty() || name.find_first_of(" \t") != std::string::npos || taken.count(name) != 0) {
      name = "glyph" + std::to_string(k);
    }
    if (k == 0) name = ".notdef";
    taken.insert(name);
    auto* g = new GLYPH(1);
    g->SetName(name.c_str(), 0);
    g->advances[0].x = source != nullptr ? source->advances[0].x : 0;
    standIn->glyphs->Append(&g, 1);
    *goadb += name + "\t" + name + "\n";
  }
  return standIn;
}

std::vector<uint8_t> TableOf(const OTF_FONT& container, const char* tag) {
  OTF_TABLE* t = container.FindTable(bytes::Tag(tag));
  if (t == nullptr) return {};
  std::span<const uint8_t> b = t->SourceBytes();
  return {b.begin(), b.end()};
}

}  // namespace

int32_t CompileFeaturesForTrueType(const truetype::FeatureCompileJob& job, truetype::CompiledLayout* result,
                                   const std::function<void(int32_t level, const char* text)>& message) {
  if (result == nullptr || job.font == nullptr) return 0;
  *result = {};
  auto fail = [&](const char* why) {
    if (message) message(kKitFatal, why);
    return 1;
  };
  std::optional<std::string> kit = LocateKit();
  if (!kit) return fail("The font development kit (makeotfexe) was not found");
  PrivateFolder folder;
  if (!folder.ok()) return fail("No private temporary folder could be made");
  std::string goadb;
  std::unique_ptr<FONT> standIn = StandIn(*job.font, job.glyphOrder, &goadb);
  const std::string type1 = folder.File("layout.~t1");
  {
    T1ESTREAM writer(type1, 0);
    writer.Generate(standIn.get(), 0x190, nullptr, nullptr, nullptr);
    if (!writer.Close()) return fail("The stand-in font could not be written");
  }
  const std::string compiled = folder.File("layout.otf");
  const std::string capture = folder.File("kit.log");
  if (!WriteNewFile(folder.File("order"), goadb) || !WriteNewFile(folder.File("menu"), "[Layout]\nf=Layout\n")) {
    return fail("The temporary files could not be written");
  }
  const int32_t status = RunProgram(*kit,
                                    {"-f", type1, "-o", compiled, "-ff", job.featureFile, "-mf", folder.File("menu"),
                                     "-gf", folder.File("order"), "-r", "-ga", "-nS", "-shw"},
                                    capture);
  std::vector<uint8_t> output;
  bytes::ReadWholeFile(capture, &output, 16u << 20);
  std::istringstream lines(KitLogFromOutput(std::string(output.begin(), output.end())));
  for (std::string line; std::getline(lines, line);) {
    if (message) message(line.rfind("[WARNING]", 0) == 0 ? kKitWarning : kKitError, line.c_str());
  }
  std::vector<uint8_t> font;
  if (status != 0 || !bytes::ReadWholeFile(compiled, &font, kMostCompiledFont) || font.empty()) {
    return fail("The feature file could not be compiled");
  }
  OTF_FONT container;
  container.SetSource(font);
  try {
    if (container.ReadDirectory() < 1) return fail("The compiled font could not be read");
  } catch (...) {
    return fail("The compiled font could not be read");
  }
  result->gsub = TableOf(container, "GSUB");
  result->gpos = TableOf(container, "GPOS");
  std::vector<uint8_t> os2 = TableOf(container, "OS/2");
  bytes::Reader in(os2);
  if (in.Seek(kOs2MaxContext)) result->maxContext = in.U16();
  return 0;
}

}  // namespace fontlib
