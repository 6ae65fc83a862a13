/*
 * Builds a Type 1 font program in memory from a document font and can write it to a file.
 * WriteType1FontProgram sets up the shared generation and emitter state, installs Type1Field as
 * the template's field hook and runs the template. Its fields switch the eexec encryption on and
 * off and write the Subrs, OtherSubrs and CharStrings at their places. All template output passes
 * through one Filter whose target changes on the way, while segment headers and lengths go
 * straight to the file below it.
 */
#include "generate/ps_font_generator.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <span>

#include "fontlib/formats/t1_fixed_text.h"
#include "generate/charstring_emitter.h"
#include "generate/generation_context.h"
#include "generate/mm_font_output.h"
#include "generate/output_files.h"
#include "generate/template_fields.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/hints/clusters.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/numeric/transform_record.h"
#include "postscript/eexec_filter.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/text_stream.h"
#include "sfnt/type1_number.h"

namespace generate {
namespace {

constexpr int16_t kPsFontEncodingSlot = 1000;
// Template field codes ("^X" is 'X' − '0') of the Type 1 sections.
constexpr int32_t kFieldEexecEnd = 'X' - '0';
constexpr int32_t kFieldEexecStart = 'Y' - '0';
constexpr int32_t kFieldCharStrings = 'Z' - '0';
constexpr int32_t kFieldSubrs = '[' - '0';
constexpr int32_t kFieldOtherSubrs = '\\' - '0';
// Charstring operators.
constexpr uint16_t kHstem = 1, kVstem = 3, kCallsubr = 10, kReturn = 11, kHsbw = 13, kEndchar = 14;
// Two-byte operators carry the escape 12 in the high byte: 0x0C06 is 12 6, seac.
constexpr uint16_t kVstem3 = 0x0C01, kHstem3 = 0x0C02, kSeac = 0x0C06;
constexpr uint16_t kCallothersubr = 0x0C10, kPop = 0x0C11, kSetcurrentpoint = 0x0C21;
// Flex: the pen rests at the reference point between the seven moves (OtherSubr 2).
constexpr int32_t kFlexHeight = 50;

using Bytes = std::vector<uint8_t>;

void Put(Bytes& out, int32_t v) {
  const sfnt::Type1Integer e = sfnt::EncodeType1Integer(v);
  out.insert(out.end(), e.bytes.begin(), e.bytes.begin() + e.size);
}
void Op(Bytes& out, uint16_t op) {
  const sfnt::Type1Operator e = sfnt::EncodeType1Operator(op);
  out.insert(out.end(), e.bytes.begin(), e.bytes.begin() + e.size);
}
// All numbers come before all operators, so a program that mixes them has to append the rest with
// Put and Op, as Subrs 13 and 15 do.
Bytes Charstring(std::initializer_list<int32_t> numbers, std::initializer_list<uint16_t> ops) {
  Bytes out;
  for (int32_t v : numbers) Put(out, v);
  for (uint16_t op : ops) Op(out, op);
  return out;
}

void WriteRawBytes(MStream& stream, const void* data, size_t size) {
  int32_t n = static_cast<int32_t>(size);
  MStreamWrite(stream, &n, data);
}
void WriteText(MStream& stream, std::string_view text) {
  WriteRawBytes(stream, text.data(), text.size());
}

// Type 1 starts charstring encryption from another key than the eexec section, which is why the
// flag is true here and false in EexecStart.
Bytes Encrypted(const Bytes& plain) {
  auto heap = std::make_shared<HeapStream>();
  EexecFilter filter(heap, 4, true);
  if (!plain.empty()) {
    int32_t n = static_cast<int32_t>(plain.size());
    filter.Write(n, plain.data());
  }
  return {heap->Bytes().begin(), heap->Bytes().end()};
}

// "/name n RD <bytes> ND" or "dup i n RD <bytes> NP".
void WriteProgram(MStream& stream, const std::string& head, const Bytes& plain, const char* tail) {
  // Encryption comes first because the number before RD must count the encrypted bytes. The result
  // is encrypted a second time when the stream is inside the eexec section.
  const Bytes bytes = Encrypted(plain);
  StreamPrintf(stream, "%s %ld RD ", head.c_str(), static_cast<long>(bytes.size()));
  WriteRawBytes(stream, bytes.data(), bytes.size());
  StreamPrintf(stream, " %s\r", tail);
}

// One output's state: the segment framing and the names already given.
struct Type1Output {
  // The finished bytes. Segment headers and patched lengths are written here directly, so they are
  // never encrypted.
  std::shared_ptr<HeapStream> file = std::make_shared<HeapStream>();
  std::shared_ptr<Filter> route;  // what the template writes through
  uint32_t format = kPSFormatPfb;
  // Position of the open segment's four length bytes, two past its 0x80 marker; -1 before the
  // first segment.
  int32_t segment_start = -1;
  PostScriptGlyphNames names;
};
// The output in progress, null when none is. The field hook has no parameter for it, so Type1Field
// and WriteCharStrings find it here.
Type1Output* g_output = nullptr;

// Fills in the length, low byte first, once the segment's end is known. With the length field at 2
// and the end at 106, the segment holds 106 - 2 - 4 = 100 bytes. The position goes back to the end
// so that later writes append.
void PatchSegmentLength(Type1Output& o) {
  const int32_t end = o.file->GetEnd();
  const uint32_t length = static_cast<uint32_t>(end - o.segment_start - 4);
  const uint8_t le[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
  o.file->SetPosition(o.segment_start);
  WriteRawBytes(*o.file, le, 4);
  o.file->SetPosition(end);
}

// Kind 1 is text and 2 is binary. The length stays zero until PatchSegmentLength is called, which
// must happen before another segment starts, since only one start is remembered.
void StartSegment(Type1Output& o, uint8_t kind) {
  const uint8_t head[6] = {0x80, kind, 0, 0, 0, 0};
  WriteRawBytes(*o.file, head, 6);
  o.segment_start = o.file->GetEnd() - 4;
}

void EexecStart(Type1Output& o) {
  // Written before the segment changes, so the line end still belongs to the clear text.
  WriteText(*o.file, "\r");
  std::shared_ptr<MStream> under = o.file;
  if (o.format == kPSFormatPfb) {
    PatchSegmentLength(o);
    StartSegment(o, 0x02);
  } else if (o.format == kPSFormatPfa) {
    auto hex = std::make_shared<HexWrite>(o.file);
    hex->CountBytes(36);
    under = hex;
  }
  // From here the template's output is encrypted. For PFA the encrypted bytes then pass through
  // the hex writer; for the other formats they reach the file as they are.
  o.route->SetNext(std::make_shared<EexecFilter>(under, 4, false));
}

void EexecEnd(Type1Output& o) {
  // Later template text goes to the file in the clear again. For PFB the binary segment is closed
  // and a second text segment opened, which WriteType1FontProgram closes at the end.
  o.route->SetNext(o.file);
  if (o.format == kPSFormatPfb) {
    PatchSegmentLength(o);
    StartSegment(o, 0x01);
  }
}

// Every simple part of the glyph's outline, in list order, nested composites entered and
// components drawn through their placements.
void EmitOutline(ObjRef path, MStream& stream) {
  if (path == kNullObject) return;
  if (IsKindOf(path, kClassCharCompPath)) {
    const ObjRef character = CharCompChar(path);
    const ObjRef outline = character != kNullObject ? TagObjectIfKnown(character, kTagPath) : kNullObject;
    if (outline == kNullObject) return;
    XformRecord matrix{}, inverse{};
    CharCompMatrix(path, &matrix, &inverse);
    // The outline belongs to another glyph, so the placement is applied to a copy. The copy may
    // itself be composite, hence the recursion, and it is freed on success and on failure.
    const auto placed = static_cast<ObjRef>(Send(outline, kMsgClone));
    WithCleanupOnFailure(
        [&] {
          Send(placed, kMsgTransform, &matrix);
          EmitOutline(placed, stream);
        },
        [&] { SendFree(placed); });
    SendFree(placed);
    return;
  }
  if (IsKindOf(path, kClassCompPath)) {
    const ObjRef parts = CompPathList(path);
    for (int32_t i = 0; i < MListSize(parts); ++i) EmitOutline(MListAt(parts, i), stream);
    return;
  }
  // The document's outer contours run the other way round from those of Type 1 fonts: each
  // part is written reversed and turned back afterwards.
  if (PathCountTriples(path) < 2) return;
  PathReverse(path);
  // The reversal changes the document's own path, so it has to be undone on failure as well as
  // after a normal return.
  WithCleanupOnFailure([&] { CharstringEmitPath(path, stream); }, [&] { PathReverse(path); });
  PathReverse(path);
}

// A base glyph and an accent shifted only, both in the standard encoding: written as seac.
struct SeacParts {
  int32_t base_code = -1, accent_code = -1;
  Fixed accent_left = 0, dx = 0, dy = 0;
};

// The fields are compared as fixed-point numbers, so a matrix flagged as floating point is
// refused.
bool IsPureShift(const XformRecord& m) {
  return (m.flags & kXformFloat) == 0 && m.a == kFixedOne && m.d == kFixedOne && m.b == 0 && m.c == 0;
}

// Accepts exactly two components. When it returns false, `out` may be partly filled and must be
// ignored; the glyph is then drawn as an outline.
bool MatchSeacComposite(ObjRef path, SeacParts& out) {
  if (path == kNullObject || !IsKindOf(path, kClassCompPath)) return false;
  const ObjRef parts = CompPathList(path);
  if (MListSize(parts) != 2) return false;
  ObjRef base = MListAt(parts, 0), accent = MListAt(parts, 1);
  if (!IsKindOf(base, kClassCharCompPath) || !IsKindOf(accent, kClassCharCompPath)) return false;
  XformRecord m{}, inverse{};
  CharCompMatrix(base, &m, &inverse);
  // The base is the component that is not moved at all. The first is tried, then the second, so
  // the parts may stand in either order.
  if (!IsPureShift(m) || m.tx != 0 || m.ty != 0) {
    std::swap(base, accent);
    CharCompMatrix(base, &m, &inverse);
    if (!IsPureShift(m) || m.tx != 0 || m.ty != 0) return false;
  }
  CharCompMatrix(accent, &m, &inverse);
  if (!IsPureShift(m)) return false;
  const int16_t standard = Encodings().roles.standard;
  if (standard <= 0) return false;
  // seac names its parts by standard encoding codes, so both glyphs must be found there by name; a
  // negative code means no match.
  out.base_code = RecodeCharByName(kPsFontEncodingSlot, standard, CharCompNumber(base));
  out.accent_code = RecodeCharByName(kPsFontEncodingSlot, standard, CharCompNumber(accent));
  const ObjRef accent_char = CharCompChar(accent);
  if (out.base_code < 0 || out.accent_code < 0 || CharCompChar(base) == kNullObject || accent_char == kNullObject)
    return false;
  Rect box{};
  CharGetBBox(accent_char, &box);
  out.accent_left = BoxOrZero(box).left;
  out.dx = m.tx;
  out.dy = m.ty;
  return true;
}

// The stems of one direction: the vertical stem list (positions from the side bearing) or the
// horizontal one (from 0); hints that conflict or are kept out of the conflict test are left
// out. Three stems whose outer two are equally wide and whose middle one is centred between
// them become one stem3.
void WriteStems(Bytes& out, ObjRef set, int32_t type, Fixed offset) {
  const ObjRef list = GetHintOfType(set, type, 1);
  if (list == kNullObject) return;
  struct Stem {
    Fixed position, width;
  };
  std::vector<Stem> stems;
  for (int32_t i = 0; i < CharHintCount(set, type); ++i) {
    Hint hint;
    if (!GetNdxHint(list, i, &hint) || (hint.flags & (kHintConflicts | kHintNoConflictTest)) != 0)
      continue;
    const Fixed lower = std::min(hint.v[0], hint.v[1]);
    // The two edges of a hint may come in either order; the stem starts at the lower one and its
    // width is never negative.
    stems.push_back({lower - offset, std::abs(hint.v[1] - hint.v[0])});
  }
  if (stems.size() == 3) {
    int32_t p[3], w[3];
    // The test runs on rounded output units, the very numbers that are written, so rounding cannot
    // spoil the equal spacing afterwards.
    for (int i = 0; i < 3; ++i) p[i] = ScaleToOutputUnits(stems[i].position), w[i] = ScaleToOutputUnits(stems[i].width);
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return p[a] < p[b]; });
    // a, b and c are the lowest, middle and highest stem. At 10, 50 and 90, all 20 wide, twice the
    // centres are 40, 120 and 200; 120 * 2 equals 40 + 200, so one stem3 is written. The middle
    // width may differ.
    const int a = order[0], b = order[1], c = order[2];
    // Twice the centres, so that halves compare exactly.
    if (w[a] == w[c] && (2 * p[b] + w[b]) * 2 == (2 * p[a] + w[a]) + (2 * p[c] + w[c])) {
      for (int i : order) Put(out, p[i]), Put(out, w[i]);
      Op(out, type == kVerticalStemList ? kVstem3 : kHstem3);
      return;
    }
  }
  for (const Stem& stem : stems) {
    Put(out, ScaleToOutputUnits(stem.position));
    Put(out, ScaleToOutputUnits(stem.width));
    Op(out, type == kVerticalStemList ? kVstem : kHstem);
  }
}

// Flex: two curves P0..P3 and P3..P6 that bend off a vertical or horizontal line by less than
// the flex limit. Coordinates are snapped already, except P0 (the walk's previous point).
bool IsFlex(const CurveRecord& first, const CurveRecord& second) {
  const Fixed p0x = SnapToOutputGrid(first[0]), p0y = SnapToOutputGrid(first[1]);
  auto along = [&](int k, Fixed p0) {  // k = 0 for x, 1 for y
    const Fixed p1 = first[2 + k], p2 = first[4 + k], p3 = first[6 + k];
    const Fixed p4 = second[2 + k], p5 = second[4 + k], p6 = second[6 + k];
    // Compares the coordinate across the line. Values 0, 0, 5, 5, 5, 0, 0 for P0 to P6 pass with a
    // depth of 5, if the limit allows it. A depth that rounds to zero is refused.
    const Fixed depth = std::abs(p0 - p3);
    return p0 == p1 && p2 == p3 && p3 == p4 && p5 == p6 && p0 == p6 && ScaleToOutputUnits(depth) != 0 &&
           depth <= Generation().flex_limit;
  };
  return along(0, p0x) || along(1, p0y);
}

// Calls Subr 1 to begin, then makes seven relative moves, each followed by a call of Subr 2, and
// ends with Subr 0. The numbers must match the order in StandardSubrs.
void WriteFlexSequence(MStream& stream, const CurveRecord& first, const CurveRecord& second) {
  CharstringEmitter& e = Emitter();
  const FixedPoint p[7] = {{SnapToOutputGrid(first[0]), SnapToOutputGrid(first[1])},
                           {first[2], first[3]},  {first[4], first[5]},  {first[6], first[7]},
                           {second[2], second[3]}, {second[4], second[5]}, {second[6], second[7]}};
  // The reference point lies on the flat line, level with the joint P3. For P0 (0, 0), P1 (10, 0)
  // and P3 (50, 5) it is (50, 0), so the first move is 50 0 and the second, to P1, is -40 0.
  const FixedPoint r = p[0].y == p[1].y ? FixedPoint{p[3].x, p[0].y} : FixedPoint{p[0].x, p[3].y};
  const uint8_t callsubr = kCallsubr;
  e.integer(stream, 1);
  WriteRawBytes(stream, &callsubr, 1);
  FixedPoint at = p[0];
  const FixedPoint points[7] = {r, p[1], p[2], p[3], p[4], p[5], p[6]};
  for (const FixedPoint& next : points) {
    CharstringNumNumOp(stream, next.x - at.x, next.y - at.y, kOpRMoveTo);
    e.integer(stream, 2);
    WriteRawBytes(stream, &callsubr, 1);
    at = next;
  }
  e.integer(stream, kFlexHeight);
  // Subr 0 takes three numbers, the flex height and the end point; the end point is absolute,
  // unlike the moves above.
  CharstringNumNum(stream, p[6].x, p[6].y);
  e.integer(stream, 0);
  WriteRawBytes(stream, &callsubr, 1);
  // The next segment is measured from here, so the emitter has to stand at the end of the flex.
  e.current = p[6];
}

Bytes GlyphCharstring(ObjRef character) {
  Rect box{};
  CharGetBBox(character, &box);
  box = BoxOrZero(box);
  auto heap = std::make_shared<HeapStream>();
  StartGlyph();
  // hsbw puts the pen at the left side bearing on the baseline, so the first move of the outline
  // must be measured from there.
  Emitter().current = {SnapToOutputGrid(box.left), 0};
  CharstringNumNum(*heap, box.left, TagReal(character, kTagWidth));
  Bytes out(heap->Bytes().begin(), heap->Bytes().end());
  Op(out, kHsbw);
  const ObjRef set = TagObjectIfKnown(character, kTagHints);
  if ((Generation().options & kPSIncludeHints) != 0 && set != kNullObject) {
    WriteStems(out, set, kVerticalStemList, box.left);
    WriteStems(out, set, kHorizontalStemList, 0);
  }
  const ObjRef path = TagObjectIfKnown(character, kTagPath);
  SeacParts seac;
  if (MatchSeacComposite(path, seac)) {
    Put(out, ScaleToOutputUnits(seac.accent_left));
    // A renderer places the accent at side bearing - accent_left + this number. With box.left 40,
    // accent_left 30 and dx 100 the number is 90, and 40 - 30 + 90 gives back the shift of 100.
    Put(out, ScaleToOutputUnits(seac.dx + seac.accent_left - box.left));
    Put(out, ScaleToOutputUnits(seac.dy));
    Put(out, seac.base_code);
    Put(out, seac.accent_code);
    Op(out, kSeac);
  } else {
    // A fresh stream, because the first one still holds the hsbw numbers already copied to `out`.
    heap = std::make_shared<HeapStream>();
    EmitOutline(path, *heap);
    out.insert(out.end(), heap->Bytes().begin(), heap->Bytes().end());
  }
  Op(out, kEndchar);
  return out;
}

void WriteCharStrings(MStream& stream, ObjRef font) {
  Type1Output& o = *g_output;
  const ObjRef chars = TagObjectIfKnown(font, kTagChars);
  bool notdef = false;
  std::vector<uint32_t> numbers;
  for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
    uint32_t number = 0, value = 0;
    DictElement(chars, i, &number, &value);
    numbers.push_back(number);
  }
  // Sorting makes the output follow the glyph numbers instead of the dictionary's element order.
  std::sort(numbers.begin(), numbers.end());
  for (uint32_t number : numbers) {
    const auto character = static_cast<ObjRef>(Send(chars, kMsgLODictGet, number));
    if (character == kNullObject || !CharHasData(character, font)) continue;
    const ObjRef name = EncodingNameOfCode(kPsFontEncodingSlot, static_cast<int32_t>(number));
    // A glyph without a name counts as .notdef. Only the first such glyph with data is written,
    // since the name may appear once.
    const bool is_notdef = name == kNullObject || MStrView(name) == ".notdef";
    if (is_notdef && notdef) continue;
    const std::string text = is_notdef ? std::string(".notdef") : o.names.Name(name, int32_t(number));
    notdef = notdef || is_notdef;
    WriteProgram(stream, "/" + text, GlyphCharstring(character), "ND");
  }
  // A Type 1 font needs a .notdef, so a blank one is added: side bearing 0, width 125 before
  // scaling, no outline.
  if (!notdef) {
    Bytes plain;
    Put(plain, 0);
    Put(plain, ScaleToOutputUnits(125 << 16));
    Op(plain, kHsbw);
    Op(plain, kEndchar);
    WriteProgram(stream, "/.notdef", plain, "ND");
  }
}

