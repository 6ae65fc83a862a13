#include <cstring>

#include "framework_fakes.h"
#include "framework_test_env.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/app/tool_globals.h"
#include "ui/framework/canvas/geometry_helpers.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/views/number_parsers.h"
#include "winapi/headless.h"
#include "winapi/controls/listview.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/gdi.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {

constexpr Fixed F(double v) { return Fixed(v * 65536); }

TEST(GeometryHelpers, PixelAndFixedRectangles) {
  EXPECT_EQ(FixedRectFromClientRect(F(100), RECT{10, 20, 30, 60}), (Rect{F(10), F(40), F(30), F(80)}));
  EXPECT_EQ(FixedRectFromRect(RECT{1, 2, 3, 4}), (Rect{F(1), F(4), F(3), F(2)}));
  EXPECT_EQ(FixedPointFromInts(-3, 7), (FixedPoint{F(-3), F(7)}));
  EXPECT_EQ(FixedPointFromClient(F(100), 5, 30), (FixedPoint{F(5), F(70)}));
  struct Case {
    Rect fixed;
    RECT pixels;
  };
  const Case cases[] = {
      {{F(1.5), F(-1.5), F(10), F(20)}, {2, -2, 10, 20}},     // halves away from zero
      {{F(30), F(80), F(10), F(40)}, {10, 40, 30, 80}},       // corners swapped
      {{F(-2.49), F(0.5), F(-0.5), F(0.49)}, {-2, 0, -1, 1}},
  };
  for (const Case& c : cases) {
    const RECT r = RectFromFixedRect(c.fixed);
    EXPECT_EQ(std::make_tuple(r.left, r.top, r.right, r.bottom),
              std::make_tuple(c.pixels.left, c.pixels.top, c.pixels.right, c.pixels.bottom));
  }
  const RECT client = ClientRectFromFixedRect(100, Rect{F(10), F(40), F(30), F(80)});
  EXPECT_EQ(std::make_tuple(client.left, client.top, client.right, client.bottom), std::make_tuple(10, 20, 30, 60));
  const RECT atFixed = ClientRectFromFixedRectAtFixedHeight(F(100), Rect{F(10), F(40), F(30), F(80)});
  EXPECT_EQ(atFixed.top, 20);
  const POINT p = ClientPointFromFixed(F(100), F(5.5), F(30));
  EXPECT_EQ(std::make_pair(p.x, p.y), std::make_pair(6, 70));
  EXPECT_FALSE(ScreenRectToClient(nullptr, nullptr));
}

TEST(GeometryHelpers, RectanglesOrderTheirCornersAndSegmentsKeepInsideARectangle) {
  struct Order {
    Rect in, out;
  };
  const Order orders[] = {
      {{5, 6, 1, 2}, {1, 2, 5, 6}}, {{1, 6, 5, 2}, {1, 2, 5, 6}}, {{1, 2, 5, 6}, {1, 2, 5, 6}}, {{3, 3, 3, 3}, {3, 3, 3, 3}}};
  for (const Order& o : orders) {
    Rect r = o.in;
    OrderRect(r);
    EXPECT_EQ(r, o.out) << o.in.left << "," << o.in.top;
  }
  // Ends beyond the rectangle go to its nearer edge along the axis asked; the other axis stays.
  struct Keep {
    POINT a, b;
    bool alongX, kept;
    POINT aOut, bOut;
  };
  const RECT box{10, 20, 110, 120};
  const Keep keeps[] = {
      {{50, 5}, {60, 200}, false, true, {50, 20}, {60, 120}},
      {{50, 30}, {60, 40}, false, true, {50, 30}, {60, 40}},
      {{50, 5}, {60, 10}, false, false, {50, 5}, {60, 10}},        // both above
      {{50, 130}, {60, 125}, false, false, {50, 130}, {60, 125}},  // both below
      {{0, 500}, {200, -5}, true, true, {10, 500}, {110, -5}},
      {{0, 50}, {5, 60}, true, false, {0, 50}, {5, 60}},           // both left
  };
  for (const Keep& k : keeps) {
    POINT a = k.a, b = k.b;
    EXPECT_EQ(KeepSegmentInsideRect(a, b, box, k.alongX), k.kept) << k.a.x << "," << k.a.y;
    EXPECT_TRUE(a.x == k.aOut.x && a.y == k.aOut.y && b.x == k.bOut.x && b.y == k.bOut.y) << k.a.x << "," << k.a.y;
  }
}

