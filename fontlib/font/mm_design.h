// The Multiple Master design of a font: up to 4 axes with their names, short names, design
// maps (design value to normalised 0..1) and user maps, and up to 16 masters, each at a
// corner of the design space (0 or 1 on every axis) with a name such as "Wt0 Wd1 ".
#pragma once

#include <cstdint>

#include "fontlib/outline/item_array.h"
#include "fontlib/outline/mm_weights.h"
#include "fontlib/outline/points.h"

namespace fontlib {

constexpr int32_t kMaxAxes = 4;
constexpr int32_t kMaxMasters16 = 16;
constexpr int32_t kMaxDesignMapPoints = 10;

// "Wd", "Wt", "Op" or "Sr" for width, weight, optical size and serif (any case); else the
// first two characters of the name. out holds at least 3 bytes and is zeroed first.
char* MMAxisShortName(char* out, const char* name);

struct MM_AXIS {
  char name[32];
  char shortName[6];
  char label[32];
  ITEMARRAY<POINT> userMap;  // thousandths

  explicit MM_AXIS(const char* axisName);
  ~MM_AXIS() { userMap.Clear(); }
};

// A coordinate vector, one value per axis.
struct MM_COORDS {
  double values[kMaxAxes] = {0, 0, 0, 0};
  double* Values() { return values; }
  const double* Values() const { return values; }
};

struct MM_MASTER {
  char name[40];
  int32_t ordinal;
  MM_COORDS coords;
};

struct DesignMapPoint {
  double design;
  double normalized;
};

class MM_DESIGN {
 public:
  int32_t axisCount = 0;
  MM_AXIS* axes[kMaxAxes] = {};
  int32_t mapCounts[kMaxAxes] = {};
  DesignMapPoint designMaps[kMaxAxes][kMaxDesignMapPoints] = {};
  MM_MASTER masters[kMaxMasters16];
  int32_t masterCount = 1;

  MM_DESIGN() { Reset(); }
  MM_DESIGN(const MM_DESIGN&) = delete;
  MM_DESIGN& operator=(const MM_DESIGN&) = delete;
  ~MM_DESIGN() { DeleteAxes(); }

  void Reset();
  // The masters in use: masterCount held to 1..16, since the field is public and every
  // per-master record has 16 slots.
  int32_t Masters() const;
  // The axes in use: axisCount held to 0..4.
  int32_t Axes() const;
  void EnsureAxisShortName(int32_t axis);
  int32_t FindAxis(const char* name) const;
  void MMInstanceName(int32_t master);
  // Appends a master (the first of a design whose masterCount was set to 0 to empty it);
  // refused (false) when 16 masters exist.
  bool AddMaster(const MM_COORDS& coords);
  // Adds an axis and doubles the masters. Refused (false, nothing changed) with 4 axes, or
  // when doubling would need more than 16 masters.
  bool AddAxis(const char* name);
  // Whether an axis can be added.
  bool CanAddAxis() const;
  int32_t RemoveAxis(int32_t axis);
  void RemoveMastersAtAxisEnd(int32_t axis);
  int32_t MasterPairsAlongAxis(int32_t axis, POINT* pairs) const;
  double DesignToNormalized(int32_t axis, double design) const;
  double NormalizedToDesign(int32_t axis, double normalized) const;
  double AxisUserMap(int32_t axis, double normalized) const;
  void WeightsFromCoordinates(const MM_COORDS& design, MM_WEIGHTS* out) const;
  void InstanceCoordinates(const MM_WEIGHTS& weights, MM_COORDS* design) const;
  // Base name (or nothing), then per axis the coordinate and the lower-case short name.
  void InstanceFontName(char* out, size_t room, const char* base, const MM_WEIGHTS& weights,
                        const char* separator);
  void DeleteAxes();
  void Assign(const MM_DESIGN& source);

 private:
  double WalkMap(int32_t axis, double value, double DesignMapPoint::*from,
                 double DesignMapPoint::*to) const;
};

}  // namespace fontlib
