// Metric (.meq) and kerning (.keq) equivalence files: small token streams, one class a line
// "... (text) NewEquItem" inside named sections, every line ended by a single carriage return.
// The readers run the PostScript lexer over the file's bytes with a small state machine and
// skip every token that fits no state, so they are lenient; invalid items are dropped
// silently. Texts are written with `(`, `)` and `\` escaped and read with escapes applied,
// so any class text comes back as it was and can never inject items of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app::metrics {

// Flags of a metric class: offset mode in the low byte (1 units, 2 percent), then the links
// and the metrics that are equalised.
inline constexpr int32_t kMetEquUnits = 1;
inline constexpr int32_t kMetEquPercent = 2;
inline constexpr int32_t kMetEquLinkBase = 0x100;
inline constexpr int32_t kMetEquLinkAll = 0x200;
inline constexpr int32_t kMetEquLeft = 0x400;
inline constexpr int32_t kMetEquRight = 0x800;
inline constexpr int32_t kMetEquWidth = 0x1000;
// The propagation's working mark; never valid in a file.
inline constexpr int32_t kMetEquWorking = 0x2000;
// Every bit a metric item read from a file may hold.
inline constexpr int32_t kMetEquFileBits = 0x1F03;
// The one flag a kerning class side may hold.
inline constexpr int32_t kKernEquLinkAll = 0x200;

// One row of the Metrics Assistance table; the offset is in the units shown in the table
// (a percentage in percent mode).
struct MetricEquRow {
  int32_t flags = 0;
  std::string base;
  std::string members;
  double offset = 0;
  bool operator==(const MetricEquRow&) const = default;
};

// One row of the kerning equivalence table: the first-letters and second-letters classes.
struct KernEquRow {
  int32_t first_flags = 0;
  int32_t second_flags = 0;
  std::string first;
  std::string second;
  bool operator==(const KernEquRow&) const = default;
};

// A file is refused before reading when it is larger than this.
inline constexpr std::uint64_t kEquFileLimit = std::uint64_t{4} << 20;

// A text between parentheses with `(`, `)` and `\` escaped.
std::string EquFileString(std::string_view text);

// The bytes of a metric equivalence file holding these rows in order. Offsets of rows in
// units mode are converted from the units shown to the stored units of the current em
// scale (the caller sets it from the font).
std::string MetricEquFileText(std::span<const MetricEquRow> rows);
// The bytes of a kerning equivalence file holding these rows in order.
std::string KernEquFileText(std::span<const KernEquRow> rows);

// Answers the UTF-8 text of a glyph code (a metric item may name its base by code).
using GlyphCodeText = std::function<std::string(int32_t code)>;

// Appends one row per valid metric item of `bytes` to `rows` (rows already there stay).
// Offsets in units mode are converted from stored to shown units. A lexer syntax error is
// raised as a failure; rows appended before it stay. Non-UTF-8 texts are read as Windows
// Latin 1.
void ReadMetricEquText(std::span<const std::uint8_t> bytes, const GlyphCodeText& code_text,
                       std::vector<MetricEquRow>& rows);
// Appends the kerning rows of `bytes` to `rows`: one per first-section item (empty when the
// item is invalid, so that positions hold), completed in order by the second section, whose
// invalid items delete their row. Non-UTF-8 texts are read as Mac Roman.
void ReadKernEquText(std::span<const std::uint8_t> bytes, std::vector<KernEquRow>& rows);

// Whole files through the byte layer. Writing replaces the file safely (the old file stays
// as it was on a failure); false with errno-style `*error` on a failure. Reading is false
// when the file cannot be read or exceeds kEquFileLimit, with `rows` unchanged.
bool WriteEquFile(const std::string& path, std::string_view text, int* error = nullptr);
bool ImportMetricEquFile(const std::string& path, const GlyphCodeText& code_text,
                         std::vector<MetricEquRow>& rows);
bool ImportKernEquFile(const std::string& path, std::vector<KernEquRow>& rows);

}  // namespace app::metrics
