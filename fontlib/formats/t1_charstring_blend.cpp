// Multiple Master charstrings: numbers that differ between masters written as blends. A blend
// of k values pushes master 0's k values, then each value's differences to the other masters,
// and calls the blend Subr for k values, which hands them to OtherSubrs 14 to 18.
#include <algorithm>
#include <array>

#include "fontlib/formats/t1_charstring_buffer.h"

namespace fontlib {
namespace {

constexpr int32_t kMostMasters = 16;

// The blend Subrs in Subr order: the value count each blends.
constexpr std::array<int32_t, 5> kBlendValueCounts = {1, 2, 3, 4, 6};
constexpr int32_t kFirstBlendSubr = 5;

// Per master: b - a.
struct Differences {
  std::array<int32_t, kMostMasters> v{};
  Differences(const int32_t* a, const int32_t* b, int32_t masters) {
    for (int32_t m = 0; m < masters; ++m) v[m] = b[m] - a[m];
  }
  const int32_t* data() const { return v.data(); }
};

}  // namespace

int32_t BlendSubrFor(int32_t k) {
  for (size_t j = 0; j < kBlendValueCounts.size(); ++j) {
    if (kBlendValueCounts[j] == k) return kFirstBlendSubr + static_cast<int32_t>(j);
  }
  return 0;
}

void CHARSTRING_BUFFER::SetMasters(int32_t masters) { masters_ = std::clamp(masters, 1, kMostMasters); }

bool CHARSTRING_BUFFER::Constant(const int32_t* values) const {
  return std::all_of(values, values + masters_, [&](int32_t v) { return v == values[0]; });
}

void CHARSTRING_BUFFER::WriteBlend(std::initializer_list<const int32_t*> values) {
  const std::vector<const int32_t*> list(values);
  if (std::all_of(list.begin(), list.end(), [&](const int32_t* v) { return Constant(v); })) {
    for (const int32_t* v : list) WriteNumber(v[0]);
    return;
  }
  if (list.size() == 2) {
    // One of the two equal in every master: only the other one is blended, in its place.
    if (Constant(list[0]) || Constant(list[1]) || masters_ >= 9) {
      for (const int32_t* v : list) WriteBlend({v});
      return;
    }
  }
  EmitBlend(list.data(), static_cast<int32_t>(list.size()));
}

void CHARSTRING_BUFFER::EmitBlend(const int32_t* const* values, int32_t k) {
  const int32_t subr = BlendSubrFor(k);
  if (subr == 0) return;
  for (int32_t i = 0; i < k; ++i) WriteNumber(values[i][0]);
  for (int32_t i = 0; i < k; ++i) {
    for (int32_t m = 1; m < masters_; ++m) WriteNumber(values[i][m] - values[i][0]);
  }
  WriteNumber(subr);
  WriteOperator(kCsCallsubr);
}

void CHARSTRING_BUFFER::WriteBlendGroups(const std::vector<const int32_t*>& values, int32_t groupSize) {
  for (size_t first = 0; first < values.size(); first += static_cast<size_t>(groupSize)) {
    const size_t last = std::min(values.size(), first + static_cast<size_t>(groupSize));
    if (last - first == 2) {
      WriteBlend({values[first], values[first + 1]});
    } else {
      EmitBlend(values.data() + first, static_cast<int32_t>(last - first));
    }
  }
}

void CHARSTRING_BUFFER::WriteBlend1(const int32_t* values) { WriteBlend({values}); }

void CHARSTRING_BUFFER::WriteBlend1Diff(const int32_t* from, const int32_t* to) {
  const Differences d(from, to, masters_);
  WriteBlend({d.data()});
}

void CHARSTRING_BUFFER::WriteBlend2(const int32_t* fromA, const int32_t* toA, const int32_t* fromB, const int32_t* toB) {
  const Differences a(fromA, toA, masters_), b(fromB, toB, masters_);
  WriteBlend({a.data(), b.data()});
}

int32_t CHARSTRING_BUFFER::AxisTest(const CsPoint* from, const CsPoint* to) const {
  bool horizontal = true, vertical = true;
  for (int32_t m = 0; m < masters_; ++m) {
    horizontal = horizontal && to[m].y == from[m].y;
    vertical = vertical && to[m].x == from[m].x;
  }
  return horizontal ? 1 : vertical ? 2 : 0;
}

void CHARSTRING_BUFFER::WriteLineOrMoveMM(const CsPoint* from, const CsPoint* to, bool isLine) {
  std::array<int32_t, kMostMasters> dx{}, dy{};
  for (int32_t m = 0; m < masters_; ++m) {
    dx[m] = to[m].x - from[m].x;
    dy[m] = to[m].y - from[m].y;
  }
  switch (AxisTest(from, to)) {
    case 1:
      WriteBlend({dx.data()});
      WriteOperator(isLine ? kCsHlineto : kCsHmoveto);
      break;
    case 2:
      WriteBlend({dy.data()});
      WriteOperator(isLine ? kCsVlineto : kCsVmoveto);
      break;
    default:
      WriteBlend({dx.data(), dy.data()});
      WriteOperator(isLine ? kCsRlineto : kCsRmoveto);
  }
}

void CHARSTRING_BUFFER::WriteCurveMM(const CsPoint* from, const CsPoint* const node[3]) {
  // d1 = c1 - previous, d2 = c2 - c1, d3 = end - c2, per master.
  std::array<std::array<int32_t, kMostMasters>, 6> d{};
  const CsPoint* starts[3] = {from, node[0], node[1]};
  bool d1Horizontal = true, d1Vertical = true, d3Horizontal = true, d3Vertical = true;
  for (int32_t m = 0; m < masters_; ++m) {
    for (int k = 0; k < 3; ++k) {
      d[2 * k][m] = node[k][m].x - starts[k][m].x;
      d[2 * k + 1][m] = node[k][m].y - starts[k][m].y;
    }
    d1Horizontal = d1Horizontal && d[1][m] == 0;
    d1Vertical = d1Vertical && d[0][m] == 0;
    d3Horizontal = d3Horizontal && d[5][m] == 0;
    d3Vertical = d3Vertical && d[4][m] == 0;
  }
  std::vector<const int32_t*> values;
  uint16_t op = kCsRrcurveto;
  if (d1Horizontal && d3Vertical) {
    values = {d[0].data(), d[2].data(), d[3].data(), d[5].data()};
    op = kCsHvcurveto;
  } else if (d1Vertical && d3Horizontal) {
    values = {d[1].data(), d[2].data(), d[3].data(), d[4].data()};
    op = kCsVhcurveto;
  } else {
    for (const auto& row : d) values.push_back(row.data());
  }
  if (std::all_of(values.begin(), values.end(), [&](const int32_t* v) { return Constant(v); })) {
    for (const int32_t* v : values) WriteNumber(v[0]);
  } else if (values.size() == 4) {
    WriteBlendGroups(values, masters_ < 5 ? 4 : 2);
  } else {
    WriteBlendGroups(values, masters_ == 2 ? 6 : masters_ <= 4 ? 3 : 2);
  }
  WriteOperator(op);
}

void CHARSTRING_BUFFER::WriteHStem(const int32_t* position, const int32_t* width) {
  WriteBlend({position, width});
  WriteOperator(kCsHstem);
}

void CHARSTRING_BUFFER::WriteVStem(const int32_t* position, const int32_t* width, const int32_t* sideBearing) {
  const Differences relative(sideBearing, position, masters_);
  WriteBlend({relative.data(), width});
  WriteOperator(kCsVstem);
}

void CHARSTRING_BUFFER::WriteThreeStems(const int32_t* const position[3], const int32_t* const width[3],
                                        const int32_t* sideBearing, uint16_t op) {
  std::array<std::array<int32_t, kMostMasters>, 3> relative{};
  std::vector<const int32_t*> values;
  for (int k = 0; k < 3; ++k) {
    for (int32_t m = 0; m < masters_; ++m) relative[k][m] = position[k][m] - (sideBearing != nullptr ? sideBearing[m] : 0);
    values.push_back(relative[k].data());
    values.push_back(width[k]);
  }
  if (std::all_of(values.begin(), values.end(), [&](const int32_t* v) { return Constant(v); })) {
    for (const int32_t* v : values) WriteNumber(v[0]);
  } else {
    WriteBlendGroups(values, masters_ == 2 ? 6 : masters_ <= 4 ? 3 : 2);
  }
  WriteOperator(op);
}

void CHARSTRING_BUFFER::WriteHStem3(const int32_t* const position[3], const int32_t* const width[3]) {
  WriteThreeStems(position, width, nullptr, kCsHstem3);
}

void CHARSTRING_BUFFER::WriteVStem3(const int32_t* const position[3], const int32_t* const width[3],
                                    const int32_t* sideBearing) {
  WriteThreeStems(position, width, sideBearing, kCsVstem3);
}

}  // namespace fontlib
