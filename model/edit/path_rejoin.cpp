#include "model/edit/path_rejoin.h"

#include "model/paths/comp_path.h"
#include "model/paths/contour_joining.h"
#include "model/paths/path_messages.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

// Ends within this distance count as meeting (a cut leaves both pieces the same point).
constexpr Fixed kMeetingEnds = 0;

bool CloseOnItself(ObjRef path, void*) {
  if (!PathIsClosed(path) && PathCountTriples(path) > 1) JoinContourEnds(path, path, kJoinEndToStart, kMeetingEnds);
  return false;
}

}  // namespace

ObjRef CompPathRejoin(ObjRef composite, bool close_each) {
  const ObjRef copy = static_cast<ObjRef>(Send(composite, kMsgClone));
  WithCleanupOnFailure(
      [&] {
        if (close_each) {
          CompPathForEachContour(copy, CloseOnItself, nullptr);
        } else {
          JoinOpenContours(copy, kMeetingEnds, false, false);
        }
      },
      [&] { SendFree(copy); });
  return copy;
}
