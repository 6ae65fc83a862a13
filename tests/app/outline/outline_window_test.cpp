// The outline window on the headless window layer, with a glyph of DejaVu Sans: the window's
// picture is compared with FreeType's own render of the same outline at the same scale.
#include "tests/app/outline/outline_window_fixture.h"

#include "app/outline/outline_menu_values.h"

namespace {


TEST_F(OutlineWindowTest, OpensAsAFrameworkWindowTitledAndFittedWithAMinimumSize) {
  OutlineWindow* w = OpenOutlineWindowIn(client_, document_, kGlyphA, "DejaVu Sans");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(OutlineWindow::OpenCount(), 1);
  // A framework window of class OutlineWin over an "OUTLINEWIN" child of the MDI client, in
  // the document window list, with a scroll view around the outline view and the feedback bar
  // as its views.
  const ObjRef window = w->Object();
  ASSERT_TRUE(IsKindOf(window, kClassOutlineWin));
  EXPECT_EQ(ui::framework::WindowObjectOf(w->Handle()), window);
  char16_t class_name[32] = {};
  GetClassNameW(w->Handle(), class_name, 32);
  EXPECT_EQ(std::u16string(class_name), u"OUTLINEWIN");
  EXPECT_EQ(GetParent(w->Handle()), client_);
  EXPECT_GE(MListIndex(app::documents::DocumentWindowList(), window), 0);
  const ObjRef content = ObjRef(Send(window, kMsgMWinGetContentView));
  const ObjRef subviews = ui::framework::ViewSubviews(content);
  ASSERT_EQ(MListSize(subviews), 3);
  const ObjRef scroll = MListAt(subviews, 0);
  ASSERT_TRUE(IsKindOf(scroll, kClassScrollView));
  EXPECT_EQ(ObjRef(Send(window, kMsg_MWinGetScrollView)), scroll);
  const ObjRef clip = ui::framework::ScrollViewClipView(scroll);
  EXPECT_EQ(MListAt(ui::framework::ViewSubviews(clip), 0), w->ViewObject());
  EXPECT_NE(ui::framework::ScrollViewBar(scroll, false), nullptr);
  EXPECT_NE(ui::framework::ScrollViewBar(scroll, true), nullptr);
  EXPECT_TRUE(IsKindOf(MListAt(subviews, 1), kClassInfoView));
  EXPECT_TRUE(IsKindOf(MListAt(subviews, 2), kClassLockView));
  EXPECT_EQ(ObjRef(Send(window, kMsgMWinGetFirstResponder)), w->ViewObject());
  EXPECT_EQ(ObjRef(Send(w->ViewObject(), kMsgViewGetChar)), character_);

  EXPECT_EQ(w->Title(), "DejaVu Sans: a[0061]");
  char16_t title[64] = {};
  GetWindowTextW(w->Handle(), title, 64);
  EXPECT_EQ(std::u16string(title), u"DejaVu Sans: a[0061]");
  RECT main{}, r{};
  GetClientRect(ui::framework::MainFrameWindowHandle(), &main);
  GetClientRect(w->Handle(), &r);
  EXPECT_EQ(r.right - r.left, std::max<int>(main.right / 2, 580));  // half the main frame's client
  MINMAXINFO info{};
  SendMessageW(w->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  RECT minimum{0, 0, 580, 200};
  AdjustWindowRect(&minimum, kOutlineWindowStyle, FALSE);
  EXPECT_EQ(info.ptMinTrackSize.x, minimum.right - minimum.left);
  EXPECT_EQ(info.ptMinTrackSize.y, minimum.bottom - minimum.top);
  EXPECT_LE(info.ptMaxTrackSize.x, 32767);
  // The fitted scale is off the magnification table.
  EXPECT_EQ(w->View().MagnifyMenuValue(), kNoMagnifyItem);
  const Rect visible = w->View().VisibleRect();
  EXPECT_LE(visible.left, 0);
  EXPECT_GE(visible.right, TagReal(character_, kTagWidth));

  // Closing takes the window, its views and its place in the window list.
  SendMessageW(w->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(OutlineWindow::OpenCount(), 0);
  EXPECT_LT(MListIndex(app::documents::DocumentWindowList(), window), 0);
}

TEST_F(OutlineWindowTest, ZoomCommandsFollowTheTable) {
  OutlineWindow* w = OpenOutlineWindowIn(client_, document_, kGlyphA, "DejaVu Sans");
  OutlineView& v = w->View();
  const Fixed fitted = v.Scale();
  v.Magnify(kMagnifyZoomIn);
  EXPECT_EQ(v.Scale(), MagnifyScale(kMagnifyZoomIn, fitted));
  EXPECT_NE(v.MagnifyMenuValue(), kNoMagnifyItem);
  v.Magnify(4);
  EXPECT_EQ(v.Scale(), U(1));
  EXPECT_EQ(v.MagnifyMenuValue(), 4);
  v.Magnify(kMagnifyZoomIn);
  EXPECT_EQ(v.Scale(), U(2));
  v.Magnify(kMagnifyZoomOut);
  v.Magnify(kMagnifyZoomOut);
  EXPECT_EQ(v.Scale(), U(0.5));
  v.FitInWindow();
  EXPECT_EQ(v.Scale(), fitted);

  // Ctrl with the wheel zooms about the pointer; the wheel alone does not.
  const Fixed before = v.Scale();
  POINT screen{300, 300};
  ClientToScreen(w->Handle(), &screen);
  SendMessageW(w->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 3 * 120), MAKELPARAM(screen.x, screen.y));
  EXPECT_EQ(v.Scale(), before);
  SendMessageW(w->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 3 * 120), MAKELPARAM(screen.x, screen.y));
  EXPECT_NEAR(FixedToDouble(v.Scale()) / FixedToDouble(before), 1.5, 1e-3);
  SendMessageW(w->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL | MK_SHIFT, 120), MAKELPARAM(screen.x, screen.y));
  EXPECT_NEAR(FixedToDouble(v.Scale()) / FixedToDouble(before), 1.5, 1e-3);
}

