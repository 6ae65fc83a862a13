/*
 * Turns a character map subtable into runs of codes, and looks up one code's glyph in such a run.
 * DecodeCmapSubtable reads the header and hands the reader to the decoder of that format, which
 * appends its runs through AddRun. Array runs hold a position in the whole table, not the glyphs,
 * so CmapRunGlyph needs the same table again and tests the bounds at that point. Missing structure
 * ends decoding as truncated, while an inconsistent entry sets the damaged flag and decoding goes
 * on. Formats without a decoder are kept as bytes.
 */
#include "sfnt/cmap_subtable.h"

#include <algorithm>

#include "bytes/reader.h"

namespace sfnt {
namespace {

constexpr std::uint32_t kLastBmpCode = 0xFFFF;
constexpr std::uint32_t kLastUnicode = 0x10FFFF;
// A 16-bit subtable maps each code once; more codes than that mean overlapping segments.
constexpr std::uint64_t kMaxFormat4Codes = 0x10000;
// 0x10FFFF + 1 = 1,114,112, each Unicode code once.
constexpr std::uint64_t kMaxFormat12Codes = kLastUnicode + 1;
constexpr std::size_t kShortHeader = 6;       // format, length, language
// Counted from the start of the subtable: 6 header bytes and 256 two-byte keys, so 518.
constexpr std::size_t kFormat2Subheaders = kShortHeader + 2 * 256;

// Both ends are inclusive. `base` is a delta modulo 65,536 for delta and word-array runs, and the
// first glyph for consecutive ones. The running codeCount counts overlapping codes again, which is
// what the limits in formats 4 and 12 rely on.
void AddRun(CmapSubtable& out, std::uint32_t first, std::uint32_t last, CmapRunKind kind,
            std::uint32_t base, std::uint64_t arrayAt = 0) {
  out.runs.push_back({first, last, kind, base, arrayAt});
  out.codeCount += out.runs.back().size();
}

CmapDecode DecodeFormat0(bytes::Reader& r, std::uint32_t offset, CmapSubtable& out) {
  if (!r.CanRead(256, 1)) return CmapDecode::kTruncated;
  // The reader counts from the subtable, so `offset` is added to get a position in the whole
  // table.
  AddRun(out, 0, 255, CmapRunKind::kByteArray, 0, std::uint64_t(offset) + r.pos());
  return CmapDecode::kDecoded;
}

// Each lead byte names its subheader by key / 8; key 0 marks a single-byte code, read through
// subheader 0. Lead bytes may share a subheader.
CmapDecode DecodeFormat2(bytes::Reader& r, std::uint32_t offset, CmapSubtable& out) {
  std::uint16_t keys[256];
  for (std::uint16_t& k : keys) k = r.U16();
  if (!r.ok()) return CmapDecode::kTruncated;
  for (std::uint32_t lead = 0; lead < 256; ++lead) {
    if (keys[lead] % 8) {
      out.damaged = true;
      continue;
    }
    // A key is also the byte distance to its subheader: key 8 reads the one at 518 + 8 = 526. The
    // separate reader leaves `r` where it is.
    bytes::Reader h = r.Sub(kFormat2Subheaders + keys[lead], 8);
    const std::uint16_t firstCode = h.U16(), entryCount = h.U16();
    const std::uint16_t idDelta = h.U16(), idRangeOffset = h.U16();
    if (!h.ok()) return CmapDecode::kTruncated;
    // idRangeOffset counts from its own field, the subheader's last.
    const std::uint64_t array = std::uint64_t(offset) + kFormat2Subheaders + keys[lead] + 6 + idRangeOffset;
    if (std::uint32_t(firstCode) + entryCount > 256) out.damaged = true;
    if (keys[lead] == 0) {
      // A single-byte code is its own index into subheader 0's range; one outside that range maps
      // nothing.
      if (lead >= firstCode && lead < std::uint32_t(firstCode) + entryCount)
        AddRun(out, lead, lead, CmapRunKind::kWordArray, idDelta, array + 2 * (lead - firstCode));
      continue;
    }
    // Trims the range to low bytes up to 255: firstCode 240 with 32 entries keeps 16. The test of
    // firstCode keeps the unsigned subtraction from wrapping, and a count of 0 must add no run
    // because its last code would precede its first.
    const std::uint32_t count = std::min<std::uint32_t>(entryCount, firstCode < 256 ? 256 - firstCode : 0);
    if (count > 0)
      AddRun(out, lead * 256 + firstCode, lead * 256 + firstCode + count - 1, CmapRunKind::kWordArray,
             idDelta, array);
  }
  return CmapDecode::kDecoded;
}

// Segments in order up to the one that ends at 0xFFFF, which closes the subtable; code 0xFFFF
// itself is never a character. An idRangeOffset of 0xFFFF marks a segment that maps nothing.
CmapDecode DecodeFormat4(bytes::Reader& r, std::uint32_t offset, CmapSubtable& out) {
  // The field holds twice the segment count.
  const std::uint16_t segCount = r.U16() / 2;
  r.Skip(6);  // searchRange, entrySelector, rangeShift
  // Four arrays of segCount words and one padding word after the end codes. This check covers
  // every read made through `at`, which does no checking itself.
  if (!r.ok() || !r.CanRead(std::uint64_t(segCount) * 4 + 1, 2)) return CmapDecode::kTruncated;
  // With three segments the arrays start at 14, 22, 28 and 34, and end at 40; the extra 2 steps
  // over the padding word.
  const std::size_t ends = r.pos(), starts = ends + 2 * std::size_t(segCount) + 2,
                    deltas = starts + 2 * std::size_t(segCount), ranges = deltas + 2 * std::size_t(segCount);
  auto at = [&](std::size_t array, std::uint32_t i) { return bytes::LoadU16(r.data() + array + 2 * i); };
  for (std::uint32_t i = 0; i < segCount; ++i) {
    const std::uint32_t endCode = at(ends, i), startCode = at(starts, i);
    const std::uint16_t idDelta = at(deltas, i), idRangeOffset = at(ranges, i);
    // Keeps 0xFFFF out of the run. A closing segment of 0xFFFF alone then has its start past
    // `last` and adds nothing.
    const std::uint32_t last = std::min(endCode, kLastBmpCode - 1);
    if (startCode > endCode) {
      out.damaged = true;
      continue;
    }
    if (idRangeOffset != 0xFFFF && startCode <= last) {
      // A zero offset means the delta alone gives the glyph. Otherwise the offset counts from its
      // own field: in the layout above, segment 1 with offset 4 points to 34 + 2 + 4 = 40, just
      // past the arrays.
      if (idRangeOffset == 0)
        AddRun(out, startCode, last, CmapRunKind::kDelta, idDelta);
      else
        AddRun(out, startCode, last, CmapRunKind::kWordArray, idDelta,
               std::uint64_t(offset) + ranges + 2 * i + idRangeOffset);
      // Tested after each run, so overlapping segments cannot pile up runs without limit.
      if (out.codeCount > kMaxFormat4Codes) return CmapDecode::kRefused;
    }
    if (endCode == kLastBmpCode) break;
  }
  return CmapDecode::kDecoded;
}

CmapDecode DecodeFormat6(bytes::Reader& r, std::uint32_t offset, CmapSubtable& out) {
  const std::uint16_t firstCode = r.U16(), entryCount = r.U16();
  if (!r.ok() || !r.CanRead(entryCount, 2)) return CmapDecode::kTruncated;
  // Only recorded, as a mismatch does not stop decoding. Three entries need a length of 16.
  out.lengthAgrees = out.length == kShortHeader + 4 + 2 * std::uint32_t(entryCount);
  // Without this return, the last code computed below would fall before the first.
  if (entryCount == 0) return CmapDecode::kDecoded;
  std::uint32_t last = std::uint32_t(firstCode) + entryCount - 1;
  // Unlike format 4, code 0xFFFF itself may be mapped here.
  if (last > kLastBmpCode) out.damaged = true, last = kLastBmpCode;
  AddRun(out, firstCode, last, CmapRunKind::kWordArray, 0, std::uint64_t(offset) + r.pos());
  return CmapDecode::kDecoded;
}

// Groups that run backwards or beyond Unicode map nothing anyone can type and are dropped.
CmapDecode DecodeFormat12(bytes::Reader& r, CmapSubtable& out) {
  const std::uint32_t groups = r.U32();
  // All groups are known to be present before the loop, so its reads need no test of their own.
  if (!r.ok() || !r.CanRead(groups, 12)) return CmapDecode::kTruncated;
  for (std::uint32_t g = 0; g < groups; ++g) {
    const std::uint32_t start = r.U32(), end = r.U32(), glyph = r.U32();
    if (start > end || end > kLastUnicode) {
      out.damaged = true;
      continue;
    }
    AddRun(out, start, end, CmapRunKind::kConsecutive, glyph);
    // The total is compared, not each group, since groups that are valid singly may still overlap.
    if (out.codeCount > kMaxFormat12Codes) return CmapDecode::kRefused;
  }
  return CmapDecode::kDecoded;
}

// A format kept as bytes: formats 8 and above (except 14) store a 32-bit length after a
// reserved word, 14 right after the format, the older ones a 16-bit length.
CmapDecode KeepBytes(std::span<const std::uint8_t> table, std::uint32_t offset, CmapSubtable& out) {
  bytes::Reader r(table);
  // Starts again from the whole table and steps over the format, which the caller has already
  // read.
  r.Skip(std::uint64_t(offset) + 2);
  std::uint32_t length = 0;
  if (out.format < 8) length = r.U16();
  else if (out.format == 14) length = r.U32();
  else r.Skip(2), length = r.U32();
  // The length counts from the subtable's first byte. It must lie within the table before subspan
  // is called, which does not check its arguments.
  if (!r.ok() || length < 4 || !r.Contains(offset, length)) return CmapDecode::kTruncated;
  out.length = length;
  out.bytes = table.subspan(offset, length);
  return CmapDecode::kBytesOnly;
}

}  // namespace

bool ReadCmapRecords(std::span<const std::uint8_t> table, std::uint16_t& version,
                     std::vector<CmapEncodingRecord>& records) {
  bytes::Reader r(table);
  version = r.U16();
  const std::uint16_t count = r.U16();
  // Cleared before the size check, so a false return leaves no records from an earlier call.
  records.clear();
  if (!r.ok() || !r.CanRead(count, 8)) return false;
  records.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Offsets are stored as found; DecodeCmapSubtable deals with one that leads outside the table.
    CmapEncodingRecord& e = records.emplace_back();
    e.platformId = r.U16(), e.encodingId = r.U16(), e.offset = r.U32();
  }
  return r.ok();
}

