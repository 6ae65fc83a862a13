// The timing of the licence warning window: how long it holds, how its too-long body scrolls
// upwards, how it fades out (and back in under the mouse), as a state machine driven by the
// ticks of one timer. The window shell owns the real timer and window; this part decides
// what each tick does, so that it runs the same with a fake clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace licence {

// The one timer's setting after a step: interval in seconds, repeating or once, and which
// phase its ticks run. kNone: the timer is stopped.
enum class WarningPhase { kNone, kScrollStart, kScrollStep, kHoldEnd, kFadeOutStep, kFadeInStep };

class WarningTimeline {
 public:
  static constexpr float kMaximumAlpha = 0.7f;
  static constexpr float kMinimumAlpha = 0.03f;
  static constexpr float kFadeOutTick = 0.1f;
  static constexpr float kFadeInTick = 0.04f;
  static constexpr float kScrollTick = 0.07f;
  static constexpr std::int32_t kScrollStep = 1;

  // `scrollExtent`: how far (pixels) the body must move up to show its end (0 when it fits).
  WarningTimeline(float duration, std::int32_t scrollExtent, bool closing);

  // The window has appeared: the first timer (the hold, or the delay before scrolling).
  void Start();
  // One tick of the running timer.
  void Tick();
  void MouseEnter();
  void MouseLeave();
  // A request to close: fades out once the first display is complete.
  void RequestClose();
  // A click: the window goes at once.
  void Click();

  float HoldTime() const { return hold_; }
  float ScrollDelay() const { return scrollDelay_; }
  float AlphaStep() const { return alphaStep_; }
  float Alpha() const { return alpha_; }
  // The alpha byte of the layered window.
  std::uint8_t AlphaByte() const { return static_cast<std::uint8_t>(alpha_ * 255); }
  // The body's offset from its frame's top (0, or negative while scrolled).
  std::int32_t BodyTop() const { return bodyTop_; }
  WarningPhase Phase() const { return phase_; }
  float Interval() const { return interval_; }
  bool Repeating() const { return repeating_; }
  bool Shown() const { return shown_; }
  bool Closing() const { return closing_; }
  bool MouseInside() const { return mouseInside_; }
  // The window has been destroyed (fade finished or click).
  bool Destroyed() const { return destroyed_; }

 private:
  void StartPhase(WarningPhase phase, float interval, bool repeating);
  void Stop() { phase_ = WarningPhase::kNone; }
  void BeginFadeOut();
  void HoldEnd();

  float hold_;
  float scrollDelay_;
  float alphaStep_;
  float alpha_ = kMaximumAlpha;
  std::int32_t scrollExtent_;
  std::int32_t bodyTop_ = 0;
  bool closing_;
  bool shown_ = false;
  bool mouseInside_ = false;
  bool destroyed_ = false;
  WarningPhase phase_ = WarningPhase::kNone;
  float interval_ = 0;
  bool repeating_ = false;
};

// The window's layout from the measured texts, in pixels: every rectangle as left, top,
// right, bottom.
struct WarningRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::int32_t Width() const { return right - left; }
  std::int32_t Height() const { return bottom - top; }
};

struct WarningLimits {
  std::int32_t minimumWidth, maximumWidth, minimumHeight, maximumContentHeight, minimumTitleHeight, maximumTitleHeight;
};

// The sizes the text measurements give: a text's width on one line, and its height when
// wrapped at a width, in the dialog's font or its bold form. A missing title measures 0 × 0.
struct TextMeasure {
  std::function<std::int32_t(const std::u16string& text, bool bold)> lineWidth;
  std::function<std::int32_t(const std::u16string& text, bool bold, std::int32_t width)> wrappedHeight;
};

struct WarningLayout {
  WarningRect title, body, frame, window;
  std::int32_t scrollExtent = 0;
};

inline constexpr std::int32_t kWarningMargin = 8;

// Lays the window out (title above the body frame, margins of 8 pixels, widths clamped into
// the limits) and centres it on the parent's rectangle.
WarningLayout LayOutWarning(const std::u16string* title, const std::u16string& body, const TextMeasure& measure,
                            const WarningLimits& limits, const WarningRect& parent);

}  // namespace licence
