// Shared set-up of the interpreter tests: the classes registered, and a helper that runs a
// text through a fresh executive and gives the stack in canonical text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "postscript/executive.h"
#include "postscript/stack_text.h"
#include "runtime/core/failure.h"

struct RunResult {
  std::string stack;     // canonical text, bottom first, elements separated by blanks
  int16_t failure = 0;   // the failure that ended the run, 0 when it completed
  int32_t extra = 0;
};

class PostScriptTest : public ::testing::Test {
 public:
  void SetUp() override {
    RegisterPostScriptClasses();
    InitPostScript();
  }

  static RunResult Run(std::string_view text, bool trusted = false, int64_t budget = 200000,
                       int32_t error_budget = 0) {
    RunResult result;
    OwnedRef executive(Retain(NewExecutive(kClassXecutive, trusted)));
    SetOperationBudget(executive, budget);
    SetErrorBudget(executive, error_budget);
    SetMemoryBudget(executive, 4 << 20);
    TryWithFrame([&] { XRunText(executive, text); },
                 [&](int16_t code, int32_t extra) {
                   result.failure = code;
                   result.extra = extra;
                 });
    std::string stack = CanonicalStackText(executive);
    for (char& c : stack) c = c == '\n' ? ' ' : c;
    while (!stack.empty() && stack.back() == ' ') stack.pop_back();
    result.stack = stack;
    return result;
  }

  static std::string Stack(std::string_view text) { return Run(text).stack; }

  static int16_t FailureOf(const std::function<void()>& body) {
    int16_t code = 0;
    if (TryWithFrame(body, [&](int16_t c, int32_t) { code = c; })) return 0;
    return code;
  }
};
