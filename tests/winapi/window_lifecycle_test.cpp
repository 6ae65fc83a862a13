// Window classes, creation and destruction with their message order, window slots,
// properties and subclassing.
#include <vector>

#include "winapi_test_support.h"

namespace winapi_test {
namespace {

using Strings = std::vector<std::string>;

class WindowLifecycle : public WinapiTest {};

// A filter for Sequence, whose result follows the log; the order of the entries here has no
// effect.
const std::vector<UINT> kLifecycle = {WM_GETMINMAXINFO, WM_NCCREATE,   WM_CREATE,     WM_SIZE,
                                      WM_MOVE,          WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                                      WM_WINDOWPOSCHANGED, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,
                                      WM_SETFOCUS,      WM_KILLFOCUS,  WM_DESTROY,    WM_NCDESTROY,
                                      WM_ERASEBKGND};

// An overlapped window hears its size and place when it is first shown; a child or popup right
// after WM_CREATE. What a showing uncovers is erased at once, before WM_WINDOWPOSCHANGED.
TEST_F(WindowLifecycle, TopLevelWithChildCreatesAndDestroysInOrder) {
  HWND main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(rec().Sequence(kLifecycle),
            (Strings{"main:WM_GETMINMAXINFO", "main:WM_NCCREATE", "main:WM_CREATE", "main:WM_SHOWWINDOW",
                     "main:WM_WINDOWPOSCHANGING", "main:WM_ACTIVATEAPP", "main:WM_NCACTIVATE", "main:WM_ACTIVATE",
                     "main:WM_SETFOCUS", "main:WM_ERASEBKGND", "main:WM_WINDOWPOSCHANGED", "main:WM_SIZE",
                     "main:WM_MOVE"}));
  // Empties the log, so the next comparison starts with the child's first message. Names are kept,
  // as Clear drops only the recorded messages.
  rec().Clear();
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, main, 7);
  ASSERT_NE(child, nullptr);
  // The parent is absent from the expected list: creating and showing a child sends it none of the
  // filtered messages.
  EXPECT_EQ(rec().Sequence(kLifecycle),
            (Strings{"child:WM_NCCREATE", "child:WM_CREATE", "child:WM_SIZE", "child:WM_MOVE", "child:WM_SHOWWINDOW",
                     "child:WM_WINDOWPOSCHANGING", "child:WM_ERASEBKGND", "child:WM_WINDOWPOSCHANGED"}));
  EXPECT_EQ(GetParent(child), main);
  EXPECT_EQ(GetDlgItem(main, 7), child);
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetFocus(), main);

