// How the Mac file classes give up: a file that cannot be opened or an allocation that fails
// is kMacFileUnavailable, a file whose header or resource map is refused is kMacFileMalformed.
// They are thrown as MacFileError and caught by whoever opened the file, who then gives up on
// it. Lookups that find nothing answer null or 0 and never throw.
#pragma once

#include "bytes/tag.h"

namespace mac {

inline constexpr long kMacFileUnavailable = -1;
inline constexpr long kMacFileMalformed = -2;

struct MacFileError {
  long code;
};

[[noreturn]] inline void ThrowMacFileError(long code) { throw MacFileError{code}; }

// Mac status codes answered by the family, strike and suitcase operations.
inline constexpr short kMacOk = 0;
inline constexpr short kMacNotAvailable = -1;
inline constexpr short kMacNotFound = -2;
inline constexpr short kMacIdInUse = -5;
inline constexpr short kMacNothingToWrite = -6;

// A four-character code ('FOND') as the 32-bit number resource types are kept in.
using bytes::MakeTag;
constexpr unsigned FourCC(const char (&code)[5]) { return MakeTag(code); }

}  // namespace mac
