// Window classes: registration by name or atom, class longs with pointer-sized extra slots.
#include "winapi/detail/state.h"
#include "winapi/detail/text.h"
#include "winapi/detail/window_internal.h"

using namespace winapi::detail;

namespace winapi::detail {

// Accepts a name or an atom and returns null when there is no such class. Atoms are searched for
// one by one because the table is keyed by folded name.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name) {
  auto& s = GetState();
  std::lock_guard lock(s.mutex);
  if (name == nullptr) return nullptr;
  if (IS_INTRESOURCE(name)) {
    const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    for (auto& [key, cls] : s.classes) {
      if (cls->atom == atom) return cls;
    }
    return nullptr;
  }
  auto it = s.classes.find(FoldName(name));
  if (it != s.classes.end()) return it->second;
  // A system class is registered when its name is first asked for. An atom cannot trigger this,
  // since the class has no atom before then.
  if (!RegisterSystemClass(name)) return nullptr;
  it = s.classes.find(FoldName(name));
  return it == s.classes.end() ? nullptr : it->second;
}

// True means the name is in the table, not that registration succeeded, which is why FindClass
// searches again. The folded argument is compared with the entries as written, so names in
// system_classes.def must already be in folded form.
bool RegisterSystemClass(LPCWSTR name) {
  struct SystemClass {
    std::u16string_view name;
    void (*registerClass)();
  };
  static constexpr SystemClass kSystemClasses[] = {
#define SYSTEM_CLASS(name, registerClass) {name, registerClass},
#include "winapi/system_classes.def"
#undef SYSTEM_CLASS
  };
  const std::u16string folded = FoldName(name);
  for (const SystemClass& c : kSystemClasses) {
    if (folded == c.name) {
      c.registerClass();
      return true;
    }
  }
  return false;
}

// Rounds up to whole four-byte units: 1 to 4 bytes give one slot, 5 give two and 10 give three.
int SlotsFor(int bytes) { return bytes <= 0 ? 0 : (bytes + 3) / 4; }

}  // namespace winapi::detail

// The class needs a nonempty string name, not an atom, and extra sizes that are not negative. The
// object is filled in before the mutex is taken; the duplicate test and the insertion then share
// one lock, so two threads cannot register the same name. Returns 0 on failure.
ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr || IS_INTRESOURCE(wc->lpszClassName) ||
      wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->lpszClassName[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  cls->name = wc->lpszClassName;
  cls->style = wc->style;
  cls->proc = wc->lpfnWndProc;
  cls->classExtraBytes = wc->cbClsExtra;
  cls->windowExtraBytes = wc->cbWndExtra;
  cls->classSlots = SlotsFor(wc->cbClsExtra);
  cls->windowSlots = SlotsFor(wc->cbWndExtra);
  cls->classExtra.assign(static_cast<std::size_t>(cls->classSlots), 0);
  cls->instance = wc->hInstance;
  cls->icon = wc->hIcon;
  cls->smallIcon = wc->hIconSm;
  cls->cursor = wc->hCursor;
  cls->background = wc->hbrBackground;
  if (wc->lpszMenuName != nullptr && !IS_INTRESOURCE(wc->lpszMenuName)) {
    // The text is copied so the caller may free its string. menuName points into that copy, so
    // menuNameText must not change while the class is in use.
    cls->menuNameText = wc->lpszMenuName;
    cls->menuName = cls->menuNameText.c_str();
  } else {
    cls->menuName = wc->lpszMenuName;
  }
  auto& s = GetState();
  std::lock_guard lock(s.mutex);
  auto key = FoldName(cls->name);
  // Folded names must be unique across the process: the same name under another instance is
  // refused too.
  if (s.classes.count(key) != 0) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  cls->atom = s.nextAtom++;
  s.classes[key] = cls;
  return cls->atom;
}

// Widens the structure, with no small icon, and leaves the checks to RegisterClassExW.
ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra,
                 wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName,
                 wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

// The instance plays no part. Removal takes the class out of the table, while shared pointers held
// elsewhere keep the object itself alive.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  auto cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Windows still share the class object, so it must stay findable until ReleaseTree has counted
  // the last of them out.
  if (cls->windowCount > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  auto& s = GetState();
  std::lock_guard lock(s.mutex);
  // Erases by the class's own name, because the argument may have been an atom.
  s.classes.erase(FoldName(cls->name));
  return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int count) {
  auto w = WindowToFill(hwnd, buffer);
  if (!w || count <= 0) return 0;
  // The count includes the terminator: with a count of 5, "Button" is cut to "Butt" and 4 is
  // returned.
  const auto n = std::min<std::size_t>(w->cls->name.size(), static_cast<std::size_t>(count - 1));
  std::copy_n(w->cls->name.begin(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

// Reads from the class, so every window of that class gives the same answer. Extra slots are
// indexed in steps of four bytes, as for window longs.
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
  auto w = OwnWindow(hwnd);
  if (!w) return 0;
  auto& c = *w->cls;
  if (index >= 0) {
    if (index % 4 != 0 || index / 4 >= c.classSlots) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    return static_cast<ULONG_PTR>(c.classExtra[static_cast<std::size_t>(index / 4)]);
  }
  switch (index) {
    case GCLP_MENUNAME: return reinterpret_cast<ULONG_PTR>(c.menuName);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.smallIcon);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.windowExtraBytes);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.classExtraBytes);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE: return c.style;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
}

// A change is seen by every window that shares the class. Returns the previous value, or 0 for an
// index that cannot be set.
ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  auto w = OwnWindow(hwnd);
  if (!w) return 0;
  auto& c = *w->cls;
  const ULONG_PTR old = GetClassLongPtrW(hwnd, index);
  if (index >= 0) {
    // GetClassLongPtrW has already recorded the error for such an index.
    if (index % 4 != 0 || index / 4 >= c.classSlots) return 0;
    c.classExtra[static_cast<std::size_t>(index / 4)] = value;
    return old;
  }
  switch (index) {
    case GCLP_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c.icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: c.smallIcon = reinterpret_cast<HICON>(value); break;
    // Affects windows created from now on; existing ones keep the procedure copied into them at
    // creation.
    case GCLP_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c.style = static_cast<UINT>(value); break;
    // Values that can be read but not replaced, such as GCL_CBWNDEXTRA, end up here.
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
  return old;
}

// Keeps the low 32 bits, so a class procedure needs the pointer-sized call on a 64-bit build.
DWORD GetClassLongW(HWND hwnd, int index) { return static_cast<DWORD>(GetClassLongPtrW(hwnd, index)); }
DWORD SetClassLongW(HWND hwnd, int index, LONG value) {
  return static_cast<DWORD>(SetClassLongPtrW(hwnd, index, value));
}
