/*
 * Packs one-bit rows into records and reads them back. CompressBitmapRows encodes each row through
 * EncodeRow, then compares the record with the last one kept, so that equal rows merge into a
 * repeat record patched in place. Both readers start at RecordsOf, which checks the size field,
 * and step through the block with ReadRecord, which checks a record's form before its contents are
 * used. DecompressBitmapRows writes the rows out, while TestCompressedPixel skips whole records
 * until it reaches the pixel. The field width follows from rowBytes, so both sides must be given
 * the same value.
 */
#include "model/bitmaps/bitmap_rows.h"

#include <algorithm>
#include <cstring>

#include "bytes/reader.h"
#include "bytes/writer.h"

namespace bitmaps {
namespace {

// Record markers: narrow rows in bytes, wide rows in words.
constexpr std::uint32_t kNarrowRaw = 255, kNarrowRepeatOnce = 254, kNarrowRepeatK = 253;
// Markers share the first field of a record with the run count, so no count written may reach
// them. FindRuns keeps wide counts below 4095 (8191 bytes a row at most, halved) and narrow ones
// below 15 (31 / 2).
constexpr std::uint32_t kWideRaw = 0xFFFF, kWideRepeatOnce = 0xFFFE, kWideRepeatK = 0xFFFD;
constexpr std::uint32_t kWideShortRuns = 0xFFF0, kWideReservedFirst = 0xFFF1;
// Repeat counts a record may carry: narrow counts are bytes below the markers, wide counts
// stay within the signed 16-bit range readers of the form have always assumed.
constexpr std::uint32_t kNarrowMaxRepeat = 239, kWideMaxRepeat = 32767;

// Half-open: end is the column after the last set one, so it may equal the row width.
struct Run {
  std::uint32_t start, end;
};

// The leftmost pixel is the high bit of its byte: column 10 is bit 5 of byte 1.
bool PixelSet(const std::uint8_t* row, std::uint32_t column) {
  return (row[column >> 3] >> (7 - (column & 7))) & 1;
}

// Sets bits without clearing others, so the destination must be clear beforehand.
void SetRun(std::uint8_t* row, std::uint32_t start, std::uint32_t end) {
  for (std::uint32_t c = start; c < end; ++c) row[c >> 3] |= std::uint8_t(0x80 >> (c & 7));
}

// The runs of set pixels of one row, or false when their number reaches the row's limit
// (the row is then stored raw). Whole clear bytes are skipped while looking for a start and
// whole set bytes while looking for an end.
bool FindRuns(const std::uint8_t* row, int rowBytes, bool wide, std::vector<Run>& runs,
              bool& allFitInBytes) {
  runs.clear();
  allFitInBytes = true;
  const std::uint32_t width = std::uint32_t(rowBytes) * 8;
  // Columns of a run list must fit its fields.
  if (wide && width > 0xFFFF) return false;
  // A run costs two bytes in the narrow and short forms. Stopping below rowBytes / 2 runs keeps
  // the list from outgrowing the raw record: at 40 bytes a row, 19 short runs take 4 + 38 = 42
  // bytes, the same as marker plus raw row.
  std::uint32_t limit = std::uint32_t(rowBytes) / 2;
  std::uint32_t c = 0, previousEnd = 0;
  while (true) {
    if (runs.size() >= limit) return false;
    while (c < width && (c & 7) == 0 && row[c >> 3] == 0) c += 8;
    while (c < width && !PixelSet(row, c)) ++c;
    if (c >= width) return true;
    const std::uint32_t start = c;
    while (c < width && (c & 7) == 0 && c + 8 <= width && row[c >> 3] == 0xFF) c += 8;
    while (c < width && PixelSet(row, c)) ++c;
    runs.push_back({start, c});
    // A gap or length over 255 does not fit the byte fields of the short form, so the runs will
    // cost four bytes each and the limit halves. The check at the top of the loop then also
    // rejects a list already past the new limit.
    if (wide && (start - previousEnd > 255 || c - start > 255)) {
      allFitInBytes = false;
      limit = std::uint32_t(rowBytes) / 4;
    }
    previousEnd = c;
  }
}

void EncodeRow(const std::uint8_t* row, int rowBytes, std::vector<Run>& runs, bytes::Writer& w) {
  const bool wide = rowBytes >= kWideRowBytes;
  bool fit = true;
  if (!FindRuns(row, rowBytes, wide, runs, fit)) {
    if (wide) w.U16(kWideRaw); else w.U8(kNarrowRaw);
    w.Bytes(row, std::size_t(rowBytes));
    return;
  }
  if (!wide) {
    w.U8(runs.size());
    for (const Run& r : runs) w.U8(r.start), w.U8(r.end);
  } else if (runs.size() > 1 && fit) {
    // Short runs are stored as gap and length: runs 10-20 and 30-35 become the bytes 10, 10, 10,
    // 5. A single run takes six bytes in either wide form and goes out in the long one.
    w.U16(kWideShortRuns);
    w.U16(runs.size());
    std::uint32_t previousEnd = 0;
    for (const Run& r : runs) {
      w.U8(r.start - previousEnd);
      w.U8(r.end - r.start);
      previousEnd = r.end;
    }
  } else {
    w.U16(runs.size());
    for (const Run& r : runs) w.U16(r.start), w.U16(r.end);
  }
}

// One record as read from a block.
enum class RecordKind { kRuns, kRaw, kRepeat, kNothing };
struct Record {
  RecordKind kind = RecordKind::kNothing;
  std::uint32_t rows = 0;  // rows the record stands for
  std::vector<Run> runs;
  // Points into the block being read, so the block must outlive the record.
  const std::uint8_t* raw = nullptr;
};

bool ReadRuns(bytes::Reader& r, std::uint32_t n, bool wide, bool shortForm, std::uint32_t width,
              std::vector<Run>& runs) {
  runs.clear();
  // Checks the claimed count against the bytes left before the list grows, since the count comes
  // from the block.
  if (!r.CanRead(n, wide && !shortForm ? 4 : 2)) return false;
  std::uint32_t previousEnd = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    Run run;
    if (shortForm) {
      run.start = previousEnd + r.U8();
      run.end = run.start + r.U8();
    } else if (wide) {
      run.start = r.U16();
      run.end = r.U16();
    } else {
      run.start = r.U8();
      run.end = r.U8();
    }
    // Keeps SetRun inside the row. Empty runs pass and set nothing.
    if (run.start > run.end || run.end > width) return false;
    runs.push_back(run);
    previousEnd = run.end;
  }
  return r.ok();
}

bool ReadRecord(bytes::Reader& r, int rowBytes, Record& rec) {
  const bool wide = rowBytes >= kWideRowBytes;
  const std::uint32_t width = std::uint32_t(rowBytes) * 8;
  const std::uint32_t tag = wide ? r.U16() : r.U8();
  if (!r.ok()) return false;
  rec.rows = 1;
  if (tag == (wide ? kWideRaw : kNarrowRaw)) {
    rec.kind = RecordKind::kRaw;
    rec.raw = r.View(std::size_t(rowBytes)).data();
    return r.ok();
  }
  if (tag == (wide ? kWideRepeatOnce : kNarrowRepeatOnce)) {
    rec.kind = RecordKind::kRepeat;
    return true;
  }
  if (tag == (wide ? kWideRepeatK : kNarrowRepeatK)) {
    rec.kind = RecordKind::kRepeat;
    rec.rows = wide ? r.U16() : r.U8();
    return r.ok() && rec.rows > 0;
  }
  // Must follow the marker tests, because the markers also lie above kWideReservedFirst. The tags
  // left here are skipped as records of no rows.
  if (wide && tag >= kWideReservedFirst) {
    rec.kind = RecordKind::kNothing;
    rec.rows = 0;
    return true;
  }
  rec.kind = RecordKind::kRuns;
  if (wide && tag == kWideShortRuns) return ReadRuns(r, r.U16(), true, true, width, rec.runs);
  // The tag itself is the run count; 0 describes a clear row.
  return ReadRuns(r, tag, wide, false, width, rec.runs);
}

// The reader over the records of a block, or a failed reader when the size field is out of
// range or claims more bytes than the block has.
bytes::Reader RecordsOf(std::span<const std::uint8_t> block) {
  bytes::Reader r(block);
  const std::uint32_t size = r.U32();
  // The size counts its own four bytes, so 4 is a valid block without records, and testing for
  // less first keeps size - 4 from wrapping.
  if (!r.ok() || size < 4 || size - 4 > kMaxCompressedRecordBytes) {
    r.Fail();
    return r;
  }
  return r.Sub(4, size - 4);
}

}  // namespace

