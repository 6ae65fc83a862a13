// Values gathered for one stream write.
#include "runtime/io/value_run.h"

#include <utility>
#include <vector>

namespace {

// Buffers of runs that have ended, kept for the next runs that outgrow their gathering area:
// a save starts one run per object, nested as deep as the graph, and would otherwise take and
// free a buffer for each.
constexpr size_t kKeptBufferBytes = size_t{1} << 16;
constexpr size_t kKeptBuffers = 64;

std::vector<bytes::Writer>& SpareBuffers() {
  thread_local std::vector<bytes::Writer> spare;
  return spare;
}

constexpr bool kMachineLittleEndian = std::endian::native == std::endian::little;

}  // namespace

ValueRun::ValueRun(Filter& stream)
    : stream_(stream), little_(stream.LittleEndian()), swap_(little_ != kMachineLittleEndian) {}

ValueRun::~ValueRun() {
  if (!holding_) return;
  std::vector<bytes::Writer>& spare = SpareBuffers();
  if (out_.bytes().capacity() > kKeptBufferBytes || spare.size() >= kKeptBuffers) return;
  out_.Clear();
  spare.push_back(std::move(out_));
}

void ValueRun::MoveGathered() {
  if (!holding_) {
    holding_ = true;
    std::vector<bytes::Writer>& spare = SpareBuffers();
    if (!spare.empty()) {
      out_ = std::move(spare.back());
      spare.pop_back();
    }
  }
  out_.Bytes(gathered_bytes_, gathered_);
  gathered_ = 0;
}

void ValueRun::Bytes(const void* data, size_t n) {
  if (gathered_ + n <= kGatheredBytes) return Gather(data, n);
  MoveGathered();
  out_.Bytes(data, n);
}

void ValueRun::Flush() {
  if (out_.size() == 0) {
    // All in the gathering area: written from there.
    if (gathered_ == 0) return;
    int32_t count = static_cast<int32_t>(gathered_);
    stream_.Write(count, gathered_bytes_);
    gathered_ = 0;
    return;
  }
  MoveGathered();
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
