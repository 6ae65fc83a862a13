// A Multiple Master font handed on as fonts of one master each: its masters, one instance
// at chosen weights, or its current design, each named after the base name and its design
// coordinates.
#pragma once

#include <string>

#include "fontlib/outline/mm_weights.h"

namespace fontlib {

class FONT;

// The family name, else the PostScript name, else "Untitled"; a trailing "MM" is cut from
// a name longer than two characters.
std::string MultipleMasterBaseName(const FONT& font);

// The weights that select master `master` alone.
MM_WEIGHTS SingleMasterWeights(const FONT& font, int32_t master);

// The name of the design at the weights: the base, then each axis's coordinate and short
// name, joined by the separator.
std::string InstanceName(const FONT& font, const std::string& base, const MM_WEIGHTS& weights,
                         const char* separator);

// A new one-master font (the caller's) at the weights, its PostScript name the instance
// name joined by "_" and its full name the one joined by " ".
FONT* MakeNamedInstance(const FONT& font, const std::string& base, const MM_WEIGHTS& weights);

}  // namespace fontlib
