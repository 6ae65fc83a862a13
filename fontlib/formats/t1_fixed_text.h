// The fixed PostScript text of a Type 1 font program (t1_fixed_text.def): the trailer and
// the OtherSubrs with their comment, shared by every writer of Type 1 fonts.
#pragma once

#include <span>
#include <string_view>

namespace fontlib {

enum class Type1Text { Trailer, HintReplacementOtherSubrs, OtherSubrsComment, FlexOtherSubrs };

// The lines of one section, without their line ends.
std::span<const std::string_view> Type1TextLines(Type1Text section);

}  // namespace fontlib
