/*
 * Moves one set of generation settings between four forms: the record's fields, the library-wide
 * options, a tagged byte stream and the parameter set for the autohinter. Most bodies are built by
 * including the same field list with OPTION and FONT_OPTION defined differently, so a field added
 * to the list reaches the defaults, copying, tag lookup and comparison together. The write order
 * is a separate list. Write and Read both go through the tag lookups, which pick the conversion by
 * the field's type.
 */
#include "fontlib/glyph/generation_options.h"

#include <cstring>

#include "fontlib/glyph/library_options.h"
#include "fontlib/outline/byte_buffer.h"
#include "fontlib/outline/numeric.h"

namespace fontlib {

namespace {

// Read tests for this tag before looking a tag up, so a field numbered 100 could be written but
// would end the reading.
constexpr uint8_t kEndTag = 100;
constexpr int32_t kRatioScale = 10000;

// Write sends just the tags listed here, in this order. A pair needs both of its tags in the list,
// or one coordinate is not written.
const int32_t kWriteOrder[] = {
#include "fontlib/glyph/generation_options_order.inc"
};

// The tagged value of each kind of field, and back.
int32_t ToTagged(int32_t v) { return v; }
int32_t ToTagged(uint16_t v) { return v; }
// Ratios travel as whole ten-thousandths: 0.25 goes out as 2500 and comes back as 0.25, while
// finer digits are rounded off.
int32_t ToTagged(double v) { return RoundToInt(v * kRatioScale); }
void FromTagged(int32_t* field, int32_t v) { *field = v; }
// Only the low 16 bits are kept: 65537 becomes 1.
void FromTagged(uint16_t* field, int32_t v) { *field = static_cast<uint16_t>(v); }
void FromTagged(double* field, int32_t v) { *field = v / static_cast<double>(kRatioScale); }

// The code-page name choice: bit 0 asks for a named code page, bits 2 and 3 override it.
bool NamedCodePageWanted(uint16_t flags) { return (flags & 1) != 0 && (flags & 0x0C) == 0; }

}  // namespace

GenerationOptions::GenerationOptions() {
  option14 = SHORTPOINT();
  option15 = SHORTPOINT();
  // Has to be set before SetDefaults, which saves the value it finds here and puts it back.
  option2 = -400;
  SetDefaults();
}

void GenerationOptions::SetDefaults() {
  // The field list assigns option2 along with the rest, so its value is carried around the
  // expansion.
  int32_t keep = option2;
#define OPTION(field, kind, value, tag, libraryValue) field = QUILL_OPTION_DEFAULT(kind, value);
#define FONT_OPTION(field, kind, value, tag) field = QUILL_OPTION_DEFAULT(kind, value);
#include "fontlib/glyph/generation_options.def"
#undef OPTION
#undef FONT_OPTION
  option2 = keep;
}

void GenerationOptions::FromLibraryOptions(const LIBRARY_OPTIONS& library,
                                           const CodePageNames* codePages) {
#define OPTION(field, kind, value, tag, libraryValue) field = library.field;
// Expands to nothing, so settings that exist only per font keep their present values.
#define FONT_OPTION(field, kind, value, tag)
#include "fontlib/glyph/generation_options.def"
#undef OPTION
#undef FONT_OPTION
  // -1 stands for no named code page. It remains when no name is wanted, no registry is given or
  // the name is not found.
  codePageIndex = -1;
  if (!NamedCodePageWanted(codePageFlags) || codePages == nullptr) return;
  for (int32_t i = 0; i < codePages->Count(); ++i) {
    const char* name = codePages->Name(i);
    if (name != nullptr && std::strcmp(name, library.codePageName) == 0) {
      codePageIndex = i;
      return;
    }
  }
}

void GenerationOptions::ToLibraryOptions(LIBRARY_OPTIONS* library,
                                         const CodePageNames* codePages) const {
  if (library == nullptr) return;
#define OPTION(field, kind, value, tag, libraryValue) library->field = field;
#define FONT_OPTION(field, kind, value, tag)
#include "fontlib/glyph/generation_options.def"
#undef OPTION
#undef FONT_OPTION
  // Clearing the whole array first leaves an empty name on the early returns below, and a closing
  // zero after strncpy, which copies at most one character less than the array holds.
  std::memset(library->codePageName, 0, sizeof library->codePageName);
  if (!NamedCodePageWanted(codePageFlags) || codePages == nullptr) return;
  if (codePageIndex < 0 || codePageIndex >= codePages->Count()) return;
  const char* name = codePages->Name(codePageIndex);
  if (name != nullptr) std::strncpy(library->codePageName, name, sizeof library->codePageName - 1);
}

AUTOHINT_PARAMS GenerationOptions::AutohintParams() const {
  // Filled by position, so this order must follow the members of AUTOHINT_PARAMS.
  return {hMinPieceLength, vMinPieceLength, hMinStemWidth, vMinStemWidth,
          hMaxStemWidth,   vMaxStemWidth,   hMaxWidthRatio, vMaxWidthRatio};
}

bool GenerationOptions::GetTagged(int32_t tag, int32_t* value) const {
  switch (tag) {
// Each field becomes a case label, so two fields sharing a tag, or a pair's second tag meeting
// another field's, fail to compile.
#define TAGGED_GET_I32(field, tag) case tag: *value = ToTagged(field); return true;
#define TAGGED_GET_U16 TAGGED_GET_I32
#define TAGGED_GET_RATIO TAGGED_GET_I32
// A pair takes two tags: with tag 20, x would travel under 20 and y under 120.
#define TAGGED_GET_PAIR(field, tag) \
  case tag: *value = field.x; return true; \
  case tag + 100: *value = field.y; return true;
#define OPTION(field, kind, value, tag, libraryValue) TAGGED_GET_##kind(field, tag)
#define FONT_OPTION(field, kind, value, tag) TAGGED_GET_##kind(field, tag)
#include "fontlib/glyph/generation_options.def"
#undef OPTION
#undef FONT_OPTION
#undef TAGGED_GET_I32
#undef TAGGED_GET_U16
#undef TAGGED_GET_RATIO
#undef TAGGED_GET_PAIR
    default:
      return false;
  }
}

bool GenerationOptions::SetTagged(int32_t tag, int32_t value) {
  switch (tag) {
#define TAGGED_SET_I32(field, tag) case tag: FromTagged(&field, value); return true;
#define TAGGED_SET_U16 TAGGED_SET_I32
#define TAGGED_SET_RATIO TAGGED_SET_I32
#define TAGGED_SET_PAIR(field, tag) \
  case tag: field.x = LowShort(value); return true; \
  case tag + 100: field.y = LowShort(value); return true;
#define OPTION(field, kind, value, tag, libraryValue) TAGGED_SET_##kind(field, tag)
#define FONT_OPTION(field, kind, value, tag) TAGGED_SET_##kind(field, tag)
#include "fontlib/glyph/generation_options.def"
#undef OPTION
#undef FONT_OPTION
#undef TAGGED_SET_I32
#undef TAGGED_SET_U16
#undef TAGGED_SET_RATIO
#undef TAGGED_SET_PAIR
    default:
      return false;
  }
}

int GenerationOptions::Write(ByteBuffer& out) const {
  for (int32_t tag : kWriteOrder) {
    int32_t value = 0;
    GetTagged(tag, &value);
    out.PutByte(static_cast<uint8_t>(tag));
    out.PutNumber(value);
  }
  out.PutByte(kEndTag);
  return out.IsOverrun() ? 0 : 1;
}

int GenerationOptions::Read(ByteBuffer& in) {
  while (!in.IsOverrun()) {
    uint8_t tag = in.GetByte();
    // A byte fetched past the end is not a tag, so the overrun is tested before the byte is used.
    if (in.IsOverrun()) break;
    if (tag == kEndTag) return 1;
    // The number is taken before the tag is checked, so that an unknown tag leaves the buffer just
    // after its number.
    const std::optional<int32_t> value = in.GetNumber();
    int32_t probe = 0;
    if (!GetTagged(tag, &probe)) return 1;  // a tag of a later version: the rest is left unread
    if (!value) break;
    SetTagged(tag, *value);
  }
  return 0;
}

int GenerationOptions::IsEqual(const GenerationOptions& other) const {
// Ratios are compared as exact doubles: 0.25 and 0.25001 differ here although both are written as
// 2500.
#define SAME_I32(field) if (field != other.field) return 0;
#define SAME_U16 SAME_I32
#define SAME_RATIO SAME_I32
#define SAME_PAIR(field) if (!field.IsEqual(other.field)) return 0;
#define OPTION(field, kind, value, tag, libraryValue) SAME_##kind(field)
#define FONT_OPTION(field, kind, value, tag) SAME_##kind(field)
#include "fontlib/glyph/generation_options.def"
#undef OPTION
#undef FONT_OPTION
#undef SAME_I32
#undef SAME_U16
#undef SAME_RATIO
#undef SAME_PAIR
  return 1;
}

}  // namespace fontlib