size_t Type1Field(MStream& stream, ObjRef font, int32_t code, std::string_view rest) {
  Type1Output& o = *g_output;
  // A multiple master font gets the first chance at each field; only those its writer declines are
  // handled below.
  if (Generation().multiple_master != kNullObject && WriteMMType1Field(stream, font, code, rest, o.names)) return 0;
  switch (code) {
    case kFieldEexecStart: EexecStart(o); break;
    case kFieldEexecEnd: EexecEnd(o); break;
    case kFieldCharStrings: WriteCharStrings(stream, font); break;
    case kFieldSubrs: {
      const auto subrs = StandardSubrs(font);
      for (size_t i = 0; i < subrs.size(); ++i) {
        WriteProgram(stream, "dup " + std::to_string(i), subrs[i], "NP");
      }
      break;
    }
    case kFieldOtherSubrs:
      if ((Generation().options & kPSFlex) != 0) {
        for (std::string_view line : fontlib::Type1TextLines(fontlib::Type1Text::FlexOtherSubrs)) {
          WriteText(stream, line);
          WriteText(stream, "\r");
        }
      }
      break;
    default: break;
  }
  return 0;
}

// Low edge of the zone at `index`; 0 when the font has no zones or too few of them.
Fixed FirstEdgeOfZone(ObjRef font, int32_t index) {
  const ObjRef zones = TagObjectIfKnown(font, kTagYZones);
  if (zones == kNullObject || ArrayGetCount(zones) <= index) return 0;
  return BlueZoneAt(zones, index).low;
}

}  // namespace

