// Integer division, truncating towards zero, by one divisor many times over: a multiplication
// by a reciprocal instead of a hardware division each time.
#pragma once

#include <bit>
#include <cstdint>

// Divides numerators n with |n| below 2^49 by d (at least 1), giving exactly n / d as C++
// truncates it. The reciprocal is 1 / d rounded and then raised by four units in its last
// place, which puts it between 3 and 10 parts in 2^53 above 1 / d. n converts to a double
// exactly, and its product with the reciprocal, rounded by at most a part in 2^53, is larger
// than n / d in magnitude, by less than |n / d| * 2^-49 < 1 / d. A whole quotient is met or
// passed by less than 1, never fallen short of; one that is not whole lies at least 1 / d short
// of the next whole number and is not carried past it. Either way the product truncates to
// the quotient.
class LengthDivisor {
 public:
  explicit LengthDivisor(int32_t d) : reciprocal_(Raised(1.0 / static_cast<double>(d))) {}

  int64_t Divide(int64_t n) const { return static_cast<int64_t>(static_cast<double>(n) * reciprocal_); }

  // Divide for two whole numerators at once, held as doubles, whose quotients fit 32 bits: the
  // same product truncated the same way, through the 32-bit conversion both lanes share.
  using Pair = double __attribute__((vector_size(16)));
  Pair Divide(Pair n) const {
    using WholePair = int32_t __attribute__((vector_size(8)));
    return __builtin_convertvector(__builtin_convertvector(n * reciprocal_, WholePair), Pair);
  }

 private:
  // r (positive and finite, as 1 / d is) raised by four units in its last place: the next
  // doubles up from a positive one have the next bit patterns.
  static double Raised(double r) { return std::bit_cast<double>(std::bit_cast<uint64_t>(r) + 4); }
  double reciprocal_;
};
