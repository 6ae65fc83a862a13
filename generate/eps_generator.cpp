#include "generate/eps_generator.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <span>

#include "generate/output_files.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/kerning.h"
#include "model/document/list_templates.h"
#include "model/document/output_names.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "model/truetype/outline_preparation.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/stream_objects.h"
#include "runtime/io/text_stream.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/dialogs/dates.h"

namespace generate {
namespace {

constexpr int16_t kEpsEncodingSlot = 1000;
// The file kind of an EPS page.
constexpr int32_t kEpsFileKind = 5;
// The point operators, by code: m l c S s u U.
constexpr char kOperatorLetters[] = "mlcSsuU";
enum Letter { kMove, kLine, kCurve, kCloseStroke, kStroke, kGroup, kUngroup };
struct EpsExport {
  ObjRef font = kNullObject;
  EPSExportOptions options;
  FixedPoint pen{};
  double scale = 0;           // points per font unit (kept exact: 48 / 1000 is 0.048)
  XformRecord glyph{};        // the uniform scale by `scale`
  int32_t previous = 0;       // previous code for kerning; -1 after a line break
  ObjRef kerning = kNullObject;
  ObjRef encoding = kNullObject;
  Rect page{};                // lower-left x, y in left and top, upper-right in right and bottom
  int32_t reserved = -1;      // where the bounding box goes
  std::string output_name;
};

// A text for a structuring comment: control characters dropped.
std::string CommentText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  }
  return out;
}

// A glyph name as a PostScript name: name characters only.
std::string NameText(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u > 0x20 && u < 0x7F && std::string_view("()<>[]{}/%").find(c) == std::string_view::npos) out += c;
  }
  return out;
}

Fixed Scaled(const EpsExport& e, Fixed value) { return DoubleToFixed(FixedToDouble(value) * e.scale); }

void Letter(MStream& stream, int code) { StreamPrintf(stream, "%c\r", kOperatorLetters[code]); }

void Point(MStream& stream, const EpsExport& e, Fixed x, Fixed y) {
  StreamPrintf(stream, "%g %g ", FixedToDouble(x + e.pen.x), FixedToDouble(y + e.pen.y));
}

struct OutlineWalk {
  MStream* stream;
  const EpsExport* e;
  bool open = false;
  FixedPoint first{}, current{};
};

void CloseOpen(OutlineWalk& w) {
  if (!w.open) return;
  if (w.current.x != w.first.x || w.current.y != w.first.y) {
    Point(*w.stream, *w.e, w.first.x, w.first.y);
    Letter(*w.stream, kLine);
  }
  Letter(*w.stream, kStroke);
  w.open = false;
}

OutlineWalk& WalkOf(PathWalkContext& c) { return *static_cast<OutlineWalk*>(c.user); }

void OutlineMove(Fixed x, Fixed y, PathWalkContext& c) {
  OutlineWalk& w = WalkOf(c);
  CloseOpen(w);
  Point(*w.stream, *w.e, x, y);
  Letter(*w.stream, kMove);
  w.open = true;
  w.first = w.current = {x, y};
}
void OutlineLine(Fixed x, Fixed y, PathWalkContext& c) {
  OutlineWalk& w = WalkOf(c);
  Point(*w.stream, *w.e, x, y);
  Letter(*w.stream, kLine);
  w.current = {x, y};
}
void OutlineCurve(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
  OutlineWalk& w = WalkOf(c);
  Point(*w.stream, *w.e, x1, y1);
  Point(*w.stream, *w.e, x2, y2);
  Point(*w.stream, *w.e, x3, y3);
  Letter(*w.stream, kCurve);
  w.current = {x3, y3};
}
void OutlineClose(PathWalkContext& c) { CloseOpen(WalkOf(c)); }

void WriteOutline(MStream& stream, const EpsExport& e, ObjRef path) {
  OutlineWalk walk{&stream, &e};
  PathWalkContext c;
  PathWalkInit(path, c, &e.glyph);
  c.moveto = OutlineMove;
  c.lineto = OutlineLine;
  c.curveto = OutlineCurve;
  c.closepath = OutlineClose;
  c.user = &walk;
  PathForAll(path, c);
  CloseOpen(walk);
}

// The origin and advance marks are dots at the pen: they are part of what the page draws,
// so the page box takes them in.
void MarkDrawn(EpsExport& e) { RectExtendByPoint(e.page, e.pen.x, e.pen.y); }

void NewLine(EpsExport& e) {
  e.pen.x = kEpsLeftMargin;
  e.pen.y -= e.options.line_height;
}

