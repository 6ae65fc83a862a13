#include "fontlib/font/encoding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fontlib/glyph/library_helpers.h"

namespace fontlib {

constexpr int32_t kEncodingSize = 256;

void PlaceholderName(char* out, int32_t code) { std::snprintf(out, 12, "_%04i", code); }

ENCODING::ENCODING() {
  names.At(kEncodingSize - 1);
  unicodes.defaultItem = 0xFFFF;
  unicodes.Reserve(kEncodingSize);
}

ENCODING::~ENCODING() {
  Reset();
  names.Clear();
  unicodes.Clear();
}

void ENCODING::Reset() {
  for (int32_t i = 0; i < names.count; ++i) FreeAndNull(&names.data[i]);
  names.count = 0;
  names.At(kEncodingSize - 1);
  unicodes.count = 0;
  unicodes.At(kEncodingSize - 1);
  unicodes.Fill(0, kEncodingSize - 1, -1);
}

void ENCODING::FillPlaceholders() {
  for (int32_t c = 0; c < names.count; ++c) {
    if (names.data[c] != nullptr) continue;
    char placeholder[12];
    PlaceholderName(placeholder, c);
    SetString(&names.data[c], placeholder);
  }
}

void ENCODING::SetName(int32_t code, const char* name) {
  if (code < 0) return;
  char** slot = names.At(code);
  SetString(slot, name);
}

}  // namespace fontlib
