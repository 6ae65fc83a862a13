// The controls that hold a position in a range: the trackbar, the up-down control with its
// buddy edit, and the progress bar — their messages, notifications, keys and mouse.
#include <string>
#include <vector>

#include "control_fixture.h"
#include "control_test_support.h"
#include "gdi_test_support.h"
#include "winapi/controls.h"

namespace winapi_test {
namespace {

namespace hl = winapi::headless;

// A scroll report as the parent heard it: code, position, and whether it named the control.
struct Report {
  int code;
  int pos;
  // Memberwise equality lets the tests compare a whole list of reports at once, so a missing,
  // extra or misordered report fails as well as a wrong value.
  bool operator==(const Report&) const = default;
};
// GoogleTest picks this up to print a report as {code, position} when a comparison fails, instead
// of dumping its raw bytes.
std::ostream& operator<<(std::ostream& out, const Report& r) { return out << "{" << r.code << ", " << r.pos << "}"; }

// Filters the recorder's log down to the `message` entries that the window named "dialog" received
// with `from` in lParam, in the order they were heard. The code is the low word of wParam; the
// position is the high word, read as signed so that a negative one would not turn into a large
// positive number.
std::vector<Report> Reports(UINT message, HWND from) {
  std::vector<Report> out;
  for (const Seen& s : Recorder::Get().All()) {
    if (s.window == "dialog" && s.message == message && reinterpret_cast<HWND>(s.lParam) == from) {
      out.push_back({LOWORD(s.wParam), static_cast<SHORT>(HIWORD(s.wParam))});
    }
  }
  return out;
}

// The buffer holds 63 characters and the terminator; longer text would come back cut off.
std::u16string TextOf(HWND hwnd) {
  char16_t buffer[64] = {};
  GetWindowTextW(hwnd, buffer, 64);
  return buffer;
}

using Trackbar = ControlTest;

TEST_F(Trackbar, RangeAndPositionMessagesClampAndAnswer) {
  HWND t = MakeControl(TRACKBAR_CLASSW, u"", 0, 10, 10, 200, 30, dialog, 5);
  EXPECT_EQ(SendMessageW(t, TBM_GETRANGEMAX, 0, 0), 100);
  // The trackbar takes its minimum in the low word and its maximum in the high word, so this is 10
  // to 50.
  SendMessageW(t, TBM_SETRANGE, TRUE, MAKELONG(10, 50));
  struct Case {
    LPARAM set;
    LRESULT expected;
  };
  for (const Case& c : {Case{30, 30}, Case{5, 10}, Case{70, 50}, Case{50, 50}}) {
    SendMessageW(t, TBM_SETPOS, TRUE, c.set);
    EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), c.expected) << "set " << c.set;
  }
  // The last case left the position at 50, so lowering the maximum to 40 has to move it.
  SendMessageW(t, TBM_SETRANGEMAX, TRUE, 40);
  EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), 40) << "a smaller range pulls the position in";
  // The expected 20 is a fifth of the initial range of 100, and still holds after the range has
  // shrunk to 10 to 40.
  EXPECT_EQ(SendMessageW(t, TBM_SETPAGESIZE, 0, 7), 20) << "answers the previous page";
  EXPECT_EQ(SendMessageW(t, TBM_SETLINESIZE, 0, 2), 1);
  EXPECT_TRUE(Reports(WM_HSCROLL, t).empty()) << "messages from the program are not reported";
}

