// Tool windows and palettes on the real window layer with a small fact source standing in for
// the application's blackboard: the window follows "KeyViewType" and "ToolWinVisible", the
// palette's cells follow clicks, drags and the current tool, and the main frame shows two
// documents beside a palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "framework_fakes.h"
#include "framework_test_env.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/io/mfile.h"
#include "tests/support/test_files.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/framework_context.h"
#include "ui/framework/services/clipboard.h"
#include "ui/framework/views/palette.h"
#include "ui/framework/views/palette_layout.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/main_frame.h"
#include "ui/framework/windows/palette_placement.h"
#include "ui/framework/windows/tool_window.h"
#include "ui/framework/windows/window.h"
#include "winapi/backend/backend.h"
#include "winapi/clipboard.h"
#include "winapi/headless.h"
#include "winapi/mdi.h"
#include "winapi/memory_stream.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {

namespace hl = winapi::headless;

constexpr int kTestPalette = 300;

// The fact source: values by key, and the receivers asking for each key.
struct Facts {
  std::map<ObjRef, ObjRef> values;
  std::vector<std::tuple<ObjRef, ObjRef, MessageId>> requests;  // key, receiver, message
  std::vector<std::string> toolCalls;
  std::map<ObjRef, int16_t> toolNumbers;
};
Facts* facts = nullptr;

void Post(ObjRef key, ObjRef value) {
  facts->values[key] = value;
  const auto requests = facts->requests;
  for (const auto& [k, receiver, message] : requests) {
    if (k == key) Send(receiver, message, key, value);
  }
}

intptr_t PeekMethod(uint32_t, MessageArgs a) {
  const auto it = facts->values.find(a.Obj(0));
  *a.Ptr<ObjRef>(1) = it == facts->values.end() ? kNullObject : it->second;
  return it != facts->values.end();
}
intptr_t PostMethod(uint32_t, MessageArgs a) {
  Post(a.Obj(0), a.Obj(1));
  return 0;
}
intptr_t AddMethod(uint32_t, MessageArgs a) {
  facts->requests.emplace_back(a.Obj(0), a.Obj(1), MessageId(a.Int(2)));
  return 0;
}
intptr_t RemoveMethod(uint32_t, MessageArgs a) {
  std::erase_if(facts->requests, [&](const auto& r) { return std::get<0>(r) == a.Obj(0) && std::get<1>(r) == a.Obj(1); });
  return 0;
}
intptr_t BoardMethod(uint32_t self, MessageArgs) { return self; }
intptr_t SetToolMethod(uint32_t, MessageArgs a) {
  Post(FactKey("CurTool"), a.Obj(0));
  return 0;
}
intptr_t EditParms(uint32_t self, MessageArgs) {
  facts->toolCalls.push_back("edit " + std::to_string(facts->toolNumbers[self]));
  return 0;
}

