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
// The path typed into the dialog titled `title`, however it was opened, and Return; false
// when the dialog did not come, or did not go after Return.
bool AnswerFileDialog(quill::testing::XScreen& screen, const char* title, const std::string& path);

}  // namespace e2e
