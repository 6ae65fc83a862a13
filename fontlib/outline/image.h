// The one-bit image that a glyph bitmap entry owns. Images are deleted through their
// virtual destructor, whatever kind of image an entry holds.
#pragma once

namespace fontlib {

class IMAGE {
 public:
  virtual ~IMAGE() = default;
};

}  // namespace fontlib
