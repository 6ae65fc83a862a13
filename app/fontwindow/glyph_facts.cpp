/*
 * Collects the values that cell labels and toolbar items print for one code of a font. A caller
 * turns a mode into a mask of fact kinds and passes it to ReadGlyphFacts, which reads the
 * requested groups from the character, its style and the encoding vector and leaves other fields
 * at their defaults. Measures are converted with the em scales in force, so a FontScalesScope has
 * to be alive around a read of metrics or stroke width. Keystroke texts come from one service
 * shared by all fonts.
 */
#include "app/fontwindow/glyph_facts.h"

#include "app/fontwindow/label_modes.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/document/unicode_names.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mstring.h"

namespace fontwindow {
namespace {

// The static is built on first use and starts empty. Returning a reference lets
// SetKeystrokeTextService assign into the same object that ReadGlyphFacts calls.
KeystrokeTextService& Keystrokes() {
  static KeystrokeTextService service;
  return service;
}

// Stored measures (the font's `em` units) as the user sees them (its `UserEm` units).
double Shown(Fixed stored) { return FontToInternalUnits(stored) / 65536.0; }

std::string TextOf(ObjRef string) { return string != kNullObject ? std::string(MStrView(string)) : std::string(); }

// A font without an encoding, or a code outside the vector, gives null, so callers need no range
// check of their own.
ObjRef EncodingName(ObjRef font, int32_t code) {
  const ObjRef vector = TagObject(font, kTagEncoding);
  if (vector == kNullObject || code < 0 || code >= EncodingVectorLength(vector)) return kNullObject;
  return EncodingNameAt(vector, code);
}

// An absent tag stays distinct from a stored 0. Values are 16.16 fixed point, so 32768 comes out
// as 0.5.
std::optional<double> Gray(ObjRef style, uint16_t tag) {
  if (!TagKnown(style, tag)) return std::nullopt;
  return TagReal(style, tag) / 65536.0;
}

}  // namespace

uint32_t FactsForLabelMode(int32_t mode) {
  switch (mode) {
    case kLabelName: case kLabelUnicode: return kFactNames;
    case kLabelCharacter: return kFactShownUnicode;
    case kLabelKeystroke: return kFactKeystroke;
    case kLabelWidth: case kLabelLeftSidebearing: case kLabelRightSidebearing: return kFactMetrics;
    case kLabelFillTint: case kLabelStrokeTint: case kLabelStrokeWeight: return kFactStyle;
    default: return 0;
  }
}

uint32_t FactsForSelectionInfoMode(int32_t mode) {
  switch (mode) {
    case kInfoName: return kFactNames | kFactNameOfUnicode;
    case kInfoUnicode: case kInfoCharacter: return kFactNames;
    case kInfoKeystroke: return kFactKeystroke;
    case kInfoWidth: case kInfoLeftSidebearing: case kInfoRightSidebearing: return kFactMetrics;
    case kInfoUnicodeName: return kFactUnicodeName;
    default: return 0;
  }
}

GlyphFacts ReadGlyphFacts(ObjRef font, int32_t code, uint32_t kinds) {
  return ReadGlyphFacts(font, code, FontGetChar(font, code, nullptr, false), kinds);
}

GlyphFacts ReadGlyphFacts(ObjRef font, int32_t code, ObjRef ch, uint32_t kinds) {
  GlyphFacts facts;
  facts.code = code;
  facts.has_character = ch != kNullObject;
  if ((kinds & (kFactNames | kFactNameOfUnicode)) != 0) {
    const ObjRef name = EncodingName(font, code);
    facts.encoding_name = TextOf(name);
    if (name != kNullObject) facts.unicode_of_name = CharGetUnicode(name);
    if (ch != kNullObject) {
      if (const ObjRef own = TagObject(ch, kTagName)) facts.name = TextOf(own);
      if (TagKnown(ch, kTagUnicode)) facts.unicode_tag = TagLong(ch, kTagUnicode);
    }
    // Works from the tag read just above, so a character without a Unicode tag gets no derived
    // name, even when its encoding name has a value.
    if ((kinds & kFactNameOfUnicode) != 0 && facts.unicode_tag) facts.name_of_unicode = GlyphNameOfUnicode(*facts.unicode_tag);
  }
  // Skipped when kFactNames was asked for, since that branch has already filled both fields. Here
  // the name is converted only if the tag is missing, which saves the lookup for tagged
  // characters.
  if ((kinds & kFactShownUnicode) != 0 && (kinds & kFactNames) == 0) {
    if (ch != kNullObject && TagKnown(ch, kTagUnicode)) {
      facts.unicode_tag = TagLong(ch, kTagUnicode);
    } else if (const ObjRef name = EncodingName(font, code); name != kNullObject) {
      facts.unicode_of_name = CharGetUnicode(name);
    }
  }
  // Codes below 1 are not mapped through the font; they ask for the name of -1 instead.
  if ((kinds & kFactUnicodeName) != 0) facts.unicode_name = GetUnicodeCharName(code < 1 ? -1 : FontCodeGetUnicode(font, code));
  if ((kinds & kFactKeystroke) != 0) facts.keystroke = Keystrokes() ? Keystrokes()(font, code) : "**";
  if ((kinds & kFactMetrics) != 0 && ch != kNullObject) {
    facts.width = Shown(TagReal(ch, kTagWidth));
    Rect box{};
    CharGetBBox(ch, &box);
    // An inverted box leaves both edges unset while the width stays. A box of zero width still
    // passes: left 0 and right 0 give two edges of 0.
    if (box.right >= box.left && box.bottom >= box.top) {
      facts.box_left = Shown(box.left);
      facts.box_right = Shown(box.right);
    }
  }
  if ((kinds & kFactStyle) != 0 && ch != kNullObject) {
    if (const ObjRef style = TagObject(ch, kTagStyle)) {
      StyleFacts s;
      s.flags = static_cast<uint32_t>(TagLong(style, kTagFlags));
      s.fill_gray = Gray(style, kTagFillGray);
      s.line_gray = Gray(style, kTagLineGray);
      if (TagKnown(style, kTagStrokeWidth)) s.stroke_width = Shown(TagReal(style, kTagStrokeWidth));
      facts.style = s;
    }
  }
  return facts;
}

FontScalesScope::FontScalesScope(ObjRef font) : scope_(TagReal(font, kTagEm), TagReal(font, kTagUserEm)) {}

// Installing an empty function brings back the "**" text.
void SetKeystrokeTextService(KeystrokeTextService service) { Keystrokes() = std::move(service); }

}  // namespace fontwindow
