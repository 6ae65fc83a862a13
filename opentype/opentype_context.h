// The table library's process-wide state in one object, so that a test can put it back as a
// fresh program has it: the table factory of the font being read or written, and the
// application's encoding service that cmap writing asks for slots. Main thread only.
#pragma once

#include <memory>

namespace otf {

class TableFactory;
class EncodingService;

struct OpenTypeContext {
  OpenTypeContext();
  ~OpenTypeContext();
  std::unique_ptr<TableFactory> factory;       // made on first use
  EncodingService* encoding_service = nullptr;  // not owned; null until installed
};

OpenTypeContext& OpenType();

// Destroys the factory and its tables and forgets the encoding service.
void ResetOpenTypeContext();

}  // namespace otf
