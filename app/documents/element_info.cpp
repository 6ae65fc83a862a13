/*
 * Answers the document view's selection info message. DoElementInfo sets up the command selection,
 * ChooseElementDialog picks a dialog from it, and the dialog edits a copy: either a clone handed
 * to it or one that SwappedEntry places in the dictionary for that time. The accepted copy travels
 * in an ElementResult; zones go straight into the font, while other results go to
 * ViewDoCharCommand with ApplyElementInfo as the step that writes them. Apart from the zones
 * dialog, which is called directly, the dialogs sit in one static set that SetElementInfoDialogs
 * has to fill before they can be chosen.
 */
#include "app/documents/element_info.h"

#include <functional>

#include "app/documents/app_facts.h"
#include "app/documents/document_view.h"
#include "app/documents/zone_commands.h"
#include "app/facts/app_facts.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/unicode_names.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"

namespace app::documents {
namespace {

constexpr int32_t kSelectionInfoCommand = 360;
// EncodingSlotScope and EncodingCodeOfName in Rename must be given the same slot, so both take it
// from here.
constexpr int16_t kScratchSlot = 999;
constexpr const char* kProvider = "outline editing dialogs (app/outline)";

// A function-local static is built on first use, so dialogs can be installed without depending on
// the order in which static objects are initialised.
ElementInfoDialogs& Dialogs() {
  static ElementInfoDialogs dialogs;
  return dialogs;
}

// The return is meant for a dialog that is set; an empty one goes to PendingService first, so
// callers can call the result without testing it.
template <class Dialog>
const Dialog& Need(const Dialog& dialog, const char* service) {
  if (!dialog) PendingService(service, kProvider);
  return dialog;
}

// An entry of a dictionary swapped for a copy while a dialog edits it in place; the dictionary's
// own object goes back when the swap ends, however it ends.
class SwappedEntry {
 public:
  // The own object is retained before the copy replaces it, so it stays alive while the dictionary
  // no longer holds it. Without an entry under the tag nothing is swapped, and TakeCopy then
  // answers null.
  SwappedEntry(ObjRef dict, uint16_t tag) : dict_(dict), tag_(tag) {
    own_ = TagObjectIfKnown(dict, tag);
    if (own_ != kNullObject) Retain(own_);
    copy_ = own_ != kNullObject ? Retain(static_cast<ObjRef>(Send(own_, kMsgClone))) : kNullObject;
    if (copy_ != kNullObject) PutObject(dict_, tag_, kTagHandOver, copy_);
  }
  ~SwappedEntry() {
    if (own_ != kNullObject) {
      PutObject(dict_, tag_, kTagHandOver, own_);
      Release(own_);
    }
    if (copy_ != kNullObject) Release(copy_);
  }
  SwappedEntry(const SwappedEntry&) = delete;
  SwappedEntry& operator=(const SwappedEntry&) = delete;
  // The edited copy, retained for the caller.
  ObjRef TakeCopy() { return copy_ != kNullObject ? Retain(copy_) : kNullObject; }

