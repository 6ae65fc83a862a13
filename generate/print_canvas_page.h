// One page of a proof sheet drawn on the print job's canvas (its Cairo surface): points from
// the bottom-left corner of the page, y upwards. The page knows its header band and body
// rectangles, fills and strokes rectangles in a grey, sets text in the print face ("Helvetica",
// resolved by fontconfig) and draws the header band every page starts with.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/core/object.h"

namespace generate {

struct PageBox {
  double left, bottom, right, top;
  double Width() const { return right - left; }
  double Height() const { return top - bottom; }
};

// The kinds of canvas page, for their header.
enum CanvasPageKind { kPageAllGlyphs = 0, kPageKeyMap, kPageSelected, kPageText, kPageFile, kPageKerning, kPageGlyph };

class CanvasPage {
 public:
  // On the open job's surface; raises failure -1 without one.
  CanvasPage();
  ~CanvasPage();
  CanvasPage(const CanvasPage&) = delete;
  CanvasPage& operator=(const CanvasPage&) = delete;

  cairo_t* Cairo() const { return cr_; }
  double Width() const { return width_; }
  double Height() const { return height_; }
  PageBox Header() const { return {9, height_ - 76, width_ - 9, height_ - 9}; }
  PageBox Body() const { return {9, 9, width_ - 9, height_ - 85}; }

  void Fill(const PageBox& box, double gray);
  void Stroke(const PageBox& box, double gray, double line_width);
  void Line(double x0, double y0, double x1, double y1, double gray, double line_width);
  // Text with its baseline at (x, y), turned by `degrees` about that point.
  void Text(const std::string& text, double x, double y, double size, double degrees = 0);
  double TextWidth(const std::string& text, double size);
  // Text wrapped at spaces into the box, lines 1.1 × size apart from its top; what does not
  // fit ends with an ellipsis.
  void TextInBox(const std::string& text, const PageBox& box, double size);

 private:
  cairo_t* cr_ = nullptr;
  double width_ = 0, height_ = 0;
};

// What the header band shows of the page.
struct HeaderValues {
  ObjRef glyph = kNullObject;  // the single glyph's page
  int32_t code = 0;
  double size = 0;
  std::string text = {};  // the text sample's or the file's name
};
void DrawPageHeader(CanvasPage& page, ObjRef font, CanvasPageKind kind, const HeaderValues& values);

// The date and time the header says the page was printed at; tests fix it.
void SetPrintedAtClock(std::function<std::string()> clock);

// The copyright notice of the font's naming records, else its Notice.
std::string FontNoticeText(ObjRef font);

}  // namespace generate
