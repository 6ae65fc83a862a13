/*
 * Turns a font into proof pages on the open print job's canvas, which must exist first because
 * building a CanvasPage without a job raises failure -1. A producer sets the font's unit scales,
 * builds the page, draws its header and then feeds glyphs to a LayoutCursor; the key map and the
 * kerning table compute their own grids instead and break pages with PrintNextPage followed by
 * DrawPageHeader. The progress total is set before the steps are counted, in glyphs, text units,
 * pairs or sizes. The last page is left open for EndPrintJob.
 */
#include "generate/print_canvas_sheets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/documents/shortcut_text.h"
#include "bytes/text_conversion.h"
#include "bytes/whole_file.h"
#include "generate/print_canvas_glyphs.h"
#include "generate/print_canvas_page.h"
#include "generate/print_job.h"
#include "generate/print_sample_text.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/io/progress_service.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/canvas/text_helpers.h"

namespace generate {
namespace {

constexpr int16_t kErrFileRead = -36;

// A missing catalogue entry falls back to the key, so the keys double as readable English labels.
std::string Localized(const char* key) {
  const std::string text = CatalogueText("Localizable", key);
  return text.empty() ? key : text;
}

// The font's unit scales for the producer's duration.
struct ProducerUnits {
  explicit ProducerUnits(ObjRef font) : scope(TagReal(font, kTagEm), TagReal(font, kTagUserEm)) {}
  EmUnitScope scope;
};

// Negative codes, such as a failed Unicode lookup, become the null object without asking the font.
ObjRef GlyphAt(ObjRef font, int32_t code) { return code >= 0 ? FontGetChar(font, code, nullptr, false) : kNullObject; }

// A blank glyph counts as data when it has an advance width, and so does a box of zero width such
// as 0 to 0; what fails is a null glyph, or an inverted box together with a zero width.
bool HasData(ObjRef glyph) {
  if (glyph == kNullObject) return false;
  Rect box{};
  CharGetBBox(glyph, &box);
  return box.right >= box.left || TagReal(glyph, kTagWidth) != 0;
}

// Keeps the selection's order and any duplicates but drops null entries; no selection gives an
// empty list.
std::vector<ObjRef> Selected(ObjRef selection) {
  std::vector<ObjRef> glyphs;
  const int32_t count = selection != kNullObject ? MListSize(selection) : 0;
  for (int32_t i = 0; i < count; ++i) {
    if (const ObjRef g = MListAt(selection, i); g != kNullObject) glyphs.push_back(g);
  }
  return glyphs;
}

// Zero, negative values and values above 0x10FFFF give an empty string. Above 0xFFFF the value is
// split into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose high bits 0x3D give 0xD83D
// and low bits 0x200 give 0xDE00.
std::string Utf8Of(int64_t unicode) {
  if (unicode <= 0 || unicode > 0x10FFFF) return {};
  std::u16string units;
  if (unicode >= 0x10000) {
    units += static_cast<char16_t>(0xD800 + ((unicode - 0x10000) >> 10));
    units += static_cast<char16_t>(0xDC00 + ((unicode - 0x10000) & 0x3FF));
  } else {
    units += static_cast<char16_t>(unicode);
  }
  return bytes::WideToUtf8(units);
}

// Empty for a null glyph or one without a Unicode value, so callers can join the result into
// labels without testing it.
std::string CharacterOf(ObjRef glyph) {
  return glyph != kNullObject && TagKnown(glyph, kTagUnicode) ? Utf8Of(TagLong(glyph, kTagUnicode)) : std::string();
}

// Places the units of a UTF-16 text; `line_ends` makes CR and LF new lines, and a character
// the font has no glyph for leaves the space of a missing glyph (else it is skipped).
void PlaceUnits(LayoutCursor& cursor, ObjRef font, const std::u16string& text, double size, bool line_ends) {
  bool first = true;
  for (char16_t unit : text) {
    // Counted before any skip or line end, so the steps add up to the text length the caller set
    // as the maximum.
    ProgressAdvance(0, 1);
    if (line_ends && (unit == u'\r' || unit == u'\n')) {
      // A text that opens with a line end still needs a placement flagged first before NewLine, so
      // a null glyph is placed for it.
      if (first) cursor.Place(kNullObject, size, {.first = true}), first = false;
      cursor.NewLine(size);
      continue;
    }
    const int32_t code = FontGetCharNumByUnicode(font, unit);
    if (code < 0 && !line_ends) continue;
    cursor.Place(GlyphAt(font, code), size, {.first = first});
    // Reached only after a placement, so skipped opening characters leave the flag for the first
    // glyph that is really placed.
    first = false;
  }
}

}  // namespace

// Two sheets in one: the selected glyphs in selection order, or the slots of the font from 0 up to
// its kTagMaxChars. An empty selection returns before any header or glyph is drawn.
void PrintCharSetCanvas(ObjRef font, double size, ObjRef selection, bool selected_only) {
  ProducerUnits units(font);
  CanvasPage page;
  if (selected_only) {
    const std::vector<ObjRef> glyphs = Selected(selection);
    if (glyphs.empty()) return;
    std::string text;
    // The limit of 255 applies to the characters named in the header; the loop below still draws
    // the whole selection.
    for (size_t i = 0; i < glyphs.size() && i < 255; ++i) text += CharacterOf(glyphs[i]);
    const HeaderValues header{.size = size, .text = text};
    DrawPageHeader(page, font, kPageSelected, header);
    LayoutCursor cursor(page, font, kPageSelected, header);
    ProgressSetMax(0, static_cast<int32_t>(glyphs.size()), true);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      cursor.Place(glyphs[i], size, {.first = i == 0});
      ProgressAdvance(0, 1);
    }
    return;
  }
  const HeaderValues header{.size = size};
  DrawPageHeader(page, font, kPageAllGlyphs, header);
  LayoutCursor cursor(page, font, kPageAllGlyphs, header);
  const int32_t count = TagLong(font, kTagMaxChars);
  ProgressSetMax(0, count, true);
  for (int32_t code = 0; code < count; ++code) {
    // Empty slots reach the cursor as null glyphs, so slot 0 carries the first flag whether or not
    // it holds a glyph.
    cursor.Place(GlyphAt(font, code), size, {.first = code == 0});
    ProgressAdvance(0, 1);
  }
}

