// Whether a dictionary's change notice is passed on to what the dictionary belongs to (a
// character's to its font, a font's to its document), or stays with the dictionary itself.
//
// An edit works on a copy of a character that still names the real font: the copy's notices
// keep its own cached state current, but the real font and document hear of the change only
// when the edit is performed, and never when it is refused. The edit announces to its copy
// inside a NoticesKeptWithin.
#pragma once

namespace dict_notices_detail {
inline int& KeptWithinDepth() {
  thread_local int depth = 0;
  return depth;
}
}  // namespace dict_notices_detail

inline bool DictNoticesPassOn() { return dict_notices_detail::KeptWithinDepth() == 0; }

// While alive, change notices sent by this thread stay with the dictionary they are sent to
// (a font being read on another thread passes its notices on as ever).
class NoticesKeptWithin {
 public:
  NoticesKeptWithin() { ++dict_notices_detail::KeptWithinDepth(); }
  ~NoticesKeptWithin() { --dict_notices_detail::KeptWithinDepth(); }
  NoticesKeptWithin(const NoticesKeptWithin&) = delete;
  NoticesKeptWithin& operator=(const NoticesKeptWithin&) = delete;
};
