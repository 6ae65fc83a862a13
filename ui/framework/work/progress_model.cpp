/*
 * Holds the numbers, flags and texts that two threads share, with one mutex taken by each setter
 * and getter. A setter compares and stores under a single hold of that lock, and its answer lets
 * the caller decide whether to post a change, so a repeated value costs no message. The range
 * starts as 0 to 0, so a job raises the maximum before it moves the position.
 */
#include "ui/framework/work/progress_model.h"

namespace ui::framework {

// While the range is 0 to 0, SetMinimum(10) is refused; after SetMaximum(100) it is accepted. A
// range that moves up needs its maximum first.
bool ProgressModel::SetMinimum(double value) {
  std::lock_guard guard(lock_);
  const bool accepted = value != minimum_ && value <= maximum_;
  if (accepted) minimum_ = value;
  // Shown reads marquee_ directly because the lock is held here and std::mutex is not recursive;
  // IsMarquee would lock it a second time.
  return Shown(accepted);
}

bool ProgressModel::SetMaximum(double value) {
  std::lock_guard guard(lock_);
  const bool accepted = value != maximum_ && value >= minimum_;
  if (accepted) maximum_ = value;
  return Shown(accepted);
}

bool ProgressModel::SetPosition(double value) {
  std::lock_guard guard(lock_);
  const bool accepted = value != position_ && value >= minimum_ && value <= maximum_;
  if (accepted) position_ = value;
  return Shown(accepted);
}

bool ProgressModel::SetFlag(bool& flag, bool on) {
  std::lock_guard guard(lock_);
  const bool changed = flag != on;
  flag = on;
  return changed;
}

bool ProgressModel::SetMarquee(bool on) { return SetFlag(marquee_, on); }
bool ProgressModel::SetEnabled(bool on) { return SetFlag(enabled_, on); }
bool ProgressModel::SetVisible(bool on) { return SetFlag(visible_, on); }
bool ProgressModel::SetCancelled(bool on) { return SetFlag(cancelled_, on); }

bool ProgressModel::SetTitle(std::string_view text) {
  std::lock_guard guard(lock_);
  if (title_ == text) return false;
  title_ = text;
  return true;
}

bool ProgressModel::SetStatusText(std::string_view text) {
  std::lock_guard guard(lock_);
  if (status_ == text) return false;
  status_ = text;
  return true;
}

double ProgressModel::Minimum() const {
  std::lock_guard guard(lock_);
  return minimum_;
}
double ProgressModel::Maximum() const {
  std::lock_guard guard(lock_);
  return maximum_;
}
double ProgressModel::Position() const {
  std::lock_guard guard(lock_);
  return position_;
}
bool ProgressModel::IsMarquee() const {
  std::lock_guard guard(lock_);
  return marquee_;
}
bool ProgressModel::IsEnabled() const {
  std::lock_guard guard(lock_);
  return enabled_;
}
bool ProgressModel::IsVisible() const {
  std::lock_guard guard(lock_);
  return visible_;
}
bool ProgressModel::IsCancelled() const {
  std::lock_guard guard(lock_);
  return cancelled_;
}
// The copy to return is made before the guard releases the lock.
std::string ProgressModel::Title() const {
  std::lock_guard guard(lock_);
  return title_;
}
std::string ProgressModel::StatusText() const {
  std::lock_guard guard(lock_);
  return status_;
}

}  // namespace ui::framework