class ToolWindows : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    hl::SetScreenSize(1024, 768);
    facts = &state;
    const struct {
      ClassId cls;
      MessageId message;
      Method method;
    } methods[] = {{kClassZeruApp, kMsgAAPeekFact, PeekMethod},         {kClassZeruApp, kMsgAAPostFact, PostMethod},
                   {kClassZeruApp, kMsgAARequestAdd, AddMethod},         {kClassZeruApp, kMsgAARequestRemove, RemoveMethod},
                   {kClassZeruApp, kMsgAAppGetBlackBoard, BoardMethod},  {kClassZeruApp, kMsgBBRequestAdd, AddMethod},
                   {kClassZeruApp, kMsgBBRequestRemove, RemoveMethod},   {kClassZeruApp, kMsgAAppSetTool, SetToolMethod},
                   {kClassQlmTool, kMsgToolEditParms, EditParms}};
    for (const auto& m : methods) DefineMethod(m.cls, m.message, m.method);
    for (int16_t n = 10; n <= 13; ++n) {
      tools[n] = Keep(ObjectNew(kClassQlmTool));
      state.toolNumbers[tools[n]] = n;
    }
    SetPaletteServices({[this](int16_t n) { return tools.count(n) ? tools[n] : kNullObject; },
                        [](int16_t n) { return "Tool " + std::to_string(n); }});
    // "Move palettes with window" and the tool palette's offset, as the preference record holds them.
    SetPreferenceStore({[this](int n) -> intptr_t { return n == kPrefMovePalettesWithWindow ? movePalettes : 0; },
                        [this](int n) -> void* { return n == kPrefToolPaletteOffset ? toolOffset : nullptr; }, nullptr});
    frame = NewMWindow(kClassQKMainWindow, 0);
    SetMainFrameObject(frame);
    Send(frame, kMsgMWinOrderFront);
  }
  void TearDown() override {
    for (ObjRef w : made) SendFree(w);
    SendFree(frame);
    SetMainFrameObject(kNullObject);
    for (MessageId m : {kMsgAAPeekFact, kMsgAAPostFact, kMsgAARequestAdd, kMsgAARequestRemove, kMsgAAppGetBlackBoard,
                        kMsgBBRequestAdd, kMsgBBRequestRemove, kMsgAAppSetTool})
      DefineMethod(kClassZeruApp, m, nullptr);
    DefineMethod(kClassQlmTool, kMsgToolEditParms, nullptr);
    facts = nullptr;
    SetPreferenceStore({});
    RealWindowTest::TearDown();
  }
  ObjRef ToolWindow(const char* viewType) {
    const ObjRef w = NewToolWindow(kClassQKToolWindow, kTestPalette);
    HandleData(w)[kQKToolWindowFrontOffset] = 1;
    Send(w, kMsgSetKeyViewType, FactKey(viewType));
    made.push_back(w);
    return w;
  }
  ObjRef Cell(ObjRef window, int index) { return MListAt(ViewSubviews(ToolWindowPalette(window)), index); }
  // The centre of a cell in the palette's coordinates.
  FixedPoint Centre(ObjRef window, int index) {
    const Rect r = ViewFrame(Cell(window, index));
    return FixedPoint{(r.left + r.right) / 2, (r.bottom + r.top) / 2};
  }
  int Highlighted(ObjRef window) {
    const ObjRef cell = PaletteHighlighted(ToolWindowPalette(window));
    for (int i = 0; i < 4; ++i) {
      if (Cell(window, i) == cell) return i;
    }
    return -1;
  }
  ObjRef Current() { return state.values[FactKey("CurTool")]; }
  // The stored offset in whole pixels (x right, y up).
  std::pair<int, int> Offset() const {
    int32_t xy[2];
    std::memcpy(xy, toolOffset, 8);
    return {xy[0] >> 16, xy[1] >> 16};
  }
  void SetOffset(int x, int y) {
    const int32_t xy[2] = {x * 65536, y * 65536};
    std::memcpy(toolOffset, xy, 8);
  }

  bool movePalettes = true;
  uint8_t toolOffset[8] = {};

  Facts state;
  ObjRef frame = kNullObject;
  std::map<int16_t, ObjRef> tools;
  std::vector<ObjRef> made;
};

