// psrun: runs a PostScript text through the interpreter and prints the operand stack.
//
//   psrun [--trusted] [--budget N] [--errors N] [--canonical] (-e TEXT | FILE)
//
// Without --canonical the stack is printed top first as pstack prints it; with it, one
// element per line from the bottom up in the kind-naming form of stack_text.h. A failure
// that ends the run is reported on standard error ("failure <code> <extra>") and gives
// exit status 1. --trusted gives the executive the file, run and console operators.
// --budget sets the operations a run may perform; --errors N lets the run absorb N-1
// failures and end at the N-th (the default, 0, absorbs every failure an operator raises).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "postscript/executive.h"
#include "postscript/executive_state.h"
#include "postscript/stack_text.h"
#include "postscript/xstack.h"
#include "runtime/collections/collections.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"

namespace {

int Usage() {
  std::fputs("usage: psrun [--trusted] [--budget N] [--errors N] [--canonical] (-e TEXT | FILE)\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool trusted = false, canonical = false, have_text = false;
  int64_t budget = kDefaultOperationBudget;
  int32_t errors = 0;
  std::string text;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--trusted") {
      trusted = true;
    } else if (arg == "--canonical") {
      canonical = true;
    } else if (arg == "--budget" && i + 1 < argc) {
      budget = std::strtoll(argv[++i], nullptr, 10);
    } else if (arg == "--errors" && i + 1 < argc) {
      const long long n = std::strtoll(argv[++i], nullptr, 10);
      errors = static_cast<int32_t>(std::clamp<long long>(n, 0, INT32_MAX));
    } else if (arg == "-e" && i + 1 < argc) {
      text = argv[++i];
      have_text = true;
    } else if (!arg.empty() && arg[0] != '-' && !have_text) {
      std::ifstream file(arg, std::ios::binary);
      if (!file) {
        std::fprintf(stderr, "psrun: cannot read %s\n", arg.c_str());
        return 2;
      }
      std::ostringstream bytes;
      bytes << file.rdbuf();
      text = bytes.str();
      have_text = true;
    } else {
      return Usage();
    }
  }
  if (!have_text) return Usage();

  int status = 0;
  TryWithFrame(
      [&] {
        RegisterPostScriptClasses();
        InitClasses();
        OwnedRef executive(Retain(NewExecutive(kClassXecutive, trusted)));
        SetOperationBudget(executive, budget);
        SetErrorBudget(executive, errors);
        TryWithFrame([&] { XRunText(executive, text); },
                     [&](int16_t code, int32_t extra) {
                       std::fprintf(stderr, "failure %d %d\n", code, extra);
                       status = 1;
                     });
        std::fflush(stdout);
        if (canonical) {
          std::fputs(CanonicalStackText(executive).c_str(), stdout);
        } else {
          const ObjRef operands = OperandStack(executive);
          for (int32_t i = 0; i < XStackDepth(operands); ++i) {
            PrintObject(XStackPeek(operands, i), true);
          }
        }
      },
      [&](int16_t code, int32_t extra) {
        std::fprintf(stderr, "failure %d %d\n", code, extra);
        status = 1;
      });
  std::fflush(stdout);
  ShutdownPostScript();
  ShutdownCollections();
  return status;
}
