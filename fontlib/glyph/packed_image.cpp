/*
 * Run-length codes the bytes of an image and expands them again. Pack finds the runs and passes
 * them to a Packer, which gathers the records in a vector before one exact-size block is
 * allocated. Attach points the record at bytes held elsewhere instead, and Unpack reads either
 * kind. The owns flag decides whether Release frees the bytes, so it must change together with
 * data.
 */
#include "fontlib/glyph/packed_image.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fontlib/outline/image.h"

namespace fontlib {

namespace {

constexpr int32_t kMaxLiteral = 128;
// The longest run a signed header byte can state: 1 - 129 = -128.
constexpr int32_t kMaxRun = 129;

// Collects records; literal bytes wait until a run or the end flushes them.
class Packer {
 public:
  void Literal(uint8_t b) { pending.push_back(b); }
  void Run(uint8_t value, int32_t n) {
    // Waiting literals precede the run in the image, so they must be written first.
    Flush();
    out.push_back(static_cast<uint8_t>(1 - n));
    out.push_back(value);
  }
  void Flush() {
    size_t at = 0;
    // 300 waiting bytes become records of 128, 128 and 44, with header bytes 127, 127 and 43.
    while (at < pending.size()) {
      size_t n = pending.size() - at;
      if (n > kMaxLiteral) n = kMaxLiteral;
      out.push_back(static_cast<uint8_t>(n - 1));
      out.insert(out.end(), pending.begin() + static_cast<ptrdiff_t>(at),
                 pending.begin() + static_cast<ptrdiff_t>(at + n));
      at += n;
    }
    pending.clear();
  }
  std::vector<uint8_t> out;

 private:
  std::vector<uint8_t> pending;
};

}  // namespace

void PACKEDIMAGE::Release() {
  if (owns) std::free(data);
  data = nullptr;
  owns = 0;
  length = 0;
}

void PACKEDIMAGE::Pack(const IMAGE& image) {
  Release();
  width = image.width;
  height = image.height;
  // The dimensions are already stored here, so an image without bytes keeps its width and height.
  if (image.data == nullptr || (image.width == 0 && image.height == 0) || image.size <= 0) return;
  Packer packer;
  const uint8_t* in = image.data;
  int32_t i = 0;
  while (i < image.size) {
    int32_t run = 1;
    while (i + run < image.size && in[i + run] == in[i]) ++run;
    int32_t left = run;
    if (run >= 3) {
      // Runs are cut at 129 and a rest of one or two becomes literals, since a run record takes
      // two bytes itself: 131 equal bytes give a run of 129 and two literals, 132 give runs of 129
      // and 3.
      while (left > 2) {
        int32_t n = left < kMaxRun ? left : kMaxRun;
        packer.Run(in[i], n);
        left -= n;
      }
    }
    for (int32_t k = 0; k < left; ++k) packer.Literal(in[i]);
    i += run;
  }
  packer.Flush();
  if (packer.out.empty()) return;
  data = static_cast<uint8_t*>(std::malloc(packer.out.size()));
  if (data == nullptr) return;  // out of memory: no data, length 0
  std::memcpy(data, packer.out.data(), packer.out.size());
  length = static_cast<int32_t>(packer.out.size());
  owns = 1;
}

void PACKEDIMAGE::Attach(int32_t w, int32_t h, uint8_t* bytes, int32_t n) {
  Release();
  width = w;
  height = h;
  data = bytes;
  length = n;
  owns = 0;
}

// The most bytes `length` packed bytes can stand for: every record a two-byte run of 129.
int64_t PACKEDIMAGE::MostUnpackedBytes() const {
  // A last odd byte counts as a whole record, so the bound never falls short: 5 packed bytes allow
  // 3 * 129 = 387.
  return length <= 0 ? 0 : (int64_t{length} + 1) / 2 * kMaxRun;
}

void PACKEDIMAGE::Unpack(IMAGE* image) const {
  if (data == nullptr || image == nullptr || width < 0 || height < 0) return;
  // The stated size is only a claim: an image larger than the packed bytes can fill is
  // refused before anything is allocated.
  if (int64_t{IMAGE::RowBytesFor(width)} * height > MostUnpackedBytes()) return;
  image->Allocate(width, height);
  if (image->data == nullptr) return;
  int32_t in = 0, at = 0;
  while (in < length) {
    // The header is read as signed: a stored 254 is -2 and stands for 3 copies.
    auto h = static_cast<int8_t>(data[in]);
    if (h < 0) {
      int32_t n = 1 - h;
      if (in + 1 >= length || at + n > image->size) return;
      std::memset(image->data + at, data[in + 1], static_cast<size_t>(n));
      in += 2;
      at += n;
    } else {
      int32_t n = h + 1;
      // Header and literals must lie within the packed bytes, and the output within the image,
      // before anything is copied.
      if (in + 1 + n > length || at + n > image->size) return;
      std::memcpy(image->data + at, data + in + 1, static_cast<size_t>(n));
      in += 1 + n;
      at += n;
    }
  }
}

}  // namespace fontlib
