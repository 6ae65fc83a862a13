// Fuzz entry point: the dialog and menu template readers, over the same bytes.
#include <cstddef>
#include <cstdint>

#include "winapi/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  winapi::resources::ParseDialogTemplate(data, size);
  winapi::resources::ParseMenuTemplate(data, size);
  return 0;
}