// glyph_text is what gets laid out, while display_text goes no further than the header. Characters
// the font lacks, line ends among them, are skipped.
void PrintTextCanvas(ObjRef font, double size, const std::string& glyph_text, const std::string& display_text) {
  ProducerUnits units(font);
  CanvasPage page;
  std::u16string text = bytes::Utf8ToWide(glyph_text);
  // Cut to 1040 UTF-16 units before the progress maximum is set, so that the total matches what is
  // placed.
  if (text.size() > 1040) text.resize(1040);
  const HeaderValues header{.size = size, .text = display_text};
  ProgressSetMax(0, static_cast<int32_t>(text.size()), true);
  DrawPageHeader(page, font, kPageText, header);
  LayoutCursor cursor(page, font, kPageText, header);
  PlaceUnits(cursor, font, text, size, false);
}

// The file is read before the page is built, so a read failure is raised with nothing drawn. A
// null file returns quietly.
void PrintFileCanvas(ObjRef font, const FileRef& file, double size) {
  if (!file) return;
  ProducerUnits units(font);
  const std::string path = MFileGetPathname(*file);
  std::vector<uint8_t> bytes;
  if (!bytes::ReadWholeFile(path, &bytes)) Failure(kErrFileRead, 0);
  const std::u16string text = SampleFileUnits(bytes);
  const size_t slash = path.find_last_of('/');
  // The header shows the last path component: "/a/b.txt" gives "b.txt", and a path without a slash
  // is shown whole.
  const HeaderValues header{.size = size, .text = slash == std::string::npos ? path : path.substr(slash + 1)};
  CanvasPage page;
  ProgressSetMax(0, static_cast<int32_t>(text.size()), true);
  DrawPageHeader(page, font, kPageFile, header);
  LayoutCursor cursor(page, font, kPageFile, header);
  PlaceUnits(cursor, font, text, size, true);
}

