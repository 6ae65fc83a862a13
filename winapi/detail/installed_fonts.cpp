/*
 * Lists the machine's fonts by asking fontconfig for every pattern and copying the properties of
 * each into a plain record. InstalledFaces drives the work, and the helpers choose the English
 * name, convert the weight and test the character coverage. The records own their strings, so they
 * outlast the fontconfig set, which is freed before returning.
 */
#include "winapi/detail/installed_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>

namespace winapi::detail {
namespace {

// fontconfig keeps a name per language; the English one is what Windows reports.
std::string EnglishString(FcPattern* pattern, const char* object, const char* langObject) {
  FcChar8* value = nullptr;
  FcChar8* lang = nullptr;
  // Names and languages are parallel lists, so entry i of one belongs to entry i of the other.
  // Without an entry tagged exactly "en" the first name serves, and without any name the result is
  // empty.
  for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
    if (FcPatternGetString(pattern, langObject, i, &lang) == FcResultMatch &&
        std::strcmp(reinterpret_cast<const char*>(lang), "en") == 0) {
      return reinterpret_cast<const char*>(value);
    }
  }
  if (FcPatternGetString(pattern, object, 0, &value) == FcResultMatch) return reinterpret_cast<const char*>(value);
  return {};
}

// fontconfig's weight scale to the LOGFONT one.
int LogFontWeight(int fcWeight) {
  // Regular, 80 in fontconfig, becomes 400 and bold, 200, becomes 700; results outside 100 to 900
  // are brought to the nearer end.
  return std::clamp(FcWeightToOpenType(fcWeight), 100, 900);
}

// The letters of the ANSI code page that every Latin font of Windows carries.
bool CoversAnsi(FcPattern* pattern) {
  // A sample of five characters, including two accented letters, stands for the page, and one
  // missing is enough to fail. The set belongs to the pattern and is not freed here.
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
  for (FcChar32 c : {FcChar32{'A'}, FcChar32{'z'}, FcChar32{'0'}, FcChar32{0xE9}, FcChar32{0xFC}}) {
    if (!FcCharSetHasChar(charset, c)) return false;
  }
  return true;
}

}  // namespace

std::vector<InstalledFace> InstalledFaces() {
  std::vector<InstalledFace> faces;
  if (FcInit() == FcFalse) return faces;
  FcPattern* pattern = FcPatternCreate();
  // Patterns in the list carry just the properties named here, so one read below has to be added
  // here too. The null ends the argument list.
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG, FC_FULLNAME,
                                          FC_FULLNAMELANG, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT,
                                          FC_FONTFORMAT, FC_SCALABLE, FC_CHARSET, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (set == nullptr) return faces;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    InstalledFace face;
    face.family = EnglishString(font, FC_FAMILY, FC_FAMILYLANG);
    FcChar8* file = nullptr;
    // A face without a family name or a file is left out.
    if (face.family.empty() || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    face.file = reinterpret_cast<const char*>(file);
    face.style = EnglishString(font, FC_STYLE, FC_STYLELANG);
    face.fullName = EnglishString(font, FC_FULLNAME, FC_FULLNAMELANG);
    // Family "Sans" with style "Bold" gives "Sans Bold".
    if (face.fullName.empty()) face.fullName = face.style.empty() ? face.family : face.family + " " + face.style;
    FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
    // These defaults stand when the font's pattern gives no integer for the property.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    face.weight = LogFontWeight(weight);
    // Oblique counts as italic too.
    face.italic = slant != FC_SLANT_ROMAN;
    FcChar8* format = nullptr;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch) {
      const std::string f = reinterpret_cast<const char*>(format);
      face.truetype = f == "TrueType" || f == "CFF";
    }
    FcBool scalable = FcFalse;
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    face.scalable = scalable == FcTrue;
    face.ansi = CoversAnsi(font);
    faces.push_back(std::move(face));
  }
  FcFontSetDestroy(set);
  return faces;
}

}  // namespace winapi::detail
