// The font's own preparation steps and the TrueType generator report through a plain
// function; a generation's progress callback is reached through this scope while the
// generation runs (generations never run two at a time).
#pragma once

#include <cstdint>

#include "fontlib/formats/library_write.h"

namespace fontlib {

class GenerationProgressScope {
 public:
  explicit GenerationProgressScope(const WriterProgress& progress);
  ~GenerationProgressScope();
  GenerationProgressScope(const GenerationProgressScope&) = delete;
  GenerationProgressScope& operator=(const GenerationProgressScope&) = delete;

  // Hands (code, value) to the progress of the innermost scope; 0 when there is none.
  static int Forward(int32_t code, intptr_t value);

 private:
  const WriterProgress* previous_;
};

}  // namespace fontlib