// Zoomed fully out in a wide window the view's corner lies at the end of the coordinates: a
// point left of and below the view still maps to the edge of the glyph frame (-1000..1000
// units).
TEST_F(OutlineWindowTest, AWideWindowZoomedFullyOutMapsEveryPointIntoTheGlyphFrame) {
  OutlineWindow* w = OpenOutlineWindowIn(client_, document_, kGlyphA, "DejaVu Sans");
  MoveWindow(w->Handle(), 0, 0, 1400, 700, TRUE);
  OutlineView& v = w->View();
  v.Zoom(v.Limits().minimum, FixedPoint{0, 0});
  RECT client{};
  GetClientRect(w->Handle(), &client);
  const FixedPoint corner = w->WindowToGlyph(FixedPoint{0, 0});
  EXPECT_EQ(corner.x, -1000 * 65536);
  const FixedPoint far = w->WindowToGlyph(FixedPoint{client.right << 16, client.bottom << 16});
  EXPECT_EQ(far.x, 1000 * 65536);
}

TEST_F(OutlineWindowTest, TheKeyViewFillsTheMagnificationMenuAndChecksItsScale) {
  OutlineWindow* w = OpenOutlineWindowIn(client_, document_, kGlyphA, "DejaVu Sans");
  const auto value = [&] {
    return ui::framework::LoadElement(menu_, *ui::framework::FindElement(menu_, 700)).value;
  };
  EXPECT_EQ(ui::framework::MenuItemText(menu_, 700, 0), "6.25%");
  EXPECT_EQ(ui::framework::MenuItemText(menu_, 700, 4), "100%");
  EXPECT_EQ(ui::framework::MenuItemText(menu_, 700, 11), "Zoom out");
  EXPECT_EQ(value(), kNoMagnifyItem);  // the fitted scale is off the table
  Send(w->ViewObject(), kMsgDoMagnify, 4);
  EXPECT_EQ(w->View().Scale(), U(1));
  EXPECT_EQ(value(), 4);
  Send(w->ViewObject(), kMsgDoMagnify, kMagnifyZoomIn);
  EXPECT_EQ(value(), 5);
  // The view menu's checks follow the view: points shown, no preview.
  EXPECT_EQ(ui::framework::LoadElement(menu_, *ui::framework::FindElement(menu_, 260)).value, 1);
  EXPECT_EQ(ui::framework::LoadElement(menu_, *ui::framework::FindElement(menu_, 250)).value, 0);
}

