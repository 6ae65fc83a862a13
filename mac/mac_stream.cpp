/*
 * Keeps a whole file in a byte vector with one position that Read and Write advance; View does the
 * bounds checking for reads.
 */
#include "mac/mac_stream.h"

#include <cstring>

#include "bytes/safe_replace.h"
#include "bytes/whole_file.h"

namespace mac {

bool MacStream::LoadFile(const std::string& path) {
  // Loading into a local vector leaves the old bytes and position alone when the read fails.
  std::vector<std::uint8_t> data;
  if (!bytes::ReadWholeFile(path, &data)) return false;
  bytes_ = std::move(data);
  pos_ = 0;
  return true;
}

bool MacStream::SaveFile(const std::string& path) const { return bytes::ReplaceFile(path, bytes_); }

bool MacStream::Seek(std::int64_t pos) {
  if (pos < 0) return false;
  pos_ = pos;
  return true;
}

std::span<const std::uint8_t> MacStream::View(std::int64_t pos, std::int64_t n) const {
  // Comparing n with Size() - pos avoids the overflow that pos + n could give.
  if (pos < 0 || n < 0 || pos > Size() || n > Size() - pos) return {};
  return {bytes_.data() + pos, static_cast<std::size_t>(n)};
}

bool MacStream::Read(void* out, std::size_t n) {
  const auto view = View(pos_, static_cast<std::int64_t>(n));
  if (view.size() != n) return false;
  if (n) std::memcpy(out, view.data(), n);
  pos_ += static_cast<std::int64_t>(n);
  return true;
}

void MacStream::Write(const void* data, std::size_t n) {
  const auto end = static_cast<std::size_t>(pos_) + n;
  // The resize zeroes a gap left by Seek: size 10, position 20 and n 4 give 24 bytes, with 10 to
  // 19 zero.
  if (end > bytes_.size()) bytes_.resize(end, 0);
  if (n) std::memcpy(bytes_.data() + pos_, data, n);
  pos_ = static_cast<std::int64_t>(end);
}

void MacStream::WriteZeros(std::size_t n) {
  const std::vector<std::uint8_t> zeros(n, 0);
  Write(zeros.data(), n);
}

void MacStream::Truncate(std::int64_t size) {
  if (size >= 0 && size < Size()) bytes_.resize(static_cast<std::size_t>(size));
  if (pos_ > Size()) pos_ = Size();
}

}  // namespace mac
