// Command-recording helpers for dictionary changes.
#include "runtime/collections/dict_commands.h"

#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/value_objects.h"

namespace {

// Wraps the values of a dictionary change in value objects and sends them, with the dictionary, to
// a command. Rectangles and points go under a tag with the hand-over flag. Pair puts and pair
// notices use an integer object as key, retained for the length of the send and released whether
// it succeeds or fails.
ObjRef SharedInteger(int32_t value) {
  return static_cast<ObjRef>(SendToClass(kClassXInteger, kMsgNewXInteger, value));
}

}  // namespace

void TDCPutRect(ObjRef command, ObjRef dict, uint16_t tag, const Rect& rect) {
  Send(command, kMsgTDCPutObj, dict, tag, kTagHandOver, NewZoviRect(rect));
}

void TDCPutPoint(ObjRef command, ObjRef dict, uint16_t tag, const FixedPoint& point) {
  Send(command, kMsgTDCPutObj, dict, tag, kTagHandOver, NewZoviPoint(point));
}

void MDCPutPair(ObjRef command, ObjRef dict, int16_t left, int16_t right, int32_t value) {
  // Left -1 and right 2 give the pair key 0xFFFF0002, which the integer object holds as -65534.
  const ObjRef key = Retain(SharedInteger(static_cast<int32_t>(PairKey(left, right))));
  ObjRef value_object = kNullObject;
  WithCleanupOnFailure(
      [&] {
        value_object = Retain(SharedInteger(value));
        Send(command, kMsgMDCPut, dict, key, value_object);
      },
      [&] {
        Release(value_object);
        Release(key);
      });
  Release(value_object);
  Release(key);
}

void MDCPairChanged(ObjRef command, ObjRef dict, int16_t left, int16_t right) {
  const ObjRef key = Retain(SharedInteger(static_cast<int32_t>(PairKey(left, right))));
  WithCleanupOnFailure([&] { Send(command, kMsgMDCDictChanged, dict, key); },
                       [&] { Release(key); });
  Release(key);
}
