// Feeds outside text to the glyph-name feature generator's readers: the glyph-name mapping
// file and the script-range text; then the lines of the input, taken as glyph names, go
// through the analysis and the feature-file writer.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "opentype/glyph_name_features.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  OTFeatures::StandardNames names;
  names.Read(text);
  std::vector<std::string> found;
  names.Lookup("a", &found);
  OTFeatures::ScriptMap map;
  map.Read(text);
  map.Lookup(0x41);

  std::vector<OTFeatures::GlyphRecord> records;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line) && records.size() < 64;) {
    records.push_back({line, {static_cast<int32_t>(records.size() * 97)}});
  }
  std::vector<const OTFeatures::GlyphRecord*> pointers;
  for (const auto& r : records) pointers.push_back(&r);
  OTFeatures::GlyphSet glyphs(pointers);
  OTFeatures::NameAnalyzer analyzer(nullptr);
  analyzer.SetDefaultScript(glyphs.DefaultScript());
  analyzer.SetStandardNames(&names);
  analyzer.SetAcceptableNames(glyphs.AcceptableNames());
  std::vector<std::unique_ptr<OTFeatures::GlyphEntry>> entries;
  analyzer.ProcessGlyphs(glyphs, &entries);
  std::ostringstream out;
  OTFeatures::FeatureFileWriter writer(out, nullptr);
  writer.Write(entries, glyphs.LanguageSystems(), glyphs.ScriptNames());
  return 0;
}
