// Control operators: exec, if, ifelse, repeat, for, loop, forall, stop, stopped, quit.
#include "postscript/executive.h"
#include "postscript/executive_state.h"
#include "postscript/ps_errors.h"
#include "postscript/ps_objects.h"
#include "postscript/ps_views.h"
#include "runtime/collections/dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

void RunProc(ObjRef executive, ObjRef proc) { XExecObject(executive, proc, true); }

void For(ObjRef executive) {
  OwnedRef proc(XPopObject(executive, kClassXProc));
  OwnedRef limit(XPopObject(executive, kClassXNumber));
  OwnedRef increment(XPopObject(executive, kClassXNumber));
  OwnedRef init(XPopObject(executive, kClassXNumber));
  const bool integers = IsKindOf(init, kClassXInteger) && IsKindOf(increment, kClassXInteger) &&
                        IsKindOf(limit, kClassXInteger);
  if (integers) {
    const int64_t step = XIntegerValue(increment), end = XIntegerValue(limit);
    // Counted in 64 bits, so a loop near the end of the 32-bit range still ends.
    for (int64_t i = XIntegerValue(init); step < 0 ? i >= end : i <= end; i += step) {
      XPushInteger(executive, static_cast<int32_t>(i));
      RunProc(executive, proc);
    }
    return;
  }
  const double step = NumGetReal(increment), end = NumGetReal(limit);
  for (double i = NumGetReal(init); step < 0 ? i >= end : i <= end; i += step) {
    XPushReal(executive, i);
    RunProc(executive, proc);
  }
}

struct ForAllContext {
  ObjRef executive;
  ObjRef proc;
};

intptr_t ForAllEntry(uint32_t key, uint32_t value, void* argument, ObjRef) {
  const auto* context = static_cast<ForAllContext*>(argument);
  XPushObject(context->executive, key);
  XPushObject(context->executive, value);
  RunProc(context->executive, context->proc);
  return 0;
}

void ForAll(ObjRef executive) {
  OwnedRef proc(XPopObject(executive, kClassXProc));
  OwnedRef container(XPopAny(executive));
  if (container.get() != kNullObject && RespondsTo(container, kMsgMDictForAll)) {
    // The walk copies every entry first.
    if (IsKindOf(container, kClassDict)) ChargeOperations(executive, DictGetCount(container));
    ForAllContext context{executive, proc};
    // The walk goes over a copy, so the procedure may change the dictionary.
    Send(container, kMsgMDictForAll, reinterpret_cast<void*>(&ForAllEntry), &context, 1);
    return;
  }
  const int32_t n = ContainerLength(container);
  for (int32_t i = 0; i < n && i < ContainerLength(container); ++i) {
    XPushNew(executive, ContainerGet(container, i));
    RunProc(executive, proc);
  }
}

}  // namespace

bool RunControlOperator(ObjRef executive, uint16_t code) {
  switch (code) {
    case 31: {  // exec
      OwnedRef obj(XPopAny(executive));
      XExecObject(executive, obj, true);
      return true;
    }
    case 34: {  // if
      OwnedRef proc(XPopObject(executive, kClassXProc));
      if (XPopBoolean(executive)) RunProc(executive, proc);
      return true;
    }
    case 35: {  // ifelse
      OwnedRef otherwise(XPopObject(executive, kClassXProc));
      OwnedRef then(XPopObject(executive, kClassXProc));
      RunProc(executive, XPopBoolean(executive) ? then.get() : otherwise.get());
      return true;
    }
    case 38: ForAll(executive); return true;
    case 43: SetRunning(executive, false); return true;
    case 69: Failure(kPsErrStop, 0); return true;
    case 70: {  // stopped
      OwnedRef obj(XPopAny(executive));
      bool stopped = false;
      TryWithFrame([&] { XExecObject(executive, obj, true); },
                   [&](int16_t failure, int32_t extra) {
                     if (failure != kPsErrStop) Failure(failure, extra);
                     SetLastFailure(0, 0);
                     stopped = true;
                   });
      XPushBoolean(executive, stopped);
      return true;
    }
    case 71: For(executive); return true;
    case 72: {  // repeat
      OwnedRef proc(XPopObject(executive, kClassXProc));
      const int32_t n = XPopInteger(executive);
      if (n < 0) Failure(kPsErrRange, 0);
      for (int32_t i = 0; i < n; ++i) RunProc(executive, proc);
      return true;
    }
    case 73: {  // loop: only a failure (stop, an error, the operation budget) ends it
      OwnedRef proc(XPopObject(executive, kClassXProc));
      for (;;) RunProc(executive, proc);
    }
    default: return false;
  }
}
