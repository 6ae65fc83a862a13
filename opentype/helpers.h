// Small services shared by the tables and the font reader and writer: tag texts, dates and
// progress reporting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace otf {

// The tag between double quotes ("OS/2" with its quotes).
std::string TagToText(std::uint32_t tag);

// Whole seconds from 1904-01-01 00:00:00 to the current local time (the local calendar
// time taken as it is); nothing when `out` is null.
void NowAsLongDateTime(std::uint64_t* out);

// The current local year as decimal text.
void CurrentYearText(char* buffer, std::size_t size);

// Forwards to the application's progress window (main bar). Advancing and pumping raise the
// user's Cancel as an application failure, which passes through the reader or writer.
class Progress {
 public:
  static Progress& Instance();
  void Open(std::int32_t steps);
  void Advance(std::int32_t steps);
  void SetFraction(std::int32_t numerator, std::int32_t denominator);
  void Pump();
};

}  // namespace otf
