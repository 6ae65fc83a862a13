#include "ui/framework/services/clipboard.h"

#include <cstring>
#include <string_view>

#include "bytes/text_conversion.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"
#include "runtime/numeric/fixed.h"
#include "ui/framework/app/application.h"
#include "ui/framework/views/view.h"
#include "winapi/clipboard.h"
#include "winapi/memory_stream.h"

namespace ui::framework {
namespace {

constexpr char kEpsFormatName[] = "Encapsulated PostScript";
constexpr char kIllustratorFormatName[] = "Adobe Illustrator";
constexpr UINT kPictureFormats[] = {CF_METAFILEPICT, CF_DSPMETAFILEPICT, CF_BITMAP, CF_DSPBITMAP};
constexpr size_t kTextChunk = 260;
constexpr char kProvider[] = "the application shell (app/shell)";

struct ClipboardState {
  ObjRef internal = kNullObject;  // retained
  UINT externalPicture = 0;
  ClipboardServices services;
};

ClipboardState& State() {
  static ClipboardState state;
  return state;
}

// The system clipboard, open with the main frame as owner for the scope of one operation.
class OpenSystemClipboard {
 public:
  OpenSystemClipboard() : open_(OpenClipboard(MainFrameWindowHandle()) != FALSE) {}
  ~OpenSystemClipboard() {
    if (open_) CloseClipboard();
  }
  OpenSystemClipboard(const OpenSystemClipboard&) = delete;
  OpenSystemClipboard& operator=(const OpenSystemClipboard&) = delete;
  bool open() const { return open_; }
  void RequireOpen() const {
    if (!open_) Failure(kErrNotEnoughMemory, 0);
  }

