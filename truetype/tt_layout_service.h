#pragma once
// What the TrueType generator needs of the layout subsystem: the feature text of the font's
// layout data and of its kerning, the feature compiler, the GDEF builder and the VOLT project
// text of compiled tables. The layout subsystem installs the service; until it does, each
// missing part is reported as a failure of the layout step, which the generation survives.

#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace fontlib {
class FONT;
}  // namespace fontlib

namespace truetype {

struct FeatureCompileJob {
  const fontlib::FONT* font = nullptr;
  std::string featureFile;               // the feature text to compile
  std::span<const int32_t> glyphOrder;   // new index → font glyph index
  int32_t setting = 0;                   // the library's compiler setting
};

struct CompiledLayout {
  std::vector<uint8_t> gsub, gpos;
  int32_t maxContext = 0;
};

struct LayoutService {
  // The font's glyph classes as class definitions.
  std::function<void(fontlib::FONT&, std::ostream&)> writeClasses;
  // The layout data's languagesystem lines and every feature block except "MORT".
  std::function<void(fontlib::FONT&, std::ostream&)> writeFeatures;
  // The font's kerning as a kern feature.
  std::function<void(fontlib::FONT&, std::ostream&)> writeKernFeature;
  // Compiles a feature file: 0, or the compiler's error number (its messages go to `message`).
  std::function<int32_t(const FeatureCompileJob&, CompiledLayout*,
                        const std::function<void(int32_t level, const char* text)>& message)>
      compile;
  // A GDEF table from the layout data (empty: none).
  std::function<std::vector<uint8_t>(fontlib::FONT&)> buildGdef;
  // The VOLT project text of compiled GPOS and GSUB.
  std::function<std::string(fontlib::FONT&, std::span<const uint8_t> gpos, std::span<const uint8_t> gsub)> voltProject;
};

void SetLayoutService(LayoutService service);
const LayoutService& GetLayoutService();

}  // namespace truetype
