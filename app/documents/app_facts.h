// The application's facts as the documents, windows and commands post and read them, by the
// fact's name in the shared table of fact names.
#pragma once

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"

namespace app::documents {

using facts::EnableAppFacts;
using facts::Fact;
using facts::FactName;

inline void PostAppFact(Fact fact, ObjRef value) { facts::PostAppFact(facts::FactName(fact), value); }
inline ObjRef PeekAppFact(Fact fact) { return facts::PeekAppFact(facts::FactName(fact)); }
inline void AppRequestAdd(Fact fact, ObjRef receiver, MessageId message) {
  facts::AppRequestAdd(facts::FactName(fact), receiver, message);
}

}  // namespace app::documents
