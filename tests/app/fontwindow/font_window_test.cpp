// The font window as the program shows it: the editor started headless on DejaVuSans, the
// file read through the installed reader chain into a document, and the document shown in a
// font window, driven with the mouse and the keyboard as a user drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

#include "app/documents/document_view.h"
#include "app/documents/document_window.h"
#include "app/documents/documents.h"
#include "app/documents/edit_commands.h"
#include "app/undo/commands.h"
#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/fontwindow/font_toolbar.h"
#include "app/fontwindow/font_view.h"
#include "app/fontwindow/font_win.h"
#include "app/fontwindow/font_window_settings.h"
#include "app/fontwindow/glyph_facts.h"
#include "app/fontwindow/glyph_rerender.h"
#include "app/fontwindow/glyph_windows.h"
#include "app/fontwindow/grid_painter.h"
#include "app/fontwindow/grid_geometry.h"
#include "app/fontwindow/label_modes.h"
#include "app/fontwindow/layer_window.h"
#include "app/fontwindow/licence_hooks.h"
#include "app/fontwindow/paint_surface.h"
#include "app/fontwindow/tool_tips.h"
#include "app/shell/start_up.h"
#include "generate/font_dialog_services.h"
#include "model/bitmaps/display_strike.h"
#include "model/document/doc_manager.h"
#include "model/document/font_document.h"
#include "model/document/kerning.h"
#include "model/document/layers.h"
#include "model/document/fonts.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/alert.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "tests/app/fontwindow/dejavu_font.h"
#include "tests/app/fontwindow/freetype_cells.h"
#include "tests/support/modal_script.h"
#include "tests/support/test_files.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/canvas/canvas.h"
#include "ui/framework/controls/link_value.h"
#include "ui/framework/controls/search_field.h"
#include "ui/framework/controls/toolbar.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/menus/menu.h"
#include "ui/framework/menus/menu_table.h"
#include "ui/framework/views/palette.h"
#include "ui/framework/views/scroll_view.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/window.h"
#include "ui/framework/work/progress_window.h"
#include "winapi/controls/listview.h"
#include "winapi/controls/tooltip.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace fontwindow {
namespace {

namespace headless = winapi::headless;
using Strings = std::vector<std::string>;

std::vector<std::function<bool()>> script;
// Steps run the queue themselves; the timer firing meanwhile must not start the step again.
void CALLBACK RunScript(HWND, UINT, UINT_PTR, DWORD) {
  static bool running = false;
  if (running || script.empty()) return;
  running = true;
  const bool done = script.front()();
  running = false;
  if (done) script.erase(script.begin());
}

ObjRef TheFontWindow() {
  ObjRef found = kNullObject;
  app::documents::EachWindow(kClassFontWin, [](ObjRef w, void* out) { *static_cast<ObjRef*>(out) = w; }, &found);
  return found;
}

HWND HandleOf(ObjRef window) { return reinterpret_cast<HWND>(Send(window, kMsg_MWinGetWindowHandle)); }

// The on-curve points of an outline that have no point type.
int32_t UntypedPoints(ObjRef outline) {
  int32_t untyped = 0;
  PathTripleForAll(
      outline,
      [](TripleWalkRecord& record, void* count) {
        if ((record.triple.on.flags & kPointTypeBits) == 0) ++*static_cast<int32_t*>(count);
        return false;
      },
      &untyped);
  return untyped;
}

int Gray(COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3; }

// A step that waits for the font window, then runs `check` on it.
std::function<bool()> WithWindow(std::function<void(ObjRef)> check) {
  return [check] {
    const ObjRef window = TheFontWindow();
    if (window == kNullObject) return false;
    check(window);
    return true;
  };
}

// The paints of the windows a test watches: the WM_PAINT messages each handled, and the
// WM_NCPAINT messages after which its frame showed other pixels than before (a frame drawn).
struct PaintCount {
  WNDPROC next = nullptr;
  int paints = 0;
  int frames_drawn = 0;
};
std::map<HWND, PaintCount> paint_counts;
WNDPROC watched_client_proc = nullptr;

// The pixels of the window's frame above its client area (caption and top border).
std::vector<COLORREF> TopFramePixels(HWND hwnd) {
  RECT outer{};
  GetWindowRect(hwnd, &outer);
  POINT client{0, 0};
  ClientToScreen(hwnd, &client);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < client.y - outer.top; ++y)
    for (int x = 0; x < outer.right - outer.left; ++x) pixels.push_back(headless::WindowPixelAt(hwnd, x, y));
  return pixels;
}

LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  PaintCount& count = paint_counts[hwnd];
  const WNDPROC next = count.next;
  if (message == WM_PAINT) ++count.paints;
  if (message != WM_NCPAINT) return CallWindowProcW(next, hwnd, message, wParam, lParam);
  const std::vector<COLORREF> before = TopFramePixels(hwnd);
  const LRESULT result = CallWindowProcW(next, hwnd, message, wParam, lParam);
  if (TopFramePixels(hwnd) != before) ++paint_counts[hwnd].frames_drawn;
  return result;
}

void WatchPaints(HWND hwnd) {
  paint_counts[hwnd].next =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingProc)));
}

// The document area's procedure, watching every document window it makes from then on.
LRESULT CALLBACK WatchingClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcW(watched_client_proc, hwnd, message, wParam, lParam);
  if (message == WM_MDICREATE && result != 0) WatchPaints(reinterpret_cast<HWND>(result));
  return result;
}

class FontWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::UseHeadless();
    ResetClassInitialisation();
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    // Quitting with changed glyphs asks to save; the tests answer Don't Save (the imported
    // font has no document file to save into). Any other alert is a finding.
    SetAlertPresenter([this](const AlertRequest& request) {
      if (request.message.rfind("Do you want to save the changes", 0) == 0) {
        ++save_questions_;
        return 7;  // No: Don't Save
      }
      alerts_.push_back(request.message);
      return 1;
    });
    script.clear();
  }
  void TearDown() override {
    if (timer_ != 0) KillTimer(nullptr, timer_);
    SetAlertPresenter({});
    ResetClassInitialisation();
    headless::Reset();
  }
  // Runs the program on DejaVuSans through the steps, then quits; expects a clean end.
  void Run(std::vector<std::function<bool()>> steps) {
    script = std::move(steps);
    script.push_back([] {
      PostMessageW(ui::framework::MainFrameWindowHandle(), WM_CLOSE, 0, 0);
      return true;
    });
    timer_ = SetTimer(nullptr, 0, 50, RunScript);
    std::string program = "quillamander", file = testing::kDejaVuSans;
    char* argv[] = {program.data(), file.data(), nullptr};
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    const int code = app::shell::RunProgram(2, argv, out);
    std::fclose(out);
    const std::string output(buffer, size);
    std::free(buffer);
    EXPECT_EQ(code, 0) << output;
    EXPECT_TRUE(script.empty()) << script.size() << " steps did not run";
    EXPECT_TRUE(alerts_.empty()) << alerts_.front();
  }

  // The client point at the centre of a cell's image.
  static POINT CellCentre(ObjRef window, int32_t cell) {
    const ObjRef grid = FontWinGrid(window);
    const int32_t columns = FontViewColumns(grid);
    return POINT{cell % columns * kCellWidth + kCellWidth / 2,
                 kToolbarHeight + cell / columns * kCellHeight - FontViewScroll(grid) + kLabelHeight + kImageHeight / 2};
  }
  static void ClickCell(ObjRef window, int32_t cell, int clicks = 1) {
    const POINT p = CellCentre(window, cell);
    for (int i = 0; i < clicks; ++i) headless::Click(HandleOf(window), p.x, p.y);
    headless::RunUntilIdle();
  }
  // The code of the glyph with that Unicode value in the window's font, or -1.
  static int32_t CodeOf(ObjRef window, int32_t unicode) {
    return FontGetCharNumByUnicode(TagObject(FontWinDoc(window), kTagFont), unicode);
  }
  // Shift+Right, the modifier held while the arrow goes down and up.
  static void ShiftRight() {
    headless::KeyDown(VK_SHIFT);
    headless::RunUntilIdle();
    headless::PressKey(VK_RIGHT);
    headless::RunUntilIdle();
    headless::KeyUp(VK_SHIFT);
    headless::RunUntilIdle();
  }
  static uint16_t MenuValue(uint16_t number) {
    const ObjRef menu = ui::framework::MenuBar();
    const auto index = ui::framework::FindElement(menu, number);
    return index ? ui::framework::LoadElement(menu, *index).value : 0xFFFF;
  }
  static bool MenuEnabled(uint16_t number) {
    const ObjRef menu = ui::framework::MenuBar();
    const auto index = ui::framework::FindElement(menu, number);
    return index && (ui::framework::LoadElement(menu, *index).state & ui::framework::kElementEnabled);
  }
  // The dark pixels of a cell's image area.
  static int Ink(ObjRef window, int32_t cell) {
    const POINT centre = CellCentre(window, cell);
    int dark = 0;
    for (int y = centre.y - kImageHeight / 2; y < centre.y + kImageHeight / 2; ++y)
      for (int x = centre.x - kCellWidth / 2; x < centre.x + kCellWidth / 2 - 1; ++x)
        dark += Gray(headless::PixelAt(HandleOf(window), x, y)) < 128;
    return dark;
  }
  // A choice from the menu of a toolbar link, as the link's menu reports it.
  static void Choose(ObjRef link, int command) {
    SendMessageW(ui::framework::LinkValueLinkPart(link), WM_COMMAND, WPARAM(command), 0);
    headless::RunUntilIdle();
  }
  static ObjRef PlusButton(ObjRef window) {
    const ObjRef toolbar = FontWinToolbar(window);
    return ToolbarItemAt(toolbar, ToolbarItemCount(toolbar) - 2);
  }
  // The toolbar keeps only an item of that mode: the others removed through their menus, the
  // new one added through the plus button's.
  static void ShowOnlyInfoItem(ObjRef window, int32_t mode) {
    const ObjRef toolbar = FontWinToolbar(window);
    for (int32_t n = LastInfoPosition(toolbar); n >= kFirstInfoPosition; --n) {
      Choose(ToolbarItemAt(toolbar, kFirstInfoPosition), kInfoRemoveItem);
    }
    ASSERT_EQ(SelectionInfoModesOf(toolbar), std::vector<int32_t>{});
    Choose(PlusButton(window), mode);
  }
  static Strings ToolbarTexts(ObjRef window) { return ToolbarShownTexts(FontWinToolbar(window)); }

  quill::testing::ScratchDir runtime_, config_;
  std::vector<std::string> alerts_;
  int save_questions_ = 0;
  UINT_PTR timer_ = 0;
};

