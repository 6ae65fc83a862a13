// DrawText: formatted text in a rectangle — prefix characters, tab expansion, lines and word
// wrap, ellipses at the end, at a word or in the middle of a path, alignment, and measuring.
#include <algorithm>
#include <cstring>

#include "bytes/utf.h"
#include "winapi/detail/fonts.h"
#include "winapi/gdi.h"

using namespace winapi::detail;

namespace {

// Lays out text inside a rectangle and then either measures it or draws it through ExtTextOutW.
// The 8-bit entry points convert UTF-8 to UTF-16 and call the wide ones, which meet in
// DrawTextCore. There the text passes through fixed stages as Line values: prefix marks go first,
// then come line breaks, wrapping and ellipses, so widths are taken on what will be shown. One
// Layout built from the context's selected font does the measuring for wrapping, shortening,
// alignment and drawing, which keeps them in agreement.
constexpr char16_t kEllipsis[] = u"...";

// The two members must have equal length: slicing cuts both at the same indices, and the drawing
// loop reads underline[i] for each unit of text.
struct Line {
  std::u16string text;
  std::vector<bool> underline;  // per unit: the mnemonic underline
};

// Borrows the context and its font by reference, so it must not outlive them; DrawTextCore keeps
// one for the length of a call.
class Layout {
 public:
  Layout(DeviceContext& dc, UINT format, int tabChars) : dc_(dc), font_(SelectedFont(dc)), format_(format) {
    const FontMetrics& m = font_.metrics();
    // At least 1, because Width divides by it. Eight characters of average width 7 give stops
    // every 56 pixels.
    tabWidth_ = std::max(1, tabChars * std::max(1, m.averageWidth));
  }

  // Width of a text from a line's start (tabs go to the next stop when expanded).
  int Width(std::u16string_view text) const {
    int x = 0;
    for (std::size_t i = 0; i < text.size();) {
      // The decoder advances i past the code point; the loop has no increment of its own.
      const char32_t cp = bytes::DecodeUtf16(text, i);
      // With stops every 56, a tab at x = 60 goes to (60 / 56 + 1) * 56 = 112, and one exactly at
      // 56 also moves on to 112. Positions count from the start of the string passed in, so a
      // piece after a tab must be measured together with all that precedes it.
      if (cp == u'\t' && (format_ & DT_EXPANDTABS)) x = (x / tabWidth_ + 1) * tabWidth_;
      else x += font_.Glyph(cp).advance + dc_.settings.textCharacterExtra;
    }
    return x;
  }
  int tabWidth() const { return tabWidth_; }
  const FontMetrics& metrics() const { return font_.metrics(); }

 private:
  DeviceContext& dc_;
  // The font selected when the text is laid out, which drawing it does not change.
  FontInstance& font_;
  UINT format_;
  int tabWidth_;
};

// Removes the prefix marks: "&x" underlines x, "&&" is one "&".
Line StripPrefixes(std::u16string_view text, bool hide) {
  Line out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      out.text.push_back(text[i]);
      // "&File" becomes "File" with F underlined, and "a&&b" becomes "a&b" with no underline. When
      // hiding, the marks still go but no unit is flagged.
      out.underline.push_back(!hide && text[i] != u'&');
      continue;
    }
    // Only a mark at the very end gets here; it has nothing to underline and is dropped.
    if (text[i] == u'&') continue;
    out.text.push_back(text[i]);
    out.underline.push_back(false);
  }
  return out;
}

// Takes the half-open range [from, to), which must lie within the line.
Line Slice(const Line& l, std::size_t from, std::size_t to) {
  Line out;
  out.text = l.text.substr(from, to - from);
  out.underline.assign(l.underline.begin() + static_cast<std::ptrdiff_t>(from),
                       l.underline.begin() + static_cast<std::ptrdiff_t>(to));
  return out;
}