  rec().Clear();
  EXPECT_TRUE(DestroyWindow(main));
  // The window is hidden and loses activation and focus while it is still whole. WM_DESTROY then
  // goes from parent to child, but WM_NCDESTROY reaches the child first and the parent last. The
  // child gets no WM_KILLFOCUS because the focus was on main.
  EXPECT_EQ(rec().Sequence(kLifecycle),
            (Strings{"main:WM_WINDOWPOSCHANGING", "main:WM_WINDOWPOSCHANGED", "main:WM_NCACTIVATE", "main:WM_ACTIVATE",
                     "main:WM_ACTIVATEAPP", "main:WM_KILLFOCUS", "main:WM_DESTROY", "child:WM_DESTROY",
                     "child:WM_NCDESTROY", "main:WM_NCDESTROY"}));
  EXPECT_FALSE(IsWindow(main));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowLifecycle, CreateMessagesCarryTheCreationData) {
  int marker = 0;
  CREATESTRUCTW seen{};
  std::u16string title;
  // Hooks WM_CREATE for any window, because the handle is not known until CreateWindowExW has
  // returned and the message arrives before that.
  rec().anyWindow[WM_CREATE] = [&](HWND hwnd, UINT, WPARAM, LPARAM l) {
    seen = *reinterpret_cast<CREATESTRUCTW*>(l);
    // The structure copy holds just a pointer to the title, so the characters are copied while the
    // message is being handled.
    title = seen.lpszName;
    return LRESULT{0};
  };
  HWND w = CreateWindowExW(WS_EX_TOOLWINDOW, u"Rec", u"Title", WS_POPUP, 1, 2, 30, 40, nullptr, nullptr, nullptr,
                           &marker);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(seen.lpCreateParams, &marker);
  EXPECT_EQ(title, u"Title");
  EXPECT_EQ(seen.x, 1);
  EXPECT_EQ(seen.cy, 40);
  EXPECT_EQ(seen.dwExStyle, WS_EX_TOOLWINDOW);
  char16_t buffer[16];
  // The returned length leaves out the terminator: "Title" gives 5.
  EXPECT_EQ(GetWindowTextW(w, buffer, 16), 5);
  EXPECT_EQ(std::u16string(buffer), u"Title");
  EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(WindowLifecycle, NarrowCallsTakeUtf8) {
  // The title is six UTF-16 units but nine bytes of UTF-8: three for "Caf", two for the accented
  // letter, one for the space and three for the check mark. The narrow WM_GETTEXT below therefore
  // returns 9.
  HWND w = CreateWindowExA(0, "Rec", "Caf\xC3\xA9 \xE2\x9C\x93", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_NE(w, nullptr);
  char16_t wide[16];
  GetWindowTextW(w, wide, 16);
  EXPECT_EQ(std::u16string(wide), u"Caf\u00e9 \u2713");
  char narrow[16];
  EXPECT_EQ(SendMessageA(w, WM_GETTEXT, sizeof narrow, reinterpret_cast<LPARAM>(narrow)), 9);
  EXPECT_STREQ(narrow, "Caf\xC3\xA9 \xE2\x9C\x93");
  SendMessageA(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("\xC3\x9F"));
  EXPECT_EQ(SendMessageA(w, WM_GETTEXTLENGTH, 0, 0), 2);  // bytes of UTF-8
  // Finds the window by its new title, which shows that the narrow WM_SETTEXT was stored as one
  // wide character. The class name matches in spite of its case.
  EXPECT_EQ(FindWindowW(u"rec", u"\u00df"), w);
  // A short buffer gets the whole characters that fit, still terminated.
  char tiny[2];
  // Two bytes leave room for one byte of text beside the terminator. The only character needs two,
  // so nothing is copied and the result is 0.
  EXPECT_EQ(SendMessageA(w, WM_GETTEXT, sizeof tiny, reinterpret_cast<LPARAM>(tiny)), 0);
  EXPECT_EQ(tiny[0], 0);
}

TEST_F(WindowLifecycle, CreationFailsWhenTheProcedureRefuses) {
  // A result of -1 from WM_CREATE refuses a window that already exists, so it still goes through
  // WM_DESTROY and WM_NCDESTROY.
  rec().anyWindow[WM_CREATE] = [](HWND, UINT, WPARAM, LPARAM) { return LRESULT{-1}; };
  EXPECT_EQ(CreateWindowExW(0, u"Rec", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  // These windows are made without Make and never named, so they are logged as "?".
  EXPECT_EQ(rec().Sequence({WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
            (Strings{"?:WM_CREATE", "?:WM_DESTROY", "?:WM_NCDESTROY"}));
  rec().Clear();
  rec().anyWindow.clear();
  // Refusing at WM_NCCREATE stops creation earlier: WM_CREATE and WM_DESTROY are never sent, and
  // WM_NCDESTROY alone ends the window.
  rec().anyWindow[WM_NCCREATE] = [](HWND, UINT, WPARAM, LPARAM) { return LRESULT{0}; };
  EXPECT_EQ(CreateWindowExW(0, u"Rec", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(rec().Sequence({WM_CREATE, WM_DESTROY, WM_NCDESTROY}), (Strings{"?:WM_NCDESTROY"}));
}

TEST_F(WindowLifecycle, ATopLevelWindowRefusesAMenuArgumentThatIsNoMenu) {
  // The number 7 passed in the menu parameter. Its meaning depends on the style: a menu handle for
  // a top-level window, an identifier for a WS_CHILD window.
  const auto id = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(7));
  // Clears the last error, so the code checked below must come from this creation.
  SetLastError(0);
  EXPECT_EQ(CreateWindowExW(0, u"Rec", u"", WS_POPUP, 0, 0, 10, 10, nullptr, id, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
  // For a child the same argument is its identifier.
  HWND parent = CreateWindowExW(0, u"Rec", u"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, u"Rec", u"", WS_CHILD, 0, 0, 10, 10, parent, id, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetDlgCtrlID(child), 7);
  DestroyWindow(parent);
}

TEST_F(WindowLifecycle, ClassesAreFoundWithoutRegardToCaseAndRegisteredOnce) {
  // SetUp has already registered "Rec", so "rec" counts as the same class and is refused.
  WNDCLASSEXW wc{sizeof(wc), 0, DefWindowProcW, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"rec", nullptr};
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  HWND w = CreateWindowExW(0, u"REC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  char16_t name[32];
  // The name comes back as it was registered, not as "REC" was typed in the creation call.
  EXPECT_EQ(GetClassNameW(w, name, 32), 3);
  EXPECT_EQ(std::u16string(name), u"Rec");
  EXPECT_FALSE(UnregisterClassW(u"Rec", nullptr));  // a window still uses it
  EXPECT_EQ(CreateWindowExW(0, u"Nope", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  DestroyWindow(w);
  // With its last window destroyed the class can be unregistered, again under a different case.
  EXPECT_TRUE(UnregisterClassW(u"rEc", nullptr));
}

TEST_F(WindowLifecycle, ExtraSlotsHoldPointersAndRejectBadOffsets) {
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  int a = 0;
  int b = 0;
  // Two declared 4-byte slots, each wide enough for a pointer.
  EXPECT_EQ(SetWindowLongPtrW(w, 0, reinterpret_cast<LONG_PTR>(&a)), 0);
  // A return of 0 is the old value of the second slot, so storing the first pointer did not spill
  // into it, although a pointer may be wider than the four bytes between the offsets.
  EXPECT_EQ(SetWindowLongPtrW(w, 4, reinterpret_cast<LONG_PTR>(&b)), 0);
  EXPECT_EQ(GetWindowLongPtrW(w, 0), reinterpret_cast<LONG_PTR>(&a));
  EXPECT_EQ(GetWindowLongPtrW(w, 4), reinterpret_cast<LONG_PTR>(&b));
  // Zero is also a valid slot value, so the last error is what tells a refused offset from an
  // empty slot. With 8 extra bytes declared, offset 8 lies past the end and offset 2 falls inside
  // the first slot.
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(w, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  EXPECT_EQ(GetWindowLongPtrW(w, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  // Class slot 0 is shared by every window of the class.
  HWND other = Make("other", WS_POPUP, 0, 0, 10, 10);
  SetClassLongPtrW(w, 0, 1);
  EXPECT_EQ(GetClassLongPtrW(other, 0), 1u);
  // The class declares 4 extra bytes, so offset 0 is its one slot and offset 4 is out of range.
  EXPECT_EQ(GetClassLongPtrW(other, 4), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  SetWindowLongPtrW(w, GWLP_USERDATA, 99);
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 99);
}

TEST_F(WindowLifecycle, StyleChangesAreAnnounced) {
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  rec().Clear();
  // The border is added through the style word, and the window hears of it both before and after
  // the change.
  SetWindowLongW(w, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_BORDER));
  EXPECT_EQ(rec().Sequence({WM_STYLECHANGING, WM_STYLECHANGED}), (Strings{"w:WM_STYLECHANGING", "w:WM_STYLECHANGED"}));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE)), WS_POPUP | WS_BORDER);
}

TEST_F(WindowLifecycle, PropertiesByNameWithoutRegardToCase) {
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  int object = 0;
  EXPECT_TRUE(SetPropW(w, u"WIN_OBJ", &object));
  EXPECT_EQ(GetPropW(w, u"win_obj"), &object);
  // Removing a property returns the stored value; a second removal finds nothing and returns null.
  EXPECT_EQ(RemovePropW(w, u"WIN_OBJ"), &object);
  EXPECT_EQ(GetPropW(w, u"WIN_OBJ"), nullptr);
  EXPECT_EQ(RemovePropW(w, u"WIN_OBJ"), nullptr);
}

// Answers WM_USER + 5 itself and passes everything else to the procedure stored in the window's
// property. The property name must be spelled exactly as in the test that sets it, since this
// lookup is the link to the previous procedure.
LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, u"EditDefaultPocedure"));
  if (message == WM_USER + 5) return 42;
  return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

TEST_F(WindowLifecycle, SubclassingChainsToThePreviousProcedure) {
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  // Installing the new procedure returns the old one, which has to be stored in the property
  // before a message that SubclassProc forwards can arrive.
  auto previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
  EXPECT_EQ(previous, &CALLBACK_RecordingProc);
  SetPropW(w, u"EditDefaultPocedure", reinterpret_cast<HANDLE>(previous));
  rec().Clear();
  EXPECT_EQ(SendMessageW(w, WM_USER + 5, 0, 0), 42);
  EXPECT_EQ(rec().All().size(), 0u);  // answered by the subclass alone
  SendMessageW(w, WM_USER + 6, 0, 0);
  // This message is not answered by the subclass, so it travels through the stored procedure and
  // is recorded once.
  EXPECT_EQ(rec().Count("w", WM_USER + 6), 1);
}

TEST_F(WindowLifecycle, TreeLookupsAndEnumeration) {
  HWND main = Make("main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
  HWND a = Make("a", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main, 1);
  HWND b = Make("b", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main, 2);
  HWND a1 = Make("a1", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, a, 3);
  EXPECT_EQ(GetParent(a1), a);
  // Children are made at the bottom of the z-order: the first made is on top.
  EXPECT_EQ(winapi::headless::ZOrder(main), (std::vector<HWND>{a, b}));
  std::vector<HWND> found;
  EnumChildWindows(
      main,
      [](HWND h, LPARAM l) {
        // The callback must convert to a plain function pointer and so cannot capture; the
        // vector's address travels in the LPARAM instead. Returning TRUE keeps the enumeration
        // going.
        reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  // Each window is followed by its own descendants before the next sibling, so a1 comes between a
  // and b.
  EXPECT_EQ(found, (std::vector<HWND>{a, a1, b}));
  SetWindowTextW(b, u"bee");
  EXPECT_EQ(FindWindowExW(main, nullptr, u"Rec", u"bee"), b);
  // The search starts after a, and a null class and title match any window, so the next sibling is
  // found.
  EXPECT_EQ(FindWindowExW(main, a, nullptr, nullptr), b);
  // A popup's parent is its owner.
  HWND popup = Make("popup", WS_POPUP, 0, 0, 10, 10, a1);
  // The popup was given a1, which is a child window. A child cannot own, so its top-level ancestor
  // main becomes the owner.
  EXPECT_EQ(GetParent(popup), main);
  DestroyWindow(main);
  EXPECT_FALSE(IsWindow(popup));  // owned windows go with their owner
}

}  // namespace
}  // namespace winapi_test
