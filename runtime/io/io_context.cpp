/*
 * Holds the stream area's shared state, built on first use.
 */
#include "runtime/io/io_context.h"

IoContext& Io() {
  static IoContext context;
  return context;
}

void ResetIoContext() {
  DocumentObjectFilter().DisposeStreamObject();
  Io() = IoContext{};
}