// Lines at CR, LF and CR LF.
std::vector<Line> SplitLines(const Line& all) {
  std::vector<Line> out;
  std::size_t start = 0;
  // Runs one step past the last unit so that the final line is pushed too. Empty text gives one
  // empty line, and "a\n" gives "a" and an empty line.
  for (std::size_t i = 0; i <= all.text.size(); ++i) {
    if (i == all.text.size() || all.text[i] == u'\r' || all.text[i] == u'\n') {
      out.push_back(Slice(all, start, i));
      if (i + 1 < all.text.size() && all.text[i] == u'\r' && all.text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  return out;
}

// Greedy wrap at spaces; a word wider than the line is broken between characters only for
// edit controls.
std::vector<Line> Wrap(const Line& line, int width, const Layout& layout, bool breakWords) {
  std::vector<Line> out;
  const std::u16string& t = line.text;
  std::size_t start = 0;
  while (start < t.size()) {
    std::size_t end = start, lastBreak = std::string::npos;
    while (end < t.size()) {
      // A high surrogate takes the following unit along, so the measured prefix does not end
      // inside a pair.
      const std::size_t next = end + 1 + ((t[end] >= 0xD800 && t[end] <= 0xDBFF && end + 1 < t.size()) ? 1 : 0);
      if (t[end] == u' ') lastBreak = end;
      // A space never overflows the line; it may hang past the edge and is trimmed below. With
      // 10-pixel characters and a width of 50, "aa bb cc" overflows at the first c, and the last
      // break is the space after "bb".
      if (layout.Width(std::u16string_view(t).substr(start, next - start)) > width && t[end] != u' ') {
        break;
      }
      end = next;
    }
    if (end >= t.size()) {
      out.push_back(Slice(line, start, t.size()));
      break;
    }
    std::size_t cut;
    // A space at the very start does not count as a break, since cutting there would give an empty
    // line. Without a usable space, breakWords cuts at the overflow but takes at least one unit,
    // so the loop advances even if the first character is too wide.
    if (lastBreak != std::string::npos && lastBreak > start) cut = lastBreak;
    else if (breakWords) cut = std::max(end, start + 1);
    else {
      // The long word stays whole on its own line.
      cut = end;
      while (cut < t.size() && t[cut] != u' ') ++cut;
    }
    // Spaces around the cut belong to neither line: they are trimmed from the end of this one and
    // skipped before the next.
    std::size_t drop = cut;
    while (drop > start && t[drop - 1] == u' ') --drop;
    out.push_back(Slice(line, start, drop));
    start = cut;
    while (start < t.size() && t[start] == u' ') ++start;
  }
  // An empty line never enters the loop, yet must still take up one line of height.
  if (out.empty()) out.push_back(Line{});
  return out;
}

// The longest prefix of `l` that fits with the ellipsis after it.
Line EndEllipsis(const Line& l, int width, const Layout& layout, bool atWord) {
  if (layout.Width(l.text) <= width) return l;
  // With 10-pixel letters, 5-pixel dots and a width of 60, "abcdefgh" keeps four letters: 40 + 15
  // fits, 50 + 15 does not. At zero the ellipsis stands alone, even if it is too wide.
  std::size_t keep = l.text.size();
  while (keep > 0 && layout.Width(l.text.substr(0, keep) + kEllipsis) > width) --keep;
  if (atWord) {
    // The search includes position keep itself, so a word ending exactly there stays whole. For
    // "one two six", keep = 6 falls back to 3 and gives "one...". Without a space the cut stays
    // between characters.
    const std::size_t space = l.text.rfind(u' ', keep);
    if (space != std::u16string::npos && space > 0 && keep < l.text.size()) keep = space;
  }
  Line out = Slice(l, 0, keep);
  out.text += kEllipsis;
  out.underline.resize(out.text.size(), false);
  return out;
}

// Keeps the last path element and as much of the start as fits, the ellipsis between.
Line PathEllipsis(const Line& l, int width, const Layout& layout) {
  if (layout.Width(l.text) <= width) return l;
  const std::size_t slash = l.text.find_last_of(u"\\/");
  // The tail includes its separator: "docs/old/a.txt" may become "docs.../a.txt". With no
  // separator the tail is empty and the ellipsis ends the text. The tail itself is never
  // shortened, so the result can still exceed the width.
  const std::size_t tailAt = slash == std::u16string::npos ? l.text.size() : slash;
  const std::u16string tail = l.text.substr(tailAt);
  std::size_t keep = tailAt;
  while (keep > 0 && layout.Width(l.text.substr(0, keep) + kEllipsis + tail) > width) --keep;
  Line out;
  out.text = l.text.substr(0, keep) + kEllipsis + tail;
  out.underline.assign(out.text.size(), false);
  return out;
}

int DrawTextCore(HDC hdc, std::u16string_view text, RECT* rect, UINT format, int leftMargin, int rightMargin,
                 std::u16string* modified) {
  auto dc = FindDC(hdc);
  if (!dc || rect == nullptr) return 0;
  int tabChars = 8;
  if (format & DT_TABSTOP) {
    tabChars = static_cast<int>((format >> 8) & 0xFF);
    // These bits must be cleared before the flags are tested below: a tab length of 4 would
    // otherwise read as DT_CALCRECT (0x400).
    format &= ~0xFF00u;  // the high byte carries the tab length instead of those flags
    if (tabChars == 0) tabChars = 8;
  }
  const Layout layout(*dc, format, tabChars);
  const FontMetrics& m = layout.metrics();
  const int lineHeight = m.ascent + m.descent + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
  const int left = rect->left + leftMargin, right = rect->right - rightMargin;
  const int width = right - left;

  Line all = (format & DT_NOPREFIX) ? Line{std::u16string(text), std::vector<bool>(text.size(), false)}
                                          : StripPrefixes(text, (format & DT_HIDEPREFIX) != 0);
  std::vector<Line> lines;
  // A single line skips both splitting and wrapping, so CR and LF stay in the text and
  // DT_WORDBREAK has no effect.
  if (format & DT_SINGLELINE) {
    lines.push_back(std::move(all));
  } else {
    for (const Line& l : SplitLines(all)) {
      if (format & DT_WORDBREAK) {
        for (Line& w : Wrap(l, width, layout, (format & DT_EDITCONTROL) != 0)) lines.push_back(std::move(w));
      } else {
        lines.push_back(l);
      }
    }
  }
  for (Line& l : lines) {
    if (format & DT_PATH_ELLIPSIS) l = PathEllipsis(l, width, layout);
    else if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) l = EndEllipsis(l, width, layout, (format & DT_WORD_ELLIPSIS) != 0);
  }
  if (modified != nullptr && (format & DT_MODIFYSTRING) && lines.size() == 1) *modified = lines[0].text;

  int widest = 0;
  for (const Line& l : lines) widest = std::max(widest, layout.Width(l.text));
  const int total = lineHeight * static_cast<int>(lines.size());
  int top = rect->top;
  if (format & DT_SINGLELINE) {
    // A 16-pixel line in a 30-pixel rectangle starts 7 pixels down; in a 10-pixel one it starts 3
    // pixels above the top.
    if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) top = rect->bottom - lineHeight;
  }
  // Measuring returns before any drawing and moves only the right and bottom edges. The width is
  // that of the widest line after wrapping and shortening, plus both margins.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + leftMargin + widest + rightMargin;
    rect->bottom = rect->top + total;
    return total;
  }

  // Draws each line, tab-separated pieces at their stops, clipped to the rectangle.
  const UINT oldAlign = SetTextAlign(hdc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  const RECT clip = *rect;
  const UINT clipFlag = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  HBRUSH underlineBrush = nullptr;  // made at the first mnemonic underline
  int y = top;
  for (const Line& l : lines) {
    const int lw = layout.Width(l.text);
    int x = left;
    if (format & DT_CENTER) x = left + (width - lw) / 2;
    else if (format & DT_RIGHT) x = right - lw;
    std::size_t start = 0;
    // The bound is inclusive, so an empty line still makes one zero-length call. A piece that
    // reaches the end sets start to size + 1, which ends the loop.
    while (start <= l.text.size()) {
      std::size_t end = (format & DT_EXPANDTABS) ? l.text.find(u'\t', start) : std::u16string::npos;
      if (end == std::u16string::npos) end = l.text.size();
      // Measured from the line's start so that tabs land on their stops: with stops every 56, the
      // b of "a\tb" is drawn at x + 56.
      const int at = x + layout.Width(std::u16string_view(l.text).substr(0, start));
      ExtTextOutW(hdc, at, y, clipFlag, &clip, l.text.data() + start, static_cast<UINT>(end - start), nullptr);
      start = end + 1;
    }
    for (std::size_t i = 0; i < l.text.size(); ++i) {
      if (!l.underline[i]) continue;
      const int x0 = x + layout.Width(std::u16string_view(l.text).substr(0, i));
      const int x1 = x + layout.Width(std::u16string_view(l.text).substr(0, i + 1));
      const RECT bar{x0, y + m.ascent + 1, x1, y + m.ascent + 2};
      RECT shown;
      // FillRect is given no clip rectangle, so the bar is cut to the visible part here, unless
      // clipping is off.
      if (IntersectRect(&shown, &bar, &clip) || (format & DT_NOCLIP)) {
        if (underlineBrush == nullptr) underlineBrush = CreateSolidBrush(GetTextColor(hdc));
        FillRect(hdc, (format & DT_NOCLIP) ? &bar : &shown, underlineBrush);
      }
    }
    y += lineHeight;
  }
  if (underlineBrush != nullptr) DeleteObject(underlineBrush);
  SetTextAlign(hdc, oldAlign);
  // For aligned text the result runs from the rectangle's top to the text's bottom: an offset of 7
  // and a height of 16 return 23.
  if (format & (DT_VCENTER | DT_BOTTOM)) return top - rect->top + total;
  return total;
}

std::u16string_view Units(LPCWSTR text, int count) {
  if (text == nullptr) return {};
  // A negative count means the text ends at its terminator. The view borrows the caller's buffer
  // in both cases.
  if (count >= 0) return {text, static_cast<std::size_t>(count)};
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return {text, n};
}

}  // namespace

