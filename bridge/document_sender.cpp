#include "bridge/document_sender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "bridge/autohint_service.h"
#include "bridge/open_host.h"
#include "bytes/utf.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/t1_writer.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/bitmap_transform.h"
#include "model/bitmaps/mono_bitmap.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/naming_tables.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/paths/comp_path.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_walk.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/alert.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/io/progress_service.h"
#include "runtime/numeric/em_units.h"

namespace bridge {
namespace {

constexpr uint32_t kUnmarkedPathFlag = 1u << 29;
constexpr int kPrefVerticalMetrics = 25;
constexpr uint16_t kAlertWarning = 0x20;
constexpr uint16_t kAlertConfirm = 0x21;  // warning icon, OK and Cancel

// Name codes of the document's Copyright records, in the order they are sent.
constexpr std::pair<int32_t, int32_t> kCopyrightNames[] = {{2, 0}, {3, 7}, {0, 8}, {4, 9}, {7, 13}, {6, 11}, {5, 12}, {8, 14}};
// Font tags sent as names (their text may be empty), then those sent only when not empty.
constexpr std::pair<uint16_t, int32_t> kTagNames[] = {
    {kTagFamilyName, 24}, {kTagStyleName, 25}, {kTagNameWeight, 23}, {kTagNameWidth, 22},
    {kTagName, 28},       {kTagPostScriptFontName, 29}, {kTagStylingGroupName, 26}, {kTagFontVersionRecord, 5}};
constexpr std::pair<uint16_t, int32_t> kNonEmptyNames[] = {{kTagNotice, 10}, {kTagVendor, 20}};

// The special glyphs sent first: their names in order of search, their Unicode value and
// what a missing one becomes.
struct SpecialRecord {
  std::vector<const char*> names;
  int32_t unicode;
};
const SpecialRecord kSpecialGlyphs[] = {
    {{".notdef"}, -1},
    {{"NULL", "NUL", ".null"}, 0},
    {{"CR", "cr", "carriagereturn", "nonmarkingreturn", ".002"}, 0x0D},
    {{"space", "uni0020", "nbspace", "u0020", "u0020"}, 0x20},
};
enum { kNotdef = 0, kNull = 1, kCarriageReturn = 2, kSpace = 3 };

constexpr int32_t kRecomputeStems = 0x1, kRecomputeZones = 0x2;

HintingOptionSteps& Steps() {
  static HintingOptionSteps steps;
  return steps;
}

// The font's standard stems and zones made afresh first, when its hinting options ask.
void RunHintingOptionSteps(ObjRef font) {
  const int32_t options = TagKnown(font, kTagHintingOptions) ? TagLong(font, kTagHintingOptions) : 0;
  if ((options & kRecomputeStems) != 0 && Steps().updateStems != nullptr) {
    // The stems are measured on every character's hints, made afresh where out of date:
    // the kit is told the questions ahead.
    const KitQuestionsAhead ahead(font);
    Steps().updateStems(font);
  }
  if ((options & kRecomputeZones) != 0 && Steps().updateZones != nullptr) Steps().updateZones(font);
}

ProblemGlyphMarker& Marker() {
  static ProblemGlyphMarker mark = nullptr;
  return mark;
}

Qlm2ZTTransfer*& Current() {
  static Qlm2ZTTransfer* current = nullptr;
  return current;
}

std::string NameText(ObjRef name) {
  if (name == kNullObject) return {};
  char buffer[kNameBufferSize];
  GetNameString(name, buffer);
  return buffer;
}

const char* TagText(ObjRef dict, uint16_t tag) { return TagKnown(dict, tag) ? TagDictGetCString(dict, tag) : nullptr; }

// The feature file a generation compiles: the font's external feature file when its layout
// choice is "Use external file" and the path is not empty; empty when the choice is to
// generate no layout code.
std::string ExternalFeatureFile(ObjRef font) {
  if (!TagKnown(font, kTagGenerateLayoutFeature) || TagLong(font, kTagGenerateLayoutFeature) == 0) return {};
  const char* path = TagText(font, kTagFontExtarnalAFDKOfeaFile);
  return path != nullptr ? path : "";
}

std::vector<std::pair<int32_t, ObjRef>> CharactersByCode(ObjRef chars) {
  std::vector<std::pair<int32_t, ObjRef>> out;
  for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    if (value != kNullObject) out.emplace_back(static_cast<int32_t>(key), value);
  }
  return out;
}

// A coefficient of a 2D transform: a float or a 16.16 value.
double Coefficient(const XformRecord& m, int32_t bits) {
  return (m.flags & kXformFloat) ? XformFloat(bits) : FixedToDouble(bits);
}

// Where a transform puts things: its offset (the image of 0,0) and its two scales. A
// coefficient counts only when its flag is set; the others keep the identity's.
struct Placement {
  double tx = 0, ty = 0, sx = 1, sy = 1;
};
Placement PlacementOf(const XformRecord& m) {
  const bool identity = (m.flags & kXformIdentity) != 0;
  auto part = [&](uint16_t flag, int32_t bits, double none) {
    return identity || (m.flags & flag) == 0 ? none : Coefficient(m, bits);
  };
  return {part(kXformTx, m.tx, 0), part(kXformTy, m.ty, 0), part(kXformA, m.a, 1), part(kXformD, m.d, 1)};
}

}  // namespace

