#include "opentype/opentype_context.h"

#include "opentype/table_factory.h"

namespace otf {

OpenTypeContext::OpenTypeContext() = default;
OpenTypeContext::~OpenTypeContext() = default;

OpenTypeContext& OpenType() {
  static OpenTypeContext context;
  return context;
}

void ResetOpenTypeContext() {
  OpenType().factory.reset();
  OpenType().encoding_service = nullptr;
}

}  // namespace otf
