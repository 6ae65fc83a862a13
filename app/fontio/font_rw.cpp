/*
 * Reads and writes object graphs through streams and makes these functions reachable as messages
 * to a class. RegisterFontRWMethods ties each message to a small adapter, which unpacks the
 * arguments, calls the typed function and gives its result as an integer. Each read or write uses
 * an ObjectFilter of its own, so calls share no state here.
 */
#include "app/fontio/font_rw.h"

#include "app/fontio/ps_font_read.h"

#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/object_stream.h"
#include "runtime/io/stream_objects.h"

namespace fontio {
namespace {

constexpr int16_t kErrReadResourceMemory = -1100;

// A cancel is recognised by both values together: kErrNone with any other extra does not count,
// and FontRead turns it into none.
bool RaisedAgainByReaders(int16_t code, int32_t extra) {
  return (code == kErrNone && extra == kExtraCancel) || code == kErrNotEnoughMemory ||
         code == kErrReadResourceMemory;
}

// Class-level messages: the receiver is the class number, the arguments follow.
intptr_t CanReadMethod(uint32_t, MessageArgs a) { return CanRead(AsStream(a.Obj(0))) ? 1 : 0; }
intptr_t FontReadMethod(uint32_t, MessageArgs a) { return FontRead(AsStream(a.Obj(0))); }
intptr_t FontWriteMethod(uint32_t, MessageArgs a) {
  FontWrite(a.Obj(0), AsStream(a.Obj(1)));
  return 0;
}
intptr_t FontOpenMethod(uint32_t, MessageArgs a) { return FontOpen(a.Obj(0), a.Obj(1)); }
intptr_t FontWriteDBMethod(uint32_t, MessageArgs a) {
  FontWriteDB(a.Obj(0), a.Bool(1));
  return 0;
}
// Passes the stream object on as it is, where FontReadMethod first converts it with AsStream.
intptr_t PSFontReadMethod(uint32_t, MessageArgs a) { return PSFontReadFontRead(a.Obj(0)); }

}  // namespace

bool CanRead(const StreamRef& stream) {
  bool database = false;
  TryWithFrame(
      [&] {
        ObjectFilter filter;
        const ObjRef root = filter.FilerRead(stream);
        database = root != kNullObject && (IsKindOf(root, kClassQlmDoc) || IsKindOf(root, kClassOutlineFont));
        Release(root);
      },
      [](int16_t, int32_t) {});
  // Still false when the read failed, because the empty handler swallows the failure before the
  // assignment is reached.
  return database;
}

ObjRef FontRead(const StreamRef& stream) {
  ObjRef root = kNullObject;
  TryWithFrame(
      [&] {
        ObjectFilter filter;
        root = filter.FilerRead(stream);
      },
      [&](int16_t code, int32_t extra) {
        root = kNullObject;
        if (RaisedAgainByReaders(code, extra)) Failure(code, extra);
      });
  return root;
}

void FontWrite(ObjRef object, const StreamRef& stream) {
  ObjectFilter filter;
  // No frame is set up here, so a failure while writing reaches the caller.
  filter.FilerWrite(object, stream);
}

void RegisterFontRWMethods() {
  DefineMethod(kClassFontRW, kMsgCanRead, CanReadMethod);
  DefineMethod(kClassFontRW, kMsgFontRead, FontReadMethod);
  DefineMethod(kClassFontRW, kMsgFontWrite, FontWriteMethod);
  DefineMethod(kClassFontRW, kMsgFontOpen, FontOpenMethod);
  DefineMethod(kClassFontRW, kMsgFontWriteDB, FontWriteDBMethod);
  DefineMethod(kClassPSFontRead, kMsgFontRead, PSFontReadMethod);
}

}  // namespace fontio