// Opening a font paints its window once: one WM_PAINT and one frame, drawn in the active look
// (the window shows inactive for a moment before it is activated, and that frame is not
// drawn); the main frame is not painted at all. The frame shows what a repaint of it shows.
TEST_F(FontWindowTest, OpeningAFontPaintsItsWindowAndFrameOnce) {
  Run({WithWindow([&](ObjRef) {
    paint_counts.clear();
    HWND main = ui::framework::MainFrameWindowHandle();
    HWND area = ui::framework::MDIClientWindowHandle();
    WatchPaints(main);
    watched_client_proc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(area, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchingClientProc)));
    const ObjRef font = app::documents::OpenDocumentFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_NE(font, kNullObject);
    headless::RunUntilIdle();
    SetWindowLongPtrW(area, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watched_client_proc));
    const ObjRef window = app::documents::WindowOfDocument(TagObject(font, kTagDocument));
    HWND hwnd = HandleOf(window);
    ASSERT_EQ(paint_counts.count(hwnd), 1u) << "the font window was not made through the document area";
    EXPECT_EQ(paint_counts[hwnd].paints, 1);
    EXPECT_EQ(paint_counts[hwnd].frames_drawn, 1);
    EXPECT_EQ(paint_counts[main].paints, 0);
    EXPECT_EQ(paint_counts[main].frames_drawn, 0);

    const std::vector<COLORREF> opened = TopFramePixels(hwnd);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(TopFramePixels(hwnd) == opened) << "the frame drawn at the open differs from a repaint of it";

    DocMakeDirty(app::documents::DocumentOfWindow(window), false);
    app::documents::CloseDocumentWindow(window);
    headless::RunUntilIdle();
  })});
}

TEST_F(FontWindowTest, TheFileOpensInAFontWindowWhoseCellsShowItsGlyphs) {
  Run({WithWindow([](ObjRef window) {
    HWND hwnd = HandleOf(window);
    char16_t text[64] = {};
    GetClassNameW(hwnd, text, 64);
    EXPECT_EQ(std::u16string(text), u"FONTWIN");
    EXPECT_TRUE(IsKindOf(window, kClassFontWin));
    EXPECT_EQ(app::documents::WindowTitle(window), "DejaVu Sans");
    // The client snaps to whole cells plus the scroll bar, and the toolbar plus whole rows.
    RECT client{};
    GetClientRect(hwnd, &client);
    const int32_t columns = FontViewColumns(FontWinGrid(window));
    EXPECT_EQ(client.right, columns * kCellWidth + GetSystemMetrics(SM_CXVSCROLL) - 1);
    EXPECT_EQ((client.bottom - kToolbarHeight) % kCellHeight, 0);
    headless::SaveWindowPng(hwnd, ::testing::TempDir() + "fontwindow_program.png");

    // Visible cells against FreeType: every glyph with a Unicode value and an outline.
    const ObjRef font = TagObject(FontWinDoc(window), kTagFont);
    const ObjRef grid = FontWinGrid(window);
    const int32_t first = FontViewScroll(grid) / kCellHeight * columns;
    const int32_t last = first + (client.bottom - kToolbarHeight) / kCellHeight * columns;
    testing::FreeTypeCells judge;
    int compared = 0;
    for (int32_t code = first; code < last; ++code) {
      const ObjRef ch = FontGetChar(font, code, nullptr, false);
      if (ch == kNullObject || !TagKnown(ch, kTagUnicode) || GridOfView(grid)->selection().IsSelected(code)) continue;
      Rect box{};
      CharGetBBox(ch, &box);
      const auto unicode = static_cast<uint32_t>(TagLong(ch, kTagUnicode));
      const int32_t advance = judge.Advance(unicode);
      if (box.right <= box.left || advance <= 0) continue;
      const double per_font_unit = TagReal(ch, kTagWidth) / 65536.0 / advance;
      const auto coverage = judge.Coverage(unicode, box, TagReal(font, kTagAscent) / 65536.0,
                                           TagReal(font, kTagDescent) / 65536.0, per_font_unit);
      const POINT centre = CellCentre(window, code);
      const int x0 = centre.x - kCellWidth / 2, y0 = centre.y - kImageHeight / 2;
      const testing::CellDifference d = testing::CompareCell(
          coverage, [&](int x, int y) { return Gray(headless::PixelAt(hwnd, x0 + x, y0 + y)); });
      EXPECT_LE(d.mean, 4.0) << "code " << code << " U+" << std::hex << unicode;
      EXPECT_LE(d.far_off, 12) << "code " << code;
      ++compared;
    }
    EXPECT_GE(compared, 40);
  })});
}

// The window is laid out once as it opens, at its final size: laying it out again at that
// size moves no toolbar item, scrolls nothing and changes no pixel.
TEST_F(FontWindowTest, LayingTheOpenedWindowOutAgainAtItsSizeChangesNothing) {
  Run({WithWindow([](ObjRef window) {
    HWND hwnd = HandleOf(window);
    const ObjRef toolbar = FontWinToolbar(window);
    auto frames = [&] {
      // The grid sits in the clip view of the scroll view below the toolbar.
      const ObjRef clip = ui::framework::ViewSuperview(FontWinGrid(window));
      std::vector<Rect> all{ui::framework::ViewFrame(toolbar), ui::framework::ViewFrame(clip),
                            ui::framework::ViewFrame(ui::framework::ViewSuperview(clip))};
      for (int32_t i = 0; i < ToolbarItemCount(toolbar); ++i) {
        all.push_back(ui::framework::ViewFrame(ToolbarItemAt(toolbar, i)));
      }
      return all;
    };
    const std::string before_png = ::testing::TempDir() + "fontwindow_opened.png";
    const std::string after_png = ::testing::TempDir() + "fontwindow_laid_out_again.png";
    const std::vector<Rect> before = frames();
    const int32_t scroll = FontViewScroll(FontWinGrid(window));
    ASSERT_TRUE(headless::SavePng(hwnd, before_png));
    Send(window, kMsgMWinHasResized);
    headless::RunUntilIdle();
    ASSERT_TRUE(headless::SavePng(hwnd, after_png));
    const std::vector<Rect> after = frames();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].left, before[i].left) << i;
      EXPECT_EQ(after[i].top, before[i].top) << i;
      EXPECT_EQ(after[i].right, before[i].right) << i;
      EXPECT_EQ(after[i].bottom, before[i].bottom) << i;
    }
    EXPECT_EQ(FontViewScroll(FontWinGrid(window)), scroll);
    EXPECT_EQ(quill::testing::ReadFileBytes(after_png), quill::testing::ReadFileBytes(before_png));
  })});
}

// The grid paints straight into its window's canvas: every pixel of the canvas comes out as
// when the grid is painted into a bitmap of the visible part's size that is then copied there,
// cells cut at the edges and tinted cells included, and the canvas's context keeps its
// settings. The copy also brings the bitmap's unused top bytes; they agree with what the canvas
// holds where a window canvas keeps them as its white fill leaves them (zero).
TEST_F(FontWindowTest, TheGridPaintedStraightIntoTheCanvasMatchesAPictureCopiedThere) {
  Run({WithWindow([](ObjRef window) {
    const ObjRef grid = FontWinGrid(window);
    ClickCell(window, 3);
    ShiftRight();
    ASSERT_TRUE(FontViewScrollTo(grid, FontViewScroll(grid) + 17));  // rows cut at the top and bottom
    headless::RunUntilIdle();
    const std::shared_ptr<ui::framework::Canvas> canvas =
        ui::framework::CanvasOf(ObjRef(Send(window, kMsgMWinGetCanvas)));
    ASSERT_TRUE(canvas && canvas->Dc() != nullptr && canvas->Surface() != nullptr);
    cairo_surface_t* surface = canvas->Surface();
    const size_t words = size_t(cairo_image_surface_get_stride(surface)) / 4 * cairo_image_surface_get_height(surface);
    auto pixels = [&] {
      cairo_surface_flush(surface);
      return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    };
    Rect visible{};
    ASSERT_TRUE(ui::framework::ViewGetVisibleRect(grid, visible));
    const int width = (visible.right - visible.left) >> 16, height = (visible.bottom - visible.top) >> 16;
    GlyphGrid& cells = *GridOfView(grid);
    GridPicture picture;
    picture.font = cells.font();
    picture.label_mode = FontViewLabelMode(grid);
    picture.selection = &cells.selection();
    picture.columns = FontViewColumns(grid);
    picture.count = cells.count();
    picture.scroll_y = FontViewScroll(grid);
    const RECT all{0, 0, width, height};
    PaintSurface own;
    HDC picture_dc = own.Ensure(width, height);
    HDC dc = canvas->Dc();

    // The canvas filled with a colour no painting makes (so that a stroke outside the grid's
    // part shows), its top bytes `top`; then painted one way and the other.
    for (const uint32_t top : {0x00000000u, 0x5A000000u}) {
      const uint32_t unpainted = top | 0x123456u;
      auto fill_unpainted = [&] {
        std::fill_n(pixels(), words, unpainted);
        cairo_surface_mark_dirty(surface);
      };
      fill_unpainted();
      PaintGridCells(picture_dc, picture, all, cells.images());
      ShowInWindowCanvas(grid, picture_dc, visible);
      std::vector<uint32_t> copied(pixels(), pixels() + words);

      fill_unpainted();
      SetBkMode(dc, OPAQUE);
      SetTextColor(dc, RGB(1, 2, 3));
      POINT origin_before{}, origin_after{};
      RECT clip_before{}, clip_after{};
      GetViewportOrgEx(dc, &origin_before);
      GetClipBox(dc, &clip_before);
      ASSERT_TRUE(PaintInWindowCanvas(grid, visible, [&](HDC d) { PaintGridCells(d, picture, all, cells.images()); }));
      std::vector<uint32_t> straight(pixels(), pixels() + words);
      EXPECT_LT(std::count(straight.begin(), straight.end(), unpainted), ptrdiff_t(words)) << "nothing was painted";
      if (top != 0) {
        for (uint32_t& p : copied) p &= 0xFFFFFF;
        for (uint32_t& p : straight) p &= 0xFFFFFF;
      }
      EXPECT_TRUE(copied == straight) << "the canvases differ, top bytes " << std::hex << top;

      GetViewportOrgEx(dc, &origin_after);
      GetClipBox(dc, &clip_after);
      EXPECT_EQ(GetBkMode(dc), OPAQUE);
      EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
      EXPECT_EQ(origin_after.x, origin_before.x);
      EXPECT_EQ(origin_after.y, origin_before.y);
      EXPECT_TRUE(EqualRect(&clip_after, &clip_before));
    }
    FontViewRedraw(grid);
    headless::RunUntilIdle();
  })});
}

TEST_F(FontWindowTest, DoubleClickAndReturnOpenTheGlyphsOutlineWindows) {
  std::vector<int32_t> opened;
  Run({WithWindow([&](ObjRef window) {
         SetOutlineWindowOpener([&opened, window](ObjRef from, int32_t code) {
           EXPECT_EQ(from, window);
           opened.push_back(code);
           return from;
         });
       }),
       WithWindow([&](ObjRef window) {
         ClickCell(window, CodeOf(window, 'B'), 2);
         ASSERT_EQ(opened, (std::vector<int32_t>{CodeOf(window, 'B')}));
         // Return opens every selected glyph, in code order.
         ClickCell(window, CodeOf(window, 'D'));
         ShiftRight();
         headless::PressKey(VK_RETURN);
         headless::RunUntilIdle();
         EXPECT_EQ(opened, (std::vector<int32_t>{CodeOf(window, 'B'), CodeOf(window, 'D'), CodeOf(window, 'D') + 1}));
       })});
}