// Draws a grid of squares, one for a code, holding the glyph on its baseline with its character,
// code, shortcut, offset and width written around it. The grid position lives in column and row,
// which the cell lambda advances after drawing.
void PrintKeyMapCanvas(ObjRef font, ObjRef selection, int radix, double size, bool selected_only, bool show_undefined) {
  ProducerUnits units(font);
  CanvasPage page;
  const HeaderValues header{.size = size};
  DrawPageHeader(page, font, kPageKeyMap, header);
  const PageBox body = page.Body();
  const double pitch = size + 27;
  // Column pitch grows with the size while rows stay 76 points high. On a 612 by 792 page at size
  // 36 the body is 594 by 698, so 594 / 63 gives 9 columns and 698 / 76 gives 9 rows. At least one
  // of both is kept for very large sizes.
  const int columns = std::max(1, static_cast<int>(std::floor(body.Width() / pitch)));
  const int rows = std::max(1, static_cast<int>(std::floor(body.Height() / 76)));
  const double s = PointsPerUnit(font, size);
  // Measured without a glyph, so the squares and baselines are the same in all cells.
  const GlyphMetrics metrics = MetricsAt(font, kNullObject, size);
  constexpr double kGap = 7.7;
  int column = 0, row = 0;
  const auto cell = [&](ObjRef glyph, int32_t code) {
    const bool data = HasData(glyph);
    // Returns before the position advances, so an omitted code leaves no gap in the grid.
    if (!data && !show_undefined) return;
    const double x = body.left + column * pitch + 36, y = body.top - row * 76 - 36;
    const double side = metrics.ascent + metrics.descent;
    const PageBox square{x + kGap, y - side, x + kGap + side, y};
    page.Stroke(square, 0.5, 0);
    double offset = 0;
    if (data) {
      Rect box{};
      CharGetBBox(glyph, &box);
      if (box.left < 0) {
        // A glyph reaching left of its origin is moved right until its left edge meets the
        // square's side: a left of -50 units at s = 0.036 shifts it 1.8 points. The arrow tells
        // the reader that it was moved.
        offset = -FixedToDouble(box.left) * s;
        // An arrow to the right, 6 points long, half-way up the square's left side.
        cairo_t* cr = page.Cairo();
        const double tip = square.left - kGap, mid = (square.top + square.bottom) / 2;
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, tip - 6, mid - 1, 3, 2);
        cairo_move_to(cr, tip - 3, mid - 3), cairo_line_to(cr, tip, mid), cairo_line_to(cr, tip - 3, mid + 3);
        cairo_close_path(cr);
        cairo_fill(cr);
      }
      const double advance_x = square.left + MetricsAt(font, glyph, size).advance + offset;
      // The advance mark is shifted along with the glyph and left out when it would fall on or
      // outside the square's sides.
      if (advance_x > square.left && advance_x < square.right) page.Line(advance_x, square.bottom, advance_x, square.top, 0.5, 0);
    }
    page.Line(square.left, square.bottom + metrics.descent, square.right, square.bottom + metrics.descent, 0.5, 0);
    if (data) {
      cairo_t* cr = page.Cairo();
      cairo_save(cr);
      // Cuts the glyph at the square's sides but lets it run past top and bottom, from the page's
      // lower edge up to the header band, which it must not overdraw.
      cairo_rectangle(cr, square.left, body.bottom - 9, side, page.Header().bottom - body.bottom + 9);
      cairo_clip(cr);
      DrawGlyphAt(page, font, glyph, square.left + offset, square.bottom + metrics.descent, size, true);
      cairo_restore(cr);
    } else {
      page.Fill(square, 0.5);
    }
    const std::string number = ui::framework::NumberToText(code, radix);
    if (data) {
      char shortcut[26] = {};
      app::documents::FormatShortcutText(glyph, code, shortcut, sizeof shortcut);
      page.Text(" " + CharacterOf(glyph) + " (" + number + ") " + shortcut, square.left, square.bottom - kGap, 7);
      Rect box{};
      CharGetBBox(glyph, &box);
      char text[48];
      // The values are cut to whole numbers towards zero, and snprintf shortens a long translated
      // label to fit the buffer.
      std::snprintf(text, sizeof text, "%s %d", Localized("Offset:").c_str(),
                    static_cast<int>(FixedToDouble(FontToInternalUnits(box.left))));
      page.Text(text, square.left - 2, square.bottom, 7, 90);
      std::snprintf(text, sizeof text, "%s %d", Localized("Width:").c_str(),
                    static_cast<int>(FixedToDouble(FontToInternalUnits(TagReal(glyph, kTagWidth)))));
      page.Text(text, square.right + kGap, square.bottom, 7, 90);
    } else {
      page.Text(number + " " + Localized("Undefined"), square.left, square.bottom - kGap, 7);
    }
    // Carries like a counter: column into row, row into page. The same CanvasPage goes on after
    // PrintNextPage, but its header has to be drawn again.
    if (++column < columns) return;
    column = 0;
    if (++row < rows) return;
    row = 0;
    PrintNextPage();
    DrawPageHeader(page, font, kPageKeyMap, header);
  };
  if (selected_only) {
    const std::vector<ObjRef> glyphs = Selected(selection);
    ProgressSetMax(0, static_cast<int32_t>(glyphs.size()), true);
    for (ObjRef g : glyphs) {
      // A selected glyph brings its own code, as its place in the selection says nothing about it.
      cell(g, TagLong(g, kTagCharNum));
      ProgressAdvance(0, 1);
    }
    return;
  }
  const int32_t count = TagLong(font, kTagMaxChars);
  ProgressSetMax(0, count, true);
  for (int32_t code = 0; code < count; ++code) {
    cell(GlyphAt(font, code), code);
    ProgressAdvance(0, 1);
  }
}