void SetHintingOptionSteps(const HintingOptionSteps& steps) { Steps() = steps; }
void SetProblemGlyphMarker(ProblemGlyphMarker mark) { Marker() = mark; }

void InitTransferSettings(TransferSettings* settings) {
  if (settings != nullptr) *settings = TransferSettings{};
}

Qlm2ZTTransfer::Qlm2ZTTransfer(ObjRef font, const TransferSettings& settings) : font_(font), settings_(settings) {
  if (settings.outputPath != nullptr) outputPath_ = settings.outputPath;
  settings_.outputPath = outputPath_.empty() ? nullptr : outputPath_.c_str();
  if (font_ != kNullObject) {
    encoding_ = TagKnown(font_, kTagEncoding) ? TagObject(font_, kTagEncoding) : kNullObject;
    chars_ = TagKnown(font_, kTagChars) ? TagObject(font_, kTagChars) : kNullObject;
  }
  Current() = this;
}

Qlm2ZTTransfer::~Qlm2ZTTransfer() {
  if (Current() == this) Current() = nullptr;
}

Qlm2ZTTransfer* CurrentQlm2ZTTransfer() { return Current(); }

// A document length in the font's units per em, rounded to the nearest unit (halves up:
// floor(x + 0.5), so that negative values round as positive ones do).
int32_t Qlm2ZTTransfer::ConvertLength(Fixed v) const {
  return static_cast<int32_t>(std::floor(FixedToDouble(FontToInternalUnits(v)) + 0.5));
}

const std::string& Qlm2ZTTransfer::EncodingName(int32_t code) const {
  static const std::string kNone;
  const int32_t length = encoding_ != kNullObject ? EncodingVectorLength(encoding_) : 0;
  if (code < 0 || code >= length) return kNone;
  // Made whole at the first name, so that the names handed out stay where they are.
  if (encodingNames_.size() != static_cast<size_t>(length)) encodingNames_.assign(static_cast<size_t>(length), std::nullopt);
  std::optional<std::string>& name = encodingNames_[static_cast<size_t>(code)];
  if (!name) name = NameText(EncodingVectorGet(encoding_, code));
  return *name;
}

void Qlm2ZTTransfer::SendNames() {
  if (const ObjRef copyright = TagKnown(font_, kTagCopyright) ? TagObject(font_, kTagCopyright) : kNullObject) {
    for (const auto& [record, code] : kCopyrightNames) {
      if (!Send(copyright, kMsgLODictKnown, record)) continue;
      const char* text = LODictGetCString(copyright, record);
      SetName(code, text != nullptr ? text : "");
    }
  }
  for (const auto& [tag, code] : kTagNames) {
    if (!TagKnown(font_, tag)) continue;
    const char* text = TagText(font_, tag);
    SetName(code, text != nullptr ? text : "");
  }
  for (const auto& [tag, code] : kNonEmptyNames) {
    const char* text = TagText(font_, tag);
    if (text != nullptr && *text != 0) SetName(code, text);
  }
}

void Qlm2ZTTransfer::SendFlags() {
  if (TagKnown(font_, kTagEmbedding)) SetFlag(1, TagLong(font_, kTagEmbedding));
  if (TagKnown(font_, kTagIsFixedWidth)) SetFlag(2, TagLong(font_, kTagIsFixedWidth));
  if (TagKnown(font_, kTagStylingLinkValue)) {
    SetFlag(3, TagLong(font_, kTagStylingLinkValue) | (hheaFromWindowsMetrics == 0 ? 0x80 : 0));
  }
}