// More than ten glyphs ask first, in words that name the buttons the alert shows; Cancel opens
// nothing, and OK opens each glyph's window in order while the progress window counts them.
TEST_F(FontWindowTest, OpeningMoreThanTenWindowsAsksNamingItsButtonsAndCountsThemInTheProgressWindow) {
  std::vector<int32_t> opened, expected;
  int opened_with_progress = 0;
  std::vector<AlertRequest> asked;
  Run({WithWindow([&](ObjRef) {
         SetOutlineWindowOpener([&](ObjRef from, int32_t code) {
           opened.push_back(code);
           opened_with_progress += ui::framework::ProgressIsOpen() ? 1 : 0;
           return from;
         });
         SetAlertPresenter([&](const AlertRequest& request) {
           asked.push_back(request);
           return asked.size() == 1 ? 2 : 1;  // Cancel, then OK
         });
       }),
       WithWindow([&](ObjRef window) {
         const int32_t first = CodeOf(window, 'D');
         ClickCell(window, first);
         for (int i = 0; i < 11; ++i) ShiftRight();
         headless::PressKey(VK_RETURN);
         headless::RunUntilIdle();
         EXPECT_TRUE(opened.empty()) << "Cancel opened windows";
         headless::PressKey(VK_RETURN);
         headless::RunUntilIdle();
         for (int32_t code = first; code < first + 12; ++code) expected.push_back(code);
         EXPECT_FALSE(ui::framework::ProgressIsOpen());
       })});
  EXPECT_EQ(opened, expected);
  EXPECT_EQ(opened_with_progress, 12);
  ASSERT_EQ(asked.size(), 2u);
  const AlertRequest& alert = asked.front();
  EXPECT_EQ(alert.message, "Are you sure you want to open more than 10 windows?");
  EXPECT_EQ(alert.buttons[0], "OK");
  EXPECT_EQ(alert.buttons[1], "Cancel");
  EXPECT_NE(alert.explanation.find("Click OK"), std::string::npos) << alert.explanation;
  EXPECT_EQ(alert.explanation.find("Continue"), std::string::npos) << alert.explanation;
}

TEST_F(FontWindowTest, ClicksKeysAndTheSearchFieldSelectAndTheToolbarFollows) {
  Run({WithWindow([&](ObjRef window) {
    const GridSelection& selection = GridOfView(FontWinGrid(window))->selection();
    const int32_t a = CodeOf(window, 'A');
    ClickCell(window, a);
    EXPECT_EQ(selection.SelectedCells(), std::vector<int32_t>{a});
    EXPECT_EQ(ToolbarTexts(window), (Strings{"View By:", "Character", "Name:", "A", "Unicode:", "0041"}));
    // The selected cell shows the selected tint in its image's empty corner.
    const POINT centre = CellCentre(window, a);
    EXPECT_EQ(headless::PixelAt(HandleOf(window), centre.x - 20, centre.y - 19), RGB(204, 220, 255));

    ShiftRight();
    EXPECT_EQ(selection.SelectedCells(), (std::vector<int32_t>{a, a + 1}));
    const int32_t glyphs = DictGetCount(TagObject(TagObject(FontWinDoc(window), kTagFont), kTagChars));
    EXPECT_EQ(ToolbarTexts(window), (Strings{"View By:", "Character", "Selected 2 of " + std::to_string(glyphs) + " glyphs"}));

    // Page Down scrolls whole rows through the scroll view; a click then still finds its cell.
    const ObjRef grid = FontWinGrid(window);
    const int32_t top = FontViewScroll(grid);
    headless::PressKey(VK_NEXT);
    headless::RunUntilIdle();
    EXPECT_GT(FontViewScroll(grid), top);
    EXPECT_EQ(FontViewScroll(grid) % kCellHeight, 0);
    const int32_t below = (FontViewScroll(grid) / kCellHeight + 1) * FontViewColumns(grid) + 3;
    ClickCell(window, below);
    EXPECT_EQ(selection.SelectedCells(), std::vector<int32_t>{below});

    // Typing in the search field selects the glyph its text begins with and marks every one
    // it names.
    HWND field = ui::framework::SearchFieldEdit(FontWinSearchField(window));
    ASSERT_NE(field, nullptr);
    SetFocus(field);
    for (const char c : std::string("/Aring b")) SendMessageW(field, WM_CHAR, WPARAM(c), 0);
    headless::RunUntilIdle();
    const int32_t aring = CodeOf(window, 0xC5);
    EXPECT_EQ(selection.SelectedCells(), std::vector<int32_t>{aring});
    EXPECT_EQ(selection.MarkedCells(), (std::vector<int32_t>{CodeOf(window, 'b'), aring}));
    // A glyph-name search matching several glyphs only marks them.
    FontWinSearch(window, kSearchGlyphName, "Ccedilla ccedilla");
    EXPECT_EQ(selection.MarkedCells(), (std::vector<int32_t>{CodeOf(window, 0xC7), CodeOf(window, 0xE7)}));
    EXPECT_EQ(selection.SelectedCells(), std::vector<int32_t>{aring});
  })});
}

// "Only glyphs selected in the destination font" of Blend Fonts takes the glyphs selected in
// that font's window: the program hands the window's selection to the blend, and nothing for a
// font no window shows.
TEST_F(FontWindowTest, BlendFontsIsToldTheGlyphsSelectedInTheDestinationsWindow) {
  Run({WithWindow([&](ObjRef window) {
    const int32_t a = CodeOf(window, 'A');
    ClickCell(window, a);
    ShiftRight();
    const generate::FontDialogServices& services = generate::GetFontDialogServices();
    ASSERT_TRUE(services.selected_characters);
    EXPECT_EQ(services.selected_characters(TagObject(FontWinDoc(window), kTagFont)), (std::vector<int32_t>{a, a + 1}));
    EXPECT_EQ(services.selected_characters(kNullObject), std::vector<int32_t>{});
  })});
}

// A glyph a writer reports as too large for its format is marked in the window of the font
// being written: "/" and its name go after the search text there, one per report, and the grid
// marks every glyph so named.
TEST_F(FontWindowTest, GlyphsAWriterReportsAreMarkedThroughTheSearchText) {
  Run({WithWindow([&](ObjRef window) {
    const ObjRef font = TagObject(FontWinDoc(window), kTagFont);
    EXPECT_EQ(GetFontWindowOf(font), window);
    EXPECT_EQ(GetFontWindowOf(FontWinDoc(window)), window);
    EXPECT_EQ(GetFontWindowOf(kNullObject), kNullObject);
    MarkGlyphInFontWindow(font, "Aring");
    MarkGlyphInFontWindow(font, "b");
    headless::RunUntilIdle();
    char text[ui::framework::kSearchFieldTextSize] = {};
    ui::framework::SearchFieldGetText(FontWinSearchField(window), text, sizeof text);
    EXPECT_STREQ(text, "/Aring/b");
    const GridSelection& selection = GridOfView(FontWinGrid(window))->selection();
    EXPECT_EQ(selection.MarkedCells(), (std::vector<int32_t>{CodeOf(window, 'b'), CodeOf(window, 0xC5)}));
  })});
}

// Around its edit the search field shows the strip it sits on: the pixels of its corner are the
// strip's, row for row, not what happened to be on the screen there before.
TEST_F(FontWindowTest, TheSearchFieldShowsTheStripBehindItsEdit) {
  Run({WithWindow([&](ObjRef window) {
    HWND container = ui::framework::SearchFieldContainer(FontWinSearchField(window));
    ASSERT_NE(container, nullptr);
    InvalidateRect(container, nullptr, TRUE);
    headless::RunUntilIdle();
    POINT corner{0, 0};
    MapWindowPoints(container, HandleOf(window), &corner, 1);
    for (int y = 0; y < 4; ++y) {
      SCOPED_TRACE(y);
      EXPECT_EQ(headless::PixelAt(container, 0, y), headless::PixelAt(HandleOf(window), corner.x - 1, corner.y + y));
    }
  })});
}

// The empty search field of an opened window shows its cue once: its pixels are those of one
// paint of the box, not a cue drawn over itself with darker antialiased edges.
TEST_F(FontWindowTest, TheOpenedWindowsSearchFieldShowsItsCueDrawnOnce) {
  Run({WithWindow([&](ObjRef window) {
    HWND edit = ui::framework::SearchFieldEdit(FontWinSearchField(window));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(GetFocus(), edit);
    RECT client{};
    GetClientRect(edit, &client);
    const auto pixels = [&] {
      std::vector<COLORREF> all;
      for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) all.push_back(headless::PixelAt(edit, x, y));
      return all;
    };
    const std::vector<COLORREF> opened = pixels();
    const auto grey = [](COLORREF c) { return c != RGB(255, 255, 255) && GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); };
    EXPECT_GT(std::count_if(opened.begin(), opened.end(), grey), 50) << "no cue text";
    InvalidateRect(edit, nullptr, TRUE);
    UpdateWindow(edit);
    const std::vector<COLORREF> painted_once = pixels();
    int differing = 0;
    for (size_t i = 0; i < opened.size(); ++i) differing += opened[i] != painted_once[i];
    EXPECT_EQ(differing, 0) << "pixels of the box that one paint draws otherwise";
  })});
}

TEST_F(FontWindowTest, OpeningTheFileAgainBringsItsWindowForwardAndATrimRefreshesTheGrid) {
  Run({WithWindow([&](ObjRef window) {
    HWND hwnd = HandleOf(window);
    const ObjRef document = FontWinDoc(window);
    // Another document's window comes over it; opening the same file again is refused as
    // busy and brings the file's window back to the front.
    const ObjRef other = app::documents::WindowOfDocument(app::documents::NewUntitledDocument());
    ASSERT_NE(other, kNullObject);
    HWND client = GetParent(hwnd);
    ASSERT_EQ(headless::ZOrder(client).front(), HandleOf(other));
    int16_t failure = 0;
    TryWithFrame([&] { app::documents::OpenDocumentFile(testing::kDejaVuSans); },
                 [&](int16_t code, int32_t) { failure = code; });
    EXPECT_EQ(failure, kErrFileBusy);
    EXPECT_EQ(headless::ZOrder(client).front(), hwnd);

    // A tooltip over the window: one tool, owned by the window's top-level window (a child
    // cannot own a popup), gone with DestroyToolTip.
    EXPECT_EQ(AddToolTip(nullptr, u"text"), nullptr);
    EXPECT_EQ(AddToolTip(hwnd, nullptr), nullptr);
    HWND tip = AddToolTip(hwnd, u"Glyph cells");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(GetWindow(tip, GW_OWNER), ui::framework::MainFrameWindowHandle());
    DestroyToolTip(tip);
    EXPECT_FALSE(IsWindow(tip));

    // A trim that drops an empty glyph brings the grid's cells up to the font's slot count.
    const ObjRef font = TagObject(document, kTagFont);
    const ObjRef grid = FontWinGrid(window);
    const int32_t more = TagLong(font, kTagMaxChars) + 500;
    PutLong(font, kTagMaxChars, 0, more);
    FontGetChar(font, 5, nullptr, true);
    EXPECT_NE(Send(document, kMsgTrimDict), 0);
    EXPECT_EQ(FontGetChar(font, 5, nullptr, false), kNullObject);
    EXPECT_EQ(GridOfView(grid)->count(), more);
    EXPECT_EQ(FontViewContentHeight(grid), GridRows(more, FontViewColumns(grid)) * kCellHeight);
  })});
}

