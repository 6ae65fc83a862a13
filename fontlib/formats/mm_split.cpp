/*
 * Derives names and weights for single-master fonts and builds an instance whose PostScript and
 * full names are made from a base name the caller passes in and the source font's design.
 */
#include "fontlib/formats/mm_split.h"

#include <cstdlib>
#include <cstring>

#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"

namespace fontlib {
namespace {

constexpr size_t kLongestInstanceName = 255;

bool HasText(const char* text) { return text != nullptr && text[0] != 0; }

// The field must hold null or a malloc block, since free releases the old text and strdup
// allocates the new one.
void Replace(char** field, const std::string& text) {
  std::free(*field);
  *field = strdup(text.c_str());
}

}  // namespace

std::string MultipleMasterBaseName(const FONT& font) {
  std::string base = HasText(font.info.familyName) ? font.info.familyName
                     : HasText(font.info.fontName) ? font.info.fontName
                                                   : "Untitled";
  // "AbcMM" has 5 characters and becomes "Abc"; "MM" alone stays, as cutting it would leave an
  // empty name.
  if (base.size() > 2 && base.ends_with("MM")) base.resize(base.size() - 2);
  return base;
}

MM_WEIGHTS SingleMasterWeights(const FONT& font, int32_t master) {
  MM_WEIGHTS weights(font.design != nullptr ? font.design->Masters() : 1);
  weights.SetSingleMaster(master);
  return weights;
}

std::string InstanceName(const FONT& font, const std::string& base, const MM_WEIGHTS& weights,
                         const char* separator) {
  if (font.design == nullptr) return base;
  // Room for 255 characters and the closing zero.
  char name[kLongestInstanceName + 1] = {};
  font.design->InstanceFontName(name, sizeof name, base.c_str(), weights, separator);
  return name;
}

FONT* MakeNamedInstance(const FONT& font, const std::string& base, const MM_WEIGHTS& weights) {
  FONT* instance = font.MakeInstance(nullptr, weights, 1, nullptr);
  Replace(&instance->info.fontName, InstanceName(font, base, weights, "_"));
  Replace(&instance->info.fullName, InstanceName(font, base, weights, " "));
  return instance;
}

}  // namespace fontlib
