// The names facts are posted and looked up under: interned name objects, compared by
// identity, made once (by the fact class's initialiser at start-up, or at first use) and held
// until the names are reset.
#pragma once

#include "runtime/core/object.h"

namespace app::facts {

enum class Fact {
#define FACT_NAME(id, text) k##id,
#include "app/facts/fact_names.def"
#undef FACT_NAME
};

// The interned name of a fact.
ObjRef FactName(Fact fact);
// Makes every name (the class initialiser of the facts); true once they are made.
void MakeFactNames();
bool FactNamesReady();
// Releases the names (end of the program, tests).
void ResetFactNames();

}  // namespace app::facts