TEST_F(FontWindowTest, PastingThreeGlyphsIntoOneGrowsTheSelectionAndFillsEachGlyphInOrder) {
  Run({WithWindow([&](ObjRef window) {
    const ObjRef font = TagObject(FontWinDoc(window), kTagFont);
    const auto glyph = [&](char32_t c) { return FontGetChar(font, CodeOf(window, int32_t(c)), nullptr, false); };
    // The clipboard holds copies of X, Y and Z.
    const ObjRef items = Retain(NewMList(kClassMList, 0));
    for (char32_t c : {U'X', U'Y', U'Z'}) {
      const ObjRef copy = ObjRef(Send(glyph(c), kMsgClone));
      MListInsLast(items, copy);
    }
    app::documents::SetClipboardService({nullptr, [&](int32_t, int32_t, ObjRef* out, ObjRef) {
                                           *out = items;
                                           return int32_t(1);
                                         }});
    // The first item's points lost their types: the paste types them again.
    uint32_t point_flags = kClearPointFlags;
    PathTripleForAll(TagObject(MListAt(items, 0), kTagPath), ClearTripleFlags, &point_flags);
    ASSERT_GT(UntypedPoints(TagObject(MListAt(items, 0), kTagPath)), 0);
    const int32_t a = CodeOf(window, 'A');
    ClickCell(window, a);
    // The selection grows to the three codes from A on before the document's paste runs (its
    // per-glyph edit copies wait for the path operations: that step fails as pending here).
    TryWithFrame([&] { Send(FontWinGrid(window), kMsgDoPaste); }, [](int16_t, int32_t) {});
    EXPECT_EQ(GridOfView(FontWinGrid(window))->selection().SelectedCells(), (std::vector<int32_t>{a, a + 1, a + 2}));
    // Each glyph then receives its item, as the paste sends them, in selection order.
    const char32_t sources[] = {U'X', U'Y', U'Z'};
    for (int i = 0; i < 3; ++i) {
      const ObjRef target = FontGetChar(font, a + i, nullptr, false);
      Send(FontWinGrid(window), kMsgPasteChar, MListAt(items, i), target);
      EXPECT_EQ(TagReal(target, kTagWidth), TagReal(glyph(sources[i]), kTagWidth)) << i;
      Rect got{}, want{};
      CharGetBBox(target, &got);
      CharGetBBox(glyph(sources[i]), &want);
      EXPECT_EQ(got, want) << i;
      EXPECT_NE(TagObject(target, kTagPath), TagObject(MListAt(items, i), kTagPath)) << "a copy of the path";
      EXPECT_EQ(UntypedPoints(TagObject(target, kTagPath)), 0) << i;
    }
    // An item with only a width sets the width alone.
    const ObjRef width_only = Retain(ObjRef(Send(glyph(U'X'), kMsgClone)));
    RemoveTag(width_only, kTagPath);
    PutReal(width_only, kTagWidth, 0, 123 << 16);
    const ObjRef b = FontGetChar(font, a + 1, nullptr, false);
    const ObjRef path_before = TagObject(b, kTagPath);
    Send(FontWinGrid(window), kMsgPasteChar, width_only, b);
    EXPECT_EQ(TagReal(b, kTagWidth), 123 << 16);
    EXPECT_EQ(TagObject(b, kTagPath), path_before);
    Release(width_only);
    app::documents::SetClipboardService({});
    Release(items);
    // Closing the window of the changed document asks once; Don't Save closes it.
    SendMessageW(HandleOf(window), WM_CLOSE, 0, 0);
    headless::RunUntilIdle();
    EXPECT_EQ(save_questions_, 1);
    EXPECT_EQ(TheFontWindow(), kNullObject);
  })});
}

TEST_F(FontWindowTest, AGlyphEditedThroughItsDocumentRepaintsItsCellAndMarksTheDocumentChanged) {
  Run({WithWindow([&](ObjRef window) {
    const ObjRef document = FontWinDoc(window);
    const int32_t a = CodeOf(window, 'A');
    ClickCell(window, a);
    // The grid is the key view: the menu bar offers what acts on its selection and nothing
    // that only an outline window does.
    EXPECT_TRUE(MenuEnabled(170));   // Clear
    EXPECT_TRUE(MenuEnabled(140));   // Cut
    EXPECT_TRUE(MenuEnabled(210));   // Select all
    EXPECT_FALSE(MenuEnabled(215));  // Select search results: nothing is marked
    EXPECT_FALSE(MenuEnabled(260));  // Show points
    EXPECT_FALSE(MenuEnabled(120));  // Undo
    EXPECT_GT(Ink(window, a), 50);
    EXPECT_GT(Ink(window, a + 1), 50);
    DocMakeDirty(document, false);

    // The glyph's outline replaced by a command of its document, as an outline window edits
    // it: the grid hears of it on the font's blackboard and draws the cell again.
    const ObjRef font = TagObject(document, kTagFont);
    const ObjRef glyph = FontGetChar(font, a, nullptr, false);
    const ObjRef dot = FontGetChar(font, CodeOf(window, '.'), nullptr, false);
    const int ink_before = Ink(window, a), neighbour = Ink(window, a + 1);
    const ObjRef manager = QlmDocDM(document);
    const ObjRef command = ObjRef(SendToClass(kClassTDictCmd, kMsgNewCommand, manager, int32_t(1016)));
    Send(command, kMsgTDCPutObj, glyph, int32_t(kTagPath), int32_t(kTagHandOver),
         ObjRef(Send(TagObject(dot, kTagPath), kMsgClone)));
    Send(command, kMsgTDCDictChanged, glyph, int32_t(kTagPath));
    app::documents::PerformCharCommand(manager, command, glyph);
    headless::RunUntilIdle();
    EXPECT_LT(Ink(window, a), ink_before / 3) << "the cell still shows the glyph as it was";
    EXPECT_EQ(Ink(window, a), Ink(window, CodeOf(window, '.'))) << "the cell does not show the new outline";
    EXPECT_EQ(Ink(window, a + 1), neighbour) << "its neighbour changed";
    EXPECT_TRUE(DocIsDirty(document));

    // Marked cells offer Select search results.
    FontWinSearch(window, kSearchGlyphName, "B C");
    Send(ui::framework::TheApp(), kMsgMAppUpdate);
    EXPECT_TRUE(MenuEnabled(215));
  })});
  EXPECT_EQ(save_questions_, 1) << "quitting with a changed document asks once";
}

// A cell's kept image follows what it is made from: a glyph edit shows the new outline and
// its undo the old one again; a command changing the font's ascent and descent (the em the
// cell image scales between its margins) draws every cell at the new size, and its undo
// draws them as they were.
TEST_F(FontWindowTest, AGlyphEditItsUndoAndAnEmChangeEachDrawTheCellsImageAnew) {
  Run({WithWindow([&](ObjRef window) {
    const ObjRef document = FontWinDoc(window);
    const ObjRef font = TagObject(document, kTagFont);
    const int32_t a = CodeOf(window, 'A'), dot = CodeOf(window, '.');
    headless::RunUntilIdle();
    const int ink_a = Ink(window, a), ink_dot = Ink(window, dot), ink_b = Ink(window, a + 1);
    ASSERT_GT(ink_a, 50);

    const ObjRef manager = QlmDocDM(document);
    const ObjRef glyph = FontGetChar(font, a, nullptr, false);
    const ObjRef command = ObjRef(SendToClass(kClassTDictCmd, kMsgNewCommand, manager, int32_t(1016)));
    Send(command, kMsgTDCPutObj, glyph, int32_t(kTagPath), int32_t(kTagHandOver),
         ObjRef(Send(TagObject(FontGetChar(font, dot, nullptr, false), kTagPath), kMsgClone)));
    Send(command, kMsgTDCDictChanged, glyph, int32_t(kTagPath));
    app::documents::PerformCharCommand(manager, command, glyph);
    headless::RunUntilIdle();
    EXPECT_EQ(Ink(window, a), ink_dot) << "the edit is not shown";

    // Undo on the glyph's own command stack, as its outline window takes the edit back.
    DMAttachCharBB(manager, a);
    DMCharBBsPush(manager, a);
    app::undo::DMCmdUndoIt(manager);
    DMCharBBsPop(manager);
    DMDetachCharBB(manager, a);
    headless::RunUntilIdle();
    EXPECT_EQ(Ink(window, a), ink_a) << "the undo is not shown";

    // The em twice as tall, by a command of the font: every glyph drawn smaller; the command
    // taken back, they are drawn as they were.
    const Fixed ascent = TagReal(font, kTagAscent), descent = TagReal(font, kTagDescent);
    const ObjRef em = ObjRef(SendToClass(kClassTDictCmd, kMsgNewCommand, manager, int32_t(0)));
    Send(em, kMsgTDCPutMReal, font, int32_t(kTagAscent), 0, 2 * ascent);
    Send(em, kMsgTDCPutMReal, font, int32_t(kTagDescent), 0, 2 * descent);
    Send(em, kMsgTDCDictChanged, font, int32_t(kTagAscent));
    TryWithFrame([&] { Send(manager, kMsgDMPerformCommand, em); },
                 [](int16_t code, int32_t) { ADD_FAILURE() << "no command stack: failure " << code; });
    headless::RunUntilIdle();
    EXPECT_LT(Ink(window, a), ink_a / 2) << "the cell keeps its image at the old em";
    EXPECT_LT(Ink(window, a + 1), ink_b / 2) << "the cell keeps its image at the old em";
    app::undo::DMCmdUndoIt(manager);
    headless::RunUntilIdle();
    EXPECT_EQ(TagReal(font, kTagAscent), ascent);
    EXPECT_EQ(Ink(window, a), ink_a);
    EXPECT_EQ(Ink(window, a + 1), ink_b);
  })});
}

