// What the executive keeps per executive and per process, shared by its operator files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <unordered_map>

#include "runtime/core/object.h"

struct ExecState {
  bool trusted = false;
  int16_t proc_depth = 0;   // nesting of { } while tokens are read
  int16_t save_depth = 0;   // open saves; def does nothing while above 0
  int32_t error_budget = 0; // failures absorbed per run before one passes (0: no limit)
  int32_t errors_left = 0;
  int64_t operation_budget = 0;
  int64_t operations_left = 0;
  int64_t memory_budget = 0;
  int64_t memory_left = 0;  // bytes of strings, arrays and dictionaries the run may still make
  int32_t exec_depth = 0;
  int32_t batch_nesting = 0;
  bool exhausted = false;   // the run's budget is spent: every failure passes on
  ObjRef default_font = kNullObject;  // retained: the font findfont falls back to
};

struct InterpreterContext {
  ObjRef operator_dict = kNullObject;  // permanent: name -> XPrim
  ObjRef font_directory_literal = kNullObject;
  ObjRef my_font_name_literal = kNullObject;
  ObjRef courier_literal = kNullObject;
  ObjRef product_literal = kNullObject;
  ObjRef statusdict_literal = kNullObject;
  std::filesystem::path data_folder;
  std::unordered_map<ObjRef, ExecState> states;
};

InterpreterContext& Interpreter();
ExecState& StateOf(ObjRef executive);

// The operator groups, each a switch over its codes; false when the code is not theirs.
bool RunStackOperator(ObjRef executive, uint16_t code);
bool RunDictOperator(ObjRef executive, uint16_t code);
bool RunControlOperator(ObjRef executive, uint16_t code);
bool RunMathOperator(ObjRef executive, uint16_t code);
bool RunStringOperator(ObjRef executive, uint16_t code);
bool RunFileOperator(ObjRef executive, uint16_t code);
// Whether a code is left out of restricted executives.
bool IsTrustedOnlyOperator(uint16_t code);
// A new array view over copies of the 256 standard-encoding glyph-name literals.
ObjRef StandardEncodingArray();
// Charges a run for storage it is about to make; a run that has made its share raises
// "not enough memory" (-108), which ends the run.
void ChargeMemory(ObjRef executive, int64_t bytes);
// Pushes a new object (count 0); it is freed when the push fails.
void XPushNew(ObjRef executive, ObjRef made);
// Replaces the executive's current file (retained).
void SetCurrentFile(ObjRef executive, ObjRef stream);
// The executive's running flag (the console loop); quit clears it.
void SetRunning(ObjRef executive, bool running);
// Prints an object as = (flag clear) or == (flag set) do.
void PrintObject(ObjRef obj, bool flag);
