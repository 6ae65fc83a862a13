/*
 * Splits the display time into equal thirds for the scroll delay, the hold and the fade, and moves
 * from phase to phase as the owner's timer ticks. Start sets the first phase and Tick runs the
 * current one, which may set the next through StartPhase; mouse and close calls can replace it in
 * between. Nothing here touches a real timer, so the owner reads phase, interval and alpha back
 * after a call. LayOutWarning is separate arithmetic whose scrollExtent tells a timeline whether
 * to scroll.
 */
#include "app/licence/warning_timeline.h"

#include <algorithm>

namespace licence {

// A duration of 7 gives about 2.33 s for the delay and for the hold, and an alpha step of 0.67 *
// 0.1 / 2.33, about 0.029, so the fade from 0.7 to 0.03 takes about 23 ticks.
WarningTimeline::WarningTimeline(float duration, std::int32_t scrollExtent, bool closing)
    : hold_(duration - 2.0f * (duration / 3.0f)),
      scrollDelay_(duration / 3.0f),
      alphaStep_((kMaximumAlpha - kMinimumAlpha) * (kFadeOutTick / (duration / 3.0f))),
      scrollExtent_(std::max<std::int32_t>(scrollExtent, 0)),
      closing_(closing) {}

void WarningTimeline::StartPhase(WarningPhase phase, float interval, bool repeating) {
  phase_ = phase;
  interval_ = interval;
  repeating_ = repeating;
}

void WarningTimeline::Start() {
  if (scrollExtent_ < 1) {
    StartPhase(WarningPhase::kHoldEnd, hold_, false);
  } else {
    StartPhase(WarningPhase::kScrollStart, scrollDelay_, false);
  }
}

// Sets shown_, without which later close and mouse calls start no fade. With no fade due and
// nothing to scroll it starts no phase and the timer stays stopped; a long body jumps back to its
// top and scrolls again.
void WarningTimeline::HoldEnd() {
  shown_ = true;
  if (closing_ && !mouseInside_) {
    StartPhase(WarningPhase::kFadeOutStep, kFadeOutTick, true);
  } else if (scrollExtent_ >= 1) {
    bodyTop_ = 0;
    StartPhase(WarningPhase::kScrollStart, scrollDelay_, false);
  }
}

void WarningTimeline::Tick() {
  if (destroyed_) return;
  // Stop clears phase_, so the phase is copied first.
  const WarningPhase phase = phase_;
  // A timer that runs once stops before its phase runs; the phase may start the next one.
  if (!repeating_) Stop();
  switch (phase) {
    case WarningPhase::kNone:
      break;
    case WarningPhase::kScrollStart:
      StartPhase(WarningPhase::kScrollStep, kScrollTick, true);
      break;
    case WarningPhase::kScrollStep:
      // With an extent of 3 the offset goes 0, -1, -2, -3; the fourth tick stays at -3 and starts
      // the hold.
      if (bodyTop_ - kScrollStep < -scrollExtent_) {
        bodyTop_ = -scrollExtent_;
        StartPhase(WarningPhase::kHoldEnd, hold_, false);
      } else {
        bodyTop_ -= kScrollStep;
      }
      break;
    case WarningPhase::kHoldEnd:
      HoldEnd();
      break;
    case WarningPhase::kFadeOutStep:
      if (alpha_ - alphaStep_ >= kMinimumAlpha) {
        alpha_ -= alphaStep_;
      } else {
        Stop();
        destroyed_ = true;
      }
      break;
    case WarningPhase::kFadeInStep:
      if (alpha_ + alphaStep_ <= kMaximumAlpha) {
        alpha_ += alphaStep_;
      } else {
        alpha_ = kMaximumAlpha;
        if (scrollExtent_ < 1) {
          StartPhase(WarningPhase::kHoldEnd, hold_, false);
        } else {
          // Fading leaves bodyTop_ alone, so scrolling goes on from where it was.
          StartPhase(WarningPhase::kScrollStep, kScrollTick, true);
        }
      }
      break;
  }
}

// Before the first display is complete this does nothing; closing_ stays set and HoldEnd starts
// the fade.
void WarningTimeline::BeginFadeOut() {
  if (!closing_ || !shown_ || destroyed_) return;
  StartPhase(WarningPhase::kFadeOutStep, kFadeOutTick, true);
}

void WarningTimeline::MouseEnter() {
  mouseInside_ = true;
  if (!closing_ || !shown_ || destroyed_) return;
  StartPhase(WarningPhase::kFadeInStep, kFadeInTick, true);
}

void WarningTimeline::MouseLeave() {
  mouseInside_ = false;
  BeginFadeOut();
}

void WarningTimeline::RequestClose() {
  closing_ = true;
  if (!mouseInside_) BeginFadeOut();
}

void WarningTimeline::Click() {
  Stop();
  destroyed_ = true;
}

namespace {

// A text's rectangle from (0, 0): its one-line width clamped into the limits, then its height
// wrapped at that width, the width clamped again.
WarningRect Measure(const std::u16string* text, bool bold, const TextMeasure& measure, std::int32_t minimum, std::int32_t maximum) {
  WarningRect r;
  if (text == nullptr) return r;
  r.right = std::clamp(measure.lineWidth(*text, bold), minimum, maximum);
  r.bottom = measure.wrappedHeight(*text, bold, r.right);
  r.right = std::clamp(r.right, minimum, maximum);
  return r;
}

void Offset(WarningRect& r, std::int32_t dx, std::int32_t dy) {
  r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
}

}  // namespace

WarningLayout LayOutWarning(const std::u16string* title, const std::u16string& body, const TextMeasure& measure,
                            const WarningLimits& limits, const WarningRect& parent) {
  WarningLayout l;
  l.body = Measure(&body, false, measure, limits.minimumWidth, limits.maximumWidth);
  l.title = Measure(title, true, measure, limits.minimumWidth, limits.maximumWidth);
  l.title.bottom = std::clamp(l.title.bottom, limits.minimumTitleHeight, limits.maximumTitleHeight);
  const std::int32_t width = std::max(l.title.right, l.body.right);
  l.title.right = l.body.right = width;

  l.frame = l.body;
  // With a content limit of 300, a title 40 high and a body 500 high, the frame is cut to 260 and
  // the scroll extent becomes 240.
  if (l.title.Height() + l.frame.Height() > limits.maximumContentHeight)
    l.frame.bottom = l.frame.top + limits.maximumContentHeight - l.title.Height();
  l.scrollExtent = std::max(l.body.Height() - l.frame.Height(), 0);

  Offset(l.title, kWarningMargin, kWarningMargin);
  // The title has moved already, so its bottom includes the top margin: a title 40 high ends at 48
  // and the frame starts at 56.
  Offset(l.frame, kWarningMargin, kWarningMargin + l.title.bottom);

  const std::int32_t windowWidth = l.frame.right + kWarningMargin;
  const std::int32_t windowHeight = std::max(l.frame.bottom, limits.minimumHeight) + kWarningMargin;
  l.window.left = parent.left + (parent.Width() - windowWidth) / 2;
  l.window.top = parent.top + (parent.Height() - windowHeight) / 2;
  l.window.right = l.window.left + windowWidth;
  l.window.bottom = l.window.top + windowHeight;
  return l;
}

}  // namespace licence