void Qlm2ZTTransfer::SendValues() {
  auto length = [&](int32_t code, uint16_t tag, bool negate) {
    if (!TagKnown(font_, tag)) return;
    const int32_t v = Length(TagReal(font_, tag));
    SetIntValue(code, negate ? -v : v);
  };
  if (TagKnown(font_, kTagUserEm)) SetIntValue(1, static_cast<int32_t>(std::lround(FixedToDouble(TagReal(font_, kTagUserEm)))));
  length(2, kTagAscent, false);
  length(3, kTagDescent, true);
  length(4, kTagLeading, false);
  length(9, kTagSaveZoneTop, false);
  length(10, kTagSaveZoneBottom, true);
  length(11, kTagXHeight, false);
  length(12, kTagCapsHeight, false);
  auto snaps = [&](uint16_t tag) {
    std::vector<int32_t> values;
    const ObjRef list = TagKnown(font_, tag) ? TagObject(font_, tag) : kNullObject;
    for (int32_t i = 0; list != kNullObject && i < ArrayGetCount(list) && i < 2; ++i) {
      Fixed v = 0;
      ArrayGetItem(list, i, &v);
      values.push_back(Length(v));
    }
    return values;
  };
  const std::vector<int32_t> snapH = snaps(kTagUserStemSnapH), snapV = snaps(kTagUserStemSnapV);
  if (!snapH.empty()) SetIntValue(17, snapH[0]);
  if (!snapV.empty()) SetIntValue(18, snapV[0]);
  if (const ObjRef zones = TagKnown(font_, kTagYZones) ? TagObject(font_, kTagYZones) : kNullObject) {
    for (int32_t i = 0; i < ArrayGetCount(zones); ++i) {
      const BlueZoneRecord zone = BlueZoneAt(zones, i);
      const int32_t code = zone.kind != 0 ? 13 : 14;
      SetIntValue(code, Length(zone.low));
      SetIntValue(code, Length(zone.high));
    }
  }
  if (!snapH.empty()) SetIntValue(19, snapH[0]), SetIntValue(19, snapH.size() > 1 ? snapH[1] : snapH[0]);
  if (!snapV.empty()) SetIntValue(20, snapV[0]), SetIntValue(20, snapV.size() > 1 ? snapV[1] : snapV[0]);
  // The angle in degrees, as the document and the receiver keep it; its fraction kept.
  if (TagKnown(font_, kTagItalicAngle)) SetValue(5, FixedToDouble(TagReal(font_, kTagItalicAngle)));
  if (TagKnown(font_, kTagWeight)) SetIntValue(6, TagLong(font_, kTagWeight));
  // The width class: the font's own, else the class of its width name (none when neither).
  if (TagKnown(font_, kTagOS2WidthClass)) {
    SetIntValue(21, TagLong(font_, kTagOS2WidthClass));
  } else if (const char* width = TagText(font_, kTagNameWidth); width != nullptr && *width != '\0') {
    if (const int32_t widthClass = WidthClassOfName(width); widthClass > 0) SetIntValue(21, widthClass);
  }
  if (TagKnown(font_, kTagCreationDate)) {
    const auto date = static_cast<uint32_t>(TagLong(font_, kTagCreationDate));
    SetIntValue(22, static_cast<int32_t>(date & 0xFFFF));
    SetIntValue(23, static_cast<int32_t>(date >> 16));
  }
  if (TagKnown(font_, kTagFontVersion)) SetIntValue(24, TagLong(font_, kTagFontVersion));
  length(7, kTagUnderlinePosition, false);
  length(8, kTagUnderlineThickness, false);
}

void Qlm2ZTTransfer::SendEncoding() {
  int32_t registryId = 0, script = 0, charset = 0;
  EncodingTable& table = Encodings();
  for (int16_t slot = 0; encoding_ != kNullObject && slot < table.slot_count; ++slot) {
    if (!EncodingMatches(encoding_, slot)) continue;
    registryId = EncodingSlotId(slot);
    script = EncodingSlotMacScript(slot);
    charset = EncodingSlotWinCharset(slot);
    break;
  }
  SetIntValue(26, script);
  SetIntValue(27, charset);
  SetEncodingId(settings_.symbol == 7 ? 7 : registryId == 2 ? 2 : registryId == 8 ? 1 : 0);
  const int32_t last = settings_.encodingRange == 0 || settings_.encodingRange == 1
                           ? 255
                           : (encoding_ != kNullObject ? EncodingVectorLength(encoding_) - 1 : -1);
  for (int32_t code = 0; code <= last; ++code) {
    const std::string& name = EncodingName(code);
    if (!name.empty()) SetEncoding(code, name.c_str());
  }
}

