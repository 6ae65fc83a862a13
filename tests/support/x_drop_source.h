// Files dropped on a window as a file manager drops them: the drag-and-drop handshake of the
// X desktop (enter, position, status, drop, the selection asked for as a URI list, finished),
// played by a small source window of the test's own.
#pragma once

#include <string>
#include <vector>

#include "tests/support/x_screen.h"

namespace quill::testing {

// Drops `paths` on `target` (a top-level window that announces itself as a drop target) at
// the screen point (x, y). True when the target accepted the drop and said it finished within
// `timeoutMs`; false when it refused, never answered, or is no drop target.
bool DropFiles(XScreen& screen, Window target, const std::vector<std::string>& paths, int x, int y,
               int timeoutMs = 5000);

// "file://" URIs of the paths, one per line with CR LF, bytes outside the unreserved set and
// "/" written as %XX.
std::string UriList(const std::vector<std::string>& paths);

}  // namespace quill::testing
