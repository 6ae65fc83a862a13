#include "app/facts/fact_names.h"

#include <array>

#include "runtime/collections/mstring.h"

namespace app::facts {
namespace {

constexpr const char* kTexts[] = {
#define FACT_NAME(id, text) text,
#include "app/facts/fact_names.def"
#undef FACT_NAME
};
constexpr std::size_t kCount = std::size(kTexts);

struct Names {
  std::array<ObjRef, kCount> held{};
  bool ready = false;
};

Names& State() {
  static Names names;
  return names;
}

}  // namespace

ObjRef FactName(Fact fact) {
  ObjRef& name = State().held[static_cast<std::size_t>(fact)];
  if (name == kNullObject) name = MakeName(kTexts[static_cast<std::size_t>(fact)]);
  return name;
}

void MakeFactNames() {
  for (std::size_t i = 0; i < kCount; ++i) FactName(static_cast<Fact>(i));
  State().ready = true;
}

bool FactNamesReady() { return State().ready; }

void ResetFactNames() {
  for (ObjRef& name : State().held) ReleaseAndClear(&name);
  State().ready = false;
}

}  // namespace app::facts
