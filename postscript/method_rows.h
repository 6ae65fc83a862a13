// The interpreter's classes attach their methods from tables of rows.
#pragma once

#include <span>

#include "runtime/core/object.h"

struct MethodRow {
  ClassId cls;
  MessageId message;
  Method method;
};

inline void DefineMethods(std::span<const MethodRow> rows) {
  for (const MethodRow& row : rows) DefineMethod(row.cls, row.message, row.method);
}
