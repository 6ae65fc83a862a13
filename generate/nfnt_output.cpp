#include "generate/nfnt_output.h"

#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"
#include "runtime/core/pending_service.h"

namespace generate {
namespace {

// Reported as a missing service rather than as a memory shortage: nothing can be retried.
intptr_t NotSupportedMethod(uint32_t, MessageArgs) {
  PendingService("Mac bitmap font resources (NFNT) are not supported", "no part of this program");
  return 0;
}

}  // namespace

void InstallNFNTMethods() {
  DefineMethod(kClassNFNT, kMsgGenerateFont, NotSupportedMethod);
  DefineMethod(kClassNFNT, kMsgFontWrite, NotSupportedMethod);
}

}  // namespace generate
