#include "model/bitmaps/font_scan_facts.h"

#include "model/document/tag_access.h"
#include "model/hints/clusters.h"
#include "model/tag_numbers.h"
#include "runtime/collections/tag_dict.h"

namespace bitmaps {
namespace {

template <class Read>
Fixed Kept(std::optional<Fixed>& kept, Read read) {
  if (!kept) kept = read();
  return *kept;
}

}  // namespace

Fixed FontScanFacts::Em() {
  return Kept(em_, [&] { return TagReal(font_, kTagEm); });
}

Fixed FontScanFacts::Ascent() {
  return Kept(ascent_, [&] { return TagReal(font_, kTagAscent); });
}

Fixed FontScanFacts::Descent() {
  return Kept(descent_, [&] { return TagReal(font_, kTagDescent); });
}

Fixed FontScanFacts::ClusterMean(int32_t type) {
  const auto [at, added] = means_.try_emplace(type, 0);
  if (added) at->second = GetClusterMean(font_, type, 0);
  return at->second;
}

Fixed FontScanFacts::ClusteredWidth(int32_t type, Fixed width) {
  const uint64_t key = uint64_t{static_cast<uint32_t>(type)} << 32 | static_cast<uint32_t>(width);
  const auto [at, added] = widths_.try_emplace(key, width);
  if (!added) return at->second;
  const ObjRef cluster = GetClustersOfTypeOf(font_, type);
  if (cluster == kNullObject) return width;
  const Fixed reach = FixedMultiply(Em(), type < 2 ? kFixedOne / 50 : kFixedOne / 25);
  const Fixed value = HintClusterValue(cluster, ClusterFindNearest(cluster, width, reach));
  at->second = value > 0 ? value : width;
  return at->second;
}

void FontScanFacts::Forget() {
  em_.reset();
  ascent_.reset();
  descent_.reset();
  means_.clear();
  widths_.clear();
}

}  // namespace bitmaps
