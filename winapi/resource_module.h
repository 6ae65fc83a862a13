// Compiled resources as the resource compiler emits them (a C++ source per module, see
// docs/resources.md). Each compiled module registers itself when the program starts; the
// loaders in winapi/resources.h search every registered module.
#pragma once

#include <cstddef>

#include "winapi/win_types.h"

namespace winapi::resources {

struct Entry {
  const char16_t* typeName;  // null when the type is a number
  WORD typeId;
  const char16_t* name;  // null when the name is a number
  WORD nameId;
  const unsigned char* data;
  std::size_t size;
};

struct Module {
  const char* name;
  const Entry* entries;
  std::size_t count;
};

void RegisterModule(const Module* module);

struct Registration {
  explicit Registration(const Module* module) { RegisterModule(module); }
};

}  // namespace winapi::resources