std::size_t CompressedRowsWorstCase(std::size_t totalBytes, int rowBytes) {
  if (rowBytes <= 0) return 4;
  // Two bytes is the wide raw marker: 10 rows of 40 bytes need at most 4 + 10 * 42 = 424.
  return 4 + (totalBytes / std::size_t(rowBytes)) * (std::size_t(rowBytes) + 2);
}

std::vector<std::uint8_t> CompressBitmapRows(std::span<const std::uint8_t> data, int rowBytes) {
  bytes::Writer w;
  w.U32(0);
  if (rowBytes <= 0) {
    w.SetU32At(0, w.size());
    return w.Take();
  }
  const bool wide = rowBytes >= kWideRowBytes;
  const std::uint32_t maxRepeat = wide ? kWideMaxRepeat : kNarrowMaxRepeat;
  const std::size_t rows = data.size() / std::size_t(rowBytes);
  std::vector<Run> runs;
  std::vector<std::uint8_t> reference;  // the record of the last row that was not a repeat
  std::size_t repeatAt = 0;             // offset of the current repeat record
  std::uint32_t repeats = 0;            // rows it stands for (0: none open)
  for (std::size_t row = 0; row < rows; ++row) {
    bytes::Writer record;
    EncodeRow(data.data() + row * std::size_t(rowBytes), rowBytes, runs, record);
    // Equal records mean equal rows, since the encoding is deterministic and loses nothing. The
    // reference stays unchanged through a series of repeats.
    if (row > 0 && record.bytes() == reference) {
      if (repeats == 0 || repeats == maxRepeat) {
        repeatAt = w.size();
        repeats = 1;
        if (wide) w.U16(kWideRepeatOnce); else w.U8(kNarrowRepeatOnce);
      } else if (repeats == 1) {
        repeats = 2;
        if (wide) w.SetU16At(repeatAt, kWideRepeatK), w.U16(2);
        else w.SetUBigAt(repeatAt, kNarrowRepeatK, 1), w.U8(2);
      } else {
        ++repeats;
        if (wide) w.SetU16At(repeatAt + 2, repeats); else w.SetUBigAt(repeatAt + 1, repeats, 1);
      }
      continue;
    }
    repeats = 0;
    reference = record.bytes();
    w.Bytes(reference);
    // Stops early once the block is too long. Repeat records bypass this test, hence the second
    // one after the loop.
    if (w.size() - 4 > kMaxCompressedRecordBytes) break;
  }
  // A block its own reader would refuse is worth nothing: the raw rows are kept instead.
  if (w.size() - 4 > kMaxCompressedRecordBytes) return {};
  w.SetU32At(0, w.size());
  return w.Take();
}