TEST(GeometryHelpers, PixelsBeyondTheFixedRangeSaturate) {
  constexpr Fixed kMax = kFixedMax, kMin = kFixedMin;
  struct Case {
    RECT pixels;
    Rect fixed;
  };
  const Case cases[] = {
      {{32767, -32768, 0, 0}, {F(32767), F(0), F(0), F(-32768)}},
      {{32768, 0, -32769, 0}, {kMax, F(0), kMin, F(0)}},  // would wrap to the opposite sign
      {{INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN}, {kMin, kMin, kMax, kMax}},
  };
  for (const Case& c : cases) EXPECT_EQ(FixedRectFromRect(c.pixels), c.fixed) << c.pixels.left;
  EXPECT_EQ(FixedPointFromInts(40000, -40000), (FixedPoint{kMax, kMin}));
  EXPECT_EQ(FixedPointFromClient(F(100), 40000, 40000), (FixedPoint{kMax, F(100) - kMax}));
  EXPECT_EQ(FixedPointFromClient(kMax, 0, -32768), (FixedPoint{0, kMax}));  // the flip itself saturates
  EXPECT_EQ(FixedPointFromClient(F(-30000), 0, 32000), (FixedPoint{0, kMin}));
}

TEST(NumberParsers, NumberLists) {
  struct Case {
    const char* text;
    bool limited;
    bool failed;
    std::vector<int16_t> values;  // the entries before the first empty one
  };
  const Case cases[] = {
      {"12, 9,24", false, false, {9, 12, 24}},
      {"12,12", false, true, {12}},
      {"12;14", false, true, {}},
      {"300", true, true, {}},
      {"12345", false, true, {}},
      {"12,", true, true, {12}},
      {"12,", false, false, {0, 12}},
      {"-7, 3-5", false, false, {-7, 3}},
      {"255,1", true, false, {1, 255}},
  };
  for (const Case& c : cases) {
    int16_t values[10];
    int count = -1;
    EXPECT_EQ(ParseNumberList(c.text, values, &count, c.limited), c.failed) << c.text;
    const std::vector<int16_t> got(values, values + std::max(count, 0));
    EXPECT_EQ(got, c.values) << c.text;
  }
  int16_t untouched[3] = {1, 2, 3};
  int count = 42;
  EXPECT_TRUE(ParseNumberList("", untouched, &count, false));
  EXPECT_EQ(count, 42);
  EXPECT_EQ(untouched[0], 1);
}

TEST(NumberParsers, NumbersThatDoNotFitAreReported) {
  int16_t values[3];
  int count = 0;
  std::vector<int16_t> dropped;
  // Three places: the first two take insertions, a smaller number pushes the last one out
  // and a larger one finds no place.
  EXPECT_TRUE(ParseNumberList("5,3,4,1,9", values, &count, false, &dropped));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::vector<int16_t>(values, values + 3), (std::vector<int16_t>{1, 3, 4}));
  EXPECT_EQ(dropped, (std::vector<int16_t>{5, 9}));
  dropped.clear();
  EXPECT_FALSE(ParseNumberList("5,3", values, &count, false, &dropped));
  EXPECT_TRUE(dropped.empty());
}

