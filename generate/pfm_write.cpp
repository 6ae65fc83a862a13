#include "generate/pfm_write.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <span>

#include "bytes/writer.h"
#include "generate/generation_context.h"
#include "generate/output_files.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/text_stream.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/dialogs/number_fields.h"
#include "ui/platform/services/program_files.h"

namespace generate {
namespace {

constexpr int16_t kFontEncodingSlot = 1000;
// The document's PC family (its pitch and family byte is this × 16).
constexpr uint16_t kTagPCFamily = 53;
// The width of a code without a glyph when the font has no bullet, and where the largest
// width starts: 62.5 units.
constexpr Fixed kBulletWidth = 0x3E8000;
// The Macintosh code of the bullet, whose glyph gives the width of the codes without one.
constexpr int32_t kMacBullet = 165;
constexpr char kDeviceName[] = "PostScript";

// The file's view of the font: which encoding its codes are in and where they start.
struct PfmEncoding {
  int16_t slot = 0;
  int32_t first = 0;
  uint8_t char_set = 0;
};

PfmEncoding ChooseEncoding() {
  const EncodingRoles& roles = Encodings().roles;
  const int16_t current = GetDefaultEncodingSlot();
  const ObjRef vector = GetEncodingVector(current);
  if (EncodingMatches(vector, roles.standard) || EncodingMatches(vector, roles.windows)) return {roles.windows, 32, 0};
  return {current, 0, 2};
}

// Values beyond a 16-bit field are held at its ends.
int64_t Short(double v) {
  return static_cast<int64_t>(std::clamp(v, double{std::numeric_limits<int16_t>::min()}, double{std::numeric_limits<int16_t>::max()}));
}
// A metric in thousandths of an em, truncated toward zero.
int64_t Thousandths(Fixed value) { return Short(std::trunc(ScaleByEmFactor(value))); }

std::string Token(std::string text) {
  ui::framework::MakeNameToken(text);
  return text;
}

std::string TagText(ObjRef object, uint16_t tag) {
  std::string text;
  if (object != kNullObject && TagKnown(object, tag)) TagDictCopyString(object, tag, &text);
  return text;
}

ObjRef CharacterAt(ObjRef chars, int32_t number) {
  if (chars == kNullObject || number < 0 || !Send(chars, kMsgLODictKnown, number)) return kNullObject;
  return static_cast<ObjRef>(Send(chars, kMsgLODictGet, number));
}

struct PfmWidths {
  std::vector<Fixed> table;
  Fixed average = 0, largest = kBulletWidth;
};

PfmWidths ComputeWidths(ObjRef font, ObjRef chars, const PfmEncoding& encoding) {
  PfmWidths w;
  const ObjRef bullet = CharacterAt(chars, RecodeCharByName(Encodings().roles.mac, kFontEncodingSlot, kMacBullet));
  w.table.assign(static_cast<size_t>(256 - encoding.first), bullet != kNullObject ? TagReal(bullet, kTagWidth) : kBulletWidth);
  int64_t sum = 0, count = 0;
  for (int32_t number = 0; number < 256; ++number) {
    const ObjRef character = CharacterAt(chars, number);
    if (character == kNullObject || !CharHasData(character, font)) continue;
    const Fixed width = TagReal(character, kTagWidth);
    sum += width;
    ++count;
    w.largest = std::max(w.largest, width);
    const int32_t code = RecodeCharByName(kFontEncodingSlot, encoding.slot, number);
    if (code >= encoding.first && code <= 255) w.table[static_cast<size_t>(code - encoding.first)] = width;
  }
  w.average = count > 0 ? static_cast<Fixed>(sum / count) : 0;
  return w;
}

// The pairs between codes of the file, by right code, then left code.
std::map<uint32_t, Fixed> CollectPairs(ObjRef font, const PfmEncoding& encoding) {
  std::map<uint32_t, Fixed> pairs;
  const ObjRef kerning = TagObjectIfKnown(font, kTagKernPairs);
  if (kerning == kNullObject) return pairs;
  int16_t left = 0;
  uint16_t right = 0;
  for (bool more = GetFirstPair(kerning, &left, &right); more; more = GetNextPair(kerning, &left, &right)) {
    const int32_t l = RecodeCharByName(kFontEncodingSlot, encoding.slot, left);
    const int32_t r = RecodeCharByName(kFontEncodingSlot, encoding.slot, right);
    if (l < 0 || r < 0 || l > 255 || r > 255) continue;
    pairs[static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(l)] = GetPair(kerning, left, right);
  }
  return pairs;
}

// The notice field: the text over 60 blanks, its NUL when it is shorter.
void WriteNotice(bytes::Writer& out, ObjRef font) {
  std::string notice = TagText(font, kTagNotice);
  if (notice.empty()) notice = "Created by " + ui::platform::ProductNameAndVersion();
  std::string field(kPfmNoticeBytes, ' ');
  const std::string with_end = notice + '\0';
  std::copy_n(with_end.begin(), std::min(with_end.size(), kPfmNoticeBytes), field.begin());
  out.Text(field);
}

}  // namespace

std::vector<uint8_t> PFMBytes(ObjRef font) {
  const GenerationContext& g = Generation();
  // Underline values in the font's user units.
  int64_t p = 0, t = 0;
  {
    EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
    p = FontToInternalUnitsRounded(TagReal(font, kTagUnderlinePosition));
    t = FontToInternalUnitsRounded(TagReal(font, kTagUnderlineThickness));
  }
  const std::string face = Token(TagText(font, kTagFamilyName)), driver = Token(TagText(font, kTagName));
  const PfmEncoding encoding = ChooseEncoding();
  const ObjRef chars = TagObjectIfKnown(font, kTagChars);
  const PfmWidths widths = ComputeWidths(font, chars, encoding);
  const std::map<uint32_t, Fixed> pairs = CollectPairs(font, encoding);

  const size_t names = sizeof kDeviceName + face.size() + 1 + driver.size() + 1;
  const size_t width_table = widths.table.size() * 2;
  const size_t kern_table = pairs.empty() ? 0 : 2 + 4 * pairs.size();
  const size_t width_offset = kPfmNames + names;
  const Fixed top = std::max(g.font_bbox.top, g.font_bbox.bottom), bottom = std::min(g.font_bbox.top, g.font_bbox.bottom);
  const ObjRef document = TagObjectIfKnown(font, kTagDocument);
  const int32_t pc_family = document != kNullObject && TagKnown(document, kTagPCFamily) ? TagLong(document, kTagPCFamily) : 0;

  bytes::Writer out;
  out.U16LE(0x0100);
  out.U32LE(width_offset + width_table + kern_table);
  WriteNotice(out, font);
  out.U16LE(129);  // type: a PostScript device font
  out.U16LE(10);   // points
  out.U16LE(300);  // vertical and horizontal resolution
  out.U16LE(300);
  out.I16LE(ScaleToOutputUnits(top));
  out.I16LE(ScaleToOutputUnits(top - bottom - TagReal(font, kTagEm)));
  out.I16LE(Short(std::round(FixedToDouble(TagReal(font, kTagLeading)))));
  out.U8(TagLong(font, kTagItalicAngle) != 0 ? 1 : 0);
  out.U8(0);  // underline
  out.U8(0);  // strike-out
  out.U16LE(static_cast<uint16_t>(std::clamp(TagLong(font, kTagWeight), 0, 0xFFFF)));
  out.U8(encoding.char_set);
  out.U16LE(0);  // pixel width
  out.I16LE(ScaleToOutputUnits(top - bottom));
  out.U8(static_cast<uint8_t>((pc_family * 16 + (g.same_widths ? 0 : 1)) & 0xFF));
  out.I16LE(Thousandths(widths.average));
  out.I16LE(Thousandths(widths.largest));
  out.U8(static_cast<uint64_t>(encoding.first));
  out.U8(255);
  out.U8(static_cast<uint64_t>(149 - encoding.first));  // default character: the bullet
  out.U8(static_cast<uint64_t>(32 - encoding.first));   // break character: the space
  out.U16LE(0);                                          // width bytes
  out.U32LE(kPfmNames);                                  // device name
  out.U32LE(kPfmNames + sizeof kDeviceName);             // face name
  out.U32LE(0);                                          // bits pointer
  out.U32LE(0);                                          // bits offset
  out.U16LE(30);                                         // extension size
  out.U32LE(kPfmExtendedMetrics);
  out.U32LE(width_offset);
  out.U32LE(0);  // origin table
  out.U32LE(pairs.empty() ? 0 : width_offset + width_table);
  out.U32LE(0);  // track kerning
  out.U32LE(kPfmNames + sizeof kDeviceName + face.size() + 1);  // driver information
  out.U32LE(0);                                                  // reserved

  // Extended metrics, in thousandths of an em.
  out.U16LE(52);
  out.U16LE(240);  // point size
  out.U16LE(0);    // orientation
  out.U16LE(1000);  // master height
  out.U16LE(3);     // smallest and largest scale
  out.U16LE(1000);
  out.U16LE(1000);  // master units
  out.I16LE(g.cap_height);
  out.I16LE(g.x_height);
  out.I16LE(g.ascender);
  out.I16LE(std::abs(g.descender));
  out.I16LE(FixedMulShortRound(TagLong(font, kTagItalicAngle), 10));
  out.I16LE(-500);  // superscript
  out.I16LE(250);   // subscript
  out.I16LE(500);   // superscript and subscript sizes
  out.I16LE(500);
  out.I16LE(Short(-p));
  out.I16LE(Short(t));
  out.I16LE(Short(-p / 2));
  out.I16LE(Short(-p));
  out.I16LE(Short(t / 2));
  out.I16LE(Short(t / 2));
  out.I16LE(500);  // strike-out offset
  out.I16LE(Short(t));
  out.U16LE(pairs.size());
  out.U16LE(0);  // kerning tracks

  for (const std::string& name : {std::string(kDeviceName), face, driver}) {
    out.Text(name);
    out.U8(0);
  }
  for (Fixed width : widths.table) out.I16LE(Thousandths(width));
  if (!pairs.empty()) {
    out.U16LE(pairs.size());
    for (const auto& [key, amount] : pairs) {
      out.U8(key & 0xFF);
      out.U8(key >> 16);
      out.I16LE(Thousandths(amount));
    }
  }
  // Only a table of every possible pair overflows its count: such a file cannot be written.
  if (!out.ok()) Failure(kErrShortWrite, 0);
  return out.Take();
}

std::string PFMWrite(ObjRef font, const FileRef& file) {
  PreparePSGeneration(font, 1000, 0);
  // A chosen file sets the platform's line ends for what is written next, as the text
  // writers do.
  if (file != nullptr) SelectLineEndMode(kPlatformLineEnds);
  const std::string path = OutputFilePath(font, file, kPfmFileKind);
  ReplaceOutputFile(path, PFMBytes(font));
  return path;
}

}  // namespace generate
