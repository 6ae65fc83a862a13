/*
 * Builds one table per supported script that turns a one-byte code into a 16-bit character value,
 * and hands out a pointer to it by script number. Some scripts take their upper half from a row of
 * the included list; Japanese, Chinese and Korean start from ASCII and add spans; Arabic and
 * Hebrew take a row and then replace or blank codes below 0x80.
 */
#include "mac/mac_script_tables.h"

#include <initializer_list>
#include <utility>

namespace mac {

namespace {

enum UpperHalf {
#define SCRIPT_UPPER_HALF(name, ...) k##name,
#include "mac/mac_script_upper_halves.def"
#undef SCRIPT_UPPER_HALF
};

// Rows and enumerators are expanded from the same list, so an UpperHalf value is also its row's
// index.
constexpr std::uint16_t kUpperHalves[][128] = {
#define SCRIPT_UPPER_HALF(name, ...) {__VA_ARGS__},
#include "mac/mac_script_upper_halves.def"
#undef SCRIPT_UPPER_HALF
};

struct Span {
  int first, last;
  std::uint16_t value;  // of `first`; kNoCharacter for every code of the span
};

ScriptCodeTable Identity() {
  ScriptCodeTable t{};
  for (int c = 0; c < 256; ++c) t[c] = c < 0x80 ? std::uint16_t(c) : kNoCharacter;
  return t;
}

// Characters count up with the codes: {0xA1, 0xDF, 0xFF61} gives 0xA1 the value 0xFF61 and 0xDF
// the value 0xFF9F. kNoCharacter is tested apart because adding an offset to 0xFFFF would wrap
// round to 0.
void Apply(ScriptCodeTable& t, std::initializer_list<Span> spans) {
  for (const Span& s : spans)
    for (int c = s.first; c <= s.last; ++c)
      t[c] = s.value == kNoCharacter ? kNoCharacter : std::uint16_t(s.value + (c - s.first));
}

ScriptCodeTable WithUpperHalf(UpperHalf half) {
  ScriptCodeTable t = Identity();
  for (int c = 0; c < 128; ++c) t[0x80 + c] = kUpperHalves[half][c];
  return t;
}

ScriptCodeTable Japanese() {
  ScriptCodeTable t = Identity();
  // Code 0x5C becomes the yen sign here, and the backslash is reached through 0x80.
  Apply(t, {{0x5C, 0x5C, 0x00A5}, {0x80, 0x80, 0x005C}, {0xA0, 0xA0, 0x00A0}, {0xA1, 0xDF, 0xFF61},
            {0xFD, 0xFD, 0x00A9}, {0xFE, 0xFE, 0x2122}});
  return t;
}

ScriptCodeTable Chinese() {
  ScriptCodeTable t = Identity();
  Apply(t, {{0x81, 0x81, 0xF880}, {0x82, 0x82, 0xF881}, {0x83, 0xA0, 0x0083}, {0xFD, 0xFD, 0x00A9},
            {0xFE, 0xFE, 0x2122}, {0xFF, 0xFF, 0x2026}});
  return t;
}

ScriptCodeTable Korean() {
  ScriptCodeTable t = Identity();
  Apply(t, {{0x80, 0x80, 0x00A0}, {0x81, 0x81, 0x20A9}, {0x83, 0x83, 0x00A9}, {0x85, 0x9F, 0x0085}});
  return t;
}

ScriptCodeTable Arabic() {
  ScriptCodeTable t = WithUpperHalf(kArabic);
  Apply(t, {{0x20, 0x2B, kNoCharacter}, {0x2C, 0x2C, 0x066C}, {0x2D, 0x2D, kNoCharacter}, {0x2E, 0x2E, 0x066B},
            {0x2F, 0x2F, kNoCharacter}, {0x30, 0x39, 0x0660}, {0x3A, 0x3F, kNoCharacter}, {0x5B, 0x5F, kNoCharacter},
            {0x7B, 0x7D, kNoCharacter}});
  return t;
}

ScriptCodeTable Hebrew() {
  ScriptCodeTable t = WithUpperHalf(kHebrew);
  // Codes 0x26 and 0x5C lie between the spans and keep their ASCII characters.
  Apply(t, {{0x20, 0x25, kNoCharacter}, {0x27, 0x3F, kNoCharacter}, {0x5B, 0x5B, kNoCharacter},
            {0x5D, 0x5D, kNoCharacter}, {0x7B, 0x7D, kNoCharacter}});
  return t;
}

}  // namespace

const ScriptCodeTable* MacScriptCodeTable(int script) {
  // Built once, on the first call, so the pointers handed out stay valid afterwards.
  static const ScriptCodeTable roman = WithUpperHalf(kRoman), japanese = Japanese(), chinese = Chinese(),
                               korean = Korean(), arabic = Arabic(), hebrew = Hebrew(),
                               greek = WithUpperHalf(kGreek), cyrillic = WithUpperHalf(kCyrillic),
                               central = WithUpperHalf(kCentralEuropean);
  switch (script) {
    case 0: return &roman;
    case 1: return &japanese;
    case 2: return &chinese;
    case 3: return &korean;
    case 4: return &arabic;
    case 5: return &hebrew;
    case 6: return &greek;
    case 7: return &cyrillic;
    case 25: return &chinese;
    case 29: return &central;
    default: return nullptr;
  }
}

}  // namespace mac