 private:
  ObjRef dict_;
  uint16_t tag_;
  ObjRef own_ = kNullObject, copy_ = kNullObject;
};

// What is applied to each selected glyph.
struct ElementResult {
  // Also steers the outcome: kTagYZones sends the result to the font, any other tag to the glyph
  // command.
  uint16_t tag = 0;             // the entry the result goes under
  ObjRef object = kNullObject;  // retained
  bool renames = false;
  std::string name;
  // -2 leaves the value alone, -1 removes it, and 0 or more assigns it, taking it from another
  // glyph if need be.
  int32_t unicode = -2;
  int32_t source = 0;
  ObjRef view = kNullObject;
};

// Null when the view does not answer the message, which callers take as "no glyph of its own";
// RunGlyphDialog then falls back to the first selected glyph.
ObjRef ViewGlyph(ObjRef view) {
  return view != kNullObject && RespondsTo(view, kMsgViewGetChar) ? static_cast<ObjRef>(Send(view, kMsgViewGetChar))
                                                                   : kNullObject;
}

int32_t SelectedLayer() { return facts::PeekAppFactInteger(facts::FactName(Fact::kSelectedLayer)); }

// The -1 for a missing entry is the same value SetUnicode takes as "remove", so a result can be
// passed straight on.
int32_t UnicodeOf(ObjRef glyph) { return TagKnown(glyph, kTagUnicode) ? TagLong(glyph, kTagUnicode) : -1; }

// Puts the name at the glyph's code of the font's encoding; a name another code holds is
// swapped with this code's.
void Rename(ObjRef command, ObjRef font, const std::string& text) {
  // Example: if code 65 holds "A" and is to be named "B" while "B" sits at 66, the lookup gives 66
  // and the two codes are swapped. If no code holds "B", the name is simply put at 65. If it is
  // already there, the encoding is left as it is.
  const ObjRef encoding = TagObjectIfKnown(font, kTagEncoding);
  if (encoding == kNullObject || text.empty()) return;
  const int32_t code = TagLong(command, kTagCharNum);
  const ObjRef name = MakeName(text);
  int32_t other = -1;
  {
    // The braces end the slot's scope right after the lookup, before the commands below change the
    // encoding.
    EncodingSlotScope scope(encoding, kScratchSlot);
    other = EncodingCodeOfName(name, kScratchSlot);
  }
  if (other < 0) {
    Send(command, kMsgCmdPsOpPut, encoding, code, name);
  } else if (other != code) {
    Send(command, kMsgCmdPsOpSwap, encoding, code, other);
  }
  Release(name);
  Send(command, kMsgTDCDictChanged, font, int32_t(kTagEncoding));
}

// Sends the change message after a removal as well as after a put.
void SetUnicode(ObjRef command, int32_t value) {
  if (value < 0) {
    Send(command, kMsgTagDictRemove, int32_t(kTagUnicode));
  } else {
    Send(command, kMsgTagDictPutLong, int32_t(kTagUnicode), 0, value);
  }
  Send(command, kMsgTagDictChanged, int32_t(kTagUnicode));
}

// The glyph holding the value gets this glyph's former value (or loses its own). The change
// to that glyph is recorded in the same command, so one Undo gives both glyphs their values back.
void TakeUnicode(ObjRef command, ObjRef font, int32_t value) {
  // Example: this glyph has 65 and is to get 66, which another glyph holds. That glyph is given 65
  // and this one 66. Had this glyph had no value, the other would lose its entry instead. The
  // former value must be read before SetUnicode overwrites it.
  const int32_t code = TagLong(command, kTagCharNum);
  const int32_t former = UnicodeOf(command);
  const int32_t holder = FontCharNumOfUnicode(font, value);
  if (holder >= 0 && holder != code) {
    if (const ObjRef other = FontGetChar(font, holder, nullptr, false)) {
      if (former >= 0) {
        Send(command, kMsgTDCPutLong, other, int32_t(kTagUnicode), 0, former);
      } else {
        Send(command, kMsgTDCRemove, other, int32_t(kTagUnicode));
      }
      Send(command, kMsgTDCDictChanged, other, int32_t(kTagUnicode));
    }
  }
  SetUnicode(command, value);
}

void ApplyElementInfo(ObjRef command, void* data, int32_t) {
  const ElementResult& r = *static_cast<const ElementResult*>(data);
  if (r.tag != kTagPath) {
    if (const ObjRef glyph = ViewGlyph(r.view)) Send(command, kMsgSetChar, glyph);
  }
  // The glyph gets its own clone, because the same result serves every selected glyph and they
  // must not share one object that later edits would change. The original stays with
  // DoElementInfo, which releases it.
  const ObjRef copy = static_cast<ObjRef>(Send(r.object, kMsgClone));
  Send(command, kMsgTagDictPutObj, int32_t(r.tag), int32_t(kTagHandOver), copy);
  Send(command, kMsgTagDictChanged, int32_t(r.tag));
  const ObjRef font = TagObject(command, kTagFont);
  if (font == kNullObject) return;
  if (r.renames) Rename(command, font, r.name);
  // A value of -2 matches neither branch. Removal needs no search for another holder, so it skips
  // TakeUnicode.
  if (r.unicode == -1) {
    SetUnicode(command, -1);
  } else if (r.unicode >= 0) {
    TakeUnicode(command, font, r.unicode);
  }
  // Runs after the explicit name and value, so the name is derived from the value just set, and a
  // value from the name just set.
  if (r.source == 1) {
    const int32_t value = UnicodeOf(command);
    if (value >= 0) Rename(command, font, GlyphNameOfUnicode(value));
  } else if (r.source == 3) {
    const ObjRef name = FontGlyphNameOfCode(font, TagLong(command, kTagCharNum));
    const int32_t value = name != kNullObject ? CharGetUnicode(name) : -1;
    // The glyph's own value is read before it is cleared. The derived value is set again if it was
    // this glyph's own or if no glyph of the font holds it; otherwise the glyph ends without a
    // value, which keeps values unique. Example: a name meaning 65 gives nothing when another
    // glyph already has 65.
    const int32_t own = UnicodeOf(command);
    SetUnicode(command, -1);
    if (value >= 0 && (value == own || FontCharNumOfUnicode(font, value) < 0)) SetUnicode(command, value);
  }
}

std::string NameAt(ObjRef font, int32_t code) {
  const ObjRef name = FontGlyphNameOfCode(font, code);
  if (name == kNullObject) return {};
  char buffer[kNameBufferSize] = {};
  GetNameString(name, buffer);
  return buffer;
}

// The glyph dialog; false when it was cancelled.
bool RunGlyphDialog(const CommandSelection& record, ObjRef view, ElementResult& result) {
  const auto& dialog = Need(Dialogs().glyph, "the glyph information dialog (GlyphInfoDialog)");
  ObjRef glyph = ViewGlyph(view);
  if (glyph == kNullObject) glyph = MListAt(record.selection, 0);
  const ObjRef font = TagObject(glyph, kTagFont);
  GlyphInfoRequest request;
  const ObjRef style = TagObjectIfKnown(glyph, kTagStyle);
  request.style = style != kNullObject ? Retain(static_cast<ObjRef>(Send(style, kMsgClone))) : kNullObject;
  // Assigned before the dialog runs, so that the cleanup in DoElementInfo releases the clone on a
  // failure or a cancel too.
  result.object = request.style;  // owned by the result from here on
  request.code = TagLong(glyph, kTagCharNum);
  // Name and value belong to a single glyph with a character number. With several selected they
  // are not offered, and the tests below then yield no rename and -2.
  if (record.count == 1 && request.code != -1 && font != kNullObject) {
    request.with_name = true;
    request.name = NameAt(font, request.code);
    request.unicode = UnicodeOf(glyph);
  }
  // The dialog writes its answers into the same request, so what was shown has to be saved first
  // to tell an edit from an untouched field.
  const std::string shown_name = request.name;
  const int32_t shown_unicode = request.unicode;
  if (!dialog(request)) return false;
  result.tag = kTagStyle;
  result.renames = request.with_name && request.name != shown_name;
  result.name = request.name;
  result.unicode = request.with_name && request.unicode != shown_unicode ? request.unicode : -2;
  result.source = request.source;
  if (result.source == 3 && font != kNullObject && TagKnown(font, kTagUnicodeToCharNumDict)) {
    for (int32_t i = 0; i < MListSize(record.selection); ++i) RemoveTag(MListAt(record.selection, i), kTagUnicode);
  }
  return true;
}

intptr_t ElementInfoMethod(uint32_t self, MessageArgs) { return DoElementInfo(self), 0; }

}  // namespace

// Replaces the whole set, so a field left empty in the new one is empty afterwards. An empty
// one_hint_selected is tolerated and counts as no hint selected.
void SetElementInfoDialogs(ElementInfoDialogs dialogs) { Dialogs() = std::move(dialogs); }

// The order of the tests decides: a point wins over zones, zones over a component, and a component
// over a hint. The layer widens the point test: one point with two bitmaps selected calls for the
// point dialog on the outline layer but not on the template layer, where bitmaps count. On the
// guides layer one point is enough.
ElementDialog ChooseElementDialog(const CommandSelection& record, int32_t layer, bool one_hint_selected) {
  if (!record.whole_glyphs) {
    const SelectionInfo& i = record.info;
    const bool one_point = i.points_selected == 1;
    const bool point = (one_point && i.components_selected == 0 && i.bitmaps_selected == 0) ||
                       (layer == kOutlineLayer && one_point && i.components_selected == 0) ||
                       (layer == kTemplateLayer && one_point && i.bitmaps_selected == 0) ||
                       (layer == kGuidesLayer && one_point);
    if (point) return ElementDialog::kPoint;
    if (layer == kHintsLayer && i.zones_selected != 0) return ElementDialog::kZones;
    const bool one_component = i.components_selected == 1 && i.points_selected == 0;
    if (one_component) return ElementDialog::kComposite;
  }
  if (!record.whole_glyphs && one_hint_selected) return ElementDialog::kHint;
  return ElementDialog::kGlyph;
}

void DoElementInfo(ObjRef view) {
  CommandSelection record;
  if (!CommandSelectionSetup(view, &record)) return;
  const ObjRef glyph = MListAt(record.selection, 0);
  const ObjRef font = TagObject(glyph, kTagFont);
  const bool one_hint = !record.whole_glyphs && Dialogs().one_hint_selected && Dialogs().one_hint_selected(view);
  ElementResult result;
  result.view = view;
  bool accepted = false;
  bool in_place = false;
  // A dialog that edits the entry in place works on a copy swapped in for its time; the copy is
  // the result.
  const auto in_place_dialog = [&](ObjRef dict, uint16_t tag, const std::function<bool()>& run) {
    in_place = true;
    SwappedEntry entry(dict, tag);
    const bool answer = run();
    result.tag = tag;
    // The extra reference must be taken while the entry still exists, since its destructor drops
    // its own. That destructor also puts the original back before the result is applied, so the
    // command starts from the unedited entry.
    result.object = entry.TakeCopy();
    return answer;
  };
  WithCleanupOnFailure(
      [&] {
        switch (ChooseElementDialog(record, SelectedLayer(), one_hint)) {
          case ElementDialog::kPoint: {
            const auto& dialog = Need(Dialogs().point, "the point information dialog (PointInfoDialog)");
            accepted = in_place_dialog(glyph, kTagPath, [&] { return dialog(TagObject(glyph, kTagPath), view); });
            break;
          }
          // The zones belong to the font rather than to a glyph, hence the different dictionary.
          case ElementDialog::kZones:
            accepted = in_place_dialog(font, kTagYZones, [&] { return RunHintingParamsDialog(font, view); });
            break;
          case ElementDialog::kComposite: {
            const auto& dialog = Need(Dialogs().composite, "the composite information dialog (CompositeInfoDialog)");
            const ObjRef path = TagObjectIfKnown(glyph, kTagPath);
            result.tag = kTagPath;
            // The dialog gets the clone directly and the glyph keeps its path, so in_place stays
            // false and a cancel needs no redraw. Without a path the object is null and nothing is
            // applied.
            result.object = path != kNullObject ? Retain(static_cast<ObjRef>(Send(path, kMsgClone))) : kNullObject;
            accepted = dialog(view, result.object, font, glyph);
            break;
          }
          case ElementDialog::kHint: {
            const auto& dialog = Need(Dialogs().hint, "the hint information dialog (RunHintInfoDialog)");
            accepted = in_place_dialog(glyph, kTagHints, [&] { return dialog(glyph, view); });
            break;
          }
          case ElementDialog::kGlyph:
            accepted = RunGlyphDialog(record, view, result);
            break;
        }
        if (accepted && result.object != kNullObject) {
          if (result.tag == kTagYZones) {
            PutObject(font, kTagYZones, kTagHandOver, result.object);
            PostAppFact(Fact::kDictChanged, font);
          } else {
            ViewDoCharCommand(view, ApplyElementInfo, 0, &result, kSelectionInfoCommand);
          }
        }
      },
      [&] { Release(result.object); });
  Release(result.object);
  // After a cancelled in-place edit the view may still show the copy, although the original is
  // back in the dictionary.
  if (!accepted && in_place) RedrawView(view);
}

void InstallElementInfoMethods() { DefineMethod(kClassQKView, kMsgDoElementInfo, ElementInfoMethod); }

}  // namespace app::documents
