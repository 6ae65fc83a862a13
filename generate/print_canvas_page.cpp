#include "generate/print_canvas_page.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

#include "generate/print_job.h"
#include "generate/print_job_state.h"
#include "model/document/fonts.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/dialogs/dates.h"

namespace generate {
namespace {

std::function<std::string()>& Clock() {
  static std::function<std::string()> clock;
  return clock;
}

std::string LocalizedLabel(const char* key) {
  const std::string text = CatalogueText("Localizable", key);
  return text.empty() ? key : text;
}

// The print face, read once.
const std::string& PrintFace() {
  static const std::string face = LocalizedLabel("Helvetica");
  return face;
}

std::string TagText(ObjRef dict, uint16_t tag) {
  std::string text;
  if (dict != kNullObject && TagKnown(dict, tag)) TagDictCopyString(dict, tag, &text);
  return text;
}

std::string Format(const char* format, long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

long Converted(Fixed v) { return static_cast<long>(FixedToDouble(FontToInternalUnits(v))); }

// One header item: its label, the value, its place.
struct HeaderItem {
  const char* label;
  std::string value;
  int column, row, rows;
};

std::vector<HeaderItem> HeaderItems(ObjRef font, CanvasPageKind kind, const HeaderValues& v) {
  const std::string name = TagText(font, kTagName);
  const std::string size = Format("%ld", static_cast<long>(v.size));
  std::vector<HeaderItem> items;
  switch (kind) {
    case kPageAllGlyphs:
    case kPageKeyMap:
      items = {{"Size:", size, 0, 0, 1}, {"Font:", name, 1, 0, 1}, {"Notice:", FontNoticeText(font), 0, 1, 2}};
      break;
    case kPageSelected:
    case kPageText:
      items = {{"Size:", size, 0, 0, 1}, {"Font:", name, 1, 0, 1}};
      if (v.text.size() < 256) items.push_back({"Text:", v.text, 0, 1, 2});
      break;
    case kPageFile: items = {{"Size:", size, 0, 0, 1}, {"Font:", name, 1, 0, 1}, {"File:", v.text, 0, 1, 2}}; break;
    case kPageKerning: items = {{"Font:", name, 0, 0, 1}, {"Notice:", FontNoticeText(font), 0, 1, 2}}; break;
    case kPageGlyph: {
      Rect box{};
      if (v.glyph != kNullObject) CharGetBBox(v.glyph, &box);
      const Fixed width = v.glyph != kNullObject ? TagReal(v.glyph, kTagWidth) : 0;
      items = {{"Width:", Format("%ld", Converted(width)), 0, 0, 1},
               {"Font:", name, 1, 0, 1},
               {"Left:", Format("%ld", Converted(box.left)), 0, 1, 1},
               {"Bottom:", Format("%ld", Converted(std::min(box.top, box.bottom))), 1, 1, 1},
               {"Right:", Format("%ld", Converted(box.right)), 2, 1, 1},
               {"Top:", Format("%ld", Converted(std::max(box.top, box.bottom))), 3, 1, 1},
               {"Key:", KeyTextOfPrintCode(v.code), 0, 2, 1},
               {"Decimal:", Format("%lu", v.code), 1, 2, 1},
               {"Hex:", Format("%lx", v.code), 2, 2, 1},
               {"Octal:", Format("%lo", v.code), 3, 2, 1}};
      break;
    }
  }
  const std::string when = Clock() ? Clock()() : ui::framework::FormatDateAndTime();
  items.push_back({"Printed by Quillamander 5.2 on ", when, 0, 3, 1});
  return items;
}

std::string HeaderTitle(ObjRef font, CanvasPageKind kind, const HeaderValues& v) {
  static const char* const kTitles[] = {"All Chars", "Key Map", "Selected", "Sample", "Text File", "Kerning"};
  if (kind == kPageGlyph) return CharNameOrCode(font, v.code, true);
  return LocalizedLabel(kTitles[kind]);
}

}  // namespace

CanvasPage::CanvasPage() {
  cairo_surface_t* surface = PrintJobSurface();
  Fixed w = 0, h = 0;
  if (surface == nullptr || !PrintPageSize(w, h)) Failure(kErrPrinter, 0);
  width_ = FixedToDouble(w);
  height_ = FixedToDouble(h);
  cr_ = cairo_create(surface);
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr_);
    Failure(kErrPrinter, 0);
  }
  cairo_translate(cr_, 0, height_);
  cairo_scale(cr_, 1, -1);
  cairo_select_font_face(cr_, PrintFace().c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

CanvasPage::~CanvasPage() { cairo_destroy(cr_); }

void CanvasPage::Fill(const PageBox& b, double gray) {
  cairo_set_source_rgb(cr_, gray, gray, gray);
  cairo_rectangle(cr_, b.left, b.bottom, b.Width(), b.Height());
  cairo_fill(cr_);
}

void CanvasPage::Stroke(const PageBox& b, double gray, double line_width) {
  cairo_set_source_rgb(cr_, gray, gray, gray);
  cairo_set_line_width(cr_, line_width > 0 ? line_width : 0.25);
  cairo_rectangle(cr_, b.left, b.bottom, b.Width(), b.Height());
  cairo_stroke(cr_);
}

void CanvasPage::Line(double x0, double y0, double x1, double y1, double gray, double line_width) {
  cairo_set_source_rgb(cr_, gray, gray, gray);
  cairo_set_line_width(cr_, line_width > 0 ? line_width : 0.25);
  cairo_move_to(cr_, x0, y0);
  cairo_line_to(cr_, x1, y1);
  cairo_stroke(cr_);
}

void CanvasPage::Text(const std::string& text, double x, double y, double size, double degrees) {
  if (text.empty()) return;
  cairo_save(cr_);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_translate(cr_, x, y);
  cairo_rotate(cr_, degrees * M_PI / 180);
  cairo_scale(cr_, 1, -1);
  cairo_set_font_size(cr_, size);
  // Set as outlines: the page holds no font program (Cairo's PostScript output of fonts
  // leaks, and a proof sheet needs none).
  cairo_move_to(cr_, 0, 0);
  cairo_text_path(cr_, text.c_str());
  cairo_fill(cr_);
  cairo_restore(cr_);
}

double CanvasPage::TextWidth(const std::string& text, double size) {
  cairo_save(cr_);
  cairo_set_font_size(cr_, size);
  cairo_text_extents_t extents{};
  cairo_text_extents(cr_, text.c_str(), &extents);
  cairo_restore(cr_);
  return extents.x_advance;
}

void CanvasPage::TextInBox(const std::string& text, const PageBox& box, double size) {
  const double leading = 1.1 * size;
  const int lines = std::max(1, static_cast<int>(std::floor(box.Height() / leading + 1e-6)));
  std::vector<std::string> words;
  for (size_t at = 0; at <= text.size();) {
    const size_t space = text.find(' ', at);
    const size_t end = space == std::string::npos ? text.size() : space;
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  size_t next = 0;
  for (int line = 0; line < lines && next < words.size(); ++line) {
    std::string shown = words[next++];
    while (next < words.size() && TextWidth(shown + " " + words[next], size) <= box.Width()) shown += " " + words[next++];
    if (line == lines - 1 && (next < words.size() || TextWidth(shown, size) > box.Width())) {
      // The last line ends with an ellipsis at the box's right edge.
      while (!shown.empty() && TextWidth(shown + "\xE2\x80\xA6", size) > box.Width()) {
        shown.pop_back();
        while (!shown.empty() && (static_cast<uint8_t>(shown.back()) & 0xC0) == 0x80) shown.pop_back();
        if (!shown.empty() && (static_cast<uint8_t>(shown.back()) & 0xC0) == 0xC0) shown.pop_back();
      }
      shown += "\xE2\x80\xA6";
    }
    Text(shown, box.left, box.top - size - line * leading, size);
  }
}

void DrawPageHeader(CanvasPage& page, ObjRef font, CanvasPageKind kind, const HeaderValues& values) {
  const PageBox h = page.Header();
  page.Fill(h, 0.75);
  page.Stroke(h, 0, 0.5);
  // The inset panel, its top and left edges in shadow.
  const PageBox panel{h.left + 180, h.bottom + 7, h.right - 7, h.top - 7};
  page.Fill(panel, 0);
  page.Fill({panel.left + 2, panel.bottom, panel.right, panel.top - 2}, 1);
  // The title button: white, a shadow along its bottom and right edges, grey inside.
  const PageBox button{h.left + 7, h.bottom + 7, h.left + 173, h.top - 7};
  page.Fill(button, 1);
  page.Fill({button.left + 2, button.bottom - 2, button.right + 2, button.bottom}, 0);
  page.Fill({button.right, button.bottom - 2, button.right + 2, button.top - 2}, 0);
  page.Fill({button.left + 2, button.bottom + 2, button.right - 2, button.top - 2}, 0.75);
  const std::string title = HeaderTitle(font, kind, values);
  const double middle = (h.top + h.bottom) / 2;
  page.Text(title, h.left + (180 - page.TextWidth(title, 20)) / 2, middle - 7, 20);
  for (const HeaderItem& item : HeaderItems(font, kind, values)) {
    const double top = h.top - 13 - 11 * item.row;
    const PageBox box{h.left + 189 + 90 * item.column, std::max(h.bottom + 9, top - 11 * item.rows), h.right - 9, top};
    page.TextInBox(LocalizedLabel(item.label) + " " + item.value, box, 10);
  }
}

void SetPrintedAtClock(std::function<std::string()> clock) { Clock() = std::move(clock); }

std::string FontNoticeText(ObjRef font) {
  std::string notice;
  const ObjRef copyright = TagObjectIfKnown(font, kTagCopyright);
  if (copyright != kNullObject) LODictCopyString(copyright, 2, &notice);
  if (notice.empty()) notice = TagText(font, kTagNotice);
  return notice;
}

}  // namespace generate
