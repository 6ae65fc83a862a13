#include "app/documents/document_window.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "app/documents/app_facts.h"
#include "app/documents/documents.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/windows/palette_placement.h"
#include "ui/framework/windows/window.h"
#include "winapi/user.h"

namespace app::documents {
namespace {

constexpr int32_t kTitleBytes = 256;

struct Links {
  ObjRef parent = kNullObject;
  std::vector<ObjRef> children;
};

struct WindowState {
  std::map<ObjRef, Links> links;
  ObjRef list = kNullObject;  // retained
};

WindowState& WindowLinks() {
  static WindowState state;
  return state;
}

Method Inherited(MessageId message) { return LookupMethod(kClassZeruWindow, message); }

void PostWindowList() { PostAppFact(Fact::kWindowList, DocumentWindowList()); }

bool ModifierHeld(uint16_t bit) {
  const ObjRef app = ui::framework::TheApp();
  return app != kNullObject && RespondsTo(app, kMsgMAppGetModifiers) && (Send(app, kMsgMAppGetModifiers) & bit);
}

void AddChild(ObjRef window, ObjRef child) {
  if (child == kNullObject || child == window) return;
  auto& children = WindowLinks().links[window].children;
  if (std::find(children.begin(), children.end(), child) == children.end()) children.push_back(child);
}

void RemoveChild(ObjRef window, ObjRef child) {
  if (child == kNullObject || child == window) return;
  auto found = WindowLinks().links.find(window);
  if (found == WindowLinks().links.end()) return;
  auto& children = found->second.children;
  children.erase(std::remove(children.begin(), children.end(), child), children.end());
}

// Takes the window out of the list without letting the list's release free it: the window
// is being closed or freed by its own road.
void Unlist(ObjRef window) {
  const ObjRef list = WindowLinks().list;
  if (list == kNullObject || MListIndex(list, window) < 0) return;
  Retain(window);
  MListDelItem(list, window);
}

intptr_t NewMethod(uint32_t cls, MessageArgs) { return NewDocumentWindow(ClassId(cls), 0); }
intptr_t NewKindMethod(uint32_t cls, MessageArgs args) { return NewDocumentWindow(ClassId(cls), int16_t(args.Int(0))); }

intptr_t CloseMethod(uint32_t self, MessageArgs args) {
  TryWithFrame(
      [&] {
        const ObjRef parent = WinGetParent(self);
        WinSetParent(self, self);
        WinCloseAllKind(self, kClassQKWindow);
        if (parent != self && ModifierHeld(0x02)) WinCloseAllKind(parent, ObjectClass(self));
        Unlist(self);
        PostWindowList();
        if (ui::framework::FrameworkGlobals().keyWindow == self) {
          PostAppFact(Fact::kMainWindow, kNullObject);
          PostAppFact(Fact::kKeyView, kNullObject);
        }
      },
      [&](int16_t code, int32_t extra) {
        Inherited(kMsgMWinClose)(self, args);
        if (MListSize(DocumentWindowList()) == 0) EnableAppFacts(true);
        Failure(code, extra);
      });
  Inherited(kMsgMWinClose)(self, args);
  if (MListSize(DocumentWindowList()) == 0) EnableAppFacts(true);
  return 0;
}

intptr_t FreeMethod(uint32_t self, MessageArgs args) {
  const ObjRef parent = WinGetParent(self);
  if (parent != self && parent != kNullObject) RemoveChild(parent, self);
  for (auto& [window, links] : WindowLinks().links) {
    if (links.parent == self) links.parent = window;
  }
  WindowLinks().links.erase(self);
  Unlist(self);
  ForgetWindowDocument(self);
  return Inherited(kMsgFree)(self, args);
}

intptr_t SetTitleMethod(uint32_t self, MessageArgs args) {
  Inherited(kMsgMWinSetTitle)(self, args);
  const char* title = args.Ptr<const char>(0);
  for (ObjRef child : std::vector<ObjRef>(WindowLinks().links[self].children)) {
    if (RespondsTo(child, kMsgWinParentTitle)) Send(child, kMsgWinParentTitle, title);
  }
  PostWindowList();
  return 0;
}

intptr_t CompareMethod(uint32_t self, MessageArgs args) {
  const ObjRef other = args.Obj(0);
  if (!IsKindOf(other, kClassQKWindow)) return ObjectCompare(self, other);
  const std::string a = WindowTitle(self), b = WindowTitle(other);
  const int c = std::strcmp(a.c_str(), b.c_str());  // unsigned bytes: capitals first
  return c < 0 ? -1 : c > 0 ? 1 : ObjectCompare(self, other);
}

intptr_t BecomeKeyMethod(uint32_t self, MessageArgs args) {
  WithCleanupOnFailure([&] { Inherited(kMsgMWinBecomeKey)(self, args); }, [&] { Send(self, kMsgMWinClose); });
  EnableAppFacts(true);
  return 0;
}

intptr_t ResignKeyMethod(uint32_t self, MessageArgs args) {
  WithCleanupOnFailure([&] { Inherited(kMsgMWinResignKey)(self, args); }, [&] { Send(self, kMsgMWinClose); });
  EnableAppFacts(false);
  return 0;
}

intptr_t BecomeMainMethod(uint32_t self, MessageArgs args) {
  Inherited(kMsgMWinBecomeMain)(self, args);
  PostAppFact(Fact::kMainWindow, self);
  ui::framework::PalettesFollowMainWindow();
  return 0;
}

// The palettes are placed again at their offsets from the main window after a window moves or
// changes size.
template <MessageId message>
intptr_t ThenPalettesFollow(uint32_t self, MessageArgs args) {
  Inherited(message)(self, args);
  ui::framework::PalettesFollowMainWindow();
  return 0;
}

intptr_t Answer0(uint32_t, MessageArgs) { return 0; }
intptr_t GetParentMethod(uint32_t self, MessageArgs) { return WinGetParent(self); }
intptr_t SetParentMethod(uint32_t self, MessageArgs args) {
  WinSetParent(self, args.Obj(0));
  return 0;
}
intptr_t GetTopParentMethod(uint32_t self, MessageArgs args) { return WinGetTopParent(self, ClassId(args.Int(0))); }
intptr_t CloseAllKindMethod(uint32_t self, MessageArgs args) {
  WinCloseAllKind(self, ClassId(args.Int(0)));
  return 0;
}
intptr_t AddChildMethod(uint32_t self, MessageArgs args) {
  AddChild(self, args.Obj(0));
  return 0;
}
intptr_t RemoveChildMethod(uint32_t self, MessageArgs args) {
  RemoveChild(self, args.Obj(0));
  return 0;
}

}  // namespace

ObjRef DocumentWindowList() {
  if (WindowLinks().list == kNullObject)
    WindowLinks().list = Retain(NewMList(kClassMList, kClassQKWindow));
  return WindowLinks().list;
}

ObjRef NewDocumentWindow(ClassId cls, int16_t kind) {
  const ObjRef window = ui::framework::NewMWindow(cls, kind);
  WithCleanupOnFailure(
      [&] {
        WindowLinks().links[window].parent = window;
        if (!IsKindOf(window, kClassQKMainWindow)) {
          MListInsLast(DocumentWindowList(), window);
          PostWindowList();
        }
      },
      [&] {
        WindowLinks().links.erase(window);
        Unlist(window);
        Send(window, kMsgFree);
      });
  return window;
}

void WinSetParent(ObjRef window, ObjRef parent) {
  const ObjRef old = WinGetParent(window);
  WindowLinks().links[window].parent = parent;
  if (old != window && old != kNullObject) RemoveChild(old, window);
  if (parent != window && parent != kNullObject) AddChild(parent, window);
}

ObjRef WinGetParent(ObjRef window) {
  const auto found = WindowLinks().links.find(window);
  return found != WindowLinks().links.end() ? found->second.parent : window;
}

ObjRef WinGetTopParent(ObjRef window, ClassId cls) {
  ObjRef w = window;
  for (int depth = 0; depth < 64; ++depth) {
    if (cls != 0 && IsClass(w, cls)) return w;
    const ObjRef parent = WinGetParent(w);
    if (parent == w || parent == kNullObject) return w;
    w = parent;
  }
  return w;
}

void WinCloseAllKind(ObjRef window, ClassId cls) {
  const auto found = WindowLinks().links.find(window);
  if (found == WindowLinks().links.end()) return;
  for (ObjRef child : std::vector<ObjRef>(found->second.children)) {
    if (!IsKindOf(child, cls)) continue;
    WinSetParent(child, child);
    Send(child, kMsgMWinClose);
  }
}

void EachWindow(ClassId cls, WindowRoutine routine, void* data) {
  const ObjRef list = DocumentWindowList();
  std::vector<ObjRef> windows;
  for (int32_t i = 0; i < MListSize(list); ++i) {
    if (const ObjRef w = MListAt(list, i); w != kNullObject && IsKindOf(w, cls)) windows.push_back(w);
  }
  for (ObjRef w : windows) routine(w, data);
}

void WinEachChild(ObjRef window, WindowRoutine routine, void* data) {
  const auto found = WindowLinks().links.find(window);
  if (found == WindowLinks().links.end()) return;
  for (ObjRef child : std::vector<ObjRef>(found->second.children)) routine(child, data);
}

void RememberWindowPlacement(ObjRef window, int slot) {
  constexpr int kPlacementPreference = 66;
  constexpr int kSlotBytes = 12;
  constexpr int kSlots = 5;
  if (slot < 0 || slot >= kSlots) return;
  int32_t count = 0;
  EachWindow(ObjectClass(window), [](ObjRef, void* n) { ++*static_cast<int32_t*>(n); }, &count);
  HWND hwnd = ui::framework::WindowHandleOf(window);
  if (count != 1 || hwnd == nullptr || IsIconic(hwnd)) return;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(hwnd, &placement)) return;
  auto* record = static_cast<uint8_t*>(GetPrefPtr(kPlacementPreference));
  if (record == nullptr) return;
  uint8_t* p = record + slot * kSlotBytes;
  const RECT& r = placement.rcNormalPosition;
  const int16_t fields[] = {1, int16_t(r.left), int16_t(r.top)};
  std::memcpy(p, fields, sizeof fields);
  p[6] = placement.showCmd == SW_SHOWMAXIMIZED ? 1 : 0;
  p[7] = 0;
  const int16_t size[] = {int16_t(r.right - r.left), int16_t(r.bottom - r.top)};
  std::memcpy(p + 8, size, sizeof size);
}