TEST_F(ToolWindows, AToolWindowFitsItsGridAndStartsHidden) {
  const ObjRef w = ToolWindow("OutlineView");
  HWND hwnd = WindowHandleOf(w);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_EQ(GetWindow(hwnd, GW_OWNER), WindowHandleOf(frame));
  EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  int width = 0, height = 0;
  ToolWindowSizeForGrid(&width, &height, 2, 2);
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, width);
  EXPECT_EQ(r.bottom - r.top, height);
  const ObjRef palette = ToolWindowPalette(w);
  EXPECT_EQ(Send(palette, kMsgPaletteGetColumns), 2);
  EXPECT_EQ(Send(palette, kMsgPaletteGetRows), 2);
  EXPECT_EQ(ViewFrame(Cell(w, 1)).left - ViewFrame(Cell(w, 0)).left, 27 << 16);
  EXPECT_EQ(ViewFrame(Cell(w, 0)).top - ViewFrame(Cell(w, 2)).top, 27 << 16) << "rows run down";
  EXPECT_EQ(ViewFrame(Cell(w, 0)).bottom, ViewFrame(palette).bottom) << "the first row at the top (Y up)";
  EXPECT_EQ(ToolViewTool(Cell(w, 3)), tools[13]);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(Send(Cell(w, 0), kMsgGetHelpString, 0, 0)) ?: u""),
            u"") << "no help text for a name the catalogue lacks";
  Send(w, kMsgMWinClose);
  EXPECT_EQ(state.values[FactKey("ToolWinVisible")], FactKey("No")) << "closing posts the fact instead";
  EXPECT_TRUE(IsWindow(hwnd));
}

// A window of the registered tool-window class is made, and answers as a tool window does.
TEST_F(ToolWindows, TheToolWindowClassMakesWindowsWithTheToolWindowProcedure) {
  HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, u"TOOLWIN", u"", WS_POPUPWINDOW, 0, 0, 60, 40,
                              WindowHandleOf(frame), nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr) << "the class refuses its windows";
  EXPECT_EQ(GetClassLongPtrW(hwnd, GCLP_WNDPROC), reinterpret_cast<ULONG_PTR>(&ToolWindowProc));
  EXPECT_EQ(SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, 0), 0);
  DestroyWindow(hwnd);
}

TEST_F(ToolWindows, TheKeyViewPicksTheWindowAndTheVisibleFactShowsIt) {
  const ObjRef outline = ToolWindow("OutlineView");
  const ObjRef bitmap = ToolWindow("BitmapView");
  Post(FactKey("ToolWinVisible"), FactKey("Yes"));
  Post(FactKey("KeyViewType"), FactKey("OutlineView"));
  EXPECT_EQ(state.values[FactKey("ToolWin")], outline);
  EXPECT_TRUE(IsWindowVisible(WindowHandleOf(outline)));
  EXPECT_FALSE(IsWindowVisible(WindowHandleOf(bitmap)));
  Post(FactKey("KeyViewType"), FactKey("BitmapView"));
  EXPECT_EQ(state.values[FactKey("ToolWin")], bitmap);
  EXPECT_FALSE(IsWindowVisible(WindowHandleOf(outline)));
  EXPECT_TRUE(IsWindowVisible(WindowHandleOf(bitmap)));
  Post(FactKey("ToolWinVisible"), FactKey("No"));
  EXPECT_FALSE(IsWindowVisible(WindowHandleOf(bitmap)));
  Post(FactKey("KeyViewType"), FactKey("NoView"));
  Post(FactKey("ToolWinVisible"), FactKey("Yes"));
  EXPECT_FALSE(IsWindowVisible(WindowHandleOf(bitmap))) << "no tool window serves the key view";
}

