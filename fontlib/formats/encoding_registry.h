// The registry of the encodings found in encoding files on disk, alive only around its one
// transfer: made and loaded on first request, enumerated into a receiver (which removes the
// "OpenType" and "Type 1 Basic" groups), then released.
#pragma once

#include <cstdint>
#include <memory>

#include "fontlib/font/encoding_catalog.h"

namespace fontlib {

// What the enumeration calls: a group, then each of its encodings with its glyph names.
class EncodingReceiver {
 public:
  virtual ~EncodingReceiver() = default;
  virtual void BeginGroup() = 0;
  virtual void BeginEncoding(const char* name, int32_t id, int32_t glyphCount, int32_t macScript,
                             int32_t windowsCharset) = 0;
  virtual void AddGlyphName(const char* name) = 0;  // empty for a code without a glyph
  virtual void EndEncoding() = 0;
};

class EncodingFileRegistry {
 public:
  explicit EncodingFileRegistry(std::unique_ptr<EncodingCatalog> store) : store_(std::move(store)) {}

  // "OpenType" first, then "Type 1 Basic" (both removed from the store), then the other
  // groups by name, each group's encodings by name. A null receiver only removes the two.
  void Enumerate(EncodingReceiver* receiver);
  const EncodingCatalog& Store() const { return *store_; }

 private:
  std::unique_ptr<EncodingCatalog> store_;
};

// The instance, loaded from the standard encoding folders on first use; a load that fails
// leaves an empty store, so the registry always exists.
EncodingFileRegistry* GetEncodingFileRegistry();
void ReleaseEncodingFileRegistry();

}  // namespace fontlib
