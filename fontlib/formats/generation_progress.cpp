#include "fontlib/formats/generation_progress.h"

namespace fontlib {
namespace {

const WriterProgress* current = nullptr;

}  // namespace

GenerationProgressScope::GenerationProgressScope(const WriterProgress& progress) : previous_(current) {
  current = &progress;
}

GenerationProgressScope::~GenerationProgressScope() { current = previous_; }

int GenerationProgressScope::Forward(int32_t code, intptr_t value) {
  return current != nullptr && *current ? (*current)(code, value) : 0;
}

}  // namespace fontlib
