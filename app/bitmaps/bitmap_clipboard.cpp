/*
 * Moves pixels between a character and the clipboard. Copying exports a fresh bitmap made from the
 * floating paste or the selected pixels and leaves the character as it is. Pasting imports a
 * bitmap, scales it if it carries the outline mark, stretches it into an existing selection and
 * records it as the floating paste, without merging it into the bits. ClipboardBitmap hands over a
 * retained object that PasteBitmap has to release.
 */
#include "app/bitmaps/bitmap_clipboard.h"

#include "app/bitmaps/bit_edit_drag.h"
#include "app/bitmaps/bitmap_gdi.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/bitmap_transform.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict_commands.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/services/clipboard.h"

namespace bitmaps {
namespace {

namespace fw = ui::framework;

// What a glyph that the outline view copied holds under pasteBits: its bitmap is at the
// outline font's scale.
constexpr int32_t kOutlineScaleMark = -1;

bool HasOutlineScaleMark(ObjRef character) {
  if (!TagKnown(character, kTagPasteBits)) return false;
  uint16_t stored = 0;
  const auto value = static_cast<int32_t>(TagDictGetTyped(character, kTagPasteBits, kTagLong, &stored));
  // The tag can also hold a real paste object, so the stored type is checked along with the value.
  return (stored & 0xFF) == kTagLong && value == kOutlineScaleMark;
}

// The bitmap of the clipboard's first object (retained), or none.
ObjRef ClipboardBitmap(ObjRef view, int32_t point_size, Fixed outline_em) {
  ObjRef list = kNullObject;
  if (fw::ImportFromClipboard(fw::kClipBitmap, 0, &list, view) != fw::kClipBitmap) return kNullObject;
  if (list == kNullObject || MListSize(list) == 0) return kNullObject;
  const ObjRef first = MListAt(list, 0);
  ObjRef bitmap = kNullObject;
  if (IsKindOf(first, kClassBitmap)) {
    bitmap = first;
  } else if (IsKindOf(first, kClassGenericCharacter)) {
    const ObjRef bits = TagObjectIfKnown(first, kTagBits);
    if (bits != kNullObject && IsKindOf(bits, kClassBitmap)) bitmap = bits;
    // The bits can also be a list, of which the first entry is used; the next line turns away an
    // entry that is not a bitmap.
    if (bits != kNullObject && IsKindOf(bits, kClassMList) && MListSize(bits) > 0) bitmap = MListAt(bits, 0);
    if (bitmap != kNullObject && !IsKindOf(bitmap, kClassBitmap)) bitmap = kNullObject;
    if (bitmap != kNullObject && HasOutlineScaleMark(first) && outline_em != 0) {
      XformRecord scale{};
      // A point_size of 12 against an outline_em of 24.0 gives s = 0.5. The test above keeps a
      // zero em out of this division.
      const Fixed s = FixedDivide(point_size * kWhole, outline_em);
      XformSetScale(scale, s, s);
      return Retain(BitmapTransformedCopy(bitmap, scale));
    }
  }
  return bitmap == kNullObject ? kNullObject : Retain(static_cast<ObjRef>(Send(bitmap, kMsgClone)));
}

Rect AsRect(const GlyphRect& r) {
  return Rect{r.left, r.top, r.right, r.bottom};
}

}  // namespace

void CopyBitmapSelection(ObjRef character) {
  const ObjRef paste = TagObjectIfKnown(character, kTagPasteBits);
  // The class test lets a mere outline mark under the same tag fall through to the bits.
  if (paste != kNullObject && IsKindOf(paste, kClassBitmap)) {
    const ObjRef copy = Retain(static_cast<ObjRef>(Send(paste, kMsgClone)));
    WithCleanupOnFailure([&] { fw::ExportToClipboard(fw::kClipInternal, copy); }, [&] { Release(copy); });
    Release(copy);
    return;
  }
  const ObjRef bits = TagObjectIfKnown(character, kTagBits);
  if (bits == kNullObject) return;
  const GlyphRect selected = SelectedRect(bits);
  if (selected.IsEmpty()) return;
  const ObjRef copy = Retain(NewBitmapObject(kClassQKBitmap, &selected));
  WithCleanupOnFailure(
      [&] {
        // Source and destination use the same rectangle, so the pixels keep their place in the
        // character's coordinates.
        BitmapCopyBits(bits, copy, selected, selected, 0);
        fw::ExportToClipboard(fw::kClipInternal, copy);
      },
      [&] { Release(copy); });
  Release(copy);
}

void PasteBitmap(ObjRef character, ObjRef manager, int32_t point_size, Fixed outline_em, ObjRef view) {
  ObjRef pasted = ClipboardBitmap(view, point_size, outline_em);
  if (pasted == kNullObject) return;
  WithCleanupOnFailure(
      [&] {
        const ObjRef bits = TagObjectIfKnown(character, kTagBits);
        const GlyphRect selected = bits != kNullObject ? SelectedRect(bits) : kEmptyBounds;
        if (!selected.IsEmpty()) {
          const ObjRef fitted = Retain(NewBitmapObject(kClassQKBitmap, &selected));
          const GlyphRect box = BitmapBBox(pasted, false, true);
          // The whole imported box is stretched onto the selection: 4 columns on a selection of 8
          // are doubled. The inner cleanup releases only fitted, as pasted still belongs to the
          // outer one.
          WithCleanupOnFailure([&] { BitmapCopyBits(pasted, fitted, box, selected, 0); }, [&] { Release(fitted); });
          Release(pasted);
          // The outer cleanup refers to the variable itself, so from here on it releases the
          // fitted bitmap.
          pasted = fitted;
        }
        PerformDictCommand(manager, kPasteCommand, [&](ObjRef command) {
          if (bits != kNullObject) {
            TDCPutRect(command, bits, kTagSelectedRect, AsRect(kEmptyBounds));
            app::undo::TDCDictChanged(command, character, kTagBits);
          }
          // Takes the place of a paste that is already floating; that one is not merged first.
          app::undo::TDCPutObj(command, character, kTagPasteBits, 0, pasted);
          app::undo::TDCDictChanged(command, character, kTagPasteBits);
        });
      },
      [&] { Release(pasted); });
  Release(pasted);
}

}  // namespace bitmaps
