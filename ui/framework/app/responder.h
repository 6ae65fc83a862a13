// Responders: the base of everything that receives input or commands. Each names a next
// responder; input a responder's class does not handle, and commands offered with
// `MRespTryToPerform`, travel along these links.
//
// The mouse event record handed to `MRespMouseDown`.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace ui::framework {

struct MouseEvent {
  int32_t x;          // 16.16, from the left of the client area
  int32_t y;          // 16.16, from the bottom (Y up)
  uint32_t modifiers; // as MAppGetModifiers gives them
  int16_t clicks;     // 1 single, 2 double; negative: a click that only activated the window
  uint8_t extend;     // Shift was held according to the mouse message
};

// Mouse-move kinds of MRespMouseMoved.
inline constexpr int16_t kMouseEntered = 0, kMouseMoved = 1, kMouseLeft = 2;

ObjRef RespondGetNext(ObjRef responder);
void RespondSetNext(ObjRef responder, ObjRef next);
// Gives `other` the responder's next responder, then makes `other` the next.
void InsertNextResponder(ObjRef responder, ObjRef other);
// Offers a message to the responder and its chain; true when one performed it.
bool TryToPerform(ObjRef responder, MessageId message, int32_t argument, int16_t shortArgument);

void InstallResponderMethods();

}  // namespace ui::framework
