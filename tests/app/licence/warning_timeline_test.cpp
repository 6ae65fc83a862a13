// The warning window's timing and layout, driven tick by tick as the window's timer would
// drive it: hold, scroll, fade out and in, close requests and clicks; the window's size and
// where its title and body go.
#include "app/licence/warning_timeline.h"

#include <gtest/gtest.h>

#include <string>

namespace licence {
namespace {

// Runs ticks until the phase changes or the window goes; answers the ticks run.
int RunPhase(WarningTimeline& t) {
  const WarningPhase phase = t.Phase();
  int ticks = 0;
  while (t.Phase() == phase && !t.Destroyed() && ticks < 10000) {
    t.Tick();
    ++ticks;
  }
  return ticks;
}

TEST(WarningTimeline, AShortBodyHoldsThenFadesOutWhenClosing) {
  WarningTimeline t(7.0f, 0, true);
  EXPECT_FLOAT_EQ(t.HoldTime(), 7.0f - 2.0f * (7.0f / 3.0f));
  EXPECT_EQ(t.AlphaByte(), 178);
  t.Start();
  EXPECT_EQ(t.Phase(), WarningPhase::kHoldEnd);
  EXPECT_FLOAT_EQ(t.Interval(), t.HoldTime());
  EXPECT_FALSE(t.Repeating());
  t.Tick();
  EXPECT_TRUE(t.Shown());
  EXPECT_EQ(t.Phase(), WarningPhase::kFadeOutStep);
  EXPECT_FLOAT_EQ(t.Interval(), 0.1f);
  // The fade takes as long as the hold: about duration / 3 in steps of 0.1 s.
  const int steps = RunPhase(t);
  EXPECT_TRUE(t.Destroyed());
  EXPECT_GE(t.Alpha(), WarningTimeline::kMinimumAlpha);
  EXPECT_NEAR(steps * 0.1f, 7.0f / 3.0f, 0.15f);
}

TEST(WarningTimeline, WithoutClosingTheWindowStaysUntilAskedThenFades) {
  WarningTimeline t(5.0f, 0, false);
  t.Start();
  t.Tick();
  EXPECT_TRUE(t.Shown());
  EXPECT_EQ(t.Phase(), WarningPhase::kNone);  // stays
  t.RequestClose();
  EXPECT_EQ(t.Phase(), WarningPhase::kFadeOutStep);

  // Under the mouse it comes back to full alpha, then holds; leaving fades again.
  t.Tick();
  t.Tick();
  t.MouseEnter();
  EXPECT_EQ(t.Phase(), WarningPhase::kFadeInStep);
  EXPECT_FLOAT_EQ(t.Interval(), 0.04f);
  RunPhase(t);
  EXPECT_FLOAT_EQ(t.Alpha(), WarningTimeline::kMaximumAlpha);
  EXPECT_EQ(t.Phase(), WarningPhase::kHoldEnd);
  t.Tick();  // the hold ends with the mouse inside: no fade
  EXPECT_EQ(t.Phase(), WarningPhase::kNone);
  t.MouseLeave();
  EXPECT_EQ(t.Phase(), WarningPhase::kFadeOutStep);
}

TEST(WarningTimeline, ACloseRequestBeforeTheFirstDisplayWaitsForTheHold) {
  WarningTimeline t(7.0f, 0, false);
  t.Start();
  t.RequestClose();
  EXPECT_EQ(t.Phase(), WarningPhase::kHoldEnd);  // nothing fades yet
  t.Tick();
  EXPECT_EQ(t.Phase(), WarningPhase::kFadeOutStep);
  t.Click();
  EXPECT_TRUE(t.Destroyed());
  EXPECT_EQ(t.Phase(), WarningPhase::kNone);
}

TEST(WarningTimeline, ALongBodyScrollsToItsEndHoldsAndStartsAgain) {
  WarningTimeline t(7.0f, 3, false);
  t.Start();
  EXPECT_EQ(t.Phase(), WarningPhase::kScrollStart);
  EXPECT_FLOAT_EQ(t.Interval(), 7.0f / 3.0f);
  t.Tick();
  EXPECT_EQ(t.Phase(), WarningPhase::kScrollStep);
  EXPECT_FLOAT_EQ(t.Interval(), 0.07f);
  EXPECT_EQ(RunPhase(t), 4);  // three pixels, then the end
  EXPECT_EQ(t.BodyTop(), -3);
  EXPECT_EQ(t.Phase(), WarningPhase::kHoldEnd);
  t.Tick();
  EXPECT_EQ(t.BodyTop(), 0);  // back to the top, to scroll again
  EXPECT_EQ(t.Phase(), WarningPhase::kScrollStart);
}

// Texts for the layout stand for their sizes: "WxH" measures W wide on one line and H high.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
const TextMeasure kMeasure{
    [](const std::u16string& text, bool) { return std::stoi(Narrow(text)); },
    [](const std::u16string& text, bool, std::int32_t) {
      const std::string s = Narrow(text);
      return std::stoi(s.substr(s.find('x') + 1));
    }};
const std::u16string kTitle = u"120x20";

TEST(WarningLayout, WidthsClampedTitleAboveBodyCentredOnTheParent) {
  const WarningRect parent{100, 100, 1100, 900};
  const WarningLimits font{400, 400, 300, 300, 0, 280};
  const WarningLimits glyph{300, 300, 200, 200, 0, 0};
  for (const char16_t* body : {u"10x50", u"2000x50"}) {
    const WarningLayout l = LayOutWarning(&kTitle, body, kMeasure, font, parent);
    EXPECT_EQ(l.window.Width(), 416) << Narrow(body);
  }
  const WarningLayout withTitle = LayOutWarning(&kTitle, u"350x100", kMeasure, font, parent);
  EXPECT_EQ(withTitle.title.top, 8);
  EXPECT_EQ(withTitle.frame.top, 36);  // 8 + the title's bottom (8 + 20)
  EXPECT_EQ(withTitle.window.Height(), 300 + 8);
  EXPECT_EQ(withTitle.window.left, 100 + (1000 - 416) / 2);
  EXPECT_EQ(withTitle.scrollExtent, 0);

  const WarningLayout noTitle = LayOutWarning(nullptr, u"250x40", kMeasure, glyph, parent);
  EXPECT_EQ(noTitle.title.Height(), 0);
  EXPECT_EQ(noTitle.frame.top, 16);
  EXPECT_EQ(noTitle.window.Width(), 316);

  // A body taller than the content allows scrolls by the difference.
  const std::u16string taller = u"120x30";
  const WarningLayout tall = LayOutWarning(&taller, u"390x500", kMeasure, font, parent);
  EXPECT_EQ(tall.frame.Height(), 300 - 30);
  EXPECT_EQ(tall.scrollExtent, 500 - 270);
}

}  // namespace
}  // namespace licence
