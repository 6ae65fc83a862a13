// Drives a document receiver by hand, as the library walk would: one font of a TrueType file,
// with the received font at hand and everything freed at the end.
#pragma once

#include "bridge/document_receiver.h"
#include "bridge/received_fonts.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/numeric/fixed.h"

namespace bridge::testing {

class ReceiverDriver {
 public:
  explicit ReceiverDriver(int32_t kind = 4, int32_t unitsPerEm = 1000) {
    receiver.Reset();
    receiver.BeginFileKind(kind);
    receiver.ListFonts(1, "Test");
    receiver.WantsFont(0);
    receiver.NewFont("Test Font");
    receiver.SetIntValue(1, unitsPerEm);
  }
  ~ReceiverDriver() {
    FreeReceivedFonts(receiver.GetResult());
    receiver.Reset();
  }
  ObjRef Font() const {
    const ObjRef result = receiver.GetResult();
    return result != kNullObject && ArrayGetCount(result) > 0 ? OidArrayGet(result, 0) : kNullObject;
  }
  ObjRef Char(int32_t number) const { return FontGetChar(Font(), number, nullptr, false); }

  ZT2QlmTransfer receiver;
};

inline double Real(ObjRef dict, uint16_t tag) { return FixedToDouble(TagReal(dict, tag)); }

}  // namespace bridge::testing
