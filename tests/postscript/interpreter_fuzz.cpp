// Outside PostScript (fonts, EPS, clipboard data) through the lexer and a restricted
// executive: every input must end within its budget with or without a failure, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "postscript/executive.h"
#include "postscript/ps_lexer.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"

namespace {

// Operations one input may cost: enough for loops and procedures, small enough to stay fast.
constexpr int64_t kOperationBudget = 20000;

int CheckToken(PSToken* token, void*) {
  if (token->length < 0 || token->length > kLexBufferSize || token->text[token->length] != 0) {
    std::abort();
  }
  return 0;
}

}  // namespace

// Procedures and arrays that contain themselves are reference cycles, which counting never
// frees; a run may make them, so leaks are not reported here (the unit tests check leaks).
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  static const bool initialised = [] {
    RegisterPostScriptClasses();
    TryWithFrame([] { InitClasses(); }, [](int16_t, int32_t) {});
    return true;
  }();
  (void)initialised;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto memory = std::make_shared<HeapStream>();
  int32_t n = static_cast<int32_t>(size);
  memory->Write(n, data);
  memory->SetPosition(0);
  PSLexer lexer;
  lexer.InitStates(CheckToken, nullptr);
  TryWithFrame([&] { lexer.Analyze(memory.get()); }, [](int16_t, int32_t) {});

  for (int32_t error_budget : {0, 3}) {
    TryWithFrame(
        [&] {
          OwnedRef executive(Retain(NewExecutive(kClassXecutive, false)));
          SetOperationBudget(executive, kOperationBudget);
          SetErrorBudget(executive, error_budget);
          TryWithFrame([&] { XRunText(executive, text); }, [](int16_t, int32_t) {});
        },
        [](int16_t, int32_t) {});
  }
  return 0;
}
