// An encoding: glyph names by code (0..255 and beyond when a file asks for it), with the
// Unicode value of each name. Placeholder names have the form "_%04i" of the code.
#pragma once

#include <cstdint>

#include "fontlib/outline/item_array.h"

namespace fontlib {

class ENCODING {
 public:
  ITEMARRAY<char*> names;      // owned copies; null: no glyph at that code
  ITEMARRAY<int32_t> unicodes;  // parallel to names; -1: no value

  ENCODING();
  ENCODING(const ENCODING&) = delete;
  ENCODING& operator=(const ENCODING&) = delete;
  ~ENCODING();

  // Frees all names: 256 null names and 256 unicodes of -1.
  void Reset();
  void FillPlaceholders();
  int32_t Count() const { return names.count; }
  const char* NameAt(int32_t code) const { return code >= 0 && code < names.count ? names.data[code] : nullptr; }
  // Stores a copy of the name at the code, growing the encoding when needed.
  void SetName(int32_t code, const char* name);
};

// "_%04i" of the code; out holds at least 12 bytes.
void PlaceholderName(char* out, int32_t code);

}  // namespace fontlib
