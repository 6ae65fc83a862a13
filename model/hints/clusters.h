// Hint clusters: running statistics of the measures that recur across a font's characters.
// A `Cluster` keeps groups of values lying within a tolerance of each other (extent, 32.32
// sum, members, count), most common group first; a font's `Clusters` holds one `Cluster`
// per cluster type (hint widths by hint type, outline tops and bottoms, the alignment
// samples of the blue zones).
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// Cluster types.
inline constexpr int32_t kClusterDiagonalWidths = 4;
inline constexpr int32_t kClusterAllTops = 5;
inline constexpr int32_t kClusterAllBottoms = 6;
inline constexpr int32_t kClusterBaseline = 7;
inline constexpr int32_t kClusterXHeight = 8;
inline constexpr int32_t kClusterCapHeight = 9;
inline constexpr int32_t kClusterAscender = 10;
inline constexpr int32_t kClusterDescender = 11;

// One group of a `Cluster` (22 bytes packed: low, high, sum high, sum low, members, count).
struct ClusterElement {
  Fixed low = 0;
  Fixed high = 0;
  Wide sum{0, 0};
  ObjRef members = kNullObject;  // MRealArray of every member, in the order added
  uint16_t count = 0;
};

bool GetNdxCluster(ObjRef cluster, int32_t index, ClusterElement* element);
// Grows the cluster to hold the index, copies the element in, retains its members array and
// releases the one it replaced.
void PutNdxCluster(ObjRef cluster, int32_t index, const ClusterElement& element);
void RemoveNdxCluster(ObjRef cluster, int32_t index);
// The `Cluster` of the type, the array grown with empty clusters as needed.
ObjRef GetClustersOfType(ObjRef clusters, int32_t type);

ObjRef FontGetClusters(ObjRef font);
ObjRef GetClustersOfTypeOf(ObjRef font, int32_t type);
// Mean of element `index` of the type's cluster; -1.0 when there is no such element.
Fixed GetClusterMean(ObjRef font, int32_t type, int32_t index);
Fixed ClusterTolerance(Fixed em, int32_t type);
void ClusterAddValue(ObjRef cluster, Fixed value, Fixed tolerance);
void ClusterRemoveValue(ObjRef cluster, Fixed value, Fixed tolerance);
void FontClusterAdd(ObjRef font, Fixed value, int32_t type);
void FontClusterRemove(ObjRef font, Fixed value, int32_t type);
Fixed FontSnapToCluster(ObjRef font, Fixed value, int32_t type);
// True when a's nearest cluster index is at least b's (always true without clusters).
bool ClusterOrder(ObjRef character, Fixed a, Fixed b, int32_t type);
ObjRef FontMainClusterMeans(ObjRef font, int32_t type);

// The font helpers over one cluster.
Fixed HintClusterValue(ObjRef cluster, int32_t index);
int32_t ClusterFindNearest(ObjRef cluster, Fixed value, Fixed width);
// A new MRealArray with the means of the first two elements, ascending; null when none.
ObjRef ClusterSortedMeans(ObjRef cluster);

void InstallClusterMethods();
