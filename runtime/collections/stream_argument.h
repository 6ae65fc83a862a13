// The stream argument of the ReadObject and WriteObject messages is a stream object; the
// collections read and write through its backing filter (or a big-endian filter in front
// of a stream that is no filter).
#pragma once

#include <utility>

#include "runtime/io/stream.h"
#include "runtime/io/stream_objects.h"

template <class Body>
intptr_t WithStreamFilter(ObjRef stream, Body&& body) {
  StreamRef backing = AsStream(stream);
  if (Filter* filter = backing->AsFilter()) return std::forward<Body>(body)(*filter);
  Filter front(backing);
  return std::forward<Body>(body)(front);
}