TEST(NumberParsers, RadixNumbers) {
  struct Case {
    const char* text;
    bool fails;
    int32_t value;
  };
  const Case cases[] = {
      {"16#FF", false, 255},     {"8#17", false, 15},          {"2#102", true, 0},
      {"10#9A", true, 0},        {"36#Z", false, 35},          {"36#p", false, 25},
      {"36#zz", false, 35 * 36 + 35},                          {"16#FFFFFFFF", false, -1},
      {"16#100000000", true, 0}, {"1x#1", true, 0},            {"255", false, 0},
      {"16#", false, 0},         {"16#G", true, 0},            {"36#ZZZZZZZ", true, 0},
  };
  for (const Case& c : cases) {
    int16_t caught = 0;
    int32_t value = 0;
    TryWithFrame([&] { value = ParseRadixNumber(c.text); }, [&](int16_t code, int32_t) { caught = code; });
    EXPECT_EQ(caught, c.fails ? kErrBadRadixNumber : 0) << c.text;
    if (!c.fails) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

using Placement = FrameworkTest;

HWND NewTopWindow(int x, int y, int w, int h) {
  // Registered again for every test: the window layer forgets its classes between tests.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"PlacementTest";
  RegisterClassExW(&wc);
  return CreateWindowExW(0, u"PlacementTest", u"", WS_POPUP, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(Placement, RememberedPositions) {
  winapi::headless::SetScreenSize(1000, 800);
  uint8_t table[60 * 6] = {};
  intptr_t restore = 1;
  SetPreferenceStore({[&](int n) -> intptr_t { return n == 11 ? restore : 0; },
                      [&](int n) -> void* { return n == 2 ? table : nullptr; }, nullptr});
  HWND dialog = NewTopWindow(100, 50, 200, 100);
  RememberWindowPosition(dialog, 146);
  EXPECT_EQ(table[0] | table[1] << 8, 146);
  EXPECT_EQ(table[2] | table[3] << 8, 100);
  EXPECT_EQ(table[4] | table[5] << 8, 50);
  // Sixty other keys in use: a 61st is not stored.
  for (int i = 0; i < 60; ++i) table[i * 6] = uint8_t(i + 1), table[i * 6 + 1] = 1;
  RememberWindowPosition(dialog, 999);
  for (int i = 0; i < 60; ++i) EXPECT_NE(table[i * 6] | table[i * 6 + 1] << 8, 999);
  // A remembered position puts the dialog back; one that leaves at most 10 pixels on the
  // desktop is ignored (and the dialog is not centred either).
  std::memset(table, 0, sizeof table);
  table[0] = 146, table[2] = 30, table[4] = 40;
  PlaceWindow(dialog, 146);
  RECT r;
  GetWindowRect(dialog, &r);
  EXPECT_EQ(std::make_pair(r.left, r.top), std::make_pair(30, 40));
  table[2] = 0xF6, table[3] = 0x03;  // 1014: 10 pixels left on the desktop
  PlaceWindow(dialog, 146);
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.left, 30);
  // Not remembered (or not restoring): centred over the parent, here the desktop.
  restore = 0;
  PlaceWindow(dialog, 146);
  GetWindowRect(dialog, &r);
  EXPECT_EQ(std::make_pair(r.left, r.top), std::make_pair(400, 350));
  HWND other = NewTopWindow(0, 0, 100, 100);
  EXPECT_TRUE(CentreWindowOver(dialog, other));
  GetWindowRect(dialog, &r);
  EXPECT_EQ(std::make_pair(r.left, r.top), std::make_pair(-50, 0));
  EXPECT_EQ(CentreWindowOver(nullptr, other), 0);
}

TEST(PlacementHelpers, ScrollCodesAndListNotifications) {
  const ScrollState s{0, 100, 10, 50, 77};
  const std::pair<int, int> cases[] = {{kScrollLineUp, 49},   {kScrollLineDown, 51},     {kScrollPageUp, 40},
                                       {kScrollPageDown, 60}, {kScrollThumbTrack, 77},   {kScrollTop, 0},
                                       {kScrollBottom, 100},  {kScrollThumbPosition, 50}, {kScrollEnd, 50}};
  for (auto [code, pos] : cases) EXPECT_EQ(ScrollPositionForCode(s, code), pos) << code;
  ListItemChanges changes{};
  ApplyListNotification(changes, ListNotification::kItemChanged, kListItemSelected, 0, true);
  EXPECT_EQ(std::make_tuple(changes.selected, changes.deselected, changes.selectionChanged),
            std::make_tuple(1, 0, 1));
  changes = {};
  ApplyListNotification(changes, ListNotification::kItemChanged, 0, kListItemSelected, false);
  EXPECT_EQ(std::make_tuple(changes.selected, changes.deselected, changes.selectionChanged),
            std::make_tuple(0, 1, 1));
  changes = {};
  ApplyListNotification(changes, ListNotification::kDeleteItem, 0, 0, true);
  ApplyListNotification(changes, ListNotification::kInsertItem, 0, 0, true);
  ApplyListNotification(changes, ListNotification::kOther, kListItemSelected, 0, true);
  EXPECT_EQ(std::make_tuple(changes.removed, changes.added, changes.selected), std::make_tuple(1, 1, 0));
}

LRESULT CALLBACK ListParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) return ListItemNotify(hwnd, message, wParam, lParam, nullptr);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A list dialog item's filter turns its list view's notifications into the change flags kept
// as the list's window data: an insertion, a selection, a deselection by a click beside every
// item, a deletion. A list without the record is passed by.
TEST_F(Placement, ListNotificationsSetTheFlagsKeptWithTheList) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ListParentProc;
  wc.lpszClassName = u"ListParent";
  RegisterClassExW(&wc);
  HWND parent = CreateWindowExW(0, u"ListParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300, 200, parent,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = 200;
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  const auto insert = [&] {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<LPWSTR>(u"row");
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  };
  const auto select = [&](bool selected) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = selected ? LVIS_SELECTED : 0;
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  };
  insert();  // no record yet: nothing to set
  ListItemChanges changes{};
  SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&changes));
  const auto flags = [&] {
    const auto now = std::make_tuple(changes.removed, changes.added, changes.deselected, changes.selected,
                                     changes.selectionChanged);
    changes = {};
    return now;
  };
  insert();
  EXPECT_EQ(flags(), std::make_tuple(0, 1, 0, 0, 0));
  select(true);
  EXPECT_EQ(flags(), std::make_tuple(0, 0, 0, 1, 1));
  winapi::headless::MoveMouse(list, 250, 190);  // beside every item
  select(false);
  EXPECT_EQ(flags(), std::make_tuple(0, 0, 1, 0, 1));
  SendMessageW(list, LVM_DELETEITEM, 0, 0);
  EXPECT_EQ(flags(), std::make_tuple(1, 0, 0, 0, 0));
  SetWindowLongPtrW(list, GWLP_USERDATA, 0);
  DestroyWindow(parent);
}

