// What the glyph grid's bench and dump share: the document classes made ready once, and a
// 32-bit surface the grid is drawn into headless.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/document/document.h"
#include "model/document/encoding_loader.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/numeric/xform.h"
#include "winapi/gdi.h"

namespace fontwindow::bench {

inline void Ready() {
  static const bool ready = [] {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterDocumentClasses();
    InternTagNames();
    LoadEncodingLists();
    return true;
  }();
  (void)ready;
}

class Surface {
 public:
  Surface(int width, int height) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Surface() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  HDC dc() const { return dc_; }
  RECT all() const { return RECT{0, 0, width_, height_}; }
  // The pixels, top row first, once what was drawn has reached them.
  const uint32_t* pixels() const {
    GdiFlush();
    return static_cast<const uint32_t*>(bits_);
  }
  size_t pixel_count() const { return size_t(width_) * size_t(height_); }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  void* bits_ = nullptr;
};

}  // namespace fontwindow::bench