TEST_F(ToolWindows, CellsFollowClicksDragsAndTheCurrentTool) {
  const ObjRef outline = ToolWindow("OutlineView");
  const ObjRef bitmap = ToolWindow("BitmapView");
  Post(FactKey("ToolWinVisible"), FactKey("Yes"));
  Post(FactKey("KeyViewType"), FactKey("OutlineView"));
  const ObjRef palette = ToolWindowPalette(outline);
  // Shown with no tool chosen yet, the palette selects its first cell's tool.
  EXPECT_EQ(Highlighted(outline), 0);
  EXPECT_EQ(Current(), tools[10]);
  // A drag from cell 1 across to cell 3 selects cell 3's tool on release.
  const FixedPoint a = Centre(outline, 1), d = Centre(outline, 3);
  MouseEvent press{a.x, a.y, 0, 1, 0};
  EXPECT_EQ(ObjRef(Send(palette, kMsgMViewHitTest, a.x, a.y)), palette) << "clicks go to the palette";
  Send(palette, kMsgMRespMouseDown, &press);
  EXPECT_EQ(Highlighted(outline), 1);
  EXPECT_EQ(Current(), tools[10]) << "the tool changes only at mouse-up";
  Send(palette, kMsgMRespMouseMoved, kMouseMoved, d.x, d.y);
  EXPECT_EQ(Highlighted(outline), 3);
  EXPECT_FALSE(ToolViewHighlighted(Cell(outline, 0)));
  Send(palette, kMsgMRespMouseUp, d.x, d.y);
  EXPECT_EQ(Current(), tools[13]);
  // A double click opens the tool's options and keeps the cell highlighted.
  const FixedPoint b = Centre(outline, 1);
  MouseEvent twice{b.x, b.y, 0, 2, 0};
  Send(palette, kMsgMRespMouseDown, &twice);
  EXPECT_EQ(state.toolCalls, std::vector<std::string>{"edit 11"});
  EXPECT_EQ(Highlighted(outline), 1);
  // The current tool set elsewhere is highlighted only in the current tool window's palette.
  Send(app, kMsgAAppSetTool, tools[12]);
  EXPECT_EQ(Highlighted(outline), 2);
  EXPECT_EQ(Highlighted(bitmap), -1);
}

// A palette shown while a tool of its own is current shows that tool selected from the start.
TEST_F(ToolWindows, APaletteShownAfterAToolWasChosenShowsThatToolSelected) {
  const ObjRef outline = ToolWindow("OutlineView");
  Send(app, kMsgAAppSetTool, tools[12]);
  Post(FactKey("ToolWinVisible"), FactKey("Yes"));
  Post(FactKey("KeyViewType"), FactKey("OutlineView"));
  EXPECT_EQ(Highlighted(outline), 2);
  EXPECT_EQ(Current(), tools[12]);
}

TEST_F(ToolWindows, AClickThroughTheWindowSelectsAToolAndGivesTheFocusBack) {
  const ObjRef outline = ToolWindow("OutlineView");
  Post(FactKey("ToolWinVisible"), FactKey("Yes"));
  Post(FactKey("KeyViewType"), FactKey("OutlineView"));
  HWND hwnd = WindowHandleOf(outline);
  hl::RunUntilIdle();
  RECT client{};
  GetClientRect(hwnd, &client);
  hl::Click(hwnd, 27 + 13, 13);  // the top row's second cell
  hl::RunUntilIdle();
  EXPECT_EQ(Current(), tools[11]);
  SetFocus(hwnd);
  SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
  EXPECT_TRUE(GetFocus() == WindowHandleOf(frame) || GetParent(GetFocus()) == WindowHandleOf(frame))
      << "a click on the caption gives the focus back to the frame";
  hl::SaveWindowPng(hwnd, "tool_window.png");  // for a look
  EXPECT_EQ(hl::PixelAt(hwnd, 27 + 13, 13), RGB(40, 40, 160)) << "the highlighted picture";
  EXPECT_EQ(hl::PixelAt(hwnd, 13, 13), RGB(200, 200, 200));
  int grey = 0;
  for (int x = 25; x <= 27; ++x) grey += hl::PixelAt(hwnd, x, 13) == RGB(128, 128, 128);
  EXPECT_EQ(grey, 1) << "one separator column between the cells";
}

std::pair<int, int> TopLeft(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return {r.left, r.top};
}

// The user drags a window to (x, y): the drag proposes the place, then the window goes there.
void Drag(HWND hwnd, int x, int y) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  RECT proposed{x, y, x + r.right - r.left, y + r.bottom - r.top};
  SendMessageW(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&proposed));
  SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

intptr_t MakeDocument(uint32_t self, MessageArgs) {
  MDICREATESTRUCTW create{u"MDOCUMENT", u"document", nullptr, 0, 0, 300, 200, WS_OVERLAPPEDWINDOW, 0};
  SetWindowHandleField(self, reinterpret_cast<HWND>(SendMessageW(MDIClientWindowHandle(), WM_MDICREATE, 0, LPARAM(&create))));
  return 0;
}