std::vector<uint8_t> Type1GlyphCharstring(ObjRef character) { return GlyphCharstring(character); }

void WriteType1Program(MStream& stream, const std::string& head, const std::vector<uint8_t>& plain, const char* tail) {
  WriteProgram(stream, head, plain, tail);
}

// Each call reserves the name it returns, so ask once per glyph. If "A" is taken, glyph 65 becomes
// "A.65", then "A.65_1" and so on; a name with no usable characters becomes "g65".
std::string PostScriptGlyphNames::Name(ObjRef name, int32_t number) {
  std::string text = NameCharacters(name != kNullObject ? MStrView(name) : std::string_view());
  if (text.empty()) text = "g" + std::to_string(number);
  if (used_.count(text) != 0) {
    const std::string base = text + "." + std::to_string(number);
    text = base;
    for (int32_t k = 1; used_.count(text) != 0; ++k) text = base + "_" + std::to_string(k);
  }
  used_.insert(text);
  return text;
}

std::vector<std::vector<uint8_t>> StandardSubrs(ObjRef font) {
  // Clamped at zero because the width is negated below for stems that reach down from an edge.
  const int32_t w = std::max(0, static_cast<int32_t>(ScaleToOutputUnits(GetClusterMean(font, 0, 0))));
  const int32_t e4 = ScaleToOutputUnits(FirstEdgeOfZone(font, 4));
  const int32_t e2 = ScaleToOutputUnits(FirstEdgeOfZone(font, 2));
  // The position in this list is the Subr number that charstrings call, so entries must not move.
  // 0 to 2 serve flex and 4 passes one number to OtherSubr 3 and calls the Subr it gives back. 3,
  // 5 and 6 hold nothing but the return added below.
  std::vector<Bytes> subrs = {
      Charstring({3, 0}, {kCallothersubr, kPop, kPop, kSetcurrentpoint}),
      Charstring({0, 1}, {kCallothersubr}),
      Charstring({0, 2}, {kCallothersubr}),
      {},
      Charstring({1, 3}, {kCallothersubr, kPop, kCallsubr}),
      {},
      {},
      Charstring({0, 14}, {kCallothersubr, kPop}),
      Charstring({0, 15}, {kCallothersubr, kPop, kPop}),
      Charstring({0, 16}, {kCallothersubr, kPop, kPop, kPop}),
      Charstring({0, 17}, {kCallothersubr, kPop, kPop, kPop, kPop}),
      Charstring({0, w}, {kHstem}),
      Charstring({e4, -w}, {kHstem}),
      Charstring({11, 12}, {}),
      Charstring({e2, -w}, {kHstem}),
      Charstring({11, 14}, {}),
  };
  // Subrs 13 and 15 call two others in turn.
  subrs[13] = Charstring({11}, {kCallsubr});
  // Subr 13 becomes 11 callsubr 12 callsubr. With w 80 and e4 700 it declares the stems 0 to 80
  // and 700 down to 620.
  Put(subrs[13], 12), Op(subrs[13], kCallsubr);
  subrs[15] = Charstring({11}, {kCallsubr});
  Put(subrs[15], 14), Op(subrs[15], kCallsubr);
  // Comes after 13 and 15 are rebuilt; added earlier, their return would be lost.
  for (Bytes& s : subrs) Op(s, kReturn);
  return subrs;
}