// Element > Expand Stroke over two selected glyphs: their cells show the stroked outlines as
// soon as the command ends, as a paint of every image made anew shows them, and the cell
// after them keeps its image.
TEST_F(FontWindowTest, ExpandStrokeDrawsTheCellsOfTheStrokedGlyphsAtOnce) {
  Run({WithWindow([&](ObjRef window) {
    const int32_t a = CodeOf(window, 'A'), c = a + 2;
    ClickCell(window, a);
    ShiftRight();
    const int ink_a = Ink(window, a), ink_b = Ink(window, a + 1), ink_c = Ink(window, c);
    {
      quill_test::ModalScript ok({[] {
        headless::Click(ui::framework::DialogItemWindow(1), 4, 4);
        headless::RunUntilIdle();
      }});
      Send(FontWinGrid(window), kMsgDoExpandStroke);
      headless::RunUntilIdle();
    }
    const int shown_a = Ink(window, a), shown_b = Ink(window, a + 1);
    FontViewRedraw(FontWinGrid(window));
    headless::RunUntilIdle();
    ASSERT_NE(Ink(window, a), ink_a) << "the glyph was not stroked";
    ASSERT_NE(Ink(window, a + 1), ink_b) << "the glyph was not stroked";
    EXPECT_EQ(shown_a, Ink(window, a)) << "the cell still shows the glyph as it was";
    EXPECT_EQ(shown_b, Ink(window, a + 1)) << "the cell still shows the glyph as it was";
    EXPECT_EQ(Ink(window, c), ink_c) << "a glyph not selected changed";
  })});
}

// A font-level command performed while the font window is key, as an auto kern run makes it
// (the font's pairs replaced in one dictionary command), is kept on the font's command stack:
// the Edit menu offers it, Ctrl+Z takes it back and Ctrl+Y does it again, the keys translated
// by the program's loop between the steps.
TEST_F(FontWindowTest, CtrlZAndCtrlYTakeBackAndRedoAFontCommandInTheFontWindow) {
  ObjRef font = kNullObject;
  int32_t pairs = 0;
  const auto pair_count = [&] { return DictGetCount(TagObject(font, kTagKernPairs)); };
  const auto chord = [](int key) {
    headless::KeyDown(VK_CONTROL);
    headless::PressKey(key);
    headless::KeyUp(VK_CONTROL);
  };
  const auto update = [] {
    Send(ui::framework::TheApp(), kMsgMAppUpdate);
    headless::RunUntilIdle();
  };
  Run({WithWindow([&](ObjRef window) {
         ClickCell(window, CodeOf(window, 'A'));
         font = TagObject(FontWinDoc(window), kTagFont);
         pairs = pair_count();
         ASSERT_GT(pairs, 100) << "DejaVu Sans brings its kerning";
         EXPECT_FALSE(MenuEnabled(120));
         const ObjRef manager = QlmDocDM(FontWinDoc(window));
         const ObjRef command = ObjRef(SendToClass(kClassTDictCmd, kMsgNewCommand, manager, int32_t(0)));
         Send(command, kMsgTDCPutObj, font, int32_t(kTagKernPairs), int32_t(kTagHandOver), NewKerning());
         Send(command, kMsgTDCDictChanged, font, int32_t(kTagKernPairs));
         TryWithFrame([&] { Send(manager, kMsgDMPerformCommand, command); },
                      [](int16_t code, int32_t) { ADD_FAILURE() << "no command stack: failure " << code; });
         update();
         EXPECT_EQ(pair_count(), 0);
         EXPECT_TRUE(MenuEnabled(120));
         EXPECT_EQ(ui::framework::MenuItemText(ui::framework::MenuBar(), 120, 0), "Undo\tCtrl+Z");
         EXPECT_FALSE(MenuEnabled(130));
         chord('Z');
       }),
       WithWindow([&](ObjRef) {
         update();
         EXPECT_EQ(pair_count(), pairs) << "Ctrl+Z gave the pairs back";
         EXPECT_FALSE(MenuEnabled(120));
         EXPECT_TRUE(MenuEnabled(130));
         EXPECT_EQ(ui::framework::MenuItemText(ui::framework::MenuBar(), 130, 0), "Redo\tCtrl+Y");
         chord('Y');
       }),
       WithWindow([&](ObjRef) {
         update();
         EXPECT_EQ(pair_count(), 0) << "Ctrl+Y took them away again";
         EXPECT_TRUE(MenuEnabled(120));
       })});
}

TEST_F(FontWindowTest, ResizingOrMaximisingTheWindowKeepsItsTopLeftCell) {
  Run({WithWindow([&](ObjRef window) {
    HWND hwnd = HandleOf(window);
    const ObjRef grid = FontWinGrid(window);
    FontViewScrollTo(grid, FontViewScroll(grid) + 3 * kCellHeight);
    // Each change of size keeps the top-left cell in the first visible row, whatever the
    // columns became (the row then starts at that row's first cell).
    const auto resize_keeps_top_left = [&](const char* how, const std::function<void()>& resize) {
      const int32_t top_left = FontViewTopLeft(grid);
      ASSERT_GT(top_left, 0);
      resize();
      headless::RunUntilIdle();
      const int32_t columns = FontViewColumns(grid);
      EXPECT_EQ(FontViewTopLeft(grid), top_left / columns * columns) << how << ": wanted the row of " << top_left;
      EXPECT_EQ(FontViewScroll(grid) % kCellHeight, 0) << how;
    };
    const int32_t columns = FontViewColumns(grid);
    resize_keeps_top_left("narrower", [&] {
      RECT frame{};
      GetWindowRect(hwnd, &frame);
      SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left - 5 * kCellWidth, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER);
    });
    EXPECT_LT(FontViewColumns(grid), columns);
    resize_keeps_top_left("maximised", [&] { ShowWindow(hwnd, SW_MAXIMIZE); });
    EXPECT_GT(FontViewColumns(grid), columns);
    resize_keeps_top_left("restored", [&] { ShowWindow(hwnd, SW_RESTORE); });
  })});
}

