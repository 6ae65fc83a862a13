#include "framework_fakes.h"

#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"

namespace ui::framework::testing {
namespace {

std::string Name(const char* what, ObjRef obj) { return std::string(what) + " " + std::to_string(obj); }

intptr_t Record(const char* what, uint32_t self) {
  Calls().push_back(Name(what, self));
  return 0;
}

struct Row {
  ClassId cls;
  MessageId message;
  Method method;
};

const Row kFakeMethods[] = {
    {kClassMWindow, kMsg_MWinGetWindowHandle,
     [](uint32_t self, MessageArgs) { return reinterpret_cast<intptr_t>(Windows()[self].hwnd); }},
    {kClassMWindow, kMsgMWinGetFirstResponder,
     [](uint32_t self, MessageArgs) { return intptr_t(Windows()[self].firstResponder); }},
    {kClassMWindow, kMsgMWinGetHideOnDeactivate,
     [](uint32_t self, MessageArgs) { return intptr_t(Windows()[self].hideOnDeactivate); }},
    {kClassMWindow, kMsgMWinIsVisible, [](uint32_t self, MessageArgs) { return intptr_t(Windows()[self].visible); }},
    {kClassMWindow, kMsgMWinBecomeKey, [](uint32_t self, MessageArgs) { return Record("BecomeKey", self); }},
    {kClassMWindow, kMsgMWinResignKey, [](uint32_t self, MessageArgs) { return Record("ResignKey", self); }},
    {kClassMWindow, kMsgMWinBecomeMain, [](uint32_t self, MessageArgs) { return Record("BecomeMain", self); }},
    {kClassMWindow, kMsgMWinResignMain, [](uint32_t self, MessageArgs) { return Record("ResignMain", self); }},
    {kClassMWindow, kMsgMWinUpdate, [](uint32_t self, MessageArgs) { return Record("WinUpdate", self); }},
    {kClassMWindow, kMsgMRespIdle, [](uint32_t self, MessageArgs) { return Record("WinIdle", self); }},
    {kClassMWindow, kMsgMRespModifiersChanged,
     [](uint32_t self, MessageArgs args) {
       Calls().push_back("Modifiers " + std::to_string(args.Int(0)));
       return intptr_t(0);
     }},
    {kClassMMenu, kMsgMMenuBecomeActive,
     [](uint32_t self, MessageArgs) {
       SetMenuBar(self);
       return Record("MenuBecomeActive", self);
     }},
    {kClassMMenu, kMsgMMenuResignActive,
     [](uint32_t self, MessageArgs) {
       SetMenuBar(kNullObject);
       return Record("MenuResignActive", self);
     }},
    {kClassMMenu, kMsgMMenuUpdate, [](uint32_t self, MessageArgs) { return Record("MenuUpdate", self); }},
    {kClassMMenu, kMsgMMenuGetElement,
     [](uint32_t, MessageArgs args) -> intptr_t {
       const int id = args.Int(0);
       if (id >= 400 && id < 430) return 400;
       if (id >= 510 && id <= 512) return 510;
       return id;
     }},
    {kClassMMenu, kMsgMMenuGetItemByElement,
     [](uint32_t, MessageArgs args) -> intptr_t { return args.Int(0) == 510 ? 3 : 0; }},
};

}  // namespace

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

std::map<ObjRef, FakeWindow>& Windows() {
  static std::map<ObjRef, FakeWindow> windows;
  return windows;
}

std::vector<Performed>& PerformedActions() {
  static std::vector<Performed> performed;
  return performed;
}

std::vector<ObjRef>& KeptObjects() {
  static std::vector<ObjRef> kept;
  return kept;
}

ObjRef Keep(ObjRef obj) {
  KeptObjects().push_back(obj);
  return obj;
}

void FreeKept() {
  for (ObjRef obj : KeptObjects()) {
    if (IsLiveHandle(obj)) DisposeHandle(obj);
  }
  KeptObjects().clear();
}

void InstallFakes() {
  for (const Row& row : kFakeMethods) DefineMethod(row.cls, row.message, row.method);
  Calls().clear();
  Windows().clear();
  PerformedActions().clear();
}

void RemoveFakes() {
  for (const Row& row : kFakeMethods) DefineMethod(row.cls, row.message, nullptr);
  ImplementTestAction(false);
}

ObjRef NewFakeWindow(HWND hwnd, ObjRef firstResponder) {
  const ObjRef window = Keep(NewFrameworkObject(kClassMWindow));
  Windows()[window] = FakeWindow{hwnd, firstResponder};
  return window;
}

ObjRef NewFakeMenu() { return Keep(NewFrameworkObject(kClassMMenu)); }

void ImplementTestAction(bool on) {
  DefineMethod(kClassMView, kTestAction,
               on ? Method([](uint32_t self, MessageArgs args) -> intptr_t {
                 PerformedActions().push_back({self, args.Int(0), args.Int(1)});
                 return 0;
               })
                  : nullptr);
}

}  // namespace ui::framework::testing
