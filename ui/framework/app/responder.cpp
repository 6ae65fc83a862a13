/*
 * Supplies the default behaviour of responders, which form a chain through a stored next link.
 * Input messages that reach these defaults are sent on unchanged to the next responder, and the
 * answer travels back the same way; at the end of the chain it is 0. TryToPerform walks the chain
 * too, but stops at the first responder whose class knows the message.
 */
#include "ui/framework/app/responder.h"

#include "runtime/core/message_numbers.h"
#include "ui/framework/app/framework_object.h"

namespace ui::framework {
namespace {

// Sends the same message on to the next responder, if there is one; 0 otherwise.
template <class... Args>
intptr_t PassOn(ObjRef self, MessageId message, Args... args) {
  const ObjRef next = RespondGetNext(self);
  return next ? Send(next, message, args...) : 0;
}

intptr_t NewMethod(uint32_t cls, MessageArgs) { return Retain(NewFrameworkObject(ClassId(cls))); }
intptr_t CloneMethod(uint32_t self, MessageArgs) {
  const ObjRef copy = ObjectClone(self);
  // The clone starts outside the chain; otherwise it would pass its input on to the original's
  // next responder.
  if (copy) RespondSetNext(copy, kNullObject);
  return copy;
}
intptr_t FalseMethod(uint32_t, MessageArgs) { return 0; }
intptr_t TrueMethod(uint32_t, MessageArgs) { return 1; }
intptr_t GetNextMethod(uint32_t self, MessageArgs) { return RespondGetNext(self); }
intptr_t SetNextMethod(uint32_t self, MessageArgs args) {
  RespondSetNext(self, args.Obj(0));
  return 0;
}
intptr_t KeyDownMethod(uint32_t self, MessageArgs args) { return PassOn(self, kMsgMRespKeyDown, args.Int(0)); }
intptr_t ModifiersChangedMethod(uint32_t self, MessageArgs args) {
  // The argument is cut to 16 bits before it is sent on, as the message carries a short.
  return PassOn(self, kMsgMRespModifiersChanged, int16_t(args.Int(0)));
}
intptr_t MouseDownMethod(uint32_t self, MessageArgs args) {
  return PassOn(self, kMsgMRespMouseDown, args.Ptr<MouseEvent>(0));
}
intptr_t MouseIdleMethod(uint32_t self, MessageArgs args) {
  return PassOn(self, kMsgMRespMouseIdle, args.Int(0), args.Int(1));
}
intptr_t MouseMovedMethod(uint32_t self, MessageArgs args) {
  return PassOn(self, kMsgMRespMouseMoved, int16_t(args.Int(0)), args.Int(1), args.Int(2));
}
intptr_t MouseUpMethod(uint32_t self, MessageArgs args) {
  return PassOn(self, kMsgMRespMouseUp, args.Int(0), args.Int(1));
}
intptr_t TryToPerformMethod(uint32_t self, MessageArgs args) {
  return TryToPerform(self, MessageId(args.Int(0)), args.Int(1), int16_t(args.Int(2)));
}
intptr_t StdMsgMethod(uint32_t self, MessageArgs args) {
  const ObjRef next = RespondGetNext(self);
  // Whatever non-zero answer the chain gives is reduced to 1.
  return next ? Send(next, kMsgMRespStdMsg, int16_t(args.Int(0))) != 0 : 0;
}

}  // namespace

ObjRef RespondGetNext(ObjRef responder) { return ObjRef(LoadU32Field(responder, kRespondNextOffset)); }

void RespondSetNext(ObjRef responder, ObjRef next) { StoreU32Field(responder, kRespondNextOffset, next); }

void InsertNextResponder(ObjRef responder, ObjRef other) {
  // The old link must be read before it is replaced. With first → last, inserting middle gives
  // middle → last, then first → middle; in the reverse order middle would become its own next. A
  // null `other` just cuts the chain after the responder.
  if (other) Send(other, kMsgMRespSetNext, RespondGetNext(responder));
  Send(responder, kMsgMRespSetNext, other);
}

bool TryToPerform(ObjRef responder, MessageId message, int32_t argument, int16_t shortArgument) {
  if (RespondsTo(responder, message)) {
    Send(responder, message, argument, int32_t(shortArgument));  // the short argument sign-extended
    // True means that a responder knew the message; what its method answered is not looked at.
    return true;
  }
  // Both the link and the offer go through messages rather than the stored field, so a class that
  // overrides either one is respected along the chain. The walk ends only at a null next, so the
  // links must not form a ring.
  const ObjRef next = ObjRef(Send(responder, kMsgMRespGetNext));
  return next && Send(next, kMsgMRespTryToPerform, message, argument, shortArgument) != 0;
}

// Registers the defaults that subclasses inherit or override. A responder refuses to be first
// responder unless its class says otherwise, but agrees to become or resign as one. Enter, exit
// and idle messages are answered with 0 here and not passed along the chain.
void InstallResponderMethods() {
  const ClassId c = kClassMRespond;
  DefineMethod(c, kMsgNew, NewMethod);
  DefineMethod(c, kMsgClone, CloneMethod);
  DefineMethod(c, kMsgMRespAcceptsFirstResponder, FalseMethod);
  DefineMethod(c, kMsgMRespBecomeFirstResponder, TrueMethod);
  DefineMethod(c, kMsgMRespGetNext, GetNextMethod);
  DefineMethod(c, kMsgMRespKeyDown, KeyDownMethod);
  DefineMethod(c, kMsgMRespModifiersChanged, ModifiersChangedMethod);
  DefineMethod(c, kMsgMRespMouseDown, MouseDownMethod);
  DefineMethod(c, kMsgMRespMouseIdle, MouseIdleMethod);
  DefineMethod(c, kMsgMRespMouseMoved, MouseMovedMethod);
  DefineMethod(c, kMsgMRespMouseEnter, FalseMethod);
  DefineMethod(c, kMsgMRespMouseExit, FalseMethod);
  DefineMethod(c, kMsgMRespMouseUp, MouseUpMethod);
  DefineMethod(c, kMsgMRespResignFirstResponder, TrueMethod);
  DefineMethod(c, kMsgMRespSetNext, SetNextMethod);
  DefineMethod(c, kMsgMRespTryToPerform, TryToPerformMethod);
  DefineMethod(c, kMsgMRespStdMsg, StdMsgMethod);
  DefineMethod(c, kMsgMRespIdle, FalseMethod);
}

}  // namespace ui::framework
