// Fuzz entry point: a Multiple Master setup file as the setup reader parses it, and the log
// block written back from what it read.
#include <cstddef>
#include <cstdint>
#include <span>

#include "generate/mm_setup_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const generate::MMSetupRead read = generate::ParseMMSetup(std::span<const uint8_t>(data, size));
  if (read.error == 0) (void)generate::MMSetupLogBody(read.setup);
  return 0;
}
