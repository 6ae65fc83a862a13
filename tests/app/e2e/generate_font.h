// File ▸ Generate font files (Ctrl+Alt+G) of the font window in front, with the dialog's first
// choices (OpenType PS, its default button), for the end-to-end tests.
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "tests/support/x_screen.h"

namespace e2e {

// The new ".otf" file that appeared in `folder`, or "" when none came within a minute.
std::string GenerateOpenTypeFont(quill::testing::XScreen& screen, Window frame, const std::string& folder);

}  // namespace e2e