// A document window made in the frame's MDI client at (x, y) of the client, shown and made
// the application's main window.
ObjRef MainDocument(int x, int y) {
  DefineMethod(kClassZeruWindow, kMsg_MWinMakeWindow, MakeDocument);
  const ObjRef document = NewMWindow(kClassZeruWindow, 1);
  DefineMethod(kClassZeruWindow, kMsg_MWinMakeWindow, nullptr);
  Send(document, kMsgMWinOrderFront);
  SetWindowPos(WindowHandleOf(document), nullptr, x, y, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  Send(TheApp(), kMsg_MAppSetMainWindow, document);
  return document;
}

TEST_F(ToolWindows, ThePaletteKeepsItsOffsetFromTheMainWindow) {
  HWND main = WindowHandleOf(frame);
  SetWindowPos(main, nullptr, 100, 80, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
  const ObjRef document = MainDocument(30, 20);
  made.push_back(document);
  HWND documentHwnd = WindowHandleOf(document);
  const auto [left, top] = TopLeft(documentHwnd);
  SetOffset(40, -60);
  const ObjRef outline = ToolWindow("OutlineView");
  Post(FactKey("ToolWinVisible"), FactKey("Yes"));
  Post(FactKey("KeyViewType"), FactKey("OutlineView"));
  HWND palette = WindowHandleOf(outline);
  EXPECT_EQ(TopLeft(palette), std::pair(left + 40, top + 60)) << "shown at the remembered offset from the document";

  Drag(palette, left + 200, top + 120);
  EXPECT_EQ(Offset(), std::pair(200, -120)) << "a drag remembers the new offset";
  SetWindowPos(main, nullptr, 150, 110, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const auto [movedLeft, movedTop] = TopLeft(documentHwnd);
  EXPECT_EQ(TopLeft(palette), std::pair(movedLeft + 200, movedTop + 120)) << "the palette follows the document";
  SetWindowPos(main, nullptr, 0, 0, 720, 520, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(TopLeft(palette), std::pair(movedLeft + 200, movedTop + 120)) << "a resize keeps the offset";

  movePalettes = false;
  SetWindowPos(main, nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(TopLeft(palette), std::pair(movedLeft + 200, movedTop + 120)) << "with the preference off the palette stays";
  const auto [lastLeft, lastTop] = TopLeft(documentHwnd);
  Drag(palette, lastLeft + 100, lastTop + 50);
  EXPECT_EQ(Offset(), std::pair(100, -50)) << "but a drag still remembers its offset";

  movePalettes = true;
  Post(FactKey("ToolWinVisible"), FactKey("No"));
  SetOffset(-5000, 0);
  Post(FactKey("ToolWinVisible"), FactKey("Yes"));
  RECT area{};
  GetWindowRect(MDIClientWindowHandle(), &area);
  EXPECT_EQ(TopLeft(palette).first, area.left) << "an offset beyond the client area is pulled back inside it";
}

// The default offset puts the tool palette left of the document in front, level with its
// content; a document in the client's top-left corner pulls the palette over its content, and
// the document's title bar stays in view to be taken and moved.
TEST_F(ToolWindows, TheDefaultPlaceLeavesTheDocumentsTitleBarInView) {
  SetWindowPos(WindowHandleOf(frame), nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE);
  const ObjRef outline = ToolWindow("OutlineView");
  HWND palette = WindowHandleOf(outline);
  RECT paletteRect{};
  GetWindowRect(palette, &paletteRect);
  const int caption = GetSystemMetrics(SM_CYCAPTION), dialogFrame = GetSystemMetrics(SM_CYDLGFRAME);
  SetOffset(-(paletteRect.right - paletteRect.left), -(caption + dialogFrame));
  RECT area{};
  GetWindowRect(MDIClientWindowHandle(), &area);
  for (const auto& [x, y] : {std::pair(0, 0), std::pair(caption * 3, caption * 3)}) {
    const ObjRef document = MainDocument(x, y);
    made.push_back(document);
    Post(FactKey("ToolWinVisible"), FactKey("Yes"));
    Post(FactKey("KeyViewType"), FactKey("OutlineView"));
    RECT title{};
    GetWindowRect(WindowHandleOf(document), &title);
    EXPECT_EQ(TopLeft(palette), std::pair(std::max<int>(area.left, title.left - int(paletteRect.right - paletteRect.left)),
                                          int(title.top) + caption + dialogFrame))
        << "document at " << x << ", " << y;
    // The palette starts a dialog frame below the caption's height: it may take the caption's
    // last row (a document's sizing frame is a little wider), never the title text above it.
    EXPECT_GE(TopLeft(palette).second, title.top + GetSystemMetrics(SM_CYFRAME) + caption - 1);
    Post(FactKey("ToolWinVisible"), FactKey("No"));
  }
}

std::vector<std::string> openedByDrop;
intptr_t RecordDroppedOpen(uint32_t, MessageArgs args) {
  openedByDrop.push_back(args.Ptr<MFile>(0)->Name());
  return 0;
}

// The frame with its MDI client and two documents, a palette beside them, files dropped on
// the client opened in order through the frame's drop queue, and text through the system
// clipboard both ways.
TEST_F(ToolWindows, TheFrameShowsTwoDocumentsAndAPalette) {
  HWND client = MDIClientWindowHandle();
  ASSERT_NE(client, nullptr);
  for (int i = 0; i < 2; ++i) {
    MDICREATESTRUCTW create{u"MDOCUMENT", i == 0 ? u"one" : u"two", nullptr, 20 + 220 * i, 20, 200, 150,
                            WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0};
    ASSERT_NE(SendMessageW(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)), 0);
  }
  const ObjRef outline = ToolWindow("OutlineView");
  Post(FactKey("ToolWinVisible"), FactKey("Yes"));
  Post(FactKey("KeyViewType"), FactKey("OutlineView"));
  hl::RunUntilIdle();
  EXPECT_TRUE(IsWindowVisible(WindowHandleOf(outline)));
  EXPECT_EQ(hl::ZOrder(client).size(), 2u);
  hl::SaveWindowPng(WindowHandleOf(frame), "frame_with_palette.png");  // for a look
  hl::SaveWindowPng(WindowHandleOf(outline), "frame_palette.png");

  DefineMethod(kClassZeruApp, kMsgMAppOpenFile, RecordDroppedOpen);
  openedByDrop.clear();
  quill::testing::ScratchDir dir;
  for (const char* name : {"first.qlm", "second one.qlm"}) quill::testing::WriteFileBytes(dir.Path(name), {1});
  EXPECT_EQ(hl::DropFiles(client, 40, 40, {dir.Path("first.qlm"), dir.Path("second one.qlm")}), WindowHandleOf(frame));
  hl::RunUntilIdle();
  EXPECT_EQ(openedByDrop, (std::vector<std::string>{"first.qlm", "second one.qlm"}));
  DefineMethod(kClassZeruApp, kMsgMAppOpenFile, nullptr);

  // Text from another program comes in; text the editor puts goes out.
  winapi::backend::Current().SetClipboardText("from outside");
  winapi::detail::OutsideClipboardChanged();
  ASSERT_TRUE(OpenClipboard(WindowHandleOf(frame)));
  const auto* in = static_cast<const char16_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
  EXPECT_EQ(std::u16string(in ? in : u""), u"from outside");
  EmptyClipboard();
  const std::u16string out = u"to outside";
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (out.size() + 1) * 2);
  std::memcpy(GlobalLock(block), out.c_str(), (out.size() + 1) * 2);
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  EXPECT_EQ(winapi::backend::Current().ClipboardText(), "to outside");
}

}  // namespace
}  // namespace ui::framework::testing
