// The compressed form of a one-bit image: its size bytes run-length coded. A record starts
// with a signed byte h: 0..127 means h + 1 literal bytes follow; -1..-128 means one byte
// follows, repeated 1 - h times (so -128 stands for 129 copies).
#pragma once

#include <cstdint>

namespace fontlib {

class IMAGE;

class PACKEDIMAGE {
 public:
  uint8_t owns = 0;
  uint8_t* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t length = 0;

  PACKEDIMAGE() = default;
  explicit PACKEDIMAGE(const IMAGE& image) { Pack(image); }
  PACKEDIMAGE(const PACKEDIMAGE&) = delete;
  PACKEDIMAGE& operator=(const PACKEDIMAGE&) = delete;
  ~PACKEDIMAGE() { Release(); }

  // Packs the image into bytes this record owns; no data (length 0) for an empty image or
  // when memory runs out.
  void Pack(const IMAGE& image);
  // Takes the fields over without copying; the record does not own the bytes.
  virtual void Attach(int32_t w, int32_t h, uint8_t* bytes, int32_t n);
  // Allocates the image (0x55 fill) and decodes records while each one is complete and
  // fits; the first one that does not ends decoding. A size that the packed bytes could
  // not fill even with the longest runs leaves the image untouched.
  void Unpack(IMAGE* image) const;

 private:
  void Release();
  int64_t MostUnpackedBytes() const;
};

}  // namespace fontlib