TEST_F(Trackbar, KeysStepAndReportThenEndTrack) {
  HWND t = MakeControl(TRACKBAR_CLASSW, u"", WS_TABSTOP, 10, 10, 200, 30, dialog, 5);
  SendMessageW(t, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
  SendMessageW(t, TBM_SETPOS, TRUE, 50);
  SendMessageW(t, TBM_SETPAGESIZE, 0, 10);
  SetFocus(t);
  struct Case {
    int key;
    Report expected;
  };
  // The cases form a chain, each starting where the previous key left the position: 50, 51, 50,
  // 60, 50, 100, 0, 0. Reordering them changes the expected values. Up steps towards the minimum,
  // as Left does.
  const Case cases[] = {
      {VK_RIGHT, {TB_LINEDOWN, 51}}, {VK_UP, {TB_LINEUP, 50}},  {VK_NEXT, {TB_PAGEDOWN, 60}},
      {VK_PRIOR, {TB_PAGEUP, 50}},   {VK_END, {TB_BOTTOM, 100}}, {VK_HOME, {TB_TOP, 0}},
      {VK_LEFT, {TB_LINEUP, 0}},  // at the end: reported, not moved
  };
  for (const Case& c : cases) {
    rec().Clear();
    hl::PressKey(c.key);
    hl::RunUntilIdle();
    EXPECT_EQ(Reports(WM_HSCROLL, t), (std::vector<Report>{c.expected, {TB_ENDTRACK, c.expected.pos}})) << c.key;
  }
}

TEST_F(Trackbar, MousePagesTowardAClickAndDragsTheThumb) {
  HWND t = MakeControl(TRACKBAR_CLASSW, u"", TBS_VERT, 10, 10, 30, 216, dialog, 6);
  SendMessageW(t, TBM_SETRANGE, TRUE, MAKELONG(0, 200));
  SendMessageW(t, TBM_SETPOS, TRUE, 100);
  RECT thumb;
  SendMessageW(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // The channel starts at y = 8 and the control is 216 high, so 200 units span 200 pixels and
  // position 100 lies at 8 + 100 = 108.
  EXPECT_NEAR((thumb.top + thumb.bottom) / 2, 108, 1) << "the thumb sits in the middle of the channel";

  // The click lands below the thumb, so the position goes up by one page, 100 + 20 = 120. TBS_VERT
  // makes the reports arrive as WM_VSCROLL.
  hl::Click(t, 15, 190);
  hl::RunUntilIdle();
  EXPECT_EQ(Reports(WM_VSCROLL, t), (std::vector<Report>{{TB_PAGEDOWN, 120}, {TB_ENDTRACK, 120}}));

  rec().Clear();
  // The page step moved the thumb, so its rectangle must be read again before grabbing it. Taking
  // it by its middle leaves no offset between pointer and thumb, so y = 8 means exactly position
  // 0.
  SendMessageW(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const int grabY = (thumb.top + thumb.bottom) / 2;
  hl::MoveMouse(t, 15, grabY);
  hl::PressButton();
  hl::RunUntilIdle();
  hl::MoveMouse(t, 15, 8);  // the channel's start
  hl::RunUntilIdle();
  hl::MoveMouse(t, 15, -4);  // beyond it: still the minimum, nothing new to report
  hl::RunUntilIdle();
  hl::ReleaseButton();
  hl::RunUntilIdle();
  EXPECT_EQ(Reports(WM_VSCROLL, t), (std::vector<Report>{{TB_THUMBTRACK, 0}, {TB_THUMBPOSITION, 0}, {TB_ENDTRACK, 0}}));
  // The drag holds the mouse capture, which has to be given up once the button is released.
  EXPECT_EQ(hl::Capture(), nullptr);
}

TEST_F(Trackbar, BuddiesSitAtEitherEnd) {
  HWND t = MakeControl(TRACKBAR_CLASSW, u"", 0, 100, 50, 100, 30, dialog, 5);
  HWND left = MakeControl(u"STATIC", u"0", 0, 0, 0, 20, 10, dialog, 6);
  HWND right = MakeControl(u"STATIC", u"9", 0, 0, 0, 20, 10, dialog, 7);
  EXPECT_EQ(SendMessageW(t, TBM_SETBUDDY, TRUE, reinterpret_cast<LPARAM>(left)), 0);
  SendMessageW(t, TBM_SETBUDDY, FALSE, reinterpret_cast<LPARAM>(right));
  // TRUE in wParam selects the left buddy and FALSE the right one, for setting and for asking.
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(t, TBM_GETBUDDY, TRUE, 0)), left);
  RECT l, r;
  GetWindowRect(left, &l);
  GetWindowRect(right, &r);
  // A RECT is passed as two points, turning screen coordinates into the dialog's, in which the
  // controls were placed.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&l), 2);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  // The trackbar covers x from 100 to 200, so the left buddy ends at 100 and the right one begins
  // at 200. Vertically they are centred: 50 + (30 - 10) / 2 = 60.
  EXPECT_EQ(l.right, 100);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(l.top, 60);
}

// Plays the parent of an up-down control: its WM_NOTIFY handler logs every step the control
// proposes and can scale or refuse it through `deltaFactor` and `refuse`. Tests call MakePair
// first, since `edit` and `updown` are null until then.
class UpDownTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    rec().anyWindow[WM_NOTIFY] = [this](HWND, UINT, WPARAM, LPARAM lp) -> LRESULT {
      auto* nm = reinterpret_cast<NMUPDOWN*>(lp);
      if (nm->hdr.code != UDN_DELTAPOS) return 0;
      // Logged before the scaling below, so `asked` holds the control's own proposal, not the step
      // finally taken.
      asked.push_back({nm->iPos, nm->iDelta});
      // The control reads the step back from this structure, so writing here changes how far it
      // moves; a nonzero return cancels the move.
      nm->iDelta *= deltaFactor;
      return refuse ? 1 : 0;
    };
  }
  // The edit and its up-down (aligned inside its right edge, taking its arrow keys).
  void MakePair(DWORD extra = 0) {
    // The edit must be created first: UDS_AUTOBUDDY adopts the window just before the up-down in
    // z-order.
    edit = MakeControl(u"EDIT", u"", WS_BORDER, 20, 20, 80, 22, dialog, 10);
    updown = MakeControl(UPDOWN_CLASSW, u"", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | extra, 0,
                         0, 16, 10, dialog, 11);
  }
  struct Asked {
    int pos, delta;
    bool operator==(const Asked&) const = default;
  };
  std::vector<Asked> asked;
  int deltaFactor = 1;
  bool refuse = false;
  HWND edit = nullptr, updown = nullptr;
};

