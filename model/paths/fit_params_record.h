// The stored form of a curve-fit parameter record (resource type "CFit"): thirteen signed
// 16-bit values and seven flag bytes, little-endian, then one spare byte (34 bytes).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry/fitting/sample_types.h"

// The record at the start of data; nothing when fewer than 34 bytes are there.
std::optional<CurveFitParams> ReadCurveFitParams(std::span<const uint8_t> data);
std::vector<uint8_t> WriteCurveFitParams(const CurveFitParams& params);
