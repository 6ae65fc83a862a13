#include <cstring>
#include <ostream>
#include <string>

#include "fontlib/font/classes_file.h"
#include "fontlib/font/font.h"

namespace fontlib {
namespace {

constexpr size_t kLongestWrittenName = 255;

}  // namespace

int32_t FONT::WriteClassesFile(std::ostream& stream) {
  ITEMARRAY<KERN_CLASS_INFO> kerning;
  ITEMARRAY<METRICS_CLASS_INFO> metrics;
  LoadKerningClassFlags(&kerning);
  LoadMetricsClassFlags(&metrics);
  stream << kClassesHeader << '\n';
  for (int32_t c = 0; c < classes.count; ++c) {
    const char* text = classes.data[c];
    const char* colon = text != nullptr ? std::strchr(text, ':') : nullptr;
    if (colon == nullptr) continue;
    stream << "%%CLASS " << std::string(text, std::min<size_t>(colon - text, kLongestWrittenName)) << '\n';
    stream << "%%GLYPHS " << (colon + 1) << '\n';
    const KERN_CLASS_INFO& k = kerning.data[c];
    if (k.left || k.right) stream << "%%KERNING " << (k.left ? "L" : "") << (k.right ? "R" : "") << ' ' << k.tag << '\n';
    const METRICS_CLASS_INFO& m = metrics.data[c];
    if (m.left || m.right || m.width) {
      stream << "%%METRICS " << (m.left ? "L" : "") << (m.right ? "R" : "") << (m.width ? "W" : "") << (m.mode ? "%" : "")
             << ' ' << m.value << ' ' << m.tag << '\n';
    }
    stream << "%%END" << '\n';
  }
  kerning.Clear();
  metrics.Clear();
  return 0;
}

}  // namespace fontlib
