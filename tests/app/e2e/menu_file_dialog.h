// A file chosen through a menu command's dialog on the real display: the keys that open the
// command (a menu followed by its keys), then the path typed into the dialog and Return.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "tests/support/x_screen.h"

namespace e2e {

// False when the dialog titled `title` did not come, or did not go after Return.
bool ChooseThroughDialog(quill::testing::XScreen& screen, Window frame, const std::vector<std::vector<std::string>>& keys,
                         const char* title, const std::string& path);

}  // namespace e2e
