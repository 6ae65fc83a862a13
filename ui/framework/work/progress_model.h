// The values a worker job shows in its Please Wait dialog: a range and a position, whether
// the bar is indeterminate (marquee), whether Stop works, whether the dialog is visible,
// whether the user asked to stop, a title and a status text. The worker writes them, the
// main thread reads them (and sets the cancelled flag): every field is read and written
// under the model's own lock, and texts are copied out whole.
//
// The setters keep minimum <= maximum and minimum <= position <= maximum, dropping a value
// that would break that; each answers whether the dialog needs to show the change.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace ui::framework {

class ProgressModel {
 public:
  // Accepted when it differs and keeps the order; true when accepted and not in marquee
  // mode (an accepted value is stored in marquee mode too).
  bool SetMinimum(double value);
  bool SetMaximum(double value);
  bool SetPosition(double value);
  // Stores the flag; true when it changed.
  bool SetMarquee(bool on);
  bool SetEnabled(bool on);
  bool SetVisible(bool on);
  bool SetCancelled(bool on);
  // Stores the UTF-8 text when it differs byte for byte; true when it changed.
  bool SetTitle(std::string_view text);
  bool SetStatusText(std::string_view text);

  double Minimum() const;
  double Maximum() const;
  double Position() const;
  bool IsMarquee() const;
  bool IsEnabled() const;
  bool IsVisible() const;
  bool IsCancelled() const;
  std::string Title() const;
  std::string StatusText() const;

 private:
  bool Shown(bool accepted) const { return accepted && !marquee_; }
  bool SetFlag(bool& flag, bool on);

  mutable std::mutex lock_;
  double minimum_ = 0;
  double maximum_ = 0;
  double position_ = 0;
  bool marquee_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  bool cancelled_ = false;
  std::string title_;
  std::string status_;
};

}  // namespace ui::framework