void WriteGlyph(MStream& stream, EpsExport& e, int32_t code, ObjRef character) {
  if (e.kerning != kNullObject) {
    if (e.previous != -1 && PairKnown(e.kerning, e.previous, code)) {
      e.pen.x += Scaled(e, GetPair(e.kerning, e.previous, code));
    }
    e.previous = code;
  }
  const ObjRef path = TagObjectIfKnown(character, kTagPath);
  const int32_t n = path != kNullObject ? PathCountTriples(path) : 0;
  const int32_t k = path != kNullObject && IsKindOf(path, kClassCompPath) ? CompPathCountCharComps(path) : 0;
  if (n < 1 && k < 1) return;

  Letter(stream, kGroup);
  StreamPrintf(stream, "%%%%[Char name=], Char number, x offset, y offset, x width, y width, unicode value\r");
  const Fixed width = TagReal(character, kTagWidth);
  const Fixed vertical = TagKnown(character, kTagVertWidth) ? TagReal(character, kTagVertWidth) : 0;
  if (code < EncodingVectorLength(e.encoding)) {
    const ObjRef name = EncodingNameAt(e.encoding, code);
    const std::string text = name != kNullObject ? NameText(MStrView(name)) : std::string();
    StreamPrintf(stream, "%%%%Note:%s=%ld ", text.c_str(), static_cast<long>(code));
  } else {
    StreamPrintf(stream, "%%%%Note:Character #%ld ", static_cast<long>(code));
  }
  const int16_t unicode_slot = Encodings().roles.unicode;
  int32_t unicode = unicode_slot > 0 ? RecodeCharByName(kEpsEncodingSlot, unicode_slot, code) : -1;
  if (unicode < 0 && !CharFindUnicode(character, &unicode)) unicode = -1;
  StreamPrintf(stream, "%g %g %g %g %ld\r", FixedToDouble(e.pen.x), FixedToDouble(e.pen.y), FixedToDouble(width),
               FixedToDouble(vertical), static_cast<long>(unicode));

  const Fixed w = Scaled(e, width);
  const Fixed v = Scaled(e, vertical);
  if (e.pen.x + w > kEpsRightMargin && e.pen.x > kEpsWrapAfter) NewLine(e);

  Point(stream, e, 0, 0);
  Letter(stream, kMove);
  Letter(stream, kCloseStroke);
  MarkDrawn(e);
  if (n > 1 || k > 0) WriteOutline(stream, e, path);

  Rect box = kEmptyRect;
  CharGetBBox(character, &box);
  Rect placed{};
  if (XformRectBounds(e.glyph, box, placed)) {
    RectOffset(placed, e.pen.x, e.pen.y);
    if (!RectNormaliseEmpty(placed)) RectUnion(e.page, placed, e.page);
  }
  e.pen.x += w;
  e.pen.y -= v;
  Point(stream, e, 0, 0);
  Letter(stream, kMove);
  Letter(stream, kCloseStroke);
  MarkDrawn(e);
  Letter(stream, kUngroup);
}

void WriteGlyphs(MStream& stream, EpsExport& e) {
  const ObjRef chars = TagObjectIfKnown(e.font, kTagChars);
  if (chars == kNullObject) return;
  auto glyph = [&](int32_t code) -> ObjRef {
    return Send(chars, kMsgLODictKnown, code) != 0 ? static_cast<ObjRef>(Send(chars, kMsgLODictGet, code)) : kNullObject;
  };
  if (e.options.text != nullptr && e.options.text_length > 0) {
    // The text's bytes are of the system's text encoding.
    const int16_t text_slot = Encodings().roles.windows > 0 ? Encodings().roles.windows : GetDefaultEncodingSlot();
    for (int16_t i = 0; i < e.options.text_length; ++i) {
      const auto byte = static_cast<unsigned char>(e.options.text[i]);
      if (byte == 13) {
        NewLine(e);
        e.previous = -1;
        continue;
      }
      const int32_t code = RecodeCharByName(text_slot, kEpsEncodingSlot, byte);
      if (const ObjRef character = glyph(code)) WriteGlyph(stream, e, code, character);
    }
    return;
  }
  if (e.options.selection != kNullObject) {
    for (int32_t i = 0; i < MListSize(e.options.selection); ++i) {
      const ObjRef character = MListAt(e.options.selection, i);
      if (character != kNullObject) WriteGlyph(stream, e, TagLong(character, kTagCharNum), character);
    }
    return;
  }
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t code = 0, character = 0;
    DictElement(chars, i, &code, &character);
    if (character != 0) WriteGlyph(stream, e, static_cast<int32_t>(code), static_cast<ObjRef>(character));
  }
}

size_t EPSTemplateField(MStream& stream, void*, int32_t code, std::string_view, void* user) {
  EpsExport& e = *static_cast<EpsExport*>(user);
  switch (code) {
    case 0: WriteGlyphs(stream, e); break;
    case 1: {
      std::string name = TagDictGetCString(e.font, kTagName) != nullptr ? TagDictGetCString(e.font, kTagName) : "";
      StreamPrintf(stream, "%s", NameText(name).c_str());
      break;
    }
    case 2: StreamPrintf(stream, "%s", CommentText(e.output_name).c_str()); break;
    case 3: StreamPrintf(stream, "%s", CommentText(ui::framework::FormatDateAndTime()).c_str()); break;
    case 4: e.reserved = MStreamGetPosition(stream); break;
    case 5: StreamPrintf(stream, "0 0 576 792"); break;
    default: break;
  }
  return 0;
}