std::size_t CompressBitmapRows(const std::uint8_t* data, std::uint8_t* out, std::size_t totalBytes,
                               int rowBytes) {
  const std::vector<std::uint8_t> block = CompressBitmapRows({data, totalBytes}, rowBytes);
  if (!block.empty()) std::memcpy(out, block.data(), block.size());
  return block.size();
}

bool DecompressBitmapRows(std::span<const std::uint8_t> block, std::span<std::uint8_t> out,
                          int rowBytes) {
  // Runs are merged into clear rows, and rows the block does not reach stay clear.
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  if (rowBytes <= 0) return false;
  const std::size_t R = std::size_t(rowBytes);
  const std::size_t rows = out.size() / R;
  bytes::Reader r = RecordsOf(block);
  Record rec;
  std::size_t row = 0;
  bool good = r.ok();
  // Reading stops once the output is full; records beyond the last row are not looked at.
  while (good && row < rows && r.remaining() > 0) {
    if (!ReadRecord(r, rowBytes, rec)) {
      good = false;
      break;
    }
    std::uint8_t* dest = out.data() + row * R;
    switch (rec.kind) {
      case RecordKind::kNothing:
        break;
      case RecordKind::kRaw:
        std::memcpy(dest, rec.raw, R);
        break;
      case RecordKind::kRuns:
        for (const Run& run : rec.runs) SetRun(dest, run.start, run.end);
        break;
      case RecordKind::kRepeat:
        // Without a row above, dest - R would point before the output; too many rows would write
        // past its end. The break leaves the switch, and the loop ends on good.
        if (row == 0 || rec.rows > rows - row) {
          good = false;
          break;
        }
        for (std::uint32_t i = 0; i < rec.rows; ++i) std::memcpy(dest + i * R, dest - R, R);
        break;
    }
    row += rec.rows;
  }
  if (!good) std::fill(out.begin(), out.end(), std::uint8_t{0});
  return good;
}

bool TestCompressedPixel(std::span<const std::uint8_t> block, std::uint64_t bitIndex, int rowBytes) {
  if (rowBytes <= 0) return false;
  const std::uint64_t rowBits = std::uint64_t(rowBytes) * 8;
  bytes::Reader r = RecordsOf(block);
  Record rec, reference;
  bool haveReference = false;
  while (r.ok() && r.remaining() > 0) {
    if (!ReadRecord(r, rowBytes, rec)) return false;
    if (rec.kind == RecordKind::kNothing) continue;
    if (rec.kind == RecordKind::kRepeat && !haveReference) return false;
    const std::uint64_t span = rowBits * rec.rows;
    // Skips a record whole when the pixel lies beyond its rows. With 4-byte rows, index 70 passes
    // one single-row record to become 38, then falls in a repeat of two rows (64 bits) at column
    // 38 % 32 = 6.
    if (bitIndex >= span) {
      bitIndex -= span;
      // Remembers the last record with contents of its own, since a later repeat is answered from
      // it. The swap avoids copying the run list.
      if (rec.kind != RecordKind::kRepeat) std::swap(reference, rec), haveReference = true;
      continue;
    }
    const Record& holder = rec.kind == RecordKind::kRepeat ? reference : rec;
    const std::uint32_t column = std::uint32_t(bitIndex % rowBits);
    if (holder.kind == RecordKind::kRaw) return PixelSet(holder.raw, column);
    for (const Run& run : holder.runs) {
      if (run.start <= column && column < run.end) return true;
    }
    return false;
  }
  return false;
}

}  // namespace bitmaps