TEST_F(Placement, ScrollBarStepsAndTextWidthsGoThroughTheWindowLayer) {
  HWND window = NewTopWindow(0, 0, 300, 200);
  HWND bar = CreateWindowExW(0, u"SCROLLBAR", nullptr, WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 0, 200, 16, window,
                             nullptr, nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = 100;
  info.nPage = 10;
  info.nPos = 50;
  SetScrollInfo(bar, SB_CTL, &info, FALSE);
  const std::pair<int, int> steps[] = {{kScrollPageDown, 60}, {kScrollLineUp, 59}, {kScrollThumbPosition, 59},
                                       {kScrollBottom, 91}, {kScrollTop, 0}};
  for (auto [code, pos] : steps) {
    ScrollBarStep(bar, static_cast<int16_t>(code));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), pos) << "code " << code << " (the control clamps the bottom)";
  }
  EnableWindow(bar, FALSE);
  EXPECT_EQ(ScrollBarStep(bar, kScrollPageDown), 0);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0) << "a disabled bar does not move";

  HDC dc = GetDC(window);
  const int one = TextWidthInDC(dc, "Quill"), two = TextWidthInDC(dc, "QuillQuill");
  EXPECT_GT(one, 0);
  EXPECT_NEAR(two, 2 * one, 2);
  EXPECT_EQ(TextWidthInDC(dc, nullptr), 0);
  ReleaseDC(window, dc);
  DestroyWindow(window);
}