TEST_F(UpDownTest, AutoBuddyIsAlignedAndShowsThePosition) {
  MakePair();
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(updown, UDM_GETBUDDY, 0, 0)), edit);
  RECT e, u;
  GetWindowRect(edit, &e);
  GetWindowRect(updown, &u);
  // The edit was made 80 wide and the up-down 16, which leaves 80 - 16 = 64.
  EXPECT_EQ(e.right - e.left, 64) << "the buddy gives up the up-down's width";
  EXPECT_EQ(u.left, e.right);
  EXPECT_EQ(u.bottom - u.top, 22) << "as tall as the buddy";

  // The range has to include 1234, or the position would be clamped before it is shown.
  SendMessageW(updown, UDM_SETRANGE32, 0, 5000);
  struct Case {
    int base;
    DWORD noThousands;
    int pos;
    const char16_t* shown;
  };
  const Case cases[] = {{10, 0, 1234, u"1,234"}, {10, UDS_NOTHOUSANDS, 1234, u"1234"}, {16, 0, 255, u"0xFF"}};
  for (const Case& c : cases) {
    // Clearing the bit first keeps the second case's UDS_NOTHOUSANDS out of the third. The second
    // case sets the same 1234 as the first, so the text must follow the style even though the
    // position stays.
    SetWindowLongW(updown, GWL_STYLE, (GetWindowLongW(updown, GWL_STYLE) & ~UDS_NOTHOUSANDS) | c.noThousands);
    SendMessageW(updown, UDM_SETBASE, c.base, 0);
    SendMessageW(updown, UDM_SETPOS32, 0, c.pos);
    EXPECT_EQ(TextOf(edit), c.shown);
  }
}

