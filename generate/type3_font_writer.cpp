#include "generate/type3_font_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "generate/charstring_emitter.h"
#include "generate/generation_context.h"
#include "generate/output_files.h"
#include "generate/ps_font_generator.h"
#include "generate/template_fields.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/list_templates.h"
#include "model/document/list_text.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/progress_service.h"
#include "runtime/io/text_stream.h"
#include "runtime/numeric/transform_record.h"

namespace generate {
namespace {

constexpr int16_t kFontEncodingSlot = 1000;
constexpr int32_t kFieldGlyphs = 'Z' - '0';

// The glyph procedures' operators: the compressed byte (the prolog's UVec entry byte − 233)
// and the names of plain procedures with relative and absolute coordinates.
enum Type3Op { kLine, kCurve, kMove, kCache, kLineWidth, kShowInt, kFillStroke, kSetWid, kMulAdd, kToggle, kClose, kGrays };
struct Type3OpText {
  uint8_t byte;
  const char* relative;
  const char* absolute;
};
constexpr Type3OpText kOps[] = {
    {234, "rlineto", "lineto"},        {235, "rrcurveto", "curveto"},   {233, "moveto", "moveto"},
    {238, "Cache", "Cache"},           {239, "setlinewidth", "setlinewidth"}, {240, "ShowInt", "ShowInt"},
    {245, "FillStroke", "FillStroke"}, {248, "SetWid", "SetWid"},       {249, "100 mul add", "100 mul add"},
    {250, "togNS_", "togNS_"},         {252, "closepath", "closepath"}, {254, "SG", "SG"},
};

// The link lists: templates and procedure dictionary by the two options.
const char* LinkList(uint32_t options) {
  if ((options & kType3Absolute) != 0) return "Type3ABSStringsLinks";
  return (options & kType3NotCompressed) != 0 ? "Type3StringNCLinks" : "Type3StringLinks";
}

struct Type3Output {
  bool compressed = true;
  bool absolute = false;
  std::map<uint32_t, int32_t> codes;  // character number → code in the font
  PostScriptGlyphNames names;
  bool notdef_written = false;
};
Type3Output* g_type3 = nullptr;

void WriteRaw(MStream& stream, const void* data, size_t size) {
  int32_t n = static_cast<int32_t>(size);
  MStreamWrite(stream, &n, data);
}

void WriteOp(MStream& stream, int32_t op) {
  const Type3OpText& text = kOps[op];
  if (g_type3->compressed) {
    WriteRaw(stream, &text.byte, 1);
  } else {
    StreamPrintf(stream, "%s\r", g_type3->absolute ? text.absolute : text.relative);
  }
}

void WriteInteger(MStream& stream, int32_t v) {
  if (!g_type3->compressed) {
    StreamPrintf(stream, "%ld ", static_cast<long>(v));
    return;
  }
  std::vector<uint8_t> bytes;
  EncodeType3Number(bytes, v);
  WriteRaw(stream, bytes.data(), bytes.size());
}

// A value in the font's units, in output units.
void WriteScaled(MStream& stream, Fixed v) {
  if (g_type3->compressed) {
    const double scaled = ScaleByEmFactor(v);
    WriteInteger(stream, static_cast<int32_t>(std::lround(scaled)));
  } else {
    StreamPrintf(stream, "%g ", ScaleByEmFactor(v));
  }
}

void Type3MoveTo(Fixed x, Fixed y, PathWalkContext& c) {
  CharstringEmitter& e = Emitter();
  MStream& stream = *static_cast<MStream*>(c.user);
  const Fixed sx = e.snap(x), sy = e.snap(y);
  WriteScaled(stream, sx);
  WriteScaled(stream, sy);
  WriteOp(stream, kMove);
  e.current = {sx, sy};
}

void UseType3Hooks(uint32_t options) {
  CharstringEmitter& e = Emitter();
  e.integer = WriteInteger;
  e.number = WriteScaled;
  e.op = [](MStream& stream, int32_t op) {
    if (op == kOpRLineTo) WriteOp(stream, kLine);
    if (op == kOpRRCurveTo) WriteOp(stream, kCurve);
    if (op == kOpPlainClose || op == kOpClosePath) WriteOp(stream, kClose);
  };
  e.snap = SnapToOutputGrid;
  e.moveto = Type3MoveTo;
  e.flex_test = nullptr;
  e.flex_writer = nullptr;
  e.flags = options & kGenAbsolute;
  e.plain = true;
  e.master = false;
}

ObjRef StyleOfCharacter(ObjRef character) {
  const ObjRef style = TagObjectIfKnown(character, kTagStyle);
  return style != kNullObject && IsKindOf(style, kClassTagDict) ? style : kNullObject;
}

int32_t GrayCode(Fixed gray) { return static_cast<int32_t>(std::lround(FixedToDouble(gray) * 198.0)) - 99; }

// The paint of the glyph: line width, grey levels where they apply, the fill and stroke
// flags.
void WriteStyle(MStream& stream, ObjRef character, bool gray) {
  const ObjRef style = StyleOfCharacter(character);
  const int32_t flags = style != kNullObject && TagKnown(style, kTagFlags) ? TagLong(style, kTagFlags) : 0;
  const bool filled = (flags & kStyleFillMask) != kStyleNoFill, stroked = (flags & kStyleStroke) != 0;
  if (!filled && !stroked) return;
  if (style != kNullObject && stroked) {
    const Fixed width = TagReal(style, kTagStrokeWidth);
    if (width != -kFixedOne) {
      WriteScaled(stream, g_type3->compressed ? width * 10 : width);
      WriteOp(stream, kLineWidth);
    }
  }
  if (gray && style != kNullObject) {
    const Fixed fill = TagReal(style, kTagFillGray), line = TagReal(style, kTagLineGray);
    if ((filled && fill != 0) || (stroked && line != 0)) {
      WriteInteger(stream, GrayCode(fill));
      WriteInteger(stream, GrayCode(line));
      WriteOp(stream, kGrays);
    }
  }
  WriteInteger(stream, flags & 0x7F);
  WriteOp(stream, kFillStroke);
}

// A 16.16 coefficient of a component's placement.
void WriteReal(MStream& stream, Fixed a) {
  if (!g_type3->compressed) {
    StreamPrintf(stream, "%g ", FixedToDouble(a));
    return;
  }
  std::vector<uint8_t> bytes;
  EncodeType3Real(bytes, a);
  WriteRaw(stream, bytes.data(), bytes.size());
}

Fixed ToFixed(int32_t coefficient, bool is_float) {
  if (!is_float) return coefficient;
  float f = 0;
  std::memcpy(&f, &coefficient, sizeof f);
  return static_cast<Fixed>(std::lround(double{f} * 65536.0));
}

// A component: the code of its glyph, its placement unless that is the identity, ShowInt.
void WriteComponent(ObjRef comp, MStream& stream) {
  const auto number = static_cast<uint32_t>(CharCompNumber(comp));
  const auto found = g_type3->codes.find(number);
  if (found == g_type3->codes.end()) return;
  WriteInteger(stream, found->second);
  XformRecord m{}, inverse{};
  CharCompMatrix(comp, &m, &inverse);
  if ((m.flags & kXformIdentity) == 0) {
    const bool is_float = (m.flags & kXformFloat) != 0;
    WriteOp(stream, kToggle);
    for (int32_t v : {m.a, m.b, m.c, m.d}) WriteReal(stream, ToFixed(v, is_float));
    for (int32_t v : {m.tx, m.ty}) WriteReal(stream, FixedMultiply(ToFixed(v, is_float), Generation().em_factor));
  }
  WriteOp(stream, kShowInt);
}

void WriteParts(ObjRef path, MStream& stream) {
  if (path == kNullObject) return;
  if (IsKindOf(path, kClassCharCompPath)) {
    WriteComponent(path, stream);
    return;
  }
  if (IsKindOf(path, kClassCompPath)) {
    const ObjRef parts = CompPathList(path);
    for (int32_t i = 0; i < MListSize(parts); ++i) WriteParts(MListAt(parts, i), stream);
    return;
  }
  CharstringEmitPath(path, stream);
}

void WriteGlyph(MStream& out, ObjRef font, uint32_t number, ObjRef character) {
  // One step of the progress window per character, written or not; the user's Cancel is
  // raised from here.
  ProgressAdvance(0, 1);
  Type3Output& o = *g_type3;
  const ObjRef name = EncodingNameOfCode(kFontEncodingSlot, static_cast<int32_t>(number));
  const bool notdef = name == kNullObject || MStrView(name) == ".notdef";
  if ((notdef && o.notdef_written) || !CharHasData(character, font)) return;
  o.notdef_written = o.notdef_written || notdef;
  const std::string text = notdef ? std::string(".notdef") : o.names.Name(name, static_cast<int32_t>(number));
  StreamPrintf(out, "/%s%c", text.c_str(), Generation().procedure_open);

  std::shared_ptr<MStream> glyph;
  MStream* stream = &out;
  if (o.compressed) {
    auto hex = std::make_shared<HexWrite>(out.shared_from_this());
    hex->CountBytes(40);
    glyph = hex;
    stream = glyph.get();
  }
  StartGlyph();
  WriteScaled(*stream, TagReal(character, kTagWidth));
  const bool gray = !CharIsPlainBlack(character);
  if (!gray) {
    Rect box{};
    CharGetBBox(character, &box);
    box = BoxOrZero(box);
    const ObjRef style = StyleOfCharacter(character);
    if (style != kNullObject && (TagLong(style, kTagFlags) & kStyleStroke) != 0 && TagReal(style, kTagStrokeWidth) > 0) {
      const Fixed grow = TagReal(style, kTagStrokeWidth);
      box = {box.left - grow, box.top + grow, box.right + grow, box.bottom - grow};
    }
    const Fixed mx = (box.right - box.left) / 7 + kFixedOne;
    const Fixed my = std::abs(box.top - box.bottom) / 20 + kFixedOne;
    WriteInteger(*stream, 0);
    WriteScaled(*stream, box.left - mx);
    WriteScaled(*stream, std::min(box.top, box.bottom) - my);
    WriteScaled(*stream, box.right + mx);
    WriteScaled(*stream, std::max(box.top, box.bottom) + my);
    WriteOp(*stream, kCache);
  } else {
    WriteOp(*stream, kSetWid);
  }
  WriteParts(TagObjectIfKnown(character, kTagPath), *stream);
  WriteStyle(*stream, character, gray);
  glyph.reset();
  StreamPrintf(out, "%cdef\r", Generation().procedure_close);
  // BuildChar finds a glyph whose code is above 255 under "c" and the code: that name stands
  // for the glyph's own procedure.
  const int32_t code = o.codes.count(number) ? o.codes.at(number) : -1;
  if (code > 255) StreamPrintf(out, "/c%ld /%s load def\r", static_cast<long>(code), text.c_str());
}

void WriteGlyphs(MStream& stream, ObjRef font) {
  const ObjRef chars = TagObjectIfKnown(font, kTagChars);
  std::vector<std::pair<uint32_t, ObjRef>> glyphs;
  for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
    uint32_t number = 0, character = 0;
    DictElement(chars, i, &number, &character);
    glyphs.emplace_back(number, static_cast<ObjRef>(character));
  }
  std::sort(glyphs.begin(), glyphs.end());
  for (const auto& [number, character] : glyphs) {
    if (character != kNullObject) WriteGlyph(stream, font, number, character);
  }
}

size_t Type3Field(MStream& stream, ObjRef font, int32_t code, std::string_view) {
  if (code == kFieldGlyphs) WriteGlyphs(stream, font);
  return 0;
}

}  // namespace

