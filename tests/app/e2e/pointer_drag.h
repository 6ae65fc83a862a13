// A drag with the left button as a user's hand makes it on the real display: pressed at one
// point, moved there in small steps, let go at the other.
#pragma once

#include "tests/support/x_screen.h"

namespace e2e {

void Drag(quill::testing::XScreen& screen, int x0, int y0, int x1, int y1);

}  // namespace e2e