void Qlm2ZTTransfer::SendOutline(ObjRef outline) {
  const ObjRef list = outline != kNullObject ? CompPathList(outline) : kNullObject;
  for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
    const ObjRef path = MListAt(list, i);
    if (path == kNullObject) continue;
    if (IsKindOf(path, kClassCharCompPath)) {
      const int32_t code = CharCompNumber(path);
      const std::string& encoded = EncodingName(code);
      if (code < 0 || encoded.empty()) continue;
      std::string name = encoded;
      if (settings_.standardNames) {
        const ObjRef referenced = CharCompChar(path);
        if (referenced != kNullObject && TagKnown(referenced, kTagUnicode)) {
          const std::string standard = fontlib::GlyphNameOfValue(static_cast<uint32_t>(TagLong(referenced, kTagUnicode)));
          if (!standard.empty()) name = standard;
        }
      }
      XformRecord m{}, inverse{};
      CharCompMatrix(path, &m, &inverse);
      const Placement p = PlacementOf(m);
      AddComponentByName(name.c_str(), Length(DoubleToFixed(p.tx)), Length(DoubleToFixed(p.ty)), p.sx, p.sy);
      continue;
    }
    if (IsKindOf(path, kClassCompPath)) {
      SendOutline(path);
      continue;
    }
    const bool mark = (PathFlags(path) & kUnmarkedPathFlag) == 0;
    if (SendStoredCubicPath(path, mark)) continue;
    PathWalkContext walk;
    PathWalkInit(path, walk, nullptr);
    struct Walker {
      Qlm2ZTTransfer* self;
      bool mark;
      int32_t points = 0;
    } walker{this, mark};
    walk.user = &walker;
    auto self = [](PathWalkContext& c) -> Walker& { return *static_cast<Walker*>(c.user); };
    walk.moveto = [](Fixed x, Fixed y, PathWalkContext& c) {
      Walker& w = *static_cast<Walker*>(c.user);
      w.self->MoveTo(w.self->Length(x), w.self->Length(y), w.mark);
    };
    walk.lineto = [](Fixed x, Fixed y, PathWalkContext& c) {
      Walker& w = *static_cast<Walker*>(c.user);
      w.self->LineTo(w.self->Length(x), w.self->Length(y));
    };
    walk.curveto = [](Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
      Walker& w = *static_cast<Walker*>(c.user);
      w.self->CurveTo(w.self->Length(x1), w.self->Length(y1), w.self->Length(x2), w.self->Length(y2), w.self->Length(x3),
                      w.self->Length(y3));
    };
    walk.quadto = WalkElevateQuad;
    walk.closepath = [](PathWalkContext&) {};
    (void)self;
    PathForAll(path, walk);
  }
}

// A plain cubic path's segments read from its stored points as its own walk hands them out
// (with no transform), converted and sent as one contour: one look-up of the points and one
// call instead of a procedure call per segment. A path with a segment of any kind but a line
// or a cubic is left to its walk (false).
bool Qlm2ZTTransfer::SendStoredCubicPath(ObjRef path, bool mark) {
  StoredCubicPoints stored;
  if (!ReadStoredCubicPoints(path, &stored)) return false;
  const PathPoint* const points = stored.points;
  const int32_t n = stored.count;
  // The walk's segments: the controls at i + 1 and i + 2, the end at i + 3 (the start point
  // for the closing segment of a closed path, left out when straight).
  const int32_t segmentsEnd = n - 2 - (stored.closed ? 0 : 1);
  if (n <= 2) return true;
  // The contour is gathered whole before it is sent: a segment of another kind found on the
  // way leaves the path to its walk with nothing sent. It takes at most a step for the start
  // and one for each segment, with no more coordinates than the points have and the start's
  // once more.
  const auto room = [](auto& v, size_t size) {
    if (v.size() < size) v.resize(size);
  };
  room(contour_.steps, static_cast<size_t>(segmentsEnd / 3 + 2));
  room(contour_.xy, 2 * static_cast<size_t>(n) + 2);
  fontlib::TransferStep* step = contour_.steps.data();
  int32_t* xy = contour_.xy.data();
  const auto add = [&](const PathPoint& p) {
    *xy++ = Length(p.x);
    *xy++ = Length(p.y);
  };
  *step++ = mark ? fontlib::TransferStep::kMarkedMove : fontlib::TransferStep::kMove;
  add(points[0]);
  for (int32_t i = 0; i < segmentsEnd; i += 3) {
    const auto kind = std::max(points[i + 1].type, points[i + 2].type);
    if (kind != kPointStraight && kind != kPointCubic) return false;
    const bool closing = stored.closed && i == segmentsEnd - 1;
    if (closing && kind == kPointStraight) break;
    if (kind == kPointStraight) {
      *step++ = fontlib::TransferStep::kLine;
    } else {
      *step++ = fontlib::TransferStep::kCurve;
      add(points[i + 1]);
      add(points[i + 2]);
    }
    add(points[closing ? 0 : i + 3]);
  }
  AddContour(contour_.steps.data(), static_cast<int32_t>(step - contour_.steps.data()),
             contour_.xy.data());
  return true;
}