CmapDecode DecodeCmapSubtable(std::span<const std::uint8_t> table, std::uint32_t offset,
                              CmapSubtable& out) {
  // AddRun accumulates into `out`, so it must start empty. After a truncated or refused result it
  // may still hold the runs added so far.
  out = CmapSubtable{};
  bytes::Reader whole(table);
  bytes::Reader r = whole.SubFrom(offset);
  out.format = r.U16();
  if (!r.ok()) return CmapDecode::kTruncated;
  switch (out.format) {
    case 0:
    case 2:
    case 4:
    case 6:
      out.length = r.U16(), out.language = r.U16();
      break;
    case 12:
      // Format 12 has a reserved word before its 32-bit length.
      r.Skip(2);
      out.length = r.U32(), out.language = r.U32();
      break;
    default:
      return KeepBytes(table, offset, out);
  }
  if (!r.ok()) return CmapDecode::kTruncated;
  switch (out.format) {
    case 0: return DecodeFormat0(r, offset, out);
    case 2: return DecodeFormat2(r, offset, out);
    case 4: return DecodeFormat4(r, offset, out);
    case 6: return DecodeFormat6(r, offset, out);
    default: return DecodeFormat12(r, out);
  }
}

// `code` must lie within the run, which is not tested here. False means the glyph's array entry is
// outside the table; a code mapped to the missing glyph gives true with glyph 0.
bool CmapRunGlyph(std::span<const std::uint8_t> table, const CmapRun& run, std::uint32_t code,
                  std::uint32_t& glyph) {
  const std::uint32_t i = code - run.firstCode;
  switch (run.kind) {
    case CmapRunKind::kDelta:
      // The sum wraps at 16 bits, so a delta can act as a negative number: code 65 with base
      // 65,507 gives 65,572 − 65,536 = 36.
      glyph = (code + run.base) & 0xFFFF;
      return true;
    case CmapRunKind::kConsecutive:
      glyph = run.base + i;
      return true;
    case CmapRunKind::kByteArray:
      if (run.arrayAt + i >= table.size()) return false;
      glyph = table[run.arrayAt + i];
      return true;
    case CmapRunKind::kWordArray: {
      const std::uint64_t at = run.arrayAt + 2 * std::uint64_t(i);
      // The first test keeps the subtraction in the second from wrapping.
      if (at > table.size() || table.size() - at < 2) return false;
      const std::uint16_t v = bytes::LoadU16(table.data() + at);
      // A stored 0 means no glyph and must stay 0, so the delta is added to other values only.
      glyph = v == 0 ? 0 : (v + run.base) & 0xFFFF;
      return true;
    }
  }
  return false;
}

}  // namespace sfnt
