// The bitmap strikes of a document by size: the sizes as a comma-separated text, checking
// and applying a new list of sizes (new strikes made by the bitmap font generator, removed
// ones deleted after a confirmation), and the "Bitmap Information" dialog.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/object.h"

inline constexpr int32_t kMaxBitmapSizes = 255;

// Decimal numbers separated by "," with ranges written "a-b"; false for anything else or
// more than `capacity` values. An empty text parses to no values.
bool ParseNumberRanges(std::string_view text, std::vector<int16_t>* values, int32_t capacity);
std::string FormatNumberList(const std::vector<int16_t>& values);

int16_t GetBitmapFontSizesText(ObjRef font, std::string* text);
bool DocHasBitmapFonts(ObjRef font);
// True for an empty or parsing text; otherwise shows why and answers false.
bool ValidateBitmapSizesText(std::string_view text);
void DocSetBitmapSizes(std::string_view text, ObjRef font, bool confirm_deletions);
// Runs the "Bitmap Information" dialog through the runner the window layer installs.
void BitmapSizesDialog(ObjRef font);
void SetBitmapSizesDialogRunner(void (*runner)(ObjRef font));

// The bitmap side (bitmap windows and the strike generator), installed by the bitmap code.
struct BitmapStrikeService {
  // Closes every open bitmap window showing that size of the document.
  void (*close_windows)(ObjRef document, int32_t size) = nullptr;
  // Makes strikes of the sizes (mode 0) or brings the strike list in line (mode 36).
  void (*generate)(ObjRef font, const std::vector<int16_t>& sizes, int32_t mode) = nullptr;
};
void SetBitmapStrikeService(const BitmapStrikeService& service);