// The vertical bar sits one pixel right of the clip view once the window has been resized: that
// column belongs to no view. After the window narrows (the grid losing columns), and widens
// again to a size where an earlier grid drew a cell line in that column, it shows white, as the
// window's canvas is before anything draws on it, not the cell lines of an earlier layout.
TEST_F(FontWindowTest, TheColumnBetweenTheGridAndItsBarShowsTheBackgroundAfterEachResize) {
  Run({WithWindow([&](ObjRef window) {
    HWND hwnd = HandleOf(window);
    const ObjRef grid = FontWinGrid(window);
    const ObjRef clip = ui::framework::ViewSuperview(grid);
    HWND bar = ui::framework::ScrollViewBar(ui::framework::ViewSuperview(clip), true);
    ASSERT_NE(bar, nullptr);
    int32_t columns = FontViewColumns(grid);
    for (const int width : {1100, 1000, 1050}) {
      SCOPED_TRACE(width);
      RECT frame{};
      GetWindowRect(hwnd, &frame);
      SetWindowPos(hwnd, nullptr, 0, 0, width, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
      headless::RunUntilIdle();
      if (width == 1000) {
        EXPECT_LT(FontViewColumns(grid), columns) << "the grid lost no column";
      }
      columns = FontViewColumns(grid);
      RECT client{}, bar_rect{};
      GetClientRect(hwnd, &client);
      GetWindowRect(bar, &bar_rect);
      POINT bar_left{bar_rect.left, bar_rect.top};
      ScreenToClient(hwnd, &bar_left);
      const Rect clip_frame = ui::framework::ViewRectToView(clip, kNullObject, ui::framework::ViewBounds(clip));
      const int strip_left = clip_frame.right >> 16;
      ASSERT_EQ(bar_left.x - strip_left, 1) << "the column beside the bar";
      int stale = 0;
      for (int y = kToolbarHeight; y < client.bottom; ++y) stale += headless::PixelAt(hwnd, strip_left, y) != RGB(255, 255, 255);
      EXPECT_EQ(stale, 0) << "pixels of column " << strip_left << " that are not white";
    }
  })});
}

// A maximised window takes whatever room the frame leaves it, without the size check that
// keeps the grid's rows within the tallest view: down to the smallest frame a user can drag
// out, the window fills the frame's document area and the grid keeps as many columns as hold
// its height inside the coordinate range, so that every cell has a place in it.
TEST_F(FontWindowTest, AMaximisedWindowInANarrowOrLowFrameKeepsItsGridWithinTheTallestView) {
  Run({WithWindow([&](ObjRef window) {
    HWND hwnd = HandleOf(window);
    const ObjRef grid = FontWinGrid(window);
    const int32_t count = GridOfView(grid)->count();
    ASSERT_GT(count, 2 * kRowsInTallestView);
    ShowWindow(hwnd, SW_MAXIMIZE);
    headless::RunUntilIdle();
    HWND frame = ui::framework::MainFrameWindowHandle();
    // The smallest frame a user can drag out.
    const POINT least{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
    for (const SIZE size : {SIZE{400, 700}, SIZE{150, 700}, SIZE{least.x, 700}, SIZE{least.x, least.y},
                            SIZE{400, least.y}, SIZE{400, 120}}) {
      SetWindowPos(frame, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
      headless::RunUntilIdle();
      RECT client{}, area{};
      GetClientRect(hwnd, &client);
      GetClientRect(ui::framework::MDIClientWindowHandle(), &area);
      EXPECT_EQ(client.right, area.right) << size.cx << "x" << size.cy;
      const int32_t columns = FontViewColumns(grid);
      const int32_t rows = (count + columns - 1) / columns;
      EXPECT_LE(rows, kRowsInTallestView) << size.cx << "x" << size.cy;
      const Rect bounds = ui::framework::ViewBounds(grid);
      EXPECT_EQ(int64_t{bounds.bottom} - bounds.top, int64_t{rows} * kCellHeight * 65536) << size.cx << "x" << size.cy;
    }
  })});
}

// Every size change lays the toolbar's items out once, as the window sets the toolbar's frame:
// after each, the toolbar spans the client, its right group ends at its right edge, and laying
// the items out again moves none of them, whether they were squeezed or had room to spare.
// A fill of the toolbar with the selection's texts over the toolbar as the last fill left it
// changes nothing: the items, their parts and the window's pixels stay as they were. An item
// changed behind the fill's back is brought back by the next fill with the same texts: a
// hidden one as the first fill had it, one that grew for a longer text showing its text again
// (it keeps its room until the items are fitted).
TEST_F(FontWindowTest, FillingTheToolbarAgainWithTheSameTextsShowsWhatTheLastFillShowed) {
  Run({WithWindow([&](ObjRef window) {
    HWND hwnd = HandleOf(window);
    const ObjRef toolbar = FontWinToolbar(window);
    ClickCell(window, CodeOf(window, 'A'));
    SetInfoViewStuff(window);
    headless::RunUntilIdle();
    const ToolbarRecord filled = RecordToolbar(toolbar);
    ASSERT_EQ(ToolbarTexts(window), (Strings{"View By:", "Character", "Name:", "A", "Unicode:", "0041"}));
    const std::string filled_png = ::testing::TempDir() + "fontwindow_filled.png";
    const std::string again_png = ::testing::TempDir() + "fontwindow_filled_again.png";
    ASSERT_TRUE(headless::SavePng(hwnd, filled_png));
    struct Case {
      const char* what;
      std::function<void()> disturb;
      bool as_filled;  // the toolbar and the pixels as after the first fill
    };
    const Case cases[] = {
        {"nothing changed", [] {}, true},
        {"an item hidden", [&] { HideInfoItem(ToolbarItemAt(toolbar, kFirstInfoPosition)); }, true},
        {"an item showing a longer text",
         [&] { ShowInfoText(ToolbarItemAt(toolbar, kFirstInfoPosition + 1), "a much longer text than any code"); },
         false},
    };
    for (const Case& c : cases) {
      c.disturb();
      SetInfoViewStuff(window);
      headless::RunUntilIdle();
      EXPECT_EQ(ToolbarTexts(window), (Strings{"View By:", "Character", "Name:", "A", "Unicode:", "0041"})) << c.what;
      if (!c.as_filled) continue;
      EXPECT_TRUE(RecordToolbar(toolbar) == filled) << c.what;
      ASSERT_TRUE(headless::SavePng(hwnd, again_png));
      EXPECT_EQ(quill::testing::ReadFileBytes(again_png), quill::testing::ReadFileBytes(filled_png)) << c.what;
    }
  })});
}

TEST_F(FontWindowTest, EachSizeChangeLeavesTheToolbarItemsWhereAnotherLayoutPutsThem) {
  Run({WithWindow([&](ObjRef window) {
    HWND hwnd = HandleOf(window);
    const ObjRef toolbar = FontWinToolbar(window);
    const auto item_frames = [&] {
      std::vector<Rect> all;
      for (int32_t i = 0; i < ToolbarItemCount(toolbar); ++i) all.push_back(ui::framework::ViewFrame(ToolbarItemAt(toolbar, i)));
      return all;
    };
    const auto laid_out_once = [&](const char* how, const std::function<void()>& resize) {
      resize();
      headless::RunUntilIdle();
      RECT client{};
      GetClientRect(hwnd, &client);
      const Rect bar = ui::framework::ViewFrame(toolbar);
      EXPECT_EQ(bar.right - bar.left, client.right << 16) << how;
      const std::vector<Rect> before = item_frames();
      ASSERT_FALSE(before.empty()) << how;
      EXPECT_EQ(before.back().right, bar.right - bar.left) << how << ": the search field ends at the right edge";
      ui::framework::ViewResizeToBounds(toolbar);
      const std::vector<Rect> after = item_frames();
      ASSERT_EQ(after.size(), before.size()) << how;
      for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(after[i].left == before[i].left && after[i].top == before[i].top &&
                    after[i].right == before[i].right && after[i].bottom == before[i].bottom)
            << how << ": item " << i << " moved from " << before[i].left << ".." << before[i].right << " to "
            << after[i].left << ".." << after[i].right;
      }
    };
    const auto frame_width = [&](int width) {
      RECT frame{};
      GetWindowRect(hwnd, &frame);
      SetWindowPos(hwnd, nullptr, 0, 0, width, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
    };
    RECT opened{};
    GetWindowRect(hwnd, &opened);
    FixedPoint minimum{}, maximum{};
    Send(window, kMsgMWinGetResizeLimits, &minimum, &maximum);
    laid_out_once("narrowest, the items squeezed", [&] { frame_width(minimum.x >> 16); });
    laid_out_once("wider again", [&] { frame_width(opened.right - opened.left + 3 * kCellWidth); });
    laid_out_once("maximised", [&] { ShowWindow(hwnd, SW_MAXIMIZE); });
    laid_out_once("restored", [&] { ShowWindow(hwnd, SW_RESTORE); });
  })});
}

// A font opened lays its window's toolbar out once, with the items already showing the
// selection: the row stands where a later fill of the same texts and its layout put it, to
// the pixel.
TEST_F(FontWindowTest, AnOpenedFontLaysItsToolbarOutOnceWhereALaterFillPutsIt) {
  Run({WithWindow([&](ObjRef) {
    const uint64_t layouts = ui::framework::ToolbarLayoutCount();
    ObjRef window = kNullObject;
    TryWithFrame(
        [&] {
          const ObjRef font = app::documents::OpenDocumentFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
          if (font != kNullObject) window = app::documents::WindowOfDocument(TagObject(font, kTagDocument));
        },
        [&](int16_t code, int32_t) { ADD_FAILURE() << "the font did not open: " << code; });
    ASSERT_NE(window, kNullObject);
    headless::RunUntilIdle();
    EXPECT_EQ(ui::framework::ToolbarLayoutCount() - layouts, 1u);

    HWND hwnd = HandleOf(window);
    const ObjRef toolbar = FontWinToolbar(window);
    const ToolbarRecord opened = RecordToolbar(toolbar);
    const std::string opened_png = ::testing::TempDir() + "fontwindow_mono_opened.png";
    const std::string refilled_png = ::testing::TempDir() + "fontwindow_mono_refilled.png";
    ASSERT_TRUE(headless::SavePng(hwnd, opened_png));
    // A visible item hidden: the next fill finds the row changed and fills and lays it out.
    int32_t shown = kFirstInfoPosition;
    while (shown <= LastInfoPosition(toolbar) && !ui::framework::ViewIsVisible(ToolbarItemAt(toolbar, shown))) ++shown;
    ASSERT_LE(shown, LastInfoPosition(toolbar)) << "no selection item shows a text";
    HideInfoItem(ToolbarItemAt(toolbar, shown));
    SetInfoViewStuff(window);
    headless::RunUntilIdle();
    EXPECT_GT(ui::framework::ToolbarLayoutCount() - layouts, 1u) << "the fill laid the row out again";
    EXPECT_TRUE(RecordToolbar(toolbar) == opened);
    ASSERT_TRUE(headless::SavePng(hwnd, refilled_png));
    EXPECT_EQ(quill::testing::ReadFileBytes(refilled_png), quill::testing::ReadFileBytes(opened_png));
  })});
}

TEST_F(FontWindowTest, TheWindowKeepsItsResizeLimitsAndFreeMemoryMakesTheGlyphImagesAnew) {
  Run({WithWindow([&](ObjRef window) {
    HWND hwnd = HandleOf(window);
    FixedPoint minimum{}, maximum{};
    Send(window, kMsgMWinGetResizeLimits, &minimum, &maximum);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), FALSE);
    EXPECT_EQ(minimum.x >> 16, frame.right - frame.left + 134 + GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(minimum.y >> 16, frame.bottom - frame.top + 163);
    EXPECT_GE(maximum.x >> 16, GetSystemMetrics(SM_CXFULLSCREEN));
    EXPECT_LE(maximum.y >> 16, 32767);
    // What the window tells the system for a user's drag.
    MINMAXINFO info{};
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, minimum.x >> 16);
    EXPECT_EQ(info.ptMaxTrackSize.y, maximum.y >> 16);

    CellImageCache& images = GridOfView(FontWinGrid(window))->images();
    const ObjRef grid = FontWinGrid(window);
    FontViewScrollTo(grid, FontViewScroll(grid) + FontViewVisibleHeight(grid));
    FontViewRedraw(grid);
    headless::RunUntilIdle();
    // The cache holds the images of every cell drawn so far; they go, and the grid, drawn
    // again, makes those of the cells it shows anew.
    const size_t kept = images.Size();
    const uint64_t renders = images.Renders();
    Send(window, kMsgFreeMemory);
    EXPECT_LT(images.Size(), kept);
    headless::RunUntilIdle();
    EXPECT_GT(images.Renders(), renders);
  })});
}

// After a wholesale change of the font, every glyph with an outline is marked to be rendered
// again in the display strike (the space, which has no extent, is not), and the grid's cells
// are made anew and painted at once.
TEST_F(FontWindowTest, RenderingEveryGlyphAgainMarksTheOutlinedOnesAndPaintsTheGridAtOnce) {
  Run({WithWindow([&](ObjRef window) {
    const ObjRef font = TagObject(FontWinDoc(window), kTagFont);
    CellImageCache& images = GridOfView(FontWinGrid(window))->images();
    headless::RunUntilIdle();
    const uint64_t renders = images.Renders();
    FontViewRerenderAll(font, true);
    EXPECT_GT(images.Renders(), renders) << "the grid was not painted at once";
    const ObjRef strike = bitmaps::DisplayStrike(FontWinDoc(window), false);
    ASSERT_NE(strike, kNullObject);
    const auto flags = [&](char c) {
      const ObjRef shown = FontGetChar(strike, CodeOf(window, c), nullptr, false);
      return shown != kNullObject ? TagLong(shown, kTagFlags) & 0x48 : -1;
    };
    EXPECT_EQ(flags('A'), 0x48);
    EXPECT_EQ(flags('.'), 0x48);
    EXPECT_EQ(flags(' '), -1);
  })});
  // A font that no grid shows: nothing is made for it.
  const ObjRef document = NewDoc(kClassQlmDoc, kNullObject);
  FontViewRerenderAll(TagObject(document, kTagFont), false);
  EXPECT_EQ(bitmaps::DisplayStrike(document, false), kNullObject);
  SendFree(document);
}

TEST_F(FontWindowTest, AGlyphsOutlineWindowOpensInsideTheFramesDocumentArea) {
  Run({WithWindow([&](ObjRef window) {
    HWND client = GetParent(HandleOf(window));
    ClickCell(window, CodeOf(window, 'A'), 2);
    HWND outline = headless::ZOrder(client).front();
    ASSERT_NE(outline, HandleOf(window)) << "no outline window came up";
    char16_t name[32] = {};
    GetClassNameW(outline, name, 32);
    EXPECT_EQ(std::u16string(name), u"OUTLINEWIN");
    RECT area{}, box{};
    GetClientRect(client, &area);
    GetWindowRect(outline, &box);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&box), 2);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.bottom, area.bottom) << "the window reaches below the document area";
    EXPECT_LE(box.right, area.right);

    // Closed again, the font window is key once more: the commands act on its document.
    SendMessageW(outline, WM_CLOSE, 0, 0);
    headless::RunUntilIdle();
    EXPECT_EQ(headless::ZOrder(client).front(), HandleOf(window));
    const ObjRef font = TagObject(FontWinDoc(window), kTagFont);
    EXPECT_EQ(app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kFont)), font);
    EXPECT_TRUE(MenuEnabled(60));   // Revert to saved
    EXPECT_TRUE(MenuEnabled(170));  // Clear
  })});
}

TEST_F(FontWindowTest, ClosingTheWindowInFrontOfAnOutlineWindowMakesTheOutlineWindowKeyAgain) {
  Run({WithWindow([&](ObjRef window) {
    HWND client = GetParent(HandleOf(window));
    const ObjRef first = DoOpenOutlineChar(window, CodeOf(window, 'A'));
    const ObjRef second = DoOpenOutlineChar(window, CodeOf(window, 'B'));
    ASSERT_NE(first, kNullObject);
    ASSERT_NE(second, kNullObject);
    headless::RunUntilIdle();
    EXPECT_EQ(ui::framework::FrameworkGlobals().keyWindow, second);

    SendMessageW(HandleOf(second), WM_CLOSE, 0, 0);
    headless::RunUntilIdle();
    EXPECT_EQ(headless::ZOrder(client).front(), HandleOf(first));
    EXPECT_EQ(ui::framework::FrameworkGlobals().keyWindow, first);
    EXPECT_TRUE(MenuEnabled(60));  // Revert to saved acts on the outline window's document

    // Closing the last outline window hands the key back to the font window.
    SendMessageW(HandleOf(first), WM_CLOSE, 0, 0);
    headless::RunUntilIdle();
    EXPECT_EQ(ui::framework::FrameworkGlobals().keyWindow, window);
  })});
}