// Lists the pairs four columns to a page, or in a single column with the kerned pair drawn beside
// its numbers when with_font is set.
void PrintKerningCanvas(ObjRef font, bool with_font, double size) {
  ProducerUnits units(font);
  CanvasPage page;
  const HeaderValues header{};
  const PageBox body = page.Body();
  const double column_width = body.Width() / 4;
  const double row_height = with_font ? 1.1 * size : 1.1 * 9;
  const int columns = with_font ? 1 : 4;
  // One row height is set aside for the column headings. With a 698 point body and 9.9 point rows,
  // 688.1 / 9.9 gives 69 rows, so four columns hold 276 pairs.
  const int rows = std::max(1, static_cast<int>(std::floor((body.Height() - row_height) / row_height)));
  const ObjRef pairs = TagObjectIfKnown(font, kTagKernPairs);
  DrawPageHeader(page, font, kPageKerning, header);
  int16_t left = 0;
  uint16_t right = 0;
  bool more = pairs != kNullObject && GetFirstPair(pairs, &left, &right);
  if (!more) {
    page.Text(Localized("No kerning pairs in this font"), body.left, body.top - 2 * row_height, 9);
    return;
  }
  const double em = FixedToDouble(TagReal(font, kTagEm));
  const double s = PointsPerUnit(font, size);
  ProgressSetMax(0, DictGetCount(pairs), true);
  // All three loops stop when more turns false, and a new page is begun only while a pair is
  // waiting, so a list that exactly fills a page adds no blank one.
  for (bool first_page = true; more; first_page = false) {
    if (!first_page) {
      PrintNextPage();
      DrawPageHeader(page, font, kPageKerning, header);
    }
    for (int column = 0; column < columns && more; ++column) {
      const double cl = body.left + column * column_width, top = body.top;
      if (with_font) page.Stroke(body, 0, 0.5);
      page.Stroke({cl, body.bottom, cl + column_width, top}, 0, 0.5);
      page.Line(with_font ? body.right : cl + column_width, top - 9.9 - 1, cl, top - 9.9 - 1, 0, 0.5);
      page.Text(Localized("Pair"), cl + 9, top - 9.9 + 1, 9);
      page.Text(Localized("Units"), cl + 54, top - 9.9 + 1, 9);
      page.Text(Localized("% of em"), cl + 99, top - 9.9 + 1, 9);
      if (with_font) page.Text(Localized("Example of kerned pair"), body.left + column_width + 36, top - 9.9 + 1, 9);
      for (int row = 0; row < rows && more; ++row) {
        const double value = FixedToDouble(GetPair(pairs, left, right));
        // Baselines start below the heading, whose height is 9.9 whatever the row height: with 9.9
        // point rows the first is 19.8 below the top.
        const double y = top - (row + 1) * row_height - 9.9;
        const ObjRef lg = GlyphAt(font, left), rg = GlyphAt(font, right);
        char text[64];
        std::snprintf(text, sizeof text, "%s%s", CharacterOf(lg).c_str(), CharacterOf(rg).c_str());
        page.Text(text, cl + 9, y, 9);
        std::snprintf(text, sizeof text, "%.3f", value);
        page.Text(text, cl + 9 + 45, y, 9);
        // A value of -50 in an em of 1000 prints -5.000; an em of zero prints 0.000 instead of
        // dividing by it.
        std::snprintf(text, sizeof text, "%.3f", em > 0 ? value * 100 / em : 0.0);
        page.Text(text, cl + 9 + 90, y, 9);
        if (with_font) {
          const double x = body.left + column_width + 36;
          DrawGlyphAt(page, font, lg, x, y, size, true);
          // The right glyph starts at the left one's advance plus the kerning: with s = 0.036, an
          // advance of 21.6 points and a value of -80 put it 18.72 points along.
          DrawGlyphAt(page, font, rg, x + MetricsAt(font, lg, size).advance + value * s, y, size, true);
        }
        ProgressAdvance(0, 1);
        // Overwrites left and right, so it has to follow all uses of the current pair.
        more = GetNextPair(pairs, &left, &right);
      }
    }
  }
}

