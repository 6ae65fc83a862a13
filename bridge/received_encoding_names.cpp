#include "bridge/received_encoding_names.h"

#include <algorithm>
#include <utility>

#include "model/document/encodings.h"
#include "model/document/reencoding.h"
#include "runtime/core/message_numbers.h"

namespace bridge {

bool ReceivedEncodingNames::Holds(ObjRef encoding, ObjRef name) {
  if (!read_) Read(encoding);
  if (lookup_ != kNullObject) return Send(lookup_, kMsgOLDictKnown, name) != 0;
  return std::binary_search(atoms_.begin(), atoms_.end(), name);
}

void ReceivedEncodingNames::Forget() {
  for (ObjRef atom : atoms_) Release(atom);
  atoms_.clear();
  ReleaseAndClear(&lookup_);
  read_ = false;
}

void ReceivedEncodingNames::Take(ReceivedEncodingNames& other) noexcept {
  read_ = std::exchange(other.read_, false);
  atoms_ = std::move(other.atoms_);
  other.atoms_.clear();
  lookup_ = std::exchange(other.lookup_, kNullObject);
}

void ReceivedEncodingNames::Read(ObjRef encoding) {
  read_ = true;
  // The name lookup keys a dictionary by its names; among atoms of one class such a key is
  // found by its handle alone, so a sorted list of the handles answers as the lookup would
  // (a vector of another kind, or names of other classes, go to the lookup itself).
  bool atoms = encoding != kNullObject && IsKindOf(encoding, kClassPSArray) &&
               IsKindOf(encoding, kClassOidArray);
  const int32_t length = atoms ? EncodingVectorLength(encoding) : 0;
  atoms_.reserve(static_cast<size_t>(std::max(length, 0)));
  for (int32_t code = 0; atoms && code < length; ++code) {
    const ObjRef name = EncodingVectorGet(encoding, code);
    if (name == kNullObject) continue;
    atoms = ClassOf(name) == kClassMName;
    atoms_.push_back(name);
  }
  if (!atoms) {
    atoms_.clear();
    EncodingSlotScope own(encoding, kOwnEncodingSlot);
    lookup_ = Retain(GetEncodingLookup(kOwnEncodingSlot));
    return;
  }
  std::sort(atoms_.begin(), atoms_.end());
  atoms_.erase(std::unique(atoms_.begin(), atoms_.end()), atoms_.end());
  for (ObjRef atom : atoms_) Retain(atom);
}

}  // namespace bridge
