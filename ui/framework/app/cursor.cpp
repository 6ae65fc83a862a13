/*
 * Builds cursor objects, each holding a theme number, a resource number and a window-layer handle,
 * and makes one current when it is sent kMsgMCursorSet. The message handlers unpack their
 * arguments and pass creation and lookup on to the public functions, and MakeCursor fills every
 * new object. Named cursors share the dictionary in the framework state; code that uses it first
 * calls CursorClassInit, which makes it if it is absent. InstallCursorMethods ties the handlers to
 * the class.
 */
#include "ui/framework/app/cursor.h"

#include <string>

#include "runtime/collections/mstring.h"
#include "runtime/core/class_init.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/framework_state.h"
#include "winapi/resources.h"

namespace ui::framework {
namespace {

ObjRef MakeCursor(int32_t theme, uint16_t resource, HCURSOR handle) {
  const ObjRef cursor = NewFrameworkObject(kClassMCursor);
  StoreInstanceI32(cursor, kCursorThemeOffset, theme);
  StoreU16Field(cursor, kCursorResourceOffset, resource);
  // The field is four bytes, from offset 8 to kCursorSize 12, so it takes the low 32 bits of the
  // handle; CursorHandle widens them again with zeros.
  StoreU32Field(cursor, kCursorHandleOffset, uint32_t(reinterpret_cast<uintptr_t>(handle)));
  return cursor;
}

// The class initialiser: the named-cursor dictionary, made once and kept.
void CursorClassInit(ClassId) {
  ObjRef& dictionary = FrameworkGlobals().cursorDictionary;
  if (!dictionary) dictionary = Retain(ObjRef(SendToClass(kClassMDict, kMsgNew)));
}

intptr_t FindNamedMethod(uint32_t, MessageArgs args) {
  const char* name = args.Ptr<const char>(0);
  // A null name is answered here because a string_view cannot be built from a null pointer.
  return name ? FindMCursorNamed(name) : kNullObject;
}
intptr_t NewMethod(uint32_t, MessageArgs args) { return NewMCursor(uint16_t(args.Int(0))); }
intptr_t NewThemeMethod(uint32_t, MessageArgs args) { return NewMCursorTheme(args.Int(0)); }
intptr_t NewDataMethod(uint32_t, MessageArgs args) { return NewMCursorData(args.Ptr<HICON__>(0)); }
intptr_t GetMacMethod(uint32_t self, MessageArgs) { return LoadU16Field(self, kCursorResourceOffset); }
intptr_t GetThemeMethod(uint32_t self, MessageArgs) { return LoadInstanceI32(self, kCursorThemeOffset); }
intptr_t SetNameMethod(uint32_t self, MessageArgs args) {
  CursorClassInit(kClassMCursor);
  const ObjRef name = MakeName(args.Ptr<const char>(0));
  Send(FrameworkGlobals().cursorDictionary, kMsgMDictPut, name, self);
  Release(name);
  return 0;
}
intptr_t SetMethod(uint32_t self, MessageArgs) {
  SetCursor(CursorHandle(self));
  return 0;
}

}  // namespace

ObjRef FindMCursorNamed(std::string_view text) {
  CursorClassInit(kClassMCursor);
  const ObjRef dictionary = FrameworkGlobals().cursorDictionary;
  const ObjRef name = MakeName(text);
  ObjRef cursor = kNullObject;
  // A name that fails to load is not stored, so the next lookup tries the load again.
  if (Send(dictionary, kMsgMDictKnown, name)) {
    cursor = ObjRef(Send(dictionary, kMsgMDictGet, name));
  } else if (HCURSOR handle = LoadCursorA(nullptr, std::string(text).c_str())) {
    cursor = MakeCursor(kNoThemeCursor, kNoResourceCursor, handle);
    Send(dictionary, kMsgMDictPut, name, cursor);
  }
  Release(name);
  return cursor;
}

ObjRef NewMCursor(uint16_t resource) {
  // Only the loaded handle falls back to the arrow: the object still records 0, which is what
  // kMsg_GetMacCursor then returns.
  HCURSOR handle = LoadCursorW(nullptr, resource == 0 ? IDC_ARROW : MAKEINTRESOURCEW(resource));
  return MakeCursor(kNoThemeCursor, resource, handle);
}

// Carries only the theme number; CursorHandle returns null for it.
ObjRef NewMCursorTheme(int32_t theme) { return MakeCursor(theme, kNoResourceCursor, nullptr); }

ObjRef NewMCursorData(HCURSOR handle) { return MakeCursor(kNoThemeCursor, kNoResourceCursor, handle); }

HCURSOR CursorHandle(ObjRef cursor) {
  return reinterpret_cast<HCURSOR>(uintptr_t(LoadU32Field(cursor, kCursorHandleOffset)));
}

// Calls are not counted: after two calls with true, a single false brings back the default cursor.
void SetBusyCursor(bool on) {
  const ObjRef app = TheApp();
  if (!app) return;
  if (on) {
    ObjRef& busy = FrameworkGlobals().busyCursor;
    if (!busy) busy = Retain(NewMCursorData(LoadCursorW(nullptr, IDC_APPSTARTING)));
    Send(busy, kMsgMCursorSet);
    return;
  }
  if (const ObjRef cursor = ObjRef(Send(app, kMsgMAppDefaultCursor))) Send(cursor, kMsgMCursorSet);
}

void InstallCursorMethods() {
  const ClassId c = kClassMCursor;
  DefineMethod(c, kMsgFindMCursorNamed, FindNamedMethod);
  DefineMethod(c, kMsg_NewMCursor, NewMethod);
  DefineMethod(c, kMsg_NewMCursorTheme, NewThemeMethod);
  DefineMethod(c, kMsg_NewMCursorData, NewDataMethod);
  DefineMethod(c, kMsg_GetMacCursor, GetMacMethod);
  DefineMethod(c, kMsg_GetThemeCursor, GetThemeMethod);
  DefineMethod(c, kMsg_SetName, SetNameMethod);
  DefineMethod(c, kMsgMCursorSet, SetMethod);
  SetClassInitializer(c, CursorClassInit);
}

}  // namespace ui::framework
