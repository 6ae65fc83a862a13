// The licence warning window: a borderless window over a font window with a bold title and a
// body text, white on black, that holds, scrolls a long body, fades out and goes (its timing
// is WarningTimeline's). At most one exists at a time; these operations show, close and
// query it. Main thread only: its timer is served by the main message loop.
#pragma once

#include <string>

#include "app/licence/warning_timeline.h"
#include "runtime/core/object.h"

namespace licence {

struct WarningRequest {
  ObjRef window = kNullObject;  // the framework window the warning goes over
  float duration = 7.0f;
  WarningLimits limits{400, 400, 300, 300, 0, 280};
  std::string title;  // UTF-8; empty: no title
  std::string body;   // UTF-8
  bool closing = false;
};

// Replaces any warning shown by the new one (which keeps the old one's owner); false when
// there is no window to show it over.
bool ShowWarningWindow(const WarningRequest& request);
// Closes the warning at once; true when none is left.
bool CloseWarningWindowSynchronized();
// Lets the warning fade out once it has been shown in full.
void RequestWarningWindowClose();
ObjRef GetWarningWindowOwner();
void SetWarningWindowOwner(ObjRef owner);

// What the current warning shows, for tests: its timeline (null without a warning), layout
// and texts.
const WarningTimeline* CurrentWarningTimeline();
const WarningLayout* CurrentWarningLayout();
bool WarningWindowShown();

}  // namespace licence