void Qlm2ZTTransfer::SendGlyph(ObjRef character, int32_t code, const char* nameOverride) {
  const int32_t unicode = TagKnown(character, kTagUnicode) ? TagLong(character, kTagUnicode) : -1;
  std::string name = nameOverride != nullptr ? std::string(nameOverride) : EncodingName(code);
  if (name.empty() || (settings_.standardNames && unicode != -1)) {
    const std::string standard = unicode >= 0 ? fontlib::GlyphNameOfValue(static_cast<uint32_t>(unicode)) : std::string();
    if (!standard.empty()) name = standard;
  }
  const ObjRef hints = TagObjectIfKnown(character, kTagHints);
  bool hinted = false;
  if (hints != kNullObject) {
    const uint16_t hintFlags = GetCharHintFlags(hints);
    if ((TagLong(character, kTagFlags) & 2) && (hintFlags & 1)) {
      hinted = TagLong(character, kTagVersion) > 1;
    } else {
      hinted = (hintFlags & 2) != 0;
    }
  }
  const Fixed ascent = fontTags_.ascent, descent = fontTags_.descent;
  const int32_t top = Length(ascent + TagReal(character, kTagVertOrigin));
  const int32_t extent = Length(ascent + descent + TagReal(character, kTagVertWidth));
  const uint32_t value = static_cast<uint32_t>(unicode);
  BeginGlyph(name.c_str(), unicode >= 0 ? &value : nullptr, unicode >= 0 ? 1 : 0, Length(TagReal(character, kTagWidth)), top,
             top - extent, !hinted);
  if (settings_.strikeOnly == 0) {
    SendOutline(TagObjectIfKnown(character, kTagPath));
    EndOutline();
    if (hinted) SendStems(hints);
  }
  SendBitmaps(code);
  if (settings_.strikeOnly == 0) SendBackgroundImages(code);
  EndGlyph();
  ++glyphsSent_;
}

void Qlm2ZTTransfer::SendStems(ObjRef hints) {
  for (const int32_t type : {kHorizontalStemList, kVerticalStemList}) {
    const ObjRef list = GetHintOfType(hints, type, 1);
    for (int32_t k = 0; list != kNullObject && k < ArrayGetCount(list); ++k) {
      Hint hint;
      if (!GetNdxHint(list, k, &hint)) continue;
      const int32_t start = Length(hint.v[0]), end = Length(hint.v[1]);
      if (type == kHorizontalStemList) {
        AddHorizontalStem(start, end - start);
      } else {
        AddVerticalStem(start, end - start);
      }
    }
  }
}

// The glyph's image in every bitmap font of the document (its em is the pixels per em): the
// rows bottom first, the box's corner and the advance in pixels, as the receiver takes them.
void Qlm2ZTTransfer::SendBitmaps(int32_t code) {
  const ObjRef strikes = fontTags_.strikes;
  for (int32_t i = 0; strikes != kNullObject && IsKindOf(strikes, kClassMList) && i < MListSize(strikes); ++i) {
    const ObjRef strike = MListAt(strikes, i);
    if (strike == kNullObject || !TagKnown(strike, kTagChars)) continue;
    if (settings_.strikeOnly != 0 && TagLong(strike, kTagEm) != settings_.strikeOnly) continue;
    const ObjRef character = FontGetChar(strike, code, nullptr, false);
    if (character == kNullObject || !TagKnown(character, kTagBits)) continue;
    const ObjRef bitmap = TagObject(character, kTagBits);
    if (bitmap == kNullObject) continue;
    const bitmaps::MonoBitmap pixels = bitmaps::LoadPixels(bitmap);
    const bitmaps::GlyphRect& box = pixels.Bounds();
    if (box.IsEmpty() || pixels.Rows() <= 0) continue;
    std::vector<uint8_t> rows(static_cast<size_t>(pixels.Rows()) * pixels.RowBytes());
    for (int32_t r = 0; r < pixels.Rows(); ++r) {
      std::copy(pixels.Row(r), pixels.Row(r) + pixels.RowBytes(), rows.begin() + static_cast<long>(pixels.Rows() - 1 - r) * pixels.RowBytes());
    }
    fontlib::TRANSFER_IMAGE image;
    image.width = (box.right - box.left) / bitmaps::kWhole + 1;
    image.height = (box.top - box.bottom) / bitmaps::kWhole + 1;
    image.bytesPerRow = pixels.RowBytes();
    image.rows = rows.data();
    // The corner of the image's lower-left pixel, as the receiver and the library's strikes take it.
    const int32_t x = box.left / bitmaps::kWhole, y = box.bottom / bitmaps::kWhole;
    const int32_t advance = static_cast<int32_t>(std::floor(FixedToDouble(TagReal(character, kTagWidth)) + 0.5));
    AddBitmap(image, TagLong(strike, kTagEm), x, y, advance);
  }
}