// Becoming the key view leaves the View menu's values in the program-wide settings.
TEST_F(OutlineWindowTest, TheKeyViewsMenuValuesAreKeptProgramWide) {
  OutlineWindow* w = OpenOutlineWindowIn(client_, document_, kGlyphA, "DejaVu Sans");
  Send(w->ViewObject(), kMsgMWinBecomeKey);
  const app::outline::OutlineViewMenuValues& v = app::outline::CurrentOutlineViewMenuValues();
  EXPECT_EQ(v.show_points, 1);
  EXPECT_EQ(v.preview, 0);
  Send(menu_, kMsgMMenuSetValue, int32_t(250), int32_t(1));
  Send(menu_, kMsgMMenuSetValue, int32_t(630), int32_t(1));
  EXPECT_EQ(app::outline::ReadOutlineViewMenuValues(), 1) << "the last item read, the tool palette's";
  EXPECT_EQ(v.preview, 1);
  EXPECT_EQ(v.tool_palette, 1);
}

TEST_F(OutlineWindowTest, TheScrollBarsFollowTheViewAndMoveIt) {
  OutlineWindow* w = OpenInside();
  OutlineView& v = w->View();
  HWND vertical = ui::framework::ScrollViewBar(w->ScrollView(), true);
  HWND horizontal = ui::framework::ScrollViewBar(w->ScrollView(), false);
  // At 100% the frame (2000 units) is larger than the view: both bars have a range, and the
  // positions say where the visible area lies (from the frame's left and top edges).
  Send(w->ViewObject(), kMsgDoMagnify, 4);
  v.ScrollTo({0, 0});
  int low = 0, high = 0;
  GetScrollRange(vertical, SB_CTL, &low, &high);
  const Rect shown = v.VisibleRect();
  EXPECT_EQ(high, 2000 - ((shown.bottom - shown.top) >> 16));
  EXPECT_NEAR(GetScrollPos(vertical, SB_CTL), 1000 - (shown.bottom >> 16), 1);
  EXPECT_NEAR(GetScrollPos(horizontal, SB_CTL), (shown.left >> 16) + 1000, 1);
  // A line down shows what lies lower: the centre goes down by an eighth of the view.
  const FixedPoint before = v.Centre();
  const int position = GetScrollPos(vertical, SB_CTL);
  SendMessageW(w->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_GT(GetScrollPos(vertical, SB_CTL), position);
  EXPECT_NEAR(FixedToDouble(before.y - v.Centre().y), FixedToDouble(shown.bottom - shown.top) / 8, 1);
  EXPECT_EQ(v.Centre().x, before.x);
}

TEST_F(OutlineWindowTest, OutlinePixelsAgreeWithFreeType) {
  OutlineWindow* w = OpenInside();
  OutlineView& v = w->View();
  // Filled, without points: the glyph's pixels against FreeType's coverage above one half.
  v.SetStateBits(kViewPreview | kViewRedraw);
  v.ClearStateBits(kViewShowPoints);
  InvalidateRect(w->Handle(), nullptr, FALSE);
  hl::RunUntilIdle();
  const std::vector<uint8_t> reference = FreeTypeRender(v);
  const POINT at = w->ViewOrigin();
  int both = 0, either = 0;
  for (int y = 0; y < v.ViewHeight(); ++y) {
    for (int x = 0; x < v.ViewWidth(); ++x) {
      const bool ours = Dark(w->Handle(), at, x, y);
      const bool theirs = reference[size_t(y) * v.ViewWidth() + x] >= 128;
      both += ours && theirs;
      either += ours || theirs;
    }
  }
  ASSERT_GT(either, 1000);
  // Tolerance: the two renders may differ on the glyph's edge pixels only; 97% of the pixels
  // inked by either are inked by both.
  EXPECT_GE(double(both) / either, 0.97) << both << " of " << either;
  hl::SavePng(w->Handle(), std::string(QUILL_BUILD_DIR) + "/outline_window_a_filled.png");
}

TEST_F(OutlineWindowTest, KeylinePointsAndMarksLieOnTheGlyph) {
  OutlineWindow* w = OpenInside();
  OutlineView& v = w->View();
  hl::RunUntilIdle();
  hl::SavePng(w->Handle(), std::string(QUILL_BUILD_DIR) + "/outline_window_a.png");
  const std::vector<uint8_t> reference = FreeTypeRender(v);
  const POINT at = w->ViewOrigin();
  const int width = v.ViewWidth(), height = v.ViewHeight();
  auto near_edge = [&](int x, int y) {
    // Within 2 pixels of a pixel where FreeType's coverage crosses one half.
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px < 1 || py < 1 || px >= width - 1 || py >= height - 1) continue;
        const bool in = reference[size_t(py) * width + px] >= 128;
        const bool right = reference[size_t(py) * width + px + 1] >= 128;
        const bool below = reference[size_t(py + 1) * width + px] >= 128;
        if (in != right || in != below) return true;
      }
    }
    return false;
  };
  // The on-curve points in the view's pixels.
  const BufferParams p = v.ScreenParams();
  const double s = FixedToDouble(p.scale.x);
  FT_Outline& outline = face_->glyph->outline;
  std::vector<POINT> points;
  for (int i = 0; i < outline.n_points; ++i) {
    if (!(outline.tags[i] & 1)) continue;
    points.push_back({int(std::floor((outline.points[i].x - FixedToDouble(p.origin.x)) * s)),
                      int(std::floor(height - (outline.points[i].y - FixedToDouble(p.origin.y)) * s))});
  }
  // The base point's marker sits at the origin.
  std::vector<POINT> markers = points;
  markers.push_back({int(std::floor(-FixedToDouble(p.origin.x) * s)), int(std::floor(height + FixedToDouble(p.origin.y) * s))});
  auto near_point = [&](int x, int y) {
    for (const POINT& q : markers) {
      if (std::abs(q.x - x) <= 5 && std::abs(q.y - y) <= 5) return true;
    }
    return false;
  };
  // Every dark pixel of the keyline (away from the point markers) lies within 2 pixels of
  // FreeType's edge; the dashed metric lines are grey, not dark.
  int dark = 0, on_edge = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!Dark(w->Handle(), at, x, y) || near_point(x, y)) continue;
      ++dark;
      on_edge += near_edge(x, y) ? 1 : 0;
    }
  }
  ASSERT_GT(dark, 200);
  EXPECT_GE(double(on_edge) / dark, 0.99) << on_edge << " of " << dark;

  // A marker at every on-curve point in the view: the 7 × 7 pixels around each hold ink.
  int marked = 0, shown = 0;
  for (const POINT& q : points) {
    if (q.x < 3 || q.y < 3 || q.x >= width - 3 || q.y >= height - 3) continue;
    ++shown;
    int ink = 0;
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -3; dx <= 3; ++dx) ink += Dark(w->Handle(), at, q.x + dx, q.y + dy) ? 1 : 0;
    }
    marked += ink >= 8 ? 1 : 0;
  }
  EXPECT_GT(shown, 5);
  EXPECT_EQ(marked, shown);
}