std::string WindowTitle(ObjRef window) {
  char title[kTitleBytes + 4] = {};
  Send(window, kMsgMWinGetTitle, title);
  return title;
}

void SetWindowTitle(ObjRef window, const std::string& title) {
  char buffer[kTitleBytes + 4] = {};
  std::strncpy(buffer, title.c_str(), kTitleBytes - 1);
  Send(window, kMsgMWinSetTitle, buffer);
}

void InstallDocumentWindowMethods() {
  const ClassId c = kClassQKWindow;
  DefineMethod(c, kMsgNew, NewMethod);
  DefineMethod(c, kMsgNewMWindow, NewKindMethod);
  DefineMethod(c, kMsgMWinClose, CloseMethod);
  DefineMethod(c, kMsgFree, FreeMethod);
  DefineMethod(c, kMsgMWinSetTitle, SetTitleMethod);
  DefineMethod(c, kMsg_Compare, CompareMethod);
  DefineMethod(c, kMsgMWinBecomeKey, BecomeKeyMethod);
  DefineMethod(c, kMsgMWinResignKey, ResignKeyMethod);
  DefineMethod(c, kMsgMWinBecomeMain, BecomeMainMethod);
  for (const auto& [message, method] : {std::pair{kMsgMWinHasResized, &ThenPalettesFollow<kMsgMWinHasResized>},
                                        std::pair{kMsgMWinMoveTo, &ThenPalettesFollow<kMsgMWinMoveTo>},
                                        std::pair{kMsgMWinMoveBy, &ThenPalettesFollow<kMsgMWinMoveBy>},
                                        std::pair{kMsgMWinMoveTopLeftTo, &ThenPalettesFollow<kMsgMWinMoveTopLeftTo>}}) {
    DefineMethod(c, message, method);
  }
  DefineMethod(c, kMsgMWinCheckSize, Answer0);
  DefineMethod(c, kMsgWinGetParent, GetParentMethod);
  DefineMethod(c, kMsgWinSetParent, SetParentMethod);
  DefineMethod(c, kMsgWinGetTopParent, GetTopParentMethod);
  DefineMethod(c, kMsgWinCloseAllKind, CloseAllKindMethod);
  DefineMethod(c, kMsgWinAddChild, AddChildMethod);
  DefineMethod(c, kMsgWinRemoveChild, RemoveChildMethod);
  for (MessageId m : {kMsgFreeMemory, kMsgWinParentTitle, kMsgWinInvalidate, kMsgEdgeBecomeKey, kMsgEdgeResignKey}) {
    DefineMethod(c, m, ZeroMethod);
  }
}

void ResetDocumentWindows() {
  if (WindowLinks().list != kNullObject) {
    MListDelAll(WindowLinks().list);
    Release(WindowLinks().list);
  }
  WindowLinks() = WindowState{};
}

}  // namespace app::documents