using Cursors = FrameworkTest;

TEST_F(Cursors, NamedCursorsAreLoadedOnce) {
  const ObjRef ibeam = FindMCursorNamed("IBeam");
  ASSERT_NE(ibeam, kNullObject);
  EXPECT_EQ(FindMCursorNamed("IBeam"), ibeam);
  EXPECT_EQ(ObjRef(SendToClass(kClassMCursor, kMsgFindMCursorNamed, "IBeam")), ibeam);
  EXPECT_EQ(FindMCursorNamed("Nothing"), kNullObject);
  EXPECT_EQ(FindMCursorNamed("Nothing"), kNullObject);
  EXPECT_EQ(Send(ibeam, kMsg_GetMacCursor), 0xFFFF);
  EXPECT_EQ(Send(ibeam, kMsg_GetThemeCursor), -1);
  Send(ibeam, kMsgMCursorSet);
  EXPECT_EQ(winapi::headless::Cursor(), CursorHandle(ibeam));
}

TEST_F(Cursors, ToolGlobalsHoldTheCurToolNameAndTheArrowCursor) {
  EXPECT_EQ(ArrowCursor(), kNullObject);
  InitToolGlobals();
  ASSERT_NE(ArrowCursor(), kNullObject);
  EXPECT_EQ(ArrowCursor(), FindMCursorNamed("arrow"));
  const ObjRef name = MakeName("CurTool");
  EXPECT_EQ(CurToolName(), name);  // the interned atom the editor posts its tool under
  Release(name);
  InitToolGlobals();
  EXPECT_EQ(ArrowCursor(), FindMCursorNamed("arrow"));
  ResetToolGlobals();
  EXPECT_EQ(CurToolName(), kNullObject);
}

TEST_F(Cursors, NumberedThemeAndBusyCursors) {
  const ObjRef arrow = Keep(ObjRef(SendToClass(kClassMCursor, kMsg_NewMCursor, 0)));
  EXPECT_EQ(CursorHandle(arrow), LoadCursorW(nullptr, IDC_ARROW));
  const ObjRef numbered = Keep(NewMCursor(140));
  EXPECT_NE(CursorHandle(numbered), nullptr);
  EXPECT_EQ(Send(numbered, kMsg_GetMacCursor), 140);
  const ObjRef theme = Keep(NewMCursorTheme(7));
  EXPECT_EQ(Send(theme, kMsg_GetThemeCursor), 7);
  EXPECT_EQ(CursorHandle(theme), nullptr);
  Send(numbered, kMsg_SetName, "Numbered");
  EXPECT_EQ(FindMCursorNamed("Numbered"), numbered);

  SetBusyCursor(true);  // no application: nothing happens
  EXPECT_EQ(winapi::headless::Cursor(), nullptr);
  DefineMethod(kClassZeruApp, kMsgMAppDefaultCursor, [](uint32_t, MessageArgs) -> intptr_t {
    return FindMCursorNamed("IBeam");
  });
  SetTheApp(Keep(ObjRef(SendToClass(kClassZeruApp, kMsgNew))));
  SetBusyCursor(true);
  const HCURSOR busy = winapi::headless::Cursor();
  EXPECT_EQ(busy, LoadCursorW(nullptr, IDC_APPSTARTING));
  SetBusyCursor(false);
  EXPECT_EQ(winapi::headless::Cursor(), CursorHandle(FindMCursorNamed("IBeam")));
  SetBusyCursor(true);
  EXPECT_EQ(winapi::headless::Cursor(), busy);
  DefineMethod(kClassZeruApp, kMsgMAppDefaultCursor, nullptr);
}

}  // namespace
}  // namespace ui::framework::testing
