#include "ui/framework/controls/modal_window.h"

#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/window.h"

namespace ui::framework {
namespace {

// The message to the view when it answers it, then to each subview's tree in list order.
void TellTree(ObjRef view, MessageId message) {
  if (!view) return;
  if (RespondsTo(view, message)) Send(view, message);
  const ObjRef subviews = ViewSubviews(view);
  for (int32_t i = 0; subviews && i < MListSize(subviews); ++i) TellTree(MListAt(subviews, i), message);
}

ObjRef ContentView(ObjRef window) { return ObjRef(Send(window, kMsgMWinGetContentView)); }

intptr_t NewMethod(uint32_t cls, MessageArgs) { return NewModalWindow(ClassId(cls)); }
intptr_t MakeNoWindow(uint32_t, MessageArgs) { return 0; }

intptr_t BecomeKey(uint32_t self, MessageArgs a) {
  LookupMethod(kClassZeruWindow, kMsgMWinBecomeKey)(self, a);
  TellTree(ContentView(self), kMsgMViewBecomeKey);
  return 0;
}

intptr_t ResignKey(uint32_t self, MessageArgs a) {
  TellTree(ContentView(self), kMsgMViewResignKey);
  LookupMethod(kClassZeruWindow, kMsgMWinResignKey)(self, a);
  return 0;
}

}  // namespace

ObjRef NewModalWindow(ClassId cls) { return NewMWindow(cls, 0); }

void InstallModalWindowMethods() {
  DefineMethod(kClassModalWindow, kMsgNewModalWindow, NewMethod);
  DefineMethod(kClassModalWindow, kMsg_MWinMakeWindow, MakeNoWindow);
  DefineMethod(kClassModalWindow, kMsgMWinBecomeKey, BecomeKey);
  DefineMethod(kClassModalWindow, kMsgMWinResignKey, ResignKey);
}

}  // namespace ui::framework
