// A transfer whose FONT is a given one (not owned), for tests that hand a library font to the
// write entry and its generators.
#pragma once

#include "fontlib/font/font.h"
#include "fontlib/formats/font_transfer.h"

namespace fontlib::testing {

class FontHolder : public zt2qlm_transfer {
 public:
  explicit FontHolder(FONT* font) : font_(font) {}
  FONT* GetFont() override { return font_; }

 private:
  FONT* font_;
};

}  // namespace fontlib::testing
