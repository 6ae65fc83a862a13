// What the editing tools share about the characters they act on: the characters of the
// application fact "CharSelection", whether the first has anything selected, the edit area
// a transformed outline must stay in, and the document manager's remembered transformation
// that repeats the last move or transform.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"

namespace app::tools {

// The list of "CharSelection" (none when it is not posted).
ObjRef EditedCharacters();
// Its first character, or none.
ObjRef FirstEditedCharacter();
// No point, component or placed bitmap of the character is selected.
bool NothingSelected(ObjRef character);
// Whether the (normalised) area reaches beyond `ems` ems of the origin on either axis; an
// empty area never does.
bool BeyondEditArea(Rect area, int32_t ems);

// Raises failure 12060 when the transform (kind and code as the edit command takes them)
// would carry any character of "CharSelection", outline and bitmaps, beyond `ems` ems of the
// origin; worked out on edit copies, so nothing changes either way.
void RefuseBeyondEditArea(const XformRecord& transform, int32_t kind, uint32_t code, int32_t ems);

// The remembered transformation of the document manager, when it is active.
bool RememberedTransformActive(ObjRef manager, XformRecord* transform);
// Leaves a new identity transformation, inactive.
void ForgetRememberedTransform(ObjRef manager);
// When the remembered transformation is active, `step` is appended to it.
void ApplyToRememberedTransform(ObjRef manager, const XformRecord& step);

}  // namespace app::tools
