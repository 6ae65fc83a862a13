// The generation settings a font may carry itself in place of the library-wide ones, and
// their tagged byte form (a tag byte and one number per field in the number coding of
// ByteBuffer, closed by tag 100).
#pragma once

#include <cstdint>

#include "fontlib/glyph/option_fields.h"

namespace fontlib {

class ByteBuffer;
struct LIBRARY_OPTIONS;

// The names of the code-page registry, as the options need them to turn a code-page name
// into a registry index and back.
class CodePageNames {
 public:
  virtual ~CodePageNames() = default;
  virtual int32_t Count() const = 0;
  virtual const char* Name(int32_t index) const = 0;
};

struct GenerationOptions {
#define OPTION(field, kind, value, tag, libraryValue) QUILL_OPTION_TYPE(kind) field;
#define FONT_OPTION(field, kind, value, tag) QUILL_OPTION_TYPE(kind) field;
#include "fontlib/glyph/generation_options.def"
#undef OPTION
#undef FONT_OPTION

  // option2 starts at the library's default (-400); SetDefaults leaves it as it is.
  GenerationOptions();
  void SetDefaults();

  void FromLibraryOptions(const LIBRARY_OPTIONS& library, const CodePageNames* codePages);
  void ToLibraryOptions(LIBRARY_OPTIONS* library, const CodePageNames* codePages) const;
  AUTOHINT_PARAMS AutohintParams() const;

  // 1 unless the buffer ran past its end.
  int Write(ByteBuffer& out) const;
  // Reads tags until 100 (result 1) or the end of the buffer (0); an unknown tag stops the
  // reading after its number with result 1. Fields whose tags do not appear keep their values.
  int Read(ByteBuffer& in);

  // Field by field (the record's padding plays no part).
  int IsEqual(const GenerationOptions& other) const;

  // The value that travels under a tag; false for a tag no field has.
  bool GetTagged(int32_t tag, int32_t* value) const;
  bool SetTagged(int32_t tag, int32_t value);
};

}  // namespace fontlib