int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT* rect, UINT format) {
  // The text is const here, so the request to modify it is removed.
  return DrawTextCore(hdc, Units(text, count), rect, format & ~DT_MODIFYSTRING, 0, 0, nullptr);
}

int DrawTextExW(HDC hdc, LPWSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params) {
  const int left = params != nullptr ? params->iLeftMargin : 0;
  const int right = params != nullptr ? params->iRightMargin : 0;
  if (params != nullptr && params->iTabLength > 0) {
    // The length is capped at 255 because DrawTextCore reads it back from a single byte.
    format = (format & ~0xFF00u) | DT_TABSTOP | (static_cast<UINT>(std::min(params->iTabLength, 255)) << 8);
  }
  const std::u16string_view units = Units(text, count);
  std::u16string modified;
  const int height = DrawTextCore(hdc, units, rect, format, left, right, &modified);
  // The shortened text goes back into the caller's buffer, which must hold four more units.
  if ((format & DT_MODIFYSTRING) && text != nullptr && !modified.empty()) {
    const std::size_t room = units.size() + 4;
    // One unit of the room is held back for the terminator: ten units of input allow at most
    // thirteen back.
    const std::size_t n = std::min(modified.size(), room - 1);
    std::copy_n(modified.begin(), n, text);
    text[n] = 0;
  }
  if (params != nullptr) params->uiLengthDrawn = static_cast<UINT>(units.size());
  return height;
}

int DrawTextA(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
  if (text == nullptr) return 0;
  const std::size_t n = count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
  const std::u16string wide = bytes::Utf8ToUtf16(std::string_view(text, n));
  // The count passed on is that of the converted units, which differs from the byte count for text
  // outside ASCII.
  return DrawTextW(hdc, wide.c_str(), static_cast<int>(wide.size()), rect, format);
}

int DrawTextExA(HDC hdc, LPSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params) {
  if (text == nullptr) return 0;
  const std::size_t n = count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
  std::u16string wide = bytes::Utf8ToUtf16(std::string_view(text, n));
  // Room for the four units DrawTextExW may add and a terminator; the call below subtracts the 5
  // again to pass the real length.
  wide.resize(wide.size() + 5, 0);
  const int height = DrawTextExW(hdc, wide.data(), static_cast<int>(wide.size() - 5), rect, format, params);
  if (format & DT_MODIFYSTRING) {
    // Going through c_str stops at the first zero, which leaves the padding out.
    std::string back = bytes::Utf16ToUtf8(std::u16string_view(wide.c_str()));
    bytes::TruncateUtf8(back, n + 4);
    std::memcpy(text, back.c_str(), back.size() + 1);
  }
  return height;
}