TEST_F(OutlineWindowTest, DraggingAPointWithTheArrowMovesItAndUndoRestoresIt) {
  OutlineWindow* w = OpenInside();
  OutlineView& v = w->View();
  ASSERT_EQ(v.CurrentTool(), ToolInstance(kClassSelectTool));
  // The on-curve point of the glyph's first contour nearest the baseline.
  const ObjRef contour = MListAt(CompPathList(TagObject(character_, kTagPath)), 0);
  int32_t index = 0;
  PathTriple before{};
  for (int32_t i = 0; i < PathCountTriples(contour); ++i) {
    PathTriple t{};
    PathGetTriple(contour, i, t);
    if (i == 0 || t.on.y < before.on.y) {
      before = t;
      index = i;
    }
  }
  const double s = FixedToDouble(v.Scale());
  const POINT from = ClientPixel(w, before.on.x, before.on.y);
  // Down and right, into the empty space below the baseline.
  const POINT to{from.x + 30, from.y + 40};
  const auto inked_near_target = [&] {
    int inked = 0;
    for (int dy = -4; dy <= 4; ++dy) {
      for (int dx = -4; dx <= 4; ++dx) inked += hl::PixelAt(w->Handle(), to.x + dx, to.y + dy) != RGB(255, 255, 255);
    }
    return inked;
  };
  EXPECT_EQ(inked_near_target(), 0);

  // The idle report of any view runs the next step, so that a drag always ends. Halfway the
  // preview shows the moved point and its segments while the glyph and the undo stack are
  // untouched: the one command comes with the release.
  int inked_while_dragging = 0;
  bool untouched_while_dragging = false;
  const bool ended = ScriptedDrag(
      w->Handle(), from,
      {[&] { hl::MoveMouse(w->Handle(), to.x, to.y); },
       [&] {
         hl::RunUntilIdle();
         inked_while_dragging = inked_near_target();
         untouched_while_dragging = MListAt(CompPathList(TagObject(character_, kTagPath)), 0) == contour &&
                                    DMCmdStkGetUndoCmd(QlmDocDM(document_)) == kNullObject;
         hl::SavePng(w->Handle(), std::string(QUILL_BUILD_DIR) + "/outline_window_a_dragging.png");
       },
       [] { hl::ReleaseButton(); }});
  EXPECT_TRUE(ended);
  EXPECT_GT(inked_while_dragging, 0);
  EXPECT_TRUE(untouched_while_dragging);
  hl::SavePng(w->Handle(), std::string(QUILL_BUILD_DIR) + "/outline_window_a_dragged.png");

  // The point and its handles moved by the drag (whole pixels in glyph units) in a new path.
  const ObjRef moved_path = MListAt(CompPathList(TagObject(character_, kTagPath)), 0);
  EXPECT_NE(moved_path, contour);
  PathTriple after{};
  PathGetTriple(moved_path, index, after);
  EXPECT_NEAR(FixedToDouble(after.on.x - before.on.x), 30 / s, 1 / s);
  EXPECT_NEAR(FixedToDouble(after.on.y - before.on.y), -40 / s, 1 / s);
  EXPECT_EQ(after.in.x - before.in.x, after.on.x - before.on.x);
  EXPECT_EQ(after.out.y - before.out.y, after.on.y - before.on.y);
  EXPECT_TRUE(after.on.flags & kPointSelected);
  const ObjRef manager = QlmDocDM(document_);
  ASSERT_NE(DMCmdStkGetUndoCmd(manager), kNullObject);
  EXPECT_EQ(app::undo::CmdGetNumber(DMCmdStkGetUndoCmd(manager)), kMoveCommandNumber);

  // Undo from the view puts the glyph's path back; redo moves it again.
  Send(w->ViewObject(), kMsgDoUndo);
  PathTriple undone{};
  PathGetTriple(MListAt(CompPathList(TagObject(character_, kTagPath)), 0), index, undone);
  EXPECT_EQ(undone.on.x, before.on.x);
  EXPECT_EQ(undone.on.y, before.on.y);
  Send(w->ViewObject(), kMsgDoRedo);
  PathTriple redone{};
  PathGetTriple(MListAt(CompPathList(TagObject(character_, kTagPath)), 0), index, redone);
  EXPECT_EQ(redone.on.x, after.on.x);
}

TEST_F(OutlineWindowTest, AClickOffThePointsDeselectsAndMakesNoCommand) {
  OutlineWindow* w = OpenInside();
  const ObjRef contour = MListAt(CompPathList(TagObject(character_, kTagPath)), 0);
  PathTriple t{};
  PathGetTriple(contour, 0, t);
  t.on.flags |= kPointSelected;
  PathSetTriple(contour, 0, t);
  // A click left of the glyph, on the baseline.
  const POINT at = ClientPixel(w, U(-150), 0);
  EXPECT_TRUE(ScriptedDrag(w->Handle(), at, {[] { hl::ReleaseButton(); }}));
  PathGetTriple(contour, 0, t);
  EXPECT_FALSE(t.on.flags & kPointSelected);
  EXPECT_EQ(DMCmdStkGetUndoCmd(QlmDocDM(document_)), kNullObject);
}

}  // namespace