void EncodeType3Number(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(static_cast<uint8_t>(v % 100 + 100));
  const int32_t magnitude = std::abs(v);
  if (magnitude < 100) return;
  if (magnitude < 1600) {
    out.push_back(static_cast<uint8_t>(v / 100 + 216));
    return;
  }
  EncodeType3Number(out, v / 100);
  out.push_back(249);
}

void EncodeType3Real(std::vector<uint8_t>& out, Fixed a) {
  if ((a & 0xFFFF) == 0 && std::abs(a >> 16) < 100) {
    EncodeType3Number(out, a >> 16);
    return;
  }
  double v = FixedToDouble(a);
  int32_t n = 0;
  while (std::fabs(v) < 5000 && n >= -15) v *= 2, --n;
  while (std::fabs(v) > 9999.99998 && n < 15) v /= 2, ++n;
  auto d = static_cast<int32_t>(std::lround(v));
  while (d != 0 && d % 2 == 0 && n < 15) d /= 2, ++n;
  out.push_back(static_cast<uint8_t>(d % 100 + 100));
  out.push_back(static_cast<uint8_t>(d / 100 + 100));
  out.push_back(static_cast<uint8_t>(n + 216));
}

std::vector<uint8_t> WriteType3FontProgram(ObjRef font, uint32_t options) {
  GenerationContext& g = Generation();
  g.options = options | kType3Font;
  Type3Output output;
  output.compressed = (options & kType3NotCompressed) == 0;
  output.absolute = (options & kType3Absolute) != 0;
  g.procedure_open = output.compressed ? '<' : '{';
  g.procedure_close = output.compressed ? '>' : '}';

  // Codes: the font's own, 255 at least as the highest, then every character without one
  // after the highest.
  int32_t highest = 0;
  const ObjRef recode = BuildRecodeDict(kFontEncodingSlot, kFontEncodingSlot, &highest);
  for (int32_t i = 0; recode != kNullObject && i < DictGetCount(recode); ++i) {
    uint32_t number = 0, code = 0;
    DictElement(recode, i, &number, &code);
    output.codes[number] = static_cast<int32_t>(code);
  }
  if (recode != kNullObject) SendFree(recode);
  highest = std::max(highest, 255);
  const ObjRef chars = TagObjectIfKnown(font, kTagChars);
  for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
    uint32_t number = 0, character = 0;
    DictElement(chars, i, &number, &character);
    if (output.codes.count(number) == 0) output.codes[number] = ++highest;
  }
  g.highest_code = highest;

  UseType3Hooks(options);
  const std::string links = LinkList(options);
  g.type3_procedure_dict = ListItemText(links, 1);

  Type3Output* const outer = g_type3;
  auto saved_field = std::move(g.hooks.field);
  g_type3 = &output;
  g.hooks.field = Type3Field;
  auto heap = std::make_shared<HeapStream>();
  WithCleanupOnFailure(
      [&] {
        std::string first;
        StreamWriteListOfTemplates(*heap, reinterpret_cast<void*>(static_cast<uintptr_t>(font)), links,
                                   WriteFontTemplateField, &first, nullptr);
      },
      [&] {
        g_type3 = outer;
        Generation().hooks.field = std::move(saved_field);
      });
  g_type3 = outer;
  g.hooks.field = std::move(saved_field);
  return {heap->Bytes().begin(), heap->Bytes().end()};
}

std::string GenerateType3FontFile(ObjRef font, uint32_t options, const std::string& path) {
  const Fixed em = TagReal(font, kTagEm);
  PreparePSGeneration(font, static_cast<int16_t>((em + 0x8000) >> 16), 0);
  const std::vector<uint8_t> bytes = WriteType3FontProgram(font, options);
  const std::string target = path.empty() ? OutputFilePath(font, nullptr, 1) : path;
  ReplaceOutputFile(target, bytes);
  return target;
}

}  // namespace generate
