/*
 * Finds palette tool numbers in a fixed table filled from tool_table.def, where the first match
 * wins. A display number has a name but no class, so ToolNameOfNumber can answer where
 * ToolOfNumber gives null; InstallToolTable hands both lookups to the palettes.
 */
#include "app/shell/tool_table.h"

#include "app/tools/tool_framework.h"
#include "ui/framework/views/palette.h"

namespace app::shell {
namespace {

struct ToolNumber {
  int16_t number;
  ClassId cls;  // kNoClass: a display number of another tool
  const char* name;
};

constexpr ToolNumber kToolNumbers[] = {
#define TOOL_NUMBER(number, cls, name) {number, cls, name},
#define TOOL_DISPLAY(number, name) {number, kNoClass, name},
#include "app/shell/tool_table.def"
#undef TOOL_NUMBER
#undef TOOL_DISPLAY
};

const ToolNumber* Find(int16_t number) {
  for (const ToolNumber& t : kToolNumbers)
    if (t.number == number) return &t;
  return nullptr;
}

}  // namespace

ObjRef ToolOfNumber(int16_t number) {
  const ToolNumber* t = Find(number);
  // The class is tested first, so ToolInstance is not asked for kNoClass.
  return t != nullptr && t->cls != kNoClass ? ToolInstance(t->cls) : kNullObject;
}

std::string ToolNameOfNumber(int16_t number) {
  const ToolNumber* t = Find(number);
  return t != nullptr ? t->name : std::string();
}

void InstallToolTable() { ui::framework::SetPaletteServices({&ToolOfNumber, &ToolNameOfNumber}); }

}  // namespace app::shell
