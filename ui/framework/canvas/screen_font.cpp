/*
 * Keeps font and dash objects as handle blocks with fields at fixed byte offsets, and measures and
 * draws text with GDI fonts made for each call and deleted afterwards. A font object stores its
 * matrix, from which the size is taken, but no face name: the face is shared state, so making a
 * font under another name changes what existing fonts draw with. Measuring and drawing need a
 * focused canvas with a device context. The message functions near the top unpack their arguments
 * and call the public functions further down.
 */
#include "ui/framework/canvas/screen_font.h"

#include <cmath>
#include <cstring>

#include "bytes/utf.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/canvas/canvas.h"
#include "winapi/gdi.h"

namespace ui::framework {
namespace {

// The first two bytes of a block hold the class number, so fields start at 2. That leaves 28 bytes
// for the font matrix before the ascent at 30.
constexpr int32_t kMatrixOffset = 2, kAscentOffset = 30, kDescentOffset = 34, kFontSize = 38;
constexpr int32_t kDashOffsetOffset = 2, kDashCountOffset = 6, kDashLengthsOffset = 8;
constexpr const char* kStartFace = "Arial";

// `face` is what new GDI fonts are created with, `fallback` what DefaultMFont turns to when that
// face cannot be created, and `defaultFont` the retained default, null until first asked for.
struct FontState {
  std::string face = kStartFace;
  std::string fallback = kStartFace;
  ObjRef defaultFont = kNullObject;
};
FontState& ScreenFontState() {
  static FontState state;
  return state;
}

ObjRef NewObject(ClassId cls, int32_t size) {
  const ObjRef obj = NewHandle(size);
  SetHandleClass(obj, cls);
  std::memcpy(HandleData(obj), &cls, 2);
  return obj;
}

float AsFloat(int32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// The font's size as an integer: a float coefficient truncated, a fixed one rounded.
int32_t SizeOf(const XformRecord& m) {
  // A float 12.9 gives 12, while a fixed 12.9 gives 13.
  return (m.flags & kXformFloat) ? int32_t(std::trunc(AsFloat(m.a))) : FixedRound(m.a);
}

std::shared_ptr<Canvas> Focused() { return std::dynamic_pointer_cast<Canvas>(graphics::GGetCanvas()); }

// The caller owns the returned font and deletes it after selecting the previous one back.
HFONT MakeGdiFont(ObjRef font, DWORD charSet) {
  XformRecord m{};
  graphics::GGetMatrix(m);
  // Escapement counts tenths of a degree, so text is either level or turned by a quarter. Any
  // nonzero off-diagonal term in the graphics matrix selects the turn, whatever its actual angle.
  const int escapement = (m.b != 0 || m.c != 0) ? -900 : 0;
  return CreateFontA(MFontGdiHeight(font), 0, escapement, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     charSet, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, ScreenFontState().face.c_str());
}

// --- messages --------------------------------------------------------------------------------

intptr_t FontNew(uint32_t, MessageArgs) { return NewMFont(); }
intptr_t FontMake(uint32_t, MessageArgs a) { return MakeMFont(a.Ptr<const char>(0) ? a.Ptr<const char>(0) : ""); }
intptr_t FontMakeStyle(uint32_t, MessageArgs) { return NewMFont(); }
intptr_t FontDefault(uint32_t, MessageArgs) { return DefaultMFont(); }
intptr_t FontFind(uint32_t, MessageArgs a) { return FindMFont(a.Ptr<const char>(0) ? a.Ptr<const char>(0) : ""); }
intptr_t FontFindStyle(uint32_t, MessageArgs) { return NewMFont(); }
intptr_t FontGetMatrix(uint32_t self, MessageArgs a) {
  if (XformRecord* out = a.Ptr<XformRecord>(0)) *out = MFontMatrix(self);
  return 0;
}
intptr_t FontSetMatrix(uint32_t self, MessageArgs a) {
  if (const XformRecord* m = a.Ptr<const XformRecord>(0)) MFontSetMatrix(self, *m);
  return 0;
}
intptr_t FontAscent(uint32_t self, MessageArgs) { return LoadInstanceI32(self, kAscentOffset); }
intptr_t FontDescent(uint32_t self, MessageArgs) { return LoadInstanceI32(self, kDescentOffset); }
intptr_t Zero(uint32_t, MessageArgs) { return 0; }
// The length is read as 16 bits; zero or less means the text runs to its terminator. The view
// borrows the argument's memory, and a null text gives an empty view.
std::string_view TextArg(MessageArgs a, size_t lengthIndex, size_t textIndex) {
  const char* text = a.Ptr<const char>(textIndex);
  if (!text) return {};
  int len = int16_t(a.Int(lengthIndex));
  if (len <= 0) len = int(std::strlen(text));
  return std::string_view(text, size_t(len));
}
intptr_t FontStringWidth(uint32_t self, MessageArgs a) {
  // Unlike TextArg, a length of zero or less counts here as no text and gives width 0.
  const Fixed w = int16_t(a.Int(0)) > 0 && a.Ptr<const char>(1)
                      ? MFontStringWidth(self, std::string_view(a.Ptr<const char>(1), size_t(int16_t(a.Int(0)))))
                      : 0;
  if (FixedPoint* out = a.Ptr<FixedPoint>(2)) *out = FixedPoint{w, 0};
  return w;
}
// font, extra x, extra y, character, x, y, length, text
intptr_t FontShow(uint32_t self, MessageArgs a) {
  MFontAWidthShow(self, a.Int(3), a.Int(4), TextArg(a, 5, 6));
  return 0;
}
intptr_t FontStroke(uint32_t self, MessageArgs a) {
  graphics::GSave();
  FixedPoint after{};
  WithCleanupOnFailure(
      [&] {
        MFontAWidthShow(self, a.Int(3), a.Int(4), TextArg(a, 5, 6));
        // The point reached by the text must be read before the restore, which brings back the
        // earlier current point. It is in device coordinates, so it goes through the inverse
        // matrix before GMoveTo.
        graphics::GGetCurrentPoint(after);
      },
      [] { graphics::GRestore(); });
  graphics::GRestore();
  FixedPoint user{};
  graphics::GITransformPoint(after.x, after.y, user);
  graphics::GMoveTo(user.x, user.y);
  return 0;
}

intptr_t DashNew(uint32_t, MessageArgs a) { return NewMDash(int16_t(a.Int(0)), a.Ptr<const Fixed>(1), a.Int(2)); }
intptr_t DashCount(uint32_t self, MessageArgs) { return MDashCount(self); }
intptr_t DashLength(uint32_t self, MessageArgs a) { return MDashLength(self, int16_t(a.Int(0))); }
intptr_t DashOffset(uint32_t self, MessageArgs) { return MDashOffset(self); }

}  // namespace

const std::string& ScreenFaceName() {
  return ScreenFontState().face;
}

void ResetScreenFonts() {
  FontState& s = ScreenFontState();
  // The default font may already have been disposed of elsewhere, so the handle is checked before
  // it is released.
  if (s.defaultFont && IsLiveHandle(s.defaultFont)) DisposeHandle(s.defaultFont);
  s = FontState();
}

ObjRef NewMFont() {
  const ObjRef font = NewObject(kClassMFont, kFontSize);
  MFontSetMatrix(font, IdentityXform);
  return font;
}

ObjRef MakeMFont(std::string_view name) {
  const ObjRef font = NewMFont();
  // An empty name keeps the current face. A longer name is cut to leave room for a terminator
  // within kFaceNameBytes.
  if (!name.empty() && name != ScreenFontState().face)
    ScreenFontState().face = std::string(name.substr(0, kFaceNameBytes - 1));
  return font;
}

// The first call tries out the shared face by creating a GDI font, switches to the fallback if
// that fails, and raises a failure if both do. The trial font is deleted at once; the retained
// object is what later calls return. A negative height such as −12 asks GDI for character height
// rather than cell height.
ObjRef DefaultMFont() {
  FontState& s = ScreenFontState();
  if (!s.defaultFont) {
    HFONT probe = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, s.face.c_str());
    if (!probe) {
      s.face = s.fallback;
      probe = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, s.face.c_str());
    }
    if (!probe) Failure(kErrNoScreenFont, 0);
    DeleteObject(probe);
    s.defaultFont = Retain(MakeMFont(s.face));
  }
  return s.defaultFont;
}

