// Outside EPS text through the EPS reader: the built-in prolog, the creator comments, the
// artwork's operators and the skipped data after `filter`, in a restricted executive with a
// small budget. Every input must end, with a path or a failure, and never crash.
#include <cstddef>
#include <cstdint>

#include "app/shell/resource_lists.h"
#include "model/document/doc_manager.h"
#include "model/hints/hints.h"
#include "postscript/eps/eps_executive.h"
#include "postscript/executive.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/stream_objects.h"
#include "runtime/numeric/xform.h"

namespace {

// Operations one input may cost: enough for loops and procedures, small enough to stay fast.
constexpr int64_t kOperationBudget = 20000;
constexpr int32_t kPointLimit = 5000;

void SetUpOnce() {
  static const bool ready = [] {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterStreamClasses();
    RegisterHintClasses();
    RegisterEPSClasses();
    InternTagNames();
    graphics::GInit(32);
    app::shell::InstallResourceLists();
    return true;
  }();
  (void)ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  auto memory = std::make_shared<HeapStream>();
  int32_t n = static_cast<int32_t>(size);
  memory->Write(n, data);
  memory->SetPosition(0);
  OwnedRef executive(Retain(NewEPSExecutive()));
  SetOperationBudget(executive, kOperationBudget);
  ObjRef style = kNullObject;
  ObjRef path = kNullObject;
  Rect target{0, 0, 750 << 16, 750 << 16};
  TryWithFrame([&] { path = XReadEPS(executive, memory, &style, target, kPointLimit); },
               [](int16_t, int32_t) {});
  if (path != kNullObject) SendFree(path);
  if (style != kNullObject) SendFree(style);
  XecutiveTearDown(executive);
  // The application's graphics state is as it was.
  if (graphics::GSaveDepth() != 0) __builtin_trap();
  return 0;
}
