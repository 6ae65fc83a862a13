// Blackboards: dictionaries of facts (an interned fact name mapped to any object, both
// retained) with a pool of requests. Posting a fact stores it and then sends each receiver
// that asked for that fact its registered message with (receiver, fact name, value).
//
// Receivers are not retained: a receiver removes its requests before it goes away. Delivery
// is synchronous and re-entrant: a receiver may post further facts, add or remove requests.
// A delivery calls the requests registered when it began, in pool order, each only while it
// is still registered and its receiver still exists and answers the message; requests added
// during a delivery wait for the next one.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace app::facts {

// A new empty blackboard (the class-level New of `BlackBoard`).
ObjRef NewBlackBoard();

// The request pool of a blackboard (`RecPool`): (fact name, receiver) pairs occur once.
// Adding an existing pair replaces its message; removal with a null key removes every
// request of the receiver; a removed request's slot takes the pool's last request.
void RPAddReceiver(ObjRef blackboard, ObjRef key, ObjRef receiver, MessageId message);
void RPRemoveReceiver(ObjRef blackboard, ObjRef key, ObjRef receiver);
bool RPKnown(ObjRef blackboard, ObjRef key);
void RPSend(ObjRef blackboard, ObjRef key, ObjRef value);
// The pool's slots (a multiple of 8) and requests, for tests.
int32_t RPCapacity(ObjRef blackboard);
int32_t RPCount(ObjRef blackboard);

// Stores the fact, then delivers it (the blackboard's `MDictPut`).
void BlackBoardPut(ObjRef blackboard, ObjRef key, ObjRef value);
bool BlackBoardKnown(ObjRef blackboard, ObjRef key);
ObjRef BlackBoardGet(ObjRef blackboard, ObjRef key);

void InstallBlackBoardMethods();
// Forgets every request pool (tests; blackboards free their own).
void ResetRequestPools();

}  // namespace app::facts