// Every image of the glyph's background character, as the library keeps a background image:
// rows bottom first with the ink as 0 bits (the receiver turns both back), over the image's
// pixel box converted to font units, scaled by its transform and moved to its origin. A glyph
// without a background character makes none.
void Qlm2ZTTransfer::SendBackgroundImages(int32_t code) {
  const ObjRef background = fontTags_.background;
  if (background == kNullObject || !Send(background, kMsgLODictKnown, code)) return;
  const auto character = static_cast<ObjRef>(Send(background, kMsgLODictGet, code));
  const ObjRef images = character != kNullObject && TagKnown(character, kTagBits) ? TagObject(character, kTagBits) : kNullObject;
  for (int32_t i = 0; images != kNullObject && IsKindOf(images, kClassMList) && i < MListSize(images); ++i) {
    const ObjRef bitmap = MListAt(images, i);
    if (bitmap == kNullObject || !IsKindOf(bitmap, kClassBitmap)) continue;
    const bitmaps::MonoBitmap pixels = bitmaps::LoadPixels(bitmap);
    const bitmaps::GlyphRect& box = pixels.Bounds();
    if (box.IsEmpty() || pixels.Rows() <= 0) continue;
    std::vector<uint8_t> rows(static_cast<size_t>(pixels.Rows()) * pixels.RowBytes());
    for (int32_t r = 0; r < pixels.Rows(); ++r) {
      const uint8_t* from = pixels.Row(r);
      uint8_t* to = rows.data() + static_cast<size_t>(pixels.Rows() - 1 - r) * pixels.RowBytes();
      for (int32_t b = 0; b < pixels.RowBytes(); ++b) to[b] = static_cast<uint8_t>(~from[b]);
    }
    fontlib::TRANSFER_IMAGE image;
    image.width = (box.right - box.left) / bitmaps::kWhole + 1;
    image.height = (box.top - box.bottom) / bitmaps::kWhole + 1;
    image.bytesPerRow = pixels.RowBytes();
    image.rows = rows.data();
    const Placement p = PlacementOf(bitmaps::BitmapCurrentTransform(bitmap).xf);
    const int32_t x = Length(DoubleToFixed(p.tx)), y = Length(DoubleToFixed(p.ty));
    // The pixels' outer edges: a pixel's box reaches one whole unit past its corner.
    const auto edge = [&](Fixed at, double scale, int32_t origin) {
      return origin + static_cast<int32_t>(std::lround(FixedToDouble(FontToInternalUnits(at)) * scale));
    };
    SetBackgroundImage(image, edge(box.left, p.sx, x), edge(box.bottom, p.sy, y), edge(box.right + bitmaps::kWhole, p.sx, x),
                       edge(box.top + bitmaps::kWhole, p.sy, y));
  }
}

void Qlm2ZTTransfer::SendEmptyGlyph(const char* name, int32_t unicode, int32_t width) {
  const uint32_t value = static_cast<uint32_t>(unicode);
  BeginGlyph(name, unicode >= 0 ? &value : nullptr, unicode >= 0 ? 1 : 0, width, 0, 0, true);
  EndGlyph();
  ++glyphsSent_;
}

// The box a font without ".notdef" is given: em / 2 wide, an outer rectangle from em / 16 to
// em / 2 - em / 16 across and from 0 to the ascent, and an inner one em / 16 inside it drawn
// the other way.
void Qlm2ZTTransfer::SendNotdefBox() {
  const Fixed em = TagReal(font_, kTagEm), ascent = TagReal(font_, kTagAscent);
  const Fixed step = em / 16, half = em / 2;
  const int32_t l = Length(step), r = Length(half - step), b = 0, t = Length(ascent);
  const int32_t il = Length(2 * step), ir = Length(half - 2 * step), ib = Length(step), it = Length(ascent - step);
  BeginGlyph(".notdef", nullptr, 0, Length(half), 0, 0, true);
  MoveTo(l, b, true);
  LineTo(r, b);
  LineTo(r, t);
  LineTo(l, t);
  MoveTo(il, ib, true);
  LineTo(il, it);
  LineTo(ir, it);
  LineTo(ir, ib);
  EndOutline();
  EndGlyph();
  ++glyphsSent_;
}

void Qlm2ZTTransfer::SendGlyphs() {
  const std::vector<std::pair<int32_t, ObjRef>> characters = CharactersByCode(chars_);
  const int32_t specials = settings_.fourSpecialGlyphs ? 4 : settings_.twoSpecialGlyphs ? 2 : 0;
  const int32_t set[4] = {kNotdef, kSpace, 0, 0};
  const int32_t fourSet[4] = {kNotdef, kNull, kCarriageReturn, kSpace};
  const int32_t* records = specials == 4 ? fourSet : set;
  // The character of each special glyph: by its names through the encoding, then its value.
  auto find = [&](int32_t record) -> std::pair<int32_t, ObjRef> {
    for (const char* name : kSpecialGlyphs[record].names) {
      for (const auto& [code, character] : characters) {
        if (EncodingName(code) == name) return {code, character};
      }
    }
    if (kSpecialGlyphs[record].unicode >= 0) {
      for (const auto& [code, character] : characters) {
        if (TagKnown(character, kTagUnicode) && TagLong(character, kTagUnicode) == kSpecialGlyphs[record].unicode)
          return {code, character};
      }
    }
    return {-1, kNullObject};
  };
  std::pair<int32_t, ObjRef> found[4];
  int32_t missing = 0;
  for (int32_t k = 0; k < specials; ++k) {
    found[k] = find(records[k]);
    missing += found[k].second == kNullObject;
  }
  ReserveGlyphs(characterCount_ + missing);
  std::set<int32_t> sent;
  const Fixed em = TagReal(font_, kTagEm);
  for (int32_t k = 0; k < specials; ++k) {
    const int32_t record = records[k];
    const auto [code, character] = found[k];
    if (character != kNullObject) {
      SendGlyph(character, code, nullptr);
      sent.insert(code);
      continue;
    }
    switch (record) {
      case kNotdef: SendNotdefBox(); break;
      case kSpace: SendEmptyGlyph("space", 0x20, Length(em / 4)); break;
      case kNull: SendEmptyGlyph("NULL", 0, 0); break;
      case kCarriageReturn: {
        const auto space = find(kSpace);
        const int32_t width = space.second != kNullObject ? Length(TagReal(space.second, kTagWidth)) : Length(em / 4);
        SendEmptyGlyph("CR", 0x0D, width);
        break;
      }
      default: break;
    }
  }
  for (const auto& [code, character] : characters) {
    if (sent.count(code) != 0) continue;
    SendGlyph(character, code, nullptr);
    ProgressAdvance(0, 1);
  }
}