// A code without a glyph returns before a page is built. Mode 1 lets the cursor lay out a falling
// series of sizes; the other modes draw one centred glyph as large as the body allows.
void PrintGlyphCanvas(ObjRef font, int32_t code, int mode) {
  const ObjRef glyph = GlyphAt(font, code);
  if (glyph == kNullObject) return;
  ProducerUnits units(font);
  CanvasPage page;
  const PageBox body = page.Body();
  if (mode == 1) {
    static constexpr double kSizes[] = {288, 216, 144, 96, 74, 60, 48, 36, 28, 24, 20, 18, 16, 14, 12, 11, 10, 9, 8, 7, 6, 5, 4};
    const HeaderValues header{.glyph = glyph, .code = code};
    DrawPageHeader(page, font, kPageGlyph, header);
    LayoutCursor cursor(page, font, kPageGlyph, header);
    ProgressSetMax(0, static_cast<int32_t>(std::size(kSizes)), true);
    bool first = true;
    for (double size : kSizes) {
      cursor.Place(glyph, size, {.first = first});
      first = false;
      ProgressAdvance(0, 1);
    }
    return;
  }
  const bool points = mode >= 2;
  double size = 576;
  // Measures the box at 576 points and scales it to fit, keeping 5% spare. A 400 by 500 box in a
  // 594 by 698 body allows 855.4 by width and 804.1 by height, so the size is 0.95 × 804.1, about
  // 764. An empty box keeps 576.
  if (const auto box = GlyphBoxAt(font, glyph, 576, points); box && box->Width() > 0 && box->Height() > 0) {
    size = 0.95 * std::min(576 * body.Width() / box->Width(), 576 * body.Height() / box->Height());
  }
  const HeaderValues header{.glyph = glyph, .code = code, .size = size};
  DrawPageHeader(page, font, kPageGlyph, header);
  LayoutCursor cursor(page, font, kPageGlyph, header);
  cursor.Place(glyph, size, {.first = true, .show_points = points, .coordinates = mode == 3, .centre = true});
}

}  // namespace generate
