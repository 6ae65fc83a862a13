// The edit command: the elements named by kind and code of an edit copy are transformed, and
// what changed becomes one undoable dictionary command on the character (the outline, the
// guides, the basepoint, the metric values that moved, the bitmaps, the hints), named by a
// menu command or tool action number. Open contours whose free ends the drag brought within
// the join tolerance (one end of each pair selected) are joined first.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/transform_record.h"

// Join tolerance below 0: no joining.
inline constexpr Fixed kNoJoining = -1;

struct EditRequest {
  ObjRef character = kNullObject;
  ObjRef copy = kNullObject;  // the caller's edit copy, or none (one is made and freed here)
  int32_t kind = 0;
  uint32_t code = 0;
  const XformRecord* transform = nullptr;
  Fixed join_tolerance = kNoJoining;
  ObjRef target = kNullObject;   // the document manager
  ObjRef command = kNullObject;  // a command to add to, or none (a new TDictCmd)
  int16_t number = 0;            // the undo name
};

// The command, for the caller to perform; none when only the font's zones moved and no
// command was given. A failure frees what was made here and travels on; the character is
// untouched.
ObjRef CharEditPoints(const EditRequest& request);