// The page box as the structuring comments give it: whole points rounded outwards, then the
// exact box (which a longer text than the blanks reserved after "%%BoundingBox:" could not
// hold), in place of those blanks.
// Every path of the page is stroked with the thinnest line as well, which a device draws one
// pixel wide: the box grows by half a point, the widest such pixel, on every side.
std::string BoundingBoxText(Rect page) {
  RectOutset(page, kFixedOne / 2, kFixedOne / 2);
  const double llx = FixedToDouble(page.left), lly = FixedToDouble(page.top);
  const double urx = FixedToDouble(page.right), ury = FixedToDouble(page.bottom);
  char text[200];
  std::snprintf(text, sizeof text, " %.0f %.0f %.0f %.0f%s%%%%HiResBoundingBox: %g %g %g %g", std::floor(llx),
                std::floor(lly), std::ceil(urx), std::ceil(ury), TranslateLineEnds("\r").c_str(), llx, lly, urx,
                ury);
  return text;
}

std::string PageText(ObjRef font, const EPSExportOptions* options, std::string output_name) {
  EpsExport e;
  e.font = font;
  if (options != nullptr) e.options = *options;
  if (e.options.text != nullptr && e.options.text_length > 0) e.options.selection = kNullObject;
  if (e.options.line_height == 0) e.options.line_height = 48 << 16;
  e.output_name = std::move(output_name);
  e.kerning = TagObjectIfKnown(font, kTagKernPairs);
  e.encoding = TagObjectIfKnown(font, kTagEncoding);
  const Fixed em = TagReal(font, kTagEm);
  e.scale = em > 0 ? FixedToDouble(e.options.line_height) / FixedToDouble(em) : 1.0;
  e.pen = {kEpsLeftMargin, kEpsTopLine - e.options.line_height};
  e.page = {e.pen.x, e.pen.y, e.pen.x, e.pen.y};
  XformSetScaleFloat(e.glyph, static_cast<float>(e.scale), static_cast<float>(e.scale));

  auto memory = std::make_shared<HeapStream>();
  EncodingSlotScope slot(e.encoding, kEpsEncodingSlot);
  StreamWriteListTemplate(*memory, nullptr, "EPSStrings", EPSTemplateField, &e);
  const auto bytes = memory->Bytes();
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (e.reserved >= 0 && static_cast<size_t>(e.reserved) <= text.size()) {
    // The reserved blanks up to the line end give way to the box.
    size_t end = static_cast<size_t>(e.reserved);
    while (end < text.size() && text[end] == ' ') ++end;
    text.replace(static_cast<size_t>(e.reserved), end - static_cast<size_t>(e.reserved), BoundingBoxText(e.page));
  }
  return text;
}

intptr_t GenerateFontMethod(uint32_t, MessageArgs a) {
  auto* file_object = a.Ptr<ObjRef>(1);
  const FileRef file = file_object != nullptr && *file_object != kNullObject ? FileOfObject(*file_object) : nullptr;
  EPSGenerateFont(a.Obj(0), file, nullptr);
  return 0;
}

intptr_t FontWriteMethod(uint32_t, MessageArgs a) {
  const StreamRef stream = AsStream(a.Obj(1));
  EPSFontWrite(a.Obj(0), *stream, a.Ptr<const EPSExportOptions>(2));
  return 0;
}

}  // namespace

std::string EPSPageBytes(ObjRef font, const EPSExportOptions* options) {
  return PageText(font, options, OutputFileName(font, kEpsFileKind));
}

void EPSFontWrite(ObjRef font, MStream& stream, const EPSExportOptions* options) {
  const std::string page = EPSPageBytes(font, options);
  int32_t n = static_cast<int32_t>(page.size());
  MStreamWrite(stream, &n, page.data());
  if (n != static_cast<int32_t>(page.size())) Failure(kErrShortWrite, 0);
}

std::string EPSGenerateFont(ObjRef font, const FileRef& file, const EPSExportOptions* options) {
  const std::string name = OutputFileName(font, kEpsFileKind);
  const std::string path = OutputFilePath(font, file, kEpsFileKind);
  // Files get the platform's line ends.
  const int saved_mode = GetLineEndMode();
  SelectLineEndMode(6);
  std::string page;
  WithCleanupOnFailure([&] { page = PageText(font, options, name); }, [&] { SetLineEndMode(saved_mode); });
  SetLineEndMode(saved_mode);
  ReplaceOutputFile(path, std::span(reinterpret_cast<const uint8_t*>(page.data()), page.size()));
  return path;
}

void InstallEPSGeneratorMethods() {
  DefineMethod(kClassEPSGenerator, kMsgGenerateFont, GenerateFontMethod);
  DefineMethod(kClassEPSGenerator, kMsgFontWrite, FontWriteMethod);
}

}  // namespace generate
