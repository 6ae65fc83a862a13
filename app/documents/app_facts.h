// The application's facts as the documents, windows and commands use them. Facts live on the
// application object's blackboards (the shell's); these functions reach them through the
// application object's messages, so they work with whichever application the shell made and
// do nothing before there is one. Holding delivery back while the key window changes needs
// the shell's queues: the shell installs that switch.
#pragma once

#include <functional>
#include <string_view>

#include "runtime/core/object.h"

namespace app::documents {

// The interned name of a fact (kept for the life of the context).
ObjRef FactName(std::string_view name);

// Posts through every blackboard that holds the fact, else on the top one.
void PostAppFact(std::string_view name, ObjRef value);
// The value of the fact on the topmost blackboard that holds it; null when none does.
ObjRef PeekAppFact(std::string_view name);
// Registers `receiver` to be sent `message` (name, value) when the fact is posted.
void AppRequestAdd(std::string_view name, ObjRef receiver, MessageId message);
// Turns fact delivery off (posts are held) or on (held posts are replayed).
void EnableAppFacts(bool on);
void SetFactDeliverySwitch(std::function<void(bool on)> enable);

// Forgets the interned names and the installed switch (tests, end of the program).
void ResetAppFacts();

}  // namespace app::documents
