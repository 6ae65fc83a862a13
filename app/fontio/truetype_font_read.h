// The program's own TrueType reader of whole fonts: a TrueType file (or one member of a
// TrueType collection) read into a new document font with its characters (outlines from the
// glyph objects of the TrueType glyph classes), encoding and glyph names, Unicode values,
// font values and names, kerning pairs, the notice trail kept in 'cvt ' and the tables it
// does not know, kept as they are. The font keeps the file's units per em as its em.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "runtime/core/object.h"

namespace fontio {

// Chooses a member of a collection by its full name: the position among `names`, or -1 when
// the user cancelled.
using CollectionChooser = std::function<int32_t(const std::vector<std::string>& names)>;
// The Choose Font dialog over the names (the file's name as its title).
CollectionChooser ChooseFontDialog(const std::string& file);

// Deepest chain of composite glyphs the reader follows; a deeper or circular chain makes the
// file malformed.
inline constexpr int32_t kDeepestComposite = 16;

// The new font (retained for the caller). Failures: 5 for a malformed file (a composite
// glyph that contains itself included) or a collection without members, 1 for a Macintosh
// subtable cut short, 0 with extra 0x10000 when the user cancels the choice of a member.
ObjRef TrueTypeFontRead(std::span<const uint8_t> file, const CollectionChooser& choose);

}  // namespace fontio
