#include "fontlib/formats/kit_truetype_layout.h"

#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "bytes/decimal_text.h"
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

// The names of the stand-in font's glyphs, one per entry of the order: the font's glyph name
// (a glyph without a usable name, or with a name taken before, gets a made-up one).
std::vector<std::string> StandInNames(const FONT& font, std::span<const int32_t> order) {
  std::vector<std::string> names;
  names.reserve(order.size());
  std::unordered_set<std::string> taken;  // looked up by name, never walked in order
  taken.reserve(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    const GLYPH* source = order[k] >= 0 && order[k] < font.GlyphCount() ? font.GetGlyph(order[k]) : nullptr;
    std::string name = source != nullptr && source->GetName() != nullptr ? source->GetName() : "";
    if (name.empty() || name.find_first_of(" \t") != std::string::npos || taken.count(name) != 0) {
      name = "glyph" + std::to_string(k);
    }
    if (k == 0) name = ".notdef";
    taken.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

int32_t StandInAdvance(const FONT& font, int32_t index) {
  return index >= 0 && index < font.GlyphCount() ? font.GetGlyph(index)->advances[0].x : 0;
}

// The stand-in font: one empty glyph per entry of the order, named as `names` has it and as
// wide as the font's glyph.
std::unique_ptr<FONT> StandIn(const FONT& font, std::span<const int32_t> order, const std::vector<std::string>& names) {
  auto standIn = std::make_unique<FONT>(0);
  standIn->info.SetUnitsPerEm(font.info.unitsPerEm);
  SetString(&standIn->info.familyName, "Layout");
  SetString(&standIn->info.fontName, "Layout");
  for (size_t k = 0; k < order.size(); ++k) {
    auto* g = new GLYPH(1);
    g->SetName(names[k].c_str(), 0);
    g->advances[0].x = StandInAdvance(font, order[k]);
    standIn->glyphs->Append(&g, 1);
  }
  return standIn;
}

// The glyph order file of the kit: each stand-in name as its own final name.
std::string GlyphOrderFile(const std::vector<std::string>& names) {
  std::string goadb;
  for (const std::string& name : names)
    goadb.append(name).append(1, '\t').append(name).append(1, '\n');
  return goadb;
}

// Everything the kit's compiled layout depends on: the kit, the stand-in's em, its glyph
// names and advances, and the feature text. Empty when the text names other files (an
// include statement), whose contents are not part of it.
std::string CompileKey(const std::string& kit, const FONT& font, std::span<const int32_t> order,
                       const std::string& goadb, const std::string& featureText) {
  if (featureText.find("include") != std::string::npos) return {};
  std::string key = kit + '\n' + std::to_string(font.info.unitsPerEm) + '\n' + goadb;
  for (const int32_t index : order) {
    bytes::AppendDecimal(key, StandInAdvance(font, index));
    key += ' ';
  }
  key += '\n';
  key += featureText;
  return key;
}

// The last layout the kit compiled, kept with the messages it gave: generating the same
// font again (the same names, advances and feature text) takes it instead of running the
// kit once more. Main thread only.
struct KeptCompile {
  std::string key;
  truetype::CompiledLayout result;
  std::vector<std::pair<int32_t, std::string>> messages;
  std::string featureFile;  // the path the messages name the feature text by
};

// A kept message as the kit would give it now: naming the feature text by its new path.
std::string Renamed(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

KeptCompile& LastCompile() {
  static KeptCompile kept;
  return kept;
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
  const std::vector<std::string> names = StandInNames(*job.font, job.glyphOrder);
  const std::string goadb = GlyphOrderFile(names);
  std::vector<uint8_t> featureBytes;
  const bool featureTextRead = bytes::ReadWholeFile(job.featureFile, &featureBytes, kMostCompiledFont);
  const std::string key = featureTextRead ? CompileKey(*kit, *job.font, job.glyphOrder, goadb,
                                                       std::string(featureBytes.begin(), featureBytes.end()))
                                          : std::string();
  KeptCompile& last = LastCompile();
  if (!key.empty() && key == last.key) {
    for (const auto& [level, text] : last.messages) {
      if (message) message(level, Renamed(text, last.featureFile, job.featureFile).c_str());
    }
    *result = last.result;
    return 0;
  }
  last = {};
  PrivateFolder folder;
  if (!folder.ok()) return fail("No private temporary folder could be made");
  std::unique_ptr<FONT> standIn = StandIn(*job.font, job.glyphOrder, names);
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
  std::vector<std::pair<int32_t, std::string>> messages;
  for (std::string line; std::getline(lines, line);) {
    messages.emplace_back(line.rfind("[WARNING]", 0) == 0 ? kKitWarning : kKitError, line);
    if (message) message(messages.back().first, line.c_str());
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
  if (!key.empty()) last = {key, *result, std::move(messages), job.featureFile};
  return 0;
}

void ForgetKitLayoutCompiles() { LastCompile() = {}; }

}  // namespace fontlib