TEST_F(FontWindowTest, TheLicenceHooksFollowTheGlyphWindowsThatOpenAndClose) {
  Strings calls;
  const auto name = [](ObjRef object) { return std::to_string(object); };
  Run({WithWindow([&](ObjRef window) {
         SetLicenceHooks({
             .after_window_opened = [&](ObjRef w) { calls.push_back("opened " + name(w)); },
             .warn_on_open = [&](ObjRef font, ObjRef file, ObjRef w) {
               calls.push_back("warn " + name(font) + " " + name(file) + " " + name(w));
             },
             .forget_window_font = [&](ObjRef font, ObjRef w) { calls.push_back("forget " + name(font) + " " + name(w)); },
             .close_warning_of = [&](ObjRef w) { calls.push_back("close " + name(w)); },
         });
         const ObjRef font = TagObject(FontWinDoc(window), kTagFont);
         const ObjRef outline = DoOpenOutlineChar(window, CodeOf(window, 'A'));
         EXPECT_EQ(calls, (Strings{"warn " + name(font) + " 0 " + name(outline), "opened " + name(outline)}));
         calls.clear();

         const ObjRef other = app::documents::WindowOfDocument(app::documents::NewUntitledDocument());
         ASSERT_NE(other, kNullObject);
         const ObjRef other_font = TagObject(FontWinDoc(other), kTagFont);
         EXPECT_EQ(calls, Strings{"opened " + name(other)});
         calls.clear();
         SendMessageW(HandleOf(other), WM_CLOSE, 0, 0);
         headless::RunUntilIdle();
         EXPECT_EQ(calls, (Strings{"close " + name(other), "forget " + name(other_font) + " " + name(other)}));
       }),
       [&] {
         SetLicenceHooks({});
         return true;
       }});
}

TEST_F(FontWindowTest, TheAutohintItemIsCheckedWhileTheFirstSelectedGlyphKeepsItsAutomaticHints) {
  constexpr uint16_t kAutohint = 920;
  // The check mark as the event loop leaves it after a click (it updates windows and menus).
  const auto value_after = [](std::function<void()> input) {
    input();
    Send(ui::framework::TheApp(), kMsgMAppUpdate);
    return MenuValue(kAutohint);
  };
  Run({WithWindow([&](ObjRef window) {
    const ObjRef font = TagObject(FontWinDoc(window), kTagFont);
    const int32_t a = CodeOf(window, 'A');
    EXPECT_EQ(value_after([&] { ClickCell(window, a); }), 1);
    EXPECT_TRUE(MenuEnabled(kAutohint));

    // Fixed hints: the glyph no longer takes the autohinter's.
    const ObjRef hints = ObjectNew(kClassCharHint);
    SetCharHintFlags(hints, kHintSetFixed);
    PutObject(FontGetChar(font, a, nullptr, false), kTagHints, kTagHandOver, hints);
    EXPECT_EQ(value_after([&] { ClickCell(window, a + 1); }), 1);
    EXPECT_EQ(value_after([&] { ClickCell(window, a); }), 0);
    // The first selected glyph decides.
    EXPECT_EQ(value_after([&] { ShiftRight(); }), 0);
  })});
}

TEST_F(FontWindowTest, AnItemWidenedForALongTextNarrowsAgainTenSecondsLaterWhenItsTextFits) {
  constexpr int32_t kUniName = 10;
  Run({WithWindow([&](ObjRef window) {
    ShowOnlyInfoItem(window, kUniName);
    const ObjRef toolbar = FontWinToolbar(window);
    const int normal = NormalInfoValueWidth(ToolbarItemAt(toolbar, kFirstInfoPosition));
    ASSERT_GT(normal, 0);
    const auto width = [&] {
      const std::vector<int> widths = InfoValueWidths(toolbar);
      return widths.size() == 1 ? widths[0] : -1;
    };
    ClickCell(window, CodeOf(window, 'A'));  // LATIN CAPITAL LETTER A
    const int wide = width();
    EXPECT_GT(wide, normal);
    // A short name keeps the room until the timer fits the items again.
    headless::RunFor(4000);
    ClickCell(window, CodeOf(window, '1'));  // DIGIT ONE
    EXPECT_EQ(width(), wide);
    headless::RunFor(4000);
    EXPECT_EQ(width(), wide);
    headless::RunFor(2500);
    EXPECT_EQ(width(), normal);
    EXPECT_EQ(ToolbarTexts(window), (Strings{"View By:", "Character", "UniName:", "DIGIT ONE"}));
  })});
}

// The items' menus add, change and remove selection-information items; after each change the
// list is the document's and preference 57's, and the View By link changes the grid's labels.
TEST_F(FontWindowTest, TheItemMenusAddChangeAndRemoveItemsAndTheListFollowsIntoDocumentAndPreference) {
  Run({WithWindow([&](ObjRef window) {
    const ObjRef toolbar = FontWinToolbar(window);
    const ObjRef document = FontWinDoc(window);
    const auto preference = [] {
      const auto* bytes = static_cast<const uint8_t*>(GetPrefPtr(kPrefSelectionInfoList));
      return SelectionInfoListFromPreference(bytes, kSelectionInfoPrefBytes);
    };
    const auto list_is = [&](const std::vector<int32_t>& modes) {
      EXPECT_EQ(SelectionInfoModesOf(toolbar), modes);
      EXPECT_EQ(DocSelectionInfoList(document), modes);
      EXPECT_EQ(preference(), modes);
    };
    // A new document takes the preference's list, never set: Name and Unicode.
    list_is({kInfoName, kInfoUnicode});
    const int32_t a = CodeOf(window, 'A');
    ClickCell(window, a);  // DejaVu Sans's A is 1401 units wide
    char hex[16] = {};
    std::snprintf(hex, sizeof hex, "%X", unsigned(a));

    Choose(PlusButton(window), kInfoWidth);
    list_is({kInfoName, kInfoUnicode, kInfoWidth});
    EXPECT_EQ(ToolbarTexts(window), (Strings{"View By:", "Character", "Name:", "A", "Unicode:", "0041", "Width:", "1401"}));

    Choose(ToolbarItemAt(toolbar, kFirstInfoPosition), kInfoHex);
    list_is({kInfoHex, kInfoUnicode, kInfoWidth});
    EXPECT_EQ(ToolbarTexts(window), (Strings{"View By:", "Character", "Hex:", hex, "Unicode:", "0041", "Width:", "1401"}));

    Choose(ToolbarItemAt(toolbar, kFirstInfoPosition + 1), kInfoRemoveItem);
    list_is({kInfoHex, kInfoWidth});
    EXPECT_EQ(ToolbarTexts(window), (Strings{"View By:", "Character", "Hex:", hex, "Width:", "1401"}));

    // A value that is not a mode adds nothing.
    Choose(PlusButton(window), 11);
    list_is({kInfoHex, kInfoWidth});

    // Two glyphs: only the counter shows.
    ShiftRight();
    const int32_t glyphs = DictGetCount(TagObject(TagObject(document, kTagFont), kTagChars));
    EXPECT_EQ(ToolbarTexts(window), (Strings{"View By:", "Character", "Selected 2 of " + std::to_string(glyphs) + " glyphs"}));

    // View By: the grid's labels, the document's mode and preference 63 follow the choice.
    const ObjRef grid = FontWinGrid(window);
    Choose(ToolbarItemAt(toolbar, kViewByPosition), kLabelUnicode);
    EXPECT_EQ(FontViewLabelMode(grid), kLabelUnicode);
    EXPECT_EQ(TagLong(document, kTagFontWindowViewBy), kLabelUnicode);
    EXPECT_EQ(GetPref(kPrefLabelMode), kLabelUnicode);
    EXPECT_EQ(ToolbarTexts(window)[1], "Unicode");
    headless::SaveWindowPng(HandleOf(window), "font_window_toolbar.png");  // for a look
  })});
}

TEST_F(FontWindowTest, TheKeystrokeItemNamesTheKeysThatTypeTheGlyph) {
  constexpr int32_t kKeystroke = 2;
  Run({WithWindow([&](ObjRef window) {
    ShowOnlyInfoItem(window, kKeystroke);
    const int32_t a = CodeOf(window, 'A'), one = CodeOf(window, '1');
    ClickCell(window, a);
    EXPECT_EQ(ToolbarTexts(window), (Strings{"View By:", "Character", "Keystroke:", "Shift+a"}));
    ClickCell(window, one);
    EXPECT_EQ(ToolbarTexts(window), (Strings{"View By:", "Character", "Keystroke:", "1"}));
    const ObjRef font = TagObject(FontWinDoc(window), kTagFont);
    PutLong(FontGetChar(font, one, nullptr, false), kTagUnicode, 0, '!');
    ClickCell(window, a);
    ClickCell(window, one);
    EXPECT_EQ(ToolbarTexts(window), (Strings{"View By:", "Character", "Keystroke:", "Shift+1"}))
        << "the glyph's own Unicode value counts first";
  })});
}

// Keystroke texts depend on the keyboard's layout: when it changes, the grid's keystroke
// labels and the toolbar's keystroke item are made again, and not before.
TEST_F(FontWindowTest, AKeyboardLayoutChangeMakesTheKeystrokeLabelsAndItemsAgain) {
  constexpr int32_t kKeystroke = 2;
  Run({WithWindow([&](ObjRef window) {
    ShowOnlyInfoItem(window, kKeystroke);
    Choose(ToolbarItemAt(FontWinToolbar(window), kViewByPosition), kLabelKeystroke);
    const int32_t a = CodeOf(window, 'A');
    ClickCell(window, a);
    ASSERT_EQ(ToolbarTexts(window), (Strings{"View By:", "Keystroke", "Keystroke:", "Shift+a"}));
    const HWND hwnd = HandleOf(window);
    const POINT centre = CellCentre(window, a);
    const auto label = [&] {
      std::vector<uint32_t> pixels;
      const int top = centre.y - kImageHeight / 2 - kLabelHeight;
      for (int y = top; y < top + kLabelHeight - 1; ++y)
        for (int x = centre.x - kCellWidth / 2; x < centre.x + kCellWidth / 2 - 1; ++x)
          pixels.push_back(headless::PixelAt(hwnd, x, y));
      return pixels;
    };
    const std::vector<uint32_t> before = label();
    // Another layout types the glyph with other keys.
    SetKeystrokeTextService([](ObjRef, int32_t) { return std::string("AltGr+W"); });
    InvalidateRect(hwnd, nullptr, FALSE);
    headless::RunUntilIdle();
    EXPECT_EQ(ToolbarTexts(window)[3], "Shift+a");
    EXPECT_EQ(label(), before);
    PostMessageW(ui::framework::MainFrameWindowHandle(), WM_INPUTLANGCHANGE, ANSI_CHARSET, 0x04070407);
    headless::RunUntilIdle();
    EXPECT_EQ(ToolbarTexts(window), (Strings{"View By:", "Keystroke", "Keystroke:", "AltGr+W"}));
    EXPECT_NE(label(), before);
  })});
}