std::vector<uint8_t> WriteType1FontProgram(ObjRef font, uint32_t options) {
  GenerationContext& g = Generation();
  g.options = options;
  Type1Output output;
  // The output format shares one word with the option flags, so it is masked out here; 0x81 is
  // taken as PFB.
  output.format = options & 0x8387;
  if (output.format == 0x81) output.format = kPSFormatPfb;
  output.route = std::make_shared<Filter>(output.file);
  // The emitter is shared between runs, so the switches and the flex functions are set afresh for
  // each program.
  CharstringEmitter& e = Emitter();
  UseType1Hooks(e);
  e.flags = options;
  e.plain = e.master = false;
  e.moveto = nullptr;
  e.flex_test = IsFlex;
  e.flex_writer = WriteFlexSequence;
  // Marks the position as not set, so that the number is patched below only if the template run
  // records a place for it.
  g.vm_usage_position = -1;

  // Kept so that a run started inside another gives back its output and field hook, also when an
  // exception leaves this function. The options and the emitter settings are not restored.
  Type1Output* const outer = g_output;
  auto saved_field = g.hooks.field;
  g_output = &output;
  g.hooks.field = Type1Field;
  struct Restore {
    Type1Output* outer;
    decltype(saved_field)* field;
    ~Restore() {
      g_output = outer;
      Generation().hooks.field = std::move(*field);
    }
  } restore{outer, &saved_field};

  // The first text segment must be open before the template writes; EexecStart closes it.
  if (output.format == kPSFormatPfb) StartSegment(output, 0x01);
  WriteFontTemplate(*output.route, font, "Type1Strings");
  if (output.format == kPSFormatPfb) {
    // Closes the last text segment; the end marker 0x80 0x03 that follows carries no length.
    PatchSegmentLength(output);
    const uint8_t end[2] = {0x80, 0x03};
    WriteRawBytes(*output.file, end, 2);
  }
  if (g.vm_usage_position >= 0) {
    // PFA spends two characters on each encrypted byte, so its length is halved as an estimate:
    // 30000 gives 15000 + 1024, written as 16024. The digits overwrite bytes in place, so the
    // segment lengths patched above stay right.
    int64_t length = output.file->GetEnd();
    if (output.format == kPSFormatPfa) length /= 2;
    const std::string text = std::to_string(length + 1024);
    output.file->SetPosition(static_cast<int32_t>(g.vm_usage_position));
    WriteText(*output.file, text);
    output.file->SetPosition(output.file->GetEnd());
  }
  return {output.file->Bytes().begin(), output.file->Bytes().end()};
}

std::string GenerateType1FontFile(ObjRef font, uint32_t options, const std::string& path) {
  PreparePSGeneration(font, 1000, options);
  const std::vector<uint8_t> bytes = WriteType1FontProgram(font, options);
  const std::string target = path.empty() ? OutputFilePath(font, nullptr, 0) : path;
  // The whole program is in memory before the target is replaced, so a failure while building it
  // never reaches this call.
  ReplaceOutputFile(target, bytes);
  return target;
}

}  // namespace generate
