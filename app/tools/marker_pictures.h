// The point marker pictures: 25 kinds of 9 × 9 pixel images drawn in dark grey (red, green
// and blue 62) with transparency, each also in a "Border" variant with a one-pixel white
// edge so that it stays visible on dark ground. Made by code from the shapes' descriptions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int kMarkerKindCount = 25;
inline constexpr int kMarkerSize = 9;
inline constexpr int kMarkerGeneric = 22;

// Premultiplied ARGB pixels, row by row from the top.
using MarkerPicture = std::array<uint32_t, kMarkerSize * kMarkerSize>;

// Kinds from 25 up draw the "Generic" picture.
int MarkerKindDrawn(int kind);
// The picture's resource name ("Corner", "CornerBorder", ...).
std::string MarkerName(int kind, bool border);
// The kind and variant a resource name stands for, matched without regard to case.
struct MarkerNameMatch {
  int kind;
  bool border;
};
std::optional<MarkerNameMatch> FindMarkerNamed(std::string_view name);
// The picture of a kind (cached after the first request).
const MarkerPicture& MarkerImage(int kind, bool border);