TEST_F(FontWindowTest, QuittingWithTwoChangedDocumentsAsksOnceForAllAndDiscardsOrStays) {
  std::vector<std::string> quit_questions;
  int answer = 2;  // the alert's own Cancel first, then Discard Changes
  Run({WithWindow([&](ObjRef window) {
         const ObjRef other = app::documents::WindowOfDocument(app::documents::NewUntitledDocument());
         ASSERT_NE(other, kNullObject);
         DocMakeDirty(FontWinDoc(window), true);
         DocMakeDirty(FontWinDoc(other), true);
         SetAlertPresenter([&](const AlertRequest& request) {
           if (request.message.find("documents with unsaved changes") == std::string::npos) {
             alerts_.push_back(request.message);
             return 1;
           }
           quit_questions.push_back(request.message + " | " + request.explanation);
           return answer;
         });
         Send(ui::framework::TheApp(), kMsgMAppQuit);
         headless::RunUntilIdle();
         ASSERT_EQ(quit_questions.size(), 1u);
         EXPECT_TRUE(IsWindow(HandleOf(window)) && IsWindow(HandleOf(other))) << "Cancel keeps every window";
         answer = 7;  // the frame's close box quits next, discarding the changes
       })});
  ASSERT_EQ(quit_questions.size(), 2u);
  EXPECT_EQ(quit_questions[1],
            "You have 2 Quillamander documents with unsaved changes. Do you want to review these changes before "
            "quitting? | If you don't review your documents, all your changes will be lost.");
  EXPECT_EQ(save_questions_, 0) << "discarded documents ask nothing more";
}

// What the user does next while a drag in the grid waits with the mouse still: each step runs
// before the grid hears of the idle mouse.
std::vector<std::function<void()>> drag_steps;
size_t idle_reports = 0;
Method grid_idle = nullptr;
intptr_t ScriptedGridIdle(uint32_t self, MessageArgs args) {
  ++idle_reports;
  if (!drag_steps.empty()) {
    const auto step = drag_steps.front();
    drag_steps.erase(drag_steps.begin());
    step();
  }
  return grid_idle(self, args);
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
// Bytes the program holds on the heap now.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// A Shift-drag from a cell to far outside the grid (below, below right, then above left, further
// from the window than the fixed coordinates reach) with glyph windows open: the grid scrolls a
// row per idle report to its end and back and then stays, the idle reports at the end hold no
// more memory the longer they go on, the drag ends when the button goes up, and the range runs
// from the anchor to the grid's first cell.
TEST_F(FontWindowTest, AShiftDragFarOutsideTheGridWithGlyphWindowsOpenEndsAtTheGridsEdges) {
  Run({WithWindow([&](ObjRef window) {
    const HWND hwnd = HandleOf(window);
    for (const char32_t c : {U'A', U'B', U'C'}) ASSERT_NE(DoOpenOutlineChar(window, CodeOf(window, int32_t(c))), kNullObject);
    headless::RunUntilIdle();
    // The font window back in front, and a click makes a cell the anchor.
    SendMessageW(GetParent(hwnd), WM_MDIACTIVATE, WPARAM(hwnd), 0);
    headless::RunUntilIdle();
    const int32_t anchor = CodeOf(window, 'M');
    ClickCell(window, anchor);
    ASSERT_EQ(ui::framework::FrameworkGlobals().keyWindow, window);
    const ObjRef grid = FontWinGrid(window);
    const int32_t count = GridOfView(grid)->count();
    const int32_t most = FontViewContentHeight(grid) - FontViewVisibleHeight(grid);
    ASSERT_GT(most / kCellHeight, 20) << "the grid needs many rows to scroll";

    std::vector<int32_t> scrolls;
    scrolls.reserve(2 * size_t(most / kCellHeight) + 500);  // the test's own record holds no memory meanwhile
    size_t at_end = 0, later = 0;
    const auto idle = [&](int times) {
      for (int i = 0; i < times; ++i) drag_steps.push_back([&] { scrolls.push_back(FontViewScroll(grid)); });
    };
    const POINT start = CellCentre(window, anchor);
    drag_steps.push_back([&] { headless::MoveMouse(hwnd, start.x, 40'000); });
    // A row per report: enough reports to reach the bottom and stay there.
    idle(most / kCellHeight + 20);
    drag_steps.push_back([&] { at_end = HeapInUse(); });
    idle(400);
    drag_steps.push_back([&] { later = HeapInUse(); });
    drag_steps.push_back([&] { headless::MoveMouse(hwnd, 40'000, 40'000); });
    drag_steps.push_back([&] { headless::MoveMouse(hwnd, -40'000, -40'000); });
    idle(most / kCellHeight + 20);
    drag_steps.push_back([&] { headless::ReleaseButton(); });

    grid_idle = LookupMethod(kClassFontView, kMsgMRespMouseIdle);
    DefineMethod(kClassFontView, kMsgMRespMouseIdle, ScriptedGridIdle);
    idle_reports = 0;
    headless::MoveMouse(hwnd, start.x + kCellWidth, start.y);
    headless::RunUntilIdle();
    headless::KeyDown(VK_SHIFT);
    headless::RunUntilIdle();
    headless::PressButton();
    headless::RunUntilIdle();
    headless::KeyUp(VK_SHIFT);
    headless::RunUntilIdle();
    DefineMethod(kClassFontView, kMsgMRespMouseIdle, grid_idle);

    EXPECT_TRUE(drag_steps.empty()) << drag_steps.size() << " steps did not run";
    EXPECT_LT(idle_reports, 4 * size_t(most / kCellHeight) + 500) << "the drag went on after the button went up";
    ASSERT_FALSE(scrolls.empty());
    // Down to the last row, a row at a time, and back up to the top.
    EXPECT_TRUE(std::find(scrolls.begin(), scrolls.end(), most) != scrolls.end());
    EXPECT_EQ(scrolls.back(), 0);
    EXPECT_TRUE(std::all_of(scrolls.begin(), scrolls.end(), [&](int32_t s) { return s >= 0 && s <= most; }));
    EXPECT_LT(later - std::min(later, at_end), size_t{16} << 10) << "the idle reports held memory";
    // The range ended on the grid's first cell, above and left of everything.
    const GridSelection& selection = GridOfView(grid)->selection();
    EXPECT_EQ(selection.anchor(), anchor);
    EXPECT_EQ(selection.current(), 0);
    const std::vector<int32_t> selected = selection.SelectedCells();
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.front(), 0);
    EXPECT_EQ(selected.back(), anchor);
    EXPECT_LT(selected.back(), count);
  })});
}

// The layers palette follows the key view: hidden over the font window, shown over an outline
// window, as tall as its four rows and the dialog frame. A click on a check box turns only
// that layer's visibility; a click on another row moves the active layer there; both are
// announced, and the keyboard focus goes back to the main frame. Its close box only hides it.
TEST_F(FontWindowTest, TheLayersPaletteFollowsTheKeyViewAndReportsClicksAsLayerFacts) {
  using app::facts::Fact;
  using app::facts::FactName;
  const auto flags = [](int row) {
    int32_t f = 0;
    GetSetLayerInfo(MListAt(app::facts::PeekAppFact(FactName(Fact::kLayerList)), row), nullptr, nullptr, &f, true);
    return f;
  };
  const auto set_state = [](HWND list, int row, UINT state, UINT mask) {
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    headless::RunUntilIdle();
  };
  Run({WithWindow([&](ObjRef window) {
    const ObjRef palette = app::facts::PeekAppFact(FactName(Fact::kLayerWin));
    ASSERT_NE(palette, kNullObject);
    HWND hwnd = ui::framework::WindowHandleOf(palette);
    EXPECT_FALSE(IsWindowVisible(hwnd)) << "the font window is key";
    const ObjRef outline = DoOpenOutlineChar(window, CodeOf(window, 'A'));
    ASSERT_NE(outline, kNullObject);
    headless::RunUntilIdle();
    ASSERT_TRUE(IsWindowVisible(hwnd));
    HWND list = reinterpret_cast<HWND>(Send(LayerWindowView(palette), kMsgMLCGetList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
    RECT row{};
    row.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    EXPECT_EQ(frame.bottom - frame.top, 4 * (row.bottom - row.top) + GetSystemMetrics(SM_CYDLGFRAME));
    headless::SaveWindowPng(hwnd, "layers_palette.png");  // for a look

    const ObjRef view = LayerWindowView(palette);
    EXPECT_EQ(LayerViewLayerAt(view, 1), MListAt(app::facts::PeekAppFact(FactName(Fact::kLayerList)), 1));
    EXPECT_EQ(LayerViewLayerAt(view, -1), kNullObject);

    ASSERT_EQ(flags(1) & 1, 1);
    SetFocus(list);  // as a click on the list gives it
    set_state(list, 1, 1u << 12, LVIS_STATEIMAGEMASK);  // the Template check box off
    EXPECT_EQ(flags(1) & 1, 0);
    EXPECT_EQ(flags(0) & 2, 2) << "the active layer stays";
    EXPECT_EQ(app::facts::GetIntegerValue(app::facts::PeekAppFact(FactName(Fact::kLayerInfoChanged))), 1);
    EXPECT_NE(GetFocus(), list) << "the keyboard goes back to the main frame";
    EXPECT_NE(GetFocus(), hwnd);

    set_state(list, 3, LVIS_SELECTED, LVIS_SELECTED);  // Hints becomes the active layer
    EXPECT_EQ(flags(0) & 2, 0);
    EXPECT_EQ(flags(3) & 2, 2);
    EXPECT_EQ(app::facts::GetIntegerValue(app::facts::PeekAppFact(FactName(Fact::kSelectedLayer))), 3);

    SendMessageW(HandleOf(outline), WM_CLOSE, 0, 0);
    headless::RunUntilIdle();
    EXPECT_FALSE(IsWindowVisible(hwnd)) << "the font window is key again";
    ASSERT_NE(DoOpenOutlineChar(window, CodeOf(window, 'B')), kNullObject);
    headless::RunUntilIdle();
    EXPECT_TRUE(IsWindowVisible(hwnd));
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    headless::RunUntilIdle();
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(app::facts::PeekAppFact(FactName(Fact::kLayerWinVisible)), ui::framework::FactKey("No"));
  })});
}

TEST(LayerPalette, HeightsSnapToWholeRows) {
  const int cases[][2] = {{0, 0}, {8, 0}, {9, 17}, {17, 17}, {25, 17}, {26, 34}, {68, 68}, {77, 85}};
  for (const auto& c : cases) EXPECT_EQ(SnapLayerWindowHeight(c[0]), c[1]) << c[0];
}

}  // namespace
}  // namespace fontwindow
