// Built when SDL2 is not available: the layer then always runs headless.
#include "winapi/backend/backend.h"

namespace winapi::backend {
std::unique_ptr<Backend> MakeSdl() { return nullptr; }
}  // namespace winapi::backend
