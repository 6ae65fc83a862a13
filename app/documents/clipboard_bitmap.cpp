#include "app/documents/clipboard_bitmap.h"

#include "app/documents/document_view.h"
#include "model/bitmaps/mono_bitmap.h"
#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "ui/framework/app/application.h"
#include "ui/framework/services/clipboard.h"
#include "winapi/clipboard.h"
#include "winapi/gdi.h"

namespace app::documents {
namespace {

namespace fw = ui::framework;

// The modifier keys of the paste: bit 0 Shift, bit 1 the menu key.
uint16_t PasteModifiers() {
  const ObjRef app = fw::TheApp();
  return app != kNullObject ? static_cast<uint16_t>(Send(app, kMsgMAppGetModifiers)) : 0;
}

Fixed FontReal(ObjRef font, uint16_t tag) {
  return font != kNullObject && TagKnown(font, tag) ? TagReal(font, tag) : 0;
}

// Closes the system clipboard however the import ends.
struct ClipboardOpen {
  bool open;
  explicit ClipboardOpen(HWND owner) : open(OpenClipboard(owner) != FALSE) {}
  ~ClipboardOpen() {
    if (open) CloseClipboard();
  }
};

}  // namespace

ObjRef ImportBitmapFromClipboard(ObjRef view) {
  const ObjRef font = CurrentFont();
  const ClipboardOpen clipboard(fw::MainFrameWindowHandle());
  if (!clipboard.open) return kNullObject;
  const auto picture = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  BITMAP size{};
  if (picture == nullptr || GetObjectA(picture, sizeof size, &size) == 0 || size.bmWidth <= 0 ||
      size.bmHeight <= 0) {
    return kNullObject;
  }
  Rect frame{0, 0, IntToFixedClamped(size.bmWidth - 1), IntToFixedClamped(size.bmHeight - 1)};
  if (view == kNullObject || !IsKindOf(view, kClassBitmapView)) {
    fw::ScalePastedFrame(view, PasteModifiers(), FontReal(font, kTagAscent),
                         FontReal(font, kTagDescent), &frame);
  }
  // The frame's top edge is its lowest y, its bottom edge its highest.
  const bitmaps::GlyphRect target{frame.left, frame.top, frame.right, frame.bottom};
  const auto bitmap =
      static_cast<ObjRef>(SendToClass(kClassQKBitmap, kMsg_PICTToBM, 0, picture, &target));
  if (bitmap == kNullObject) return kNullObject;
  ObjRef list = kNullObject;
  ObjRef character = kNullObject;
  WithCleanupOnFailure(
      [&] {
        list = NewMList(kClassMListExt, kClassBitmap);
        MListInsLast(list, bitmap);  // the list holds the picture from here on
        character = NewChar(kClassOutlineCharacter, -1, font);
        PutObject(character, kTagBits, kTagHandOver, list);
        list = kNullObject;  // and the character the list
        RemoveTag(character, kTagPath);
      },
      [&] {
        if (character != kNullObject) SendFree(character);
        if (list != kNullObject) SendFree(list);
        if (list == kNullObject && character == kNullObject) SendFree(bitmap);
      });
  return character;
}

}  // namespace app::documents