void Qlm2ZTTransfer::SendKerning() {
  const ObjRef table = TagKnown(font_, kTagKernPairs) ? TagObject(font_, kTagKernPairs) : kNullObject;
  if (table == kNullObject) return;
  struct Pairs {
    Qlm2ZTTransfer* self;
    std::vector<std::tuple<int32_t, int32_t, Fixed>> pairs;
  } pairs{this, {}};
  PairForAll(
      table,
      [](int16_t left, uint16_t right, Fixed amount, void* data, ObjRef) {
        static_cast<Pairs*>(data)->pairs.emplace_back(left, right, amount);
      },
      &pairs, true);
  ReserveKerningPairsByName(pairs.pairs.size());
  for (const auto& [left, right, amount] : pairs.pairs) {
    if (left == 0 || right == 0) continue;
    const std::string &a = EncodingName(left), &b = EncodingName(right);
    if (a.empty() || b.empty() || a == ".notdef" || b == ".notdef") continue;
    AddKerningPairByName(a.c_str(), b.c_str(), Length(amount));
  }
}

// The vertical kerning pairs as the feature text of a "vkrn" feature, lines ended by a line
// feed; empty when no pair has two named codes.
std::string Qlm2ZTTransfer::VerticalKerningText() const {
  const ObjRef table = TagKnown(font_, kTagVertKernPairs) ? TagObject(font_, kTagVertKernPairs) : kNullObject;
  if (table == kNullObject) return {};
  std::vector<std::tuple<int32_t, int32_t, Fixed>> pairs;
  PairForAll(
      table,
      [](int16_t left, uint16_t right, Fixed amount, void* data, ObjRef) {
        static_cast<std::vector<std::tuple<int32_t, int32_t, Fixed>>*>(data)->emplace_back(left, right, amount);
      },
      &pairs, true);
  std::string body;
  for (const auto& [first, second, amount] : pairs) {
    if (first == 0 || second == 0) continue;
    const std::string &a = EncodingName(first), &b = EncodingName(second);
    if (a.empty() || b.empty() || a == ".notdef" || b == ".notdef") continue;
    body += "   pos " + a + " " + b + " <0 0 0 " + std::to_string(Length(amount)) + ">;\n";
  }
  if (body.empty()) return {};
  std::string text;
  if (GetFeatureFile() == nullptr) {
    text = "languagesystem DFLT dflt;\nlanguagesystem kana dflt;\nlanguagesystem hani dflt;\nlanguagesystem latn dflt;\n";
  }
  return text + "feature vkrn {\n\n" + body + "} vkrn;\n";
}

void Qlm2ZTTransfer::ReadFontTags() {
  const ObjRef document = TagKnown(font_, kTagDocument) ? TagObject(font_, kTagDocument) : kNullObject;
  const auto documentObject = [&](uint16_t tag) {
    return document != kNullObject && TagKnown(document, tag) ? TagObject(document, tag) : kNullObject;
  };
  fontTags_ = {TagReal(font_, kTagAscent), TagReal(font_, kTagDescent), documentObject(kTagBitmapFonts),
               documentObject(kTagBackground)};
}

void Qlm2ZTTransfer::Walk() {
  const EmUnitScope units(TagReal(font_, kTagEm), TagReal(font_, kTagUserEm));
  // The units stay those of this scope until the walk ends: each length converted is
  // remembered until then.
  struct Walking {
    Qlm2ZTTransfer& self;
    explicit Walking(Qlm2ZTTransfer& s) : self(s) {
      self.lengths_.Clear();
      self.walking_ = true;
    }
    ~Walking() { self.walking_ = false; }
  } walking(*this);
  const char* name = TagText(font_, kTagName);
  ListFonts(1, name != nullptr ? name : "");
  NewFont(name != nullptr ? name : "");
  encoding_ = TagKnown(font_, kTagEncoding) ? TagObject(font_, kTagEncoding) : kNullObject;
  encodingNames_.clear();
  chars_ = TagKnown(font_, kTagChars) ? TagObject(font_, kTagChars) : kNullObject;
  characterCount_ = chars_ != kNullObject ? DictGetCount(chars_) : 0;
  ReadFontTags();
  SendNames();
  SendFlags();
  SendValues();
  SendEncoding();
  SendGlyphs();
  if (settings_.strikeOnly != 0) return EndFont();
  if (settings_.noKerning == 0) SendKerning();
  if (GetPref(kPrefVerticalMetrics) != 0) {
    const std::string text = VerticalKerningText();
    if (!text.empty()) AddFeature("vkrn", text.c_str());
  }
  EndFont();
}

