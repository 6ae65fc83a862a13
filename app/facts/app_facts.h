// The application's blackboards and the helpers the rest of the program posts and reads
// facts with. The application object keeps its own blackboard at the bottom of a stack of
// blackboards (a document's and a glyph's are pushed while their views are key): facts are
// read from the top down, and a posted fact goes to the topmost blackboard that wants it.
//
// Fact delivery can be held back while views are rearranged: posts then wait in two queues
// by fact name (the later value of a name wins) and are delivered when delivery is turned on
// again. Posts made before the application exists wait the same way.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::facts {

// Instance layout of `ZeruApp` after the window framework's `MApp` (size 12): the
// application's blackboard (retained), the blackboard stack (an MList, retained), the depth
// (i16). Size 22.
inline constexpr int32_t kAppBlackBoardOffset = 12;
inline constexpr int32_t kAppStackOffset = 16;
inline constexpr int32_t kAppDepthOffset = 20;
inline constexpr int32_t kZeruAppSize = 22;

// Gives a new application object its blackboard and stack and pushes the blackboard; on a
// failure the two are freed and the failure raised again.
void AttachApplicationBlackBoards(ObjRef app);
// Releases them (the application's Free).
void DetachApplicationBlackBoards(ObjRef app);

// The blackboard operations of the application object (`ZeruApp`'s messages).
void AAPushBB(ObjRef app, ObjRef blackboard);
void AAPopBB(ObjRef app);
int16_t AADepth(ObjRef app);
ObjRef AAGetTopBlackBoard(ObjRef app);
ObjRef AAppGetBlackBoard(ObjRef app);
void AAPostFact(ObjRef app, ObjRef key, ObjRef value);
void AAPostFactThrough(ObjRef app, ObjRef key, ObjRef value);
void AAStoreFact(ObjRef app, ObjRef key, ObjRef value);
bool AAPeekFact(ObjRef app, ObjRef key, ObjRef* value);
void AARequestAdd(ObjRef app, ObjRef key, ObjRef receiver, MessageId message);
void AARequestRemove(ObjRef app, ObjRef key, ObjRef receiver);

// The application the helpers below work on (the shell sets it; null: none yet).
void SetFactApplication(ObjRef app);
ObjRef FactApplication();

void PostAppFact(ObjRef key, ObjRef value);
void PostAppFactTop(ObjRef key, ObjRef value);
void PostAppFactNumber(ObjRef key, int32_t value);
void PostAppFactReal(ObjRef key, Fixed value);
// Posts "CharSelection": a list as it is, any other object (or null) in a new list.
void PostCharSelection(ObjRef selection);
ObjRef PeekAppFact(ObjRef key);
int32_t PeekAppFactInteger(ObjRef key);
Fixed PeekAppFactReal(ObjRef key);
int32_t GetIntegerValue(ObjRef object);
Fixed GetRealValue(ObjRef object);
void AppRequestAdd(ObjRef key, ObjRef receiver, MessageId message);
void AppRequestRemove(ObjRef key, ObjRef receiver);
void EnableAppFacts(bool on);
bool AppFactsEnabled();

void InstallApplicationFactMethods();
// Drops the held-back facts and turns delivery on (end of the program, tests).
void ResetApplicationFacts();

}  // namespace app::facts