ObjRef FindMFont(std::string_view name) {
  const ObjRef font = MakeMFont(name);
  return font ? font : DefaultMFont();
}

XformRecord MFontMatrix(ObjRef font) {
  XformRecord m;
  // The matrix begins at byte 2, which need not be aligned for its fields, so it is copied out
  // rather than read in place.
  std::memcpy(&m, HandleData(font) + kMatrixOffset, sizeof m);
  return m;
}

void MFontSetMatrix(ObjRef font, const XformRecord& m) { std::memcpy(HandleData(font) + kMatrixOffset, &m, sizeof m); }

int MFontGdiHeight(ObjRef font) {
  const auto canvas = Focused();
  const double k = canvas ? std::abs(FixedToDouble(canvas->scale.y)) : 1.0;
  return int(std::trunc(-double(SizeOf(MFontMatrix(font))) * k));
}

Fixed MFontStringWidth(ObjRef font, std::string_view text) {
  const auto canvas = Focused();
  if (text.empty() || !canvas || !canvas->Dc()) return 0;
  HDC dc = canvas->Dc();
  HFONT made = MakeGdiFont(font, ANSI_CHARSET);
  HGDIOBJ previous = SelectObject(dc, made);
  RECT r{0, 0, 0, 0};
  // DT_CALCRECT only enlarges the rectangle and draws nothing; as its left edge is 0, the right
  // edge is the width in pixels.
  DrawTextA(dc, text.data(), int(text.size()), &r, DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, previous);
  DeleteObject(made);
  XformRecord m{};
  graphics::GGetMatrix(m);
  // Dividing by the matrix's horizontal scale turns pixels into user units: 30 pixels at 1.5
  // become 20. A zero fixed coefficient gives 0 instead of a division by zero.
  if (m.flags & kXformFloat) return DoubleToFixed(r.right / double(AsFloat(m.a)));
  return m.a ? FixedDivide(r.right << 16, m.a) : 0;
}

