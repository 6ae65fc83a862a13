// The names of a received font's own encoding, asked about once per encoding entry of the
// file: does the font hold a glyph of that name?
#pragma once

#include <vector>

#include "runtime/core/object.h"

namespace bridge {

class ReceivedEncodingNames {
 public:
  ReceivedEncodingNames() = default;
  ReceivedEncodingNames(const ReceivedEncodingNames&) = delete;
  ReceivedEncodingNames& operator=(const ReceivedEncodingNames&) = delete;
  // Moving hands the retained names over: the record of a receiver is reset by assignment.
  ReceivedEncodingNames(ReceivedEncodingNames&& other) noexcept { Take(other); }
  ReceivedEncodingNames& operator=(ReceivedEncodingNames&& other) noexcept {
    if (this != &other) {
      Forget();
      Take(other);
    }
    return *this;
  }
  ~ReceivedEncodingNames() { Forget(); }

  // Whether `name` (a name atom) is one of the encoding's names. The names are read on the
  // first question and kept until Forget: the encoding must not change in between.
  bool Holds(ObjRef encoding, ObjRef name);
  // Lets the names go; the next question reads them again.
  void Forget();

 private:
  void Read(ObjRef encoding);
  void Take(ReceivedEncodingNames& other) noexcept;

  bool read_ = false;
  // The encoding's names, retained and sorted by handle, when every one is a name atom: an atom
  // is found by its handle. Otherwise the encoding's name lookup, retained, answers instead.
  std::vector<ObjRef> atoms_;
  ObjRef lookup_ = kNullObject;
};

}  // namespace bridge