 private:
  bool open_;
};

// A movable memory block holding the bytes; null when it cannot be allocated.
HGLOBAL BlockOf(const void* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  if (void* p = GlobalLock(block)) {
    std::memcpy(p, bytes, size);
    GlobalUnlock(block);
  }
  return block;
}

void PlaceBlock(UINT format, const void* bytes, size_t size) {
  if (HGLOBAL block = BlockOf(bytes, size)) {
    if (!SetClipboardData(format, block)) GlobalFree(block);
  }
}

// The object as a counted list: a list itself, anything else in a new one.
ObjRef CountedList(ObjRef object) {
  if (IsKindOf(object, kClassMList)) return Retain(object);
  const ObjRef list = Retain(NewMList(kClassMList, 0));
  if (object) MListInsLast(list, object);
  return list;
}

void PutEps(ObjRef object) {
  if (!State().services.writeEps) PendingService("clipboard EPS export (EPSGenerator)", kProvider);
  const ObjRef list = CountedList(object);
  WithCleanupOnFailure(
      [&] {
        const std::string eps = MListSize(list) > 0 ? State().services.writeEps(list) : std::string();
        ClipboardClear(kClipSystem);
        OpenSystemClipboard clipboard;
        clipboard.RequireOpen();
        const UINT epsFormat = RegisterClipboardFormatA(kEpsFormatName);
        const UINT illustratorFormat = RegisterClipboardFormatA(kIllustratorFormatName);
        if (epsFormat == 0 || eps.empty()) return;
        PlaceBlock(epsFormat, eps.data(), eps.size());
        if (illustratorFormat) PlaceBlock(illustratorFormat, eps.data(), eps.size());
      },
      [&] { Release(list); });
  Release(list);
}

// The elements' texts in order; an element that makes text after one that made none is set
// off by a blank.
std::string CollectText(ObjRef list) {
  std::string text;
  text.reserve(kTextChunk);
  bool previousMadeText = true;
  for (int32_t i = 0; i < MListSize(list); ++i) {
    std::string piece;
    const bool made = State().services.elementText(MListAt(list, i), piece) && !piece.empty();
    if (made && !previousMadeText) text += ' ';
    if (made) text += piece;
    previousMadeText = made;
  }
  return text;
}

void PutText(ObjRef object) {
  if (!IsKindOf(object, kClassMList) || MListSize(object) == 0) return;
  if (!State().services.elementText) PendingService("clipboard text of characters (CharToText)", kProvider);
  const ObjRef list = Retain(object);
  WithCleanupOnFailure(
      [&] {
        OpenSystemClipboard clipboard;
        clipboard.RequireOpen();
        const std::string text = CollectText(list);
        if (text.empty()) return;
        const std::u16string wide = bytes::Utf8ToWide(text);
        PlaceBlock(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
      },
      [&] { Release(list); });
  Release(list);
}

ObjRef ImportKind(uint16_t kind, ObjRef view) {
  const ClipboardServices& s = State().services;
  if (kind == kClipBitmap) {
    if (!s.importBitmap) PendingService("clipboard bitmap import (ImportBitmapFromClipboard)", kProvider);
    return s.importBitmap(view);
  }
  if (kind == kClipEps) {
    if (!s.importEps) PendingService("clipboard EPS import (ImportEPSFromClipboard)", kProvider);
    return s.importEps(view);
  }
  return kNullObject;  // text is not imported
}

}  // namespace

UINT PictureFormatAvailable() {
  for (UINT format : kPictureFormats) {
    if (IsClipboardFormatAvailable(format)) return format;
  }
  return 0;
}

std::string SystemClipboardEps() {
  OpenSystemClipboard clipboard;
  UINT eps = 0, illustrator = 0;
  if (!clipboard.open() || !FindEPSClipboardFormats(&eps, &illustrator)) return {};
  for (UINT format : {eps, illustrator}) {
    if (format == 0) continue;
    const HANDLE data = GetClipboardData(format);
    if (data == nullptr) continue;
    const auto* bytes = static_cast<const char*>(GlobalLock(data));
    if (bytes == nullptr) continue;
    std::string text(bytes, GlobalSize(data));
    GlobalUnlock(data);
    return text;
  }
  return {};
}

void SetClipboardServices(ClipboardServices services) { State().services = std::move(services); }

ObjRef InternalClipboard() {
  ObjRef& internal = State().internal;
  if (!internal) internal = Retain(NewMList(kClassMListExt, 0));
  return internal;
}

void ExportToClipboard(uint16_t kinds, ObjRef object) {
  ClipboardClear(kinds);
  ClipboardPut(kinds, object);
  if (kinds & kClipInternal) ClearExternalPicture();
}

void ClipboardClear(uint16_t kinds) {
  if (kinds & kClipInternal) MListDelAll(InternalClipboard());
  if (kinds & kClipSystem) {
    OpenSystemClipboard clipboard;
    clipboard.RequireOpen();
    EmptyClipboard();
  }
}

void ClipboardPut(uint16_t kinds, ObjRef object) {
  if (kinds & kClipInternal) {
    if (IsKindOf(object, kClassMList)) {
      const ObjRef old = State().internal;
      State().internal = Retain(object);
      if (old) Release(old);
    } else {
      const ObjRef internal = InternalClipboard();
      MListDelAll(internal);
      if (object) MListInsLast(internal, object);
    }
  }
  if (!(kinds & kClipSystem)) return;
  if (kinds & kClipEps) PutEps(object);
  else if (kinds & kClipText) PutText(object);
}

uint16_t ImportFromClipboard(uint16_t first, uint16_t second, ObjRef* out, ObjRef view) {
  ObjRef result = kNullObject;
  uint16_t delivered = first;
  if (!InternalClipboardCurrent(kClipSystem)) {
    ObjRef character = ImportKind(first, view);
    if (!character && second != 0) {
      character = ImportKind(second, view);
      if (character) delivered = second;
    }
    if (character) ClipboardPut(kClipInternal, character);
  }
  result = InternalClipboard();
  if (out) *out = result;
  return delivered;
}

bool ClipboardHasData(uint16_t kinds) {
  if (!(kinds & (kClipInternal | kClipSystem))) kinds |= kClipInternal | kClipSystem;
  bool answer = false;
  if (kinds & kClipSystem) answer = SystemClipboardHasPicture();
  const ObjRef internal = InternalClipboard();
  if ((kinds & kClipInternal) && MListSize(internal) > 0) {
    const uint16_t kind = kinds & (kClipBitmap | kClipEps | kClipText);
    const ClassId wanted = kind == kClipBitmap ? ClassId(kClassBitmap) : kind == kClipEps ? ClassId(kClassGenericPath) : ClassId(0);
    const ObjRef first = MListAt(internal, 0);
    answer = answer || (wanted == 0 ? first != kNullObject : IsKindOf(first, wanted));
  }
  return answer;
}

bool SystemClipboardHasPicture() {
  OpenSystemClipboard clipboard;
  if (!clipboard.open()) return false;
  return CountClipboardFormats() > 0 && PictureFormatAvailable() != 0;
}

void NoteClipboardChange() {
  if (const UINT format = PictureFormatAvailable()) State().externalPicture = format;
}

bool InternalClipboardCurrent(uint16_t kinds) {
  return !(kinds & kClipSystem) || State().externalPicture == 0;
}

void ClearExternalPicture() { State().externalPicture = 0; }
UINT ExternalPictureFormat() { return State().externalPicture; }

bool FindEPSClipboardFormats(UINT* eps, UINT* illustrator) {
  if (eps) *eps = 0;
  if (illustrator) *illustrator = 0;
  bool found = false;
  for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
    char name[261] = {};
    const int n = GetClipboardFormatNameA(format, name, 261);
    const std::string_view text(name, size_t(n > 0 ? n : 0));
    if (eps && *eps == 0 && text == kEpsFormatName) {
      *eps = format;
      found = true;
    } else if (illustrator && *illustrator == 0 && text.find(kIllustratorFormatName) != std::string_view::npos) {
      *illustrator = format;
      found = true;
    }
    if ((!eps || *eps) && (!illustrator || *illustrator)) break;
  }
  return found;
}

void ScalePastedFrame(ObjRef view, uint16_t modifiers, Fixed ascent, Fixed descent, Rect* frame) {
  if (!frame) return;
  const int mode = modifiers & 3;
  if (mode == 2 && view) {
    FixedPoint unit{};
    WithViewFocus(view, [&] { graphics::GTransformDistance(kFixedOne, kFixedOne, unit); });
    for (Fixed* v : {&frame->left, &frame->top, &frame->right, &frame->bottom}) *v = FixedDivide(*v, unit.x);
    return;
  }
  const Fixed height = frame->bottom;
  if (height == 0) return;
  if (mode == 3) {
    frame->right = FixedMulDiv(frame->right, ascent, height);
    frame->top = 0;
    frame->bottom = ascent;
    return;
  }
  frame->right = FixedMulDiv(frame->right, ascent + descent, height);
  frame->top = -descent;
  frame->bottom = ascent;
}

void ResetClipboards() {
  ClipboardState& s = State();
  if (s.internal) Release(s.internal);
  s = ClipboardState();
}

}  // namespace ui::framework
