// Any bytes as the stored text of a font's licence metadata: a text that reads as a document
// is written again and reads back with the same recommendations.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/fontwindow/font_recommendations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fw = ::fontwindow;
  const auto document = fw::LicenceDocumentOfText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document) return 0;
  const auto text = fw::LicenceTextOfDocument(document);
  if (!text) return 0;
  const auto again = fw::LicenceDocumentOfText(*text);
  if (!again) std::abort();
  for (int kind = 1; kind <= 18; ++kind) {
    if (fw::RecommendationState(again.get(), kind) != fw::RecommendationState(document.get(), kind)) std::abort();
  }
  return 0;
}
