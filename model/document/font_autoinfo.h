// Automatic font information: the naming, dimension and credit tags a font keeps up to date by
// itself, under its four switches (`AutocalculateFontDimensions`,
// `BuildTypographicStyleNameAutomaticaly`, `BuildOtherNamesAutomaticaly`,
// `BuildCreditsAutomaticaly`).
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/object.h"

// Completes and normalises a font's names, dimensions and credits: `is_new` for a font just
// made by the new-document command, false after an open or import. False, with nothing
// changed, when the naming tables cannot be loaded.
bool FontBuildNames(ObjRef font, bool is_new);
// Refreshes the dimension tags (when measured automatically) and the credit texts (when built
// automatically); run before every save. False when the naming tables cannot be loaded.
bool FontAutocalcDimensions(ObjRef font);

// The vendor registry of the font information subsystem. Until one is installed no vendor
// code or name is known (names are never made up).
struct VendorRegistry {
  std::string (*code_of_name)(std::string_view manufacturer) = nullptr;  // empty when unknown
  std::string (*name_of_code)(std::string_view code) = nullptr;          // empty when unknown
  std::string (*default_code)() = nullptr;
};
void SetVendorRegistry(const VendorRegistry* registry);
