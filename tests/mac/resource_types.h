// The resource types the Mac tests build and look for.
#pragma once

#include <cstdint>

#include "mac/mac_error.h"

namespace mac {

inline constexpr std::uint32_t kFOND = FourCC("FOND");
inline constexpr std::uint32_t kNFNT = FourCC("NFNT");
inline constexpr std::uint32_t kPOST = FourCC("POST");

}  // namespace mac