Qlm2ZTTransfer* NewQlm2ZTTransfer(ObjRef font, const TransferSettings* settings) {
  if (font == kNullObject) return nullptr;
  ProgressSetText("Preparing to export font...");
  // The glyph-name mapping file the program hands the library, as an open does.
  const std::string mapping = GetOpenFontHost().GlyphNameMappingPath();
  fontlib::InitLibrary(mapping.empty() ? nullptr : mapping.c_str());
  TransferSettings s{};
  if (settings != nullptr) s = *settings;
  const std::string featureFile = s.wantFeatureFile != 0 ? ExternalFeatureFile(font) : std::string();
  if (featureFile.empty()) s.wantFeatureFile = 0;
  // At most one made here exists: the one made before goes.
  delete Current();
  auto transfer = std::make_unique<Qlm2ZTTransfer>(font, s);
  if (!featureFile.empty()) transfer->SetFeatureFile(featureFile.c_str());
  const bool walked = TryWithFrame(
      [&] {
        RunHintingOptionSteps(font);
        transfer->hheaFromWindowsMetrics = GetPrefShort47() != 0 ? 1 : 0;
        transfer->smoothFlags = s.noSmoothFlags == 0;
        transfer->Walk();
      },
      [](int16_t, int32_t) {});
  if (!walked) return nullptr;
  return transfer.release();
}

int32_t RemoveExportedFeatureFile(Qlm2ZTTransfer*) {
  // The feature file a transfer names is the user's own external file (or there is none): the
  // sender exports no file of its own, so there is nothing to remove — never the user's file.
  return 0;
}

int GenerationProgress(int32_t what, intptr_t value) {
  switch (what) {
    case fontlib::kT1ProgressStep:
      if (value != 0) ProgressSetValue(0, static_cast<int32_t>(value));
      ProgressAdvance(0, 0);
      return 0;
    case fontlib::kT1ProgressRange: {
      const auto* range = reinterpret_cast<const int32_t*>(value);
      if (range != nullptr) ProgressSetMax(0, range[1], true);
      return 0;
    }
    case 3:
      // The window without a total: a bar whose maximum is 0.
      ProgressSetMax(0, 0, true);
      return 0;
    case fontlib::kT1ProgressText:
      // The library's texts are wide (UTF-16).
      if (value != 0) ProgressSetText(bytes::Utf16ToUtf8(reinterpret_cast<const char16_t*>(value)));
      return 0;
    case 12:
      if (value == -10) {
        ShowAlert(kAlertWarning, {}, "No features included in generated font.",
                  "Generated font will not contain features because the features file was corrupted.", {});
      }
      return 0;
    case fontlib::kT1ProgressGlyphTooLong: {
      // A glyph too large for the format: the user may stop the generation here.
      const auto* problem = reinterpret_cast<const fontlib::T1_PROBLEM_REPORT*>(value);
      // The glyph is marked in the font's window first, so that OK leaves it selected there.
      if (problem != nullptr && problem->glyphName != nullptr && Marker() != nullptr && Current() != nullptr) {
        Marker()(Current()->DocumentFont(), problem->glyphName);
      }
      if (problem != nullptr && problem->earlierFailed == 0) {
        const int answer = ShowAlert(kAlertConfirm, {"OK", "Cancel", {}}, "Number of nodes for some glyphs exceeds limitation for OpenType fonts.",
                                     "Press \"OK\" to mark and select them in the font window or \"Cancel\" to cancel font "
                                     "generation.",
                                     {});
        if (!AnsweredFirstButton(answer)) Failure(kErrNone, kExtraCancel);
      }
      ProgressAdvance(0, 0);
      return 0;
    }
    case fontlib::kT1ProgressKitMissing:
      // The kit's autohinter cannot run (the library has said so once for the whole font).
      if (value != 0) {
        ShowAlert(kAlertWarning, {}, "The autohinter of the font development kit cannot run: %@ was not found.",
                  "Glyphs without hints are written with the hints the font library gives them, or with none.",
                  {reinterpret_cast<const char*>(value)});
      }
      return 0;
    default:
      // Keeps the window responsive; the user's Cancel is raised from here as a failure.
      ProgressAdvance(0, 0);
      return 0;
  }
}

}  // namespace bridge