TEST_F(UpDownTest, ThePositionIsReadBackFromTheBuddy) {
  MakePair();
  // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word, the reverse
  // of the trackbar, so this is 0 to 100.
  SendMessageW(updown, UDM_SETRANGE, 0, MAKELONG(100, 0));
  struct Case {
    const char16_t* typed;
    int pos;
    bool error;
  };
  // Order matters: "1,0" is read as 10 with its separator dropped, and the three unusable texts
  // after it (no number, above the maximum, empty) answer that last good 10 together with the
  // error flag.
  const Case cases[] = {{u"42", 42, false}, {u"1,0", 10, false}, {u"abc", 10, true}, {u"500", 10, true}, {u"", 10, true}};
  for (const Case& c : cases) {
    SetWindowTextW(edit, c.typed);
    BOOL error = FALSE;
    EXPECT_EQ(SendMessageW(updown, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), c.pos) << "case " << (&c - cases);
    EXPECT_EQ(error != FALSE, c.error) << "case " << (&c - cases);
    EXPECT_EQ(HIWORD(SendMessageW(updown, UDM_GETPOS, 0, 0)) != 0, c.error);
  }
}

TEST_F(UpDownTest, ArrowsAskTheParentThenReport) {
  MakePair();
  SendMessageW(updown, UDM_SETRANGE32, 0, 3);
  SendMessageW(updown, UDM_SETPOS32, 0, 2);
  RECT u;
  GetClientRect(updown, &u);
  hl::Click(updown, 5, 2);  // the upper half
  hl::Click(updown, 5, 2);  // at the maximum: clamped
  hl::RunUntilIdle();
  // The second click still asks the parent and still reports, although the position cannot go past
  // 3.
  EXPECT_EQ(asked, (std::vector<Asked>{{2, 1}, {3, 1}}));
  EXPECT_EQ(Reports(WM_VSCROLL, updown),
            (std::vector<Report>{{SB_THUMBPOSITION, 3}, {SB_ENDSCROLL, 0}, {SB_THUMBPOSITION, 3}, {SB_ENDSCROLL, 0}}));
  EXPECT_EQ(TextOf(edit), u"3");
  EXPECT_EQ(GetFocus(), edit) << "a click gives the focus to the buddy";

  // The arrow keys in the buddy step it; the parent may change the step or refuse it.
  asked.clear();
  // The proposed step of -1 is doubled to -2, taking 3 to 1. The refused key afterwards is logged
  // as {1, -1} but leaves the text alone.
  deltaFactor = 2;
  hl::PressKey(VK_DOWN);
  hl::RunUntilIdle();
  EXPECT_EQ(TextOf(edit), u"1");
  refuse = true;
  hl::PressKey(VK_DOWN);
  hl::RunUntilIdle();
  EXPECT_EQ(TextOf(edit), u"1");
  EXPECT_EQ(asked, (std::vector<Asked>{{3, -1}, {1, -1}}));
  EXPECT_EQ(u.bottom, 22);
}

TEST_F(UpDownTest, WrapGoesRoundAndHoldingRepeats) {
  MakePair(UDS_WRAP);
  SendMessageW(updown, UDM_SETRANGE32, 0, 3);
  SendMessageW(updown, UDM_SETPOS32, 0, 3);
  hl::MoveMouse(updown, 5, 2);
  hl::PressButton();
  hl::RunUntilIdle();
  EXPECT_EQ(TextOf(edit), u"0") << "past the maximum it wraps to the minimum";
  hl::RunFor(450);
  EXPECT_EQ(TextOf(edit), u"0") << "no repeat before the first delay";
  hl::RunFor(250);  // 700 ms held: the first repeat at 500, then every 100
  // Repeats at 500, 600 and 700 ms take the position from 0 through 1 and 2 to 3.
  EXPECT_EQ(TextOf(edit), u"3");
  hl::ReleaseButton();
  // If the repeat were still running, five more steps would wrap 3 round to 0, so an unchanged
  // text proves that it stopped.
  hl::RunFor(500);
  EXPECT_EQ(TextOf(edit), u"3") << "released: no more steps";
  EXPECT_EQ(Reports(WM_VSCROLL, updown).back(), (Report{SB_ENDSCROLL, 0}));
}

