// Values gathered for one stream write.
#include "runtime/io/value_run.h"

#include <utility>
#include <vector>

namespace {

// Buffers of runs that have ended, kept for the next runs: a save starts one run per object,
// nested as deep as the graph, and would otherwise take and free a buffer for each.
constexpr size_t kKeptBufferBytes = size_t{1} << 16;
constexpr size_t kKeptBuffers = 64;

std::vector<bytes::Writer>& SpareBuffers() {
  thread_local std::vector<bytes::Writer> spare;
  return spare;
}

}  // namespace

ValueRun::ValueRun(Filter& stream) : stream_(stream), little_(stream.LittleEndian()) {
  std::vector<bytes::Writer>& spare = SpareBuffers();
  if (spare.empty()) return;
  out_ = std::move(spare.back());
  spare.pop_back();
}

ValueRun::~ValueRun() {
  std::vector<bytes::Writer>& spare = SpareBuffers();
  if (out_.bytes().capacity() > kKeptBufferBytes || spare.size() >= kKeptBuffers) return;
  out_.Clear();
  spare.push_back(std::move(out_));
}

void ValueRun::Flush() {
  if (out_.size() == 0) return;
  int32_t count = static_cast<int32_t>(out_.size());
  stream_.Write(count, out_.bytes().data());
  out_.Clear();
}

void ValueRun::Object(ObjRef obj) {
  Flush();
  stream_.WriteObject(obj);
}

void ValueRun::ClassName(ClassId cls) {
  Flush();
  stream_.WriteClassRef(cls);
}