// Draws with the baseline at the given point, rounded to pixels, and leaves the background
// untouched. Alignment, background mode and font are put back afterwards. Without a device context
// it does nothing.
void MFontAWidthShow(ObjRef font, Fixed x, Fixed y, std::string_view text) {
  const auto canvas = Focused();
  if (!canvas || !canvas->Dc()) return;
  HDC dc = canvas->Dc();
  HFONT made = MakeGdiFont(font, DEFAULT_CHARSET);
  HGDIOBJ previous = SelectObject(dc, made);
  const UINT align = SetTextAlign(dc, TA_BASELINE);
  const int mode = SetBkMode(dc, TRANSPARENT);
  if (!text.empty()) {
    // The text up to its terminator, as Unicode when it is valid UTF-8 that fits.
    const std::string_view upToZero = text.substr(0, std::min(text.size(), text.find('\0')));
    std::u16string wide;
    if (bytes::IsValidUtf8(upToZero)) wide = bytes::Utf8ToUtf16(upToZero);
    // Invalid UTF-8, an empty conversion, or text too long for the unit limit with its terminator
    // goes out as bytes instead, in full and including anything after a zero byte.
    if (wide.empty() || wide.size() + 1 > size_t(kWideTextUnits)) {
      TextOutA(dc, FixedRound(x), FixedRound(y), text.data(), int(text.size()));
    } else {
      TextOutW(dc, FixedRound(x), FixedRound(y), wide.c_str(), int(wide.size()));
    }
  }
  SetBkMode(dc, mode);
  SetTextAlign(dc, align);
  SelectObject(dc, previous);
  DeleteObject(made);
}

// The block grows with the count: three lengths take 8 + 12 = 20 bytes. A negative count is
// treated as zero, and with null lengths only the offset and count are written.
ObjRef NewMDash(int16_t count, const Fixed* lengths, Fixed offset) {
  if (count < 0) count = 0;
  const ObjRef dash = NewObject(kClassMDash, kDashLengthsOffset + 4 * count);
  StoreInstanceI32(dash, kDashOffsetOffset, offset);
  std::memcpy(HandleData(dash) + kDashCountOffset, &count, 2);
  if (lengths) std::memcpy(HandleData(dash) + kDashLengthsOffset, lengths, size_t(count) * 4);
  return dash;
}

int16_t MDashCount(ObjRef dash) {
  int16_t n;
  std::memcpy(&n, HandleData(dash) + kDashCountOffset, 2);
  return n;
}

Fixed MDashLength(ObjRef dash, int16_t index) {
  // An index outside the stored count gives 0, so no bytes past the block are read.
  if (index < 0 || index >= MDashCount(dash)) return 0;
  return LoadInstanceI32(dash, kDashLengthsOffset + 4 * index);
}

Fixed MDashOffset(ObjRef dash) { return LoadInstanceI32(dash, kDashOffsetOffset); }

void InstallScreenFontMethods() {
  DefineMethod(kClassMFont, kMsgNew, FontNew);
  DefineMethod(kClassMFont, kMsgDefaultMFont, FontDefault);
  DefineMethod(kClassMFont, kMsgFindMFont, FontFind);
  DefineMethod(kClassMFont, kMsgFindMFontStyle, FontFindStyle);
  DefineMethod(kClassMFont, kMsgMakeMFont, FontMake);
  DefineMethod(kClassMFont, kMsgMakeMFontStyle, FontMakeStyle);
  DefineMethod(kClassMFont, kMsgMFontAWidthShow, FontShow);
  DefineMethod(kClassMFont, kMsgMFontAWidthStroke, FontStroke);
  DefineMethod(kClassMFont, kMsgMFontGetAscent, FontAscent);
  DefineMethod(kClassMFont, kMsgMFontGetBBox, Zero);
  DefineMethod(kClassMFont, kMsgMFontGetDescent, FontDescent);
  DefineMethod(kClassMFont, kMsgMFontGetMatrix, FontGetMatrix);
  DefineMethod(kClassMFont, kMsgMFontSetMatrix, FontSetMatrix);
  DefineMethod(kClassMFont, kMsgMFontStringWidth, FontStringWidth);
  DefineMethod(kClassMFont, kMsg_MFontGetFOND, Zero);
  DefineMethod(kClassMDash, kMsgNewMDash, DashNew);
  DefineMethod(kClassMDash, kMsgMDashGetCount, DashCount);
  DefineMethod(kClassMDash, kMsgMDashGetDash, DashLength);
  DefineMethod(kClassMDash, kMsgMDashGetOffset, DashOffset);
}

}  // namespace ui::framework