TEST_F(UpDownTest, PictureOfATrackbarWithAnUpDownBuddy) {
  HWND t = MakeControl(TRACKBAR_CLASSW, u"", TBS_AUTOTICKS | TBS_BOTH, 10, 10, 200, 40, dialog, 5);
  SendMessageW(t, TBM_SETRANGE, TRUE, MAKELONG(0, 20));
  SendMessageW(t, TBM_SETTICFREQ, 2, 0);
  SendMessageW(t, TBM_SETPOS, TRUE, 15);
  edit = MakeControl(u"EDIT", u"", WS_BORDER, 0, 0, 60, 22, dialog, 10);
  // The edit becomes the trackbar's right buddy before the up-down exists; the up-down then adopts
  // it and takes its 16 pixels from inside the edit's right edge.
  SendMessageW(t, TBM_SETBUDDY, FALSE, reinterpret_cast<LPARAM>(edit));
  updown = MakeControl(UPDOWN_CLASSW, u"", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 16, 10, dialog, 11);
  SendMessageW(updown, UDM_SETRANGE32, 0, 20);
  SendMessageW(updown, UDM_SETPOS32, 0, 15);
  hl::RunUntilIdle();
  Canvas canvas(290, 60);
  // The golden comparison works on a Canvas, so the dialog's painted pixels are copied over one by
  // one. The controls reach x = 10 + 200 + 60 = 270, within the 290 copied.
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 290; ++x) SetPixel(canvas.dc(), x, y, hl::PixelAt(dialog, x, y));
  }
  ExpectGolden(canvas, "trackbar_with_updown_buddy");
}

using ProgressBar = ControlTest;

TEST_F(ProgressBar, PositionStepsAndWraps) {
  HWND p = MakeControl(PROGRESS_CLASSW, u"", 0, 10, 10, 200, 20, dialog, 3);
  EXPECT_EQ(SendMessageW(p, PBM_SETRANGE, 0, MAKELPARAM(0, 50)), MAKELONG(0, 100)) << "answers the old range";
  struct Case {
    UINT message;
    WPARAM wParam;
    LRESULT answer;
    int after;
  };
  // Each case starts from the position the previous one left, and the answer is the old value: the
  // position, or the old step for PBM_SETSTEP. PBM_SETPOS clamps 99 to 50. PBM_STEPIT wraps
  // instead: 40 + 20 = 60 is 10 past the maximum, giving 10. PBM_DELTAPOS clamps 10 - 30 to 0.
  const Case cases[] = {
      {PBM_SETPOS, 20, 0, 20},     {PBM_DELTAPOS, 15, 20, 35}, {PBM_SETPOS, 99, 35, 50},
      {PBM_SETSTEP, 20, 10, 50},   {PBM_SETPOS, 40, 50, 40},   {PBM_STEPIT, 0, 40, 10},  // past the end: round again
      {PBM_DELTAPOS, static_cast<WPARAM>(-30), 10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessageW(p, c.message, c.wParam, 0), c.answer) << c.message - WM_USER;
    EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), c.after) << c.message - WM_USER;
  }
  PBRANGE range{};
  // With TRUE in wParam the answer is the lower limit, while the structure receives both limits.
  EXPECT_EQ(SendMessageW(p, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
  EXPECT_EQ(range.iHigh, 50);
}

TEST_F(ProgressBar, FillsInProportion) {
  HWND p = MakeControl(PROGRESS_CLASSW, u"", PBS_SMOOTH, 0, 0, 104, 20, dialog, 3);
  SendMessageW(p, PBM_SETBARCOLOR, 0, RGB(255, 0, 0));
  SendMessageW(p, PBM_SETPOS, 25, 0);
  hl::RunUntilIdle();
  EXPECT_EQ(hl::PixelAt(p, 10, 10), RGB(255, 0, 0));
  // The inside starts 2 pixels in, (104 - 100) / 2, and 25 of 100 fills 25 pixels, x = 2 to 26.
  // This is the last filled column; 28 lies just beyond the bar. PBS_SMOOTH keeps the fill free of
  // gaps that a single-pixel check could hit.
  EXPECT_EQ(hl::PixelAt(p, 26, 10), RGB(255, 0, 0));
  EXPECT_NE(hl::PixelAt(p, 28, 10), RGB(255, 0, 0)) << "a quarter of the 100-pixel inside";
}

}  // namespace
}  // namespace winapi_test
