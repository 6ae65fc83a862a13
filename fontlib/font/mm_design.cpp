#include "fontlib/font/mm_design.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "fontlib/glyph/library_helpers.h"
#include "fontlib/outline/numeric.h"

namespace fontlib {

namespace {

void CopyName(char* out, size_t room, const char* text) {
  std::memset(out, 0, room);
  if (text != nullptr) std::strncpy(out, text, room - 1);
}

// The usable points of an axis's design map.
int32_t MapCount(const int32_t* counts, int32_t axis) {
  int32_t n = counts[axis];
  return n < 0 ? 0 : (n > kMaxDesignMapPoints ? kMaxDesignMapPoints : n);
}

}  // namespace

char* MMAxisShortName(char* out, const char* name) {
  static const struct {
    const char* axis;
    const char* shortName;
  } kKnown[] = {{"width", "Wd"}, {"weight", "Wt"}, {"opticalsize", "Op"}, {"serif", "Sr"}};
  std::memset(out, 0, 3);
  if (name == nullptr) return out;
  for (const auto& k : kKnown) {
    if (NamesEqualNoCase(name, k.axis, 1)) {
      std::memcpy(out, k.shortName, 3);
      return out;
    }
  }
  for (int i = 0; i < 2 && name[i] != 0; ++i) out[i] = name[i];
  return out;
}

MM_AXIS::MM_AXIS(const char* axisName) {
  std::memset(name, 0, sizeof name);
  std::memset(shortName, 0, sizeof shortName);
  std::memset(label, 0, sizeof label);
  if (axisName != nullptr) {
    CopyName(name, sizeof name, axisName);
    CopyName(label, sizeof label, axisName);
    MMAxisShortName(shortName, name);
  }
  const POINT ends[2] = {POINT(0, 0), POINT(1000, 1000)};
  userMap.Append(ends, 2);
}

void MM_DESIGN::Reset() {
  DeleteAxes();
  axisCount = 0;
  for (int32_t a = 0; a < kMaxAxes; ++a) {
    mapCounts[a] = 0;
    for (DesignMapPoint& p : designMaps[a]) p = DesignMapPoint{0, 0};
  }
  for (MM_MASTER& m : masters) {
    std::memset(m.name, 0, sizeof m.name);
    m.ordinal = 1;
    m.coords = MM_COORDS();
  }
  std::strcpy(masters[0].name, "Untitled");
  masterCount = 1;
}

void MM_DESIGN::EnsureAxisShortName(int32_t axis) {
  if (axis < 0 || axis >= kMaxAxes || axes[axis] == nullptr) return;
  if (axes[axis]->shortName[0] == 0) MMAxisShortName(axes[axis]->shortName, axes[axis]->name);
}

int32_t MM_DESIGN::FindAxis(const char* name) const {
  for (int32_t a = 0; a < axisCount && a < kMaxAxes; ++a) {
    if (axes[a] != nullptr && NamesEqualNoCase(axes[a]->name, name, 1)) return a;
  }
  return -1;
}

void MM_DESIGN::MMInstanceName(int32_t master) {
  if (master < 0 || master >= kMaxMasters16) return;
  std::string text;
  for (int32_t a = 0; a < axisCount && a < kMaxAxes; ++a) {
    EnsureAxisShortName(a);
    char piece[40];
    const char* shortName = axes[a] != nullptr ? axes[a]->shortName : "";
    std::snprintf(piece, sizeof piece, "%.6s%.0f ", shortName, masters[master].coords.values[a]);
    text += piece;
    if (text.size() > 127) text.resize(127);
  }
  CopyName(masters[master].name, sizeof masters[master].name, text.c_str());
}

int32_t MM_DESIGN::Masters() const {
  return masterCount < 1 ? 1 : (masterCount > kMaxMasters16 ? kMaxMasters16 : masterCount);
}

int32_t MM_DESIGN::Axes() const { return axisCount < 0 ? 0 : (axisCount > kMaxAxes ? kMaxAxes : axisCount); }

bool MM_DESIGN::AddMaster(const MM_COORDS& coords) {
  // A design emptied of its masters (masterCount 0) takes its first one at position 0.
  masterCount = masterCount < 0 ? 0 : std::min(masterCount, kMaxMasters16);
  if (masterCount >= kMaxMasters16) return false;
  MM_MASTER& m = masters[masterCount];
  ++masterCount;
  m.coords = coords;
  m.ordinal = masterCount;
  MMInstanceName(masterCount - 1);
  return true;
}

bool MM_DESIGN::CanAddAxis() const {
  return Axes() < kMaxAxes && (Masters() <= 1 ? 2 : 2 * Masters()) <= kMaxMasters16;
}

bool MM_DESIGN::AddAxis(const char* name) {
  // Refused before anything changes: every per-master record has 16 slots.
  if (!CanAddAxis()) return false;
  int32_t axis = Axes();
  axisCount = axis + 1;
  delete axes[axis];
  axes[axis] = new MM_AXIS(name);
  mapCounts[axis] = 2;
  designMaps[axis][0] = DesignMapPoint{0.0, 0.0};
  designMaps[axis][1] = DesignMapPoint{1000.0, 1.0};
  int32_t before = Masters();
  if (before <= 1) {
    MM_COORDS far;
    far.values[0] = 1.0;
    AddMaster(far);
    MMInstanceName(0);
    return true;
  }
  for (int32_t i = 0; i < before; ++i) {
    masters[i].coords.values[axis] = 0.0;
    MM_COORDS far = masters[i].coords;
    far.values[axis] = 1.0;
    AddMaster(far);
    MMInstanceName(i);
  }
  return true;
}

int32_t MM_DESIGN::RemoveAxis(int32_t axis) {
  axisCount = Axes();
  if (axisCount <= 0 || axis < 0 || axis >= axisCount) return 0;
  delete axes[axis];
  for (int32_t a = axis; a + 1 < axisCount; ++a) {
    axes[a] = axes[a + 1];
    mapCounts[a] = mapCounts[a + 1];
    std::memcpy(designMaps[a], designMaps[a + 1], sizeof designMaps[a]);
  }
  axes[axisCount - 1] = nullptr;
  mapCounts[axisCount - 1] = 0;
  --axisCount;
  int32_t atZero = 0;
  for (int32_t m = 0; m < Masters(); ++m) {
    if (masters[m].coords.values[axis] == 0.0) ++atZero;
  }
  return atZero;
}

void MM_DESIGN::RemoveMastersAtAxisEnd(int32_t axis) {
  if (axis < 0 || axis >= kMaxAxes) return;
  int32_t kept = 0;
  for (int32_t m = 0; m < Masters(); ++m) {
    if (masters[m].coords.values[axis] == 1.0) continue;
    MM_MASTER master = masters[m];
    for (int32_t a = axis; a + 1 < kMaxAxes; ++a) master.coords.values[a] = master.coords.values[a + 1];
    master.coords.values[kMaxAxes - 1] = 0.0;
    masters[kept++] = master;
  }
  for (int32_t m = kept; m < Masters(); ++m) {
    std::memset(masters[m].name, 0, sizeof masters[m].name);
    masters[m].coords = MM_COORDS();
    masters[m].ordinal = 1;
  }
  masterCount = kept < 1 ? 1 : kept;
  for (int32_t m = 0; m < Masters(); ++m) MMInstanceName(m);
  if (masterCount == 1) CopyName(masters[0].name, sizeof masters[0].name, "Untitled");
}

int32_t MM_DESIGN::MasterPairsAlongAxis(int32_t axis, POINT* pairs) const {
  int32_t n = 0;
  if (axis < 0 || axis >= kMaxAxes) return 0;
  for (int32_t j = 0; j < Masters(); ++j) {
    if (masters[j].coords.values[axis] != 0.0) continue;
    int32_t partner = j;
    for (int32_t k = 0; k < Masters(); ++k) {
      if (masters[k].coords.values[axis] != 1.0) continue;
      bool same = true;
      for (int32_t a = 0; a < kMaxAxes && same; ++a) {
        if (a != axis) same = masters[k].coords.values[a] == masters[j].coords.values[a];
      }
      if (same) {
        partner = k;
        break;
      }
    }
    pairs[n++] = POINT(j, partner);
  }
  return n;
}

double MM_DESIGN::DesignToNormalized(int32_t axis, double x) const {
  return WalkMap(axis, x, &DesignMapPoint::design, &DesignMapPoint::normalized);
}

double MM_DESIGN::NormalizedToDesign(int32_t axis, double y) const {
  return WalkMap(axis, y, &DesignMapPoint::normalized, &DesignMapPoint::design);
}

// Piecewise linear through the axis's design map from one coordinate to the other: the
// first segment whose end is not below the value, else the last one (extrapolating). A
// segment of equal starting coordinates gives its start.
double MM_DESIGN::WalkMap(int32_t axis, double value, double DesignMapPoint::*from,
                          double DesignMapPoint::*to) const {
  if (axis < 0 || axis >= kMaxAxes) return 0.0;
  int32_t n = MapCount(mapCounts, axis);
  if (n < 2) return n == 1 ? designMaps[axis][0].*to : 0.0;
  const DesignMapPoint* p = designMaps[axis];
  int32_t k = 1;
  while (k < n - 1 && !(value <= p[k].*from)) ++k;
  double span = p[k].*from - p[k - 1].*from;
  if (span == 0.0) return p[k - 1].*to;
  return p[k - 1].*to + (value - p[k - 1].*from) * (p[k].*to - p[k - 1].*to) / span;
}

double MM_DESIGN::AxisUserMap(int32_t axis, double y) const {
  if (axis < 0 || axis >= kMaxAxes || axes[axis] == nullptr) return 0.0;
  const ITEMARRAY<POINT>& q = axes[axis]->userMap;
  if (q.count <= 0) return 0.0;
  if (q.count == 1) return q.data[0].y / 1000.0;
  int64_t x = RoundToInt(y * 1000.0);
  int32_t k = 1;
  while (k < q.count - 1 && !(x <= q.data[k].x)) ++k;
  const POINT& a = q.data[k - 1];
  const POINT& b = q.data[k];
  // Two differences of 32-bit coordinates multiply to up to 64 bits and a sign: 128-bit
  // arithmetic keeps the exact integer result for any stored map.
  int64_t dx = static_cast<int64_t>(b.x) - a.x;
  __int128 rise = static_cast<__int128>(x - a.x) * (static_cast<int64_t>(b.y) - a.y);
  __int128 v = a.y + (dx == 0 ? 0 : rise / dx);
  return static_cast<double>(v) / 1000.0;
}

void MM_DESIGN::WeightsFromCoordinates(const MM_COORDS& design, MM_WEIGHTS* out) const {
  out->masters = Masters();
  for (int32_t m = 0; m < kMaxMasters16; ++m) out->x[m] = out->y[m] = m < Masters() ? 1.0 : 0.0;
  for (int32_t i = 0; i < axisCount && i < kMaxAxes; ++i) {
    double a = DesignToNormalized(i, design.values[i]);
    double b = AxisUserMap(i, a);
    for (int32_t j = 0; j < Masters(); ++j) {
      double c = masters[j].coords.values[i];
      out->x[j] *= (1.0 - c) + (2.0 * c - 1.0) * a;
      out->y[j] *= c != 0.0 ? b : 1.0 - b;
    }
  }
}

void MM_DESIGN::InstanceCoordinates(const MM_WEIGHTS& weights, MM_COORDS* design) const {
  *design = MM_COORDS();
  for (int32_t i = 0; i < axisCount && i < kMaxAxes; ++i) {
    double sum = 0.0;
    for (int32_t j = 0; j < Masters(); ++j) sum += masters[j].coords.values[i] * weights.x[j];
    design->values[i] = NormalizedToDesign(i, sum);
  }
}

void MM_DESIGN::InstanceFontName(char* out, size_t room, const char* base, const MM_WEIGHTS& weights,
                                 const char* separator) {
  std::string text = base != nullptr ? base : "";
  if (Masters() > 1) {
    MM_COORDS c;
    InstanceCoordinates(weights, &c);
    for (int32_t i = 0; i < axisCount && i < kMaxAxes; ++i) {
      EnsureAxisShortName(i);
      std::string shortName = axes[i] != nullptr ? axes[i]->shortName : "";
      for (char& ch : shortName) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (i == 0) {
        if (!text.empty()) text += "_";
      } else {
        text += separator;
      }
      char number[64];
      std::snprintf(number, sizeof number, "%.0f", c.values[i]);
      text += number;
      text += separator;
      text += shortName;
    }
  }
  if (room == 0) return;
  std::strncpy(out, text.c_str(), room - 1);
  out[room - 1] = 0;
}

void MM_DESIGN::DeleteAxes() {
  for (MM_AXIS*& axis : axes) {
    delete axis;
    axis = nullptr;
  }
}

void MM_DESIGN::Assign(const MM_DESIGN& source) {
  if (&source == this) return;
  DeleteAxes();
  masterCount = source.Masters();
  std::memcpy(masters, source.masters, sizeof masters);
  for (int32_t m = masterCount; m < kMaxMasters16; ++m) {
    std::memset(masters[m].name, 0, sizeof masters[m].name);
    masters[m].coords = MM_COORDS();
    masters[m].ordinal = 1;
  }
  axisCount = source.Axes();
  for (int32_t a = 0; a < kMaxAxes; ++a) {
    if (source.axes[a] == nullptr) continue;
    axes[a] = new MM_AXIS(source.axes[a]->name);
    axes[a]->userMap.CopyFrom(&source.axes[a]->userMap);
  }
  std::memcpy(mapCounts, source.mapCounts, sizeof mapCounts);
  std::memcpy(designMaps, source.designMaps, sizeof designMaps);
}

}  // namespace fontlib
