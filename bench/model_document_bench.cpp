// Writing and reading back a font document of 3,000 characters with the outlines of DejaVu
// Sans and 20,000 kerning pairs. bench/model_document_fonttools.py times fontTools saving and
// loading the same font for comparison.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "model/document/encoding_loader.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/hints/hints.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/object_stream.h"
#include "runtime/numeric/xform.h"
#include "tests/model/paths/font_outlines.h"

namespace {

// Times saving and loading one synthetic font document through ObjectFilter and memory streams.
// BuildFont turns the loaded outlines into cubic paths, hangs them on the characters and adds the
// kerning pairs; Write serialises the result into a byte vector. The write benchmark repeats that
// last step, while the read benchmark does it once, drops the font and parses the bytes again in
// each round.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kCharacters = 3000;
constexpr int kPairs = 20000;

Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }

ObjRef ContourPath(const OutlineContour& contour) {
  const ObjRef p = ObjectNew(kClassCubicPath);
  PathMoveto(p, F(contour.start[0]), F(contour.start[1]));
  double x = contour.start[0], y = contour.start[1];
  for (const OutlineSegment& s : contour.segments) {
    // The kind doubles as the segment's point count (1 line, 2 quadratic, otherwise cubic), so the
    // last point used is the segment's end.
    const auto& end = s.pts[s.kind - 1];
    if (s.kind == 1) {
      PathLineto(p, F(end[0]), F(end[1]));
    } else if (s.kind == 2) {
      const double* q = s.pts[0];
      // Converts the quadratic to a cubic, which needs the running start point x, y: along one
      // axis, 0, 30, 60 gives controls 20 and 40.
      PathCurveto(p, F(x + 2.0 / 3 * (q[0] - x)), F(y + 2.0 / 3 * (q[1] - y)), F(end[0] + 2.0 / 3 * (q[0] - end[0])),
                  F(end[1] + 2.0 / 3 * (q[1] - end[1])), F(end[0]), F(end[1]));
    } else {
      PathCurveto(p, F(s.pts[0][0]), F(s.pts[0][1]), F(s.pts[1][0]), F(s.pts[1][1]), F(end[0]), F(end[1]));
    }
    x = end[0];
    y = end[1];
  }
  PathClose(p);
  return p;
}

ObjRef BuildFont() {
  // Both benchmarks build a font in the same process; the static makes the registrations run just
  // once, before any object is created.
  static const bool ready = [] {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterHintClasses();
    InternTagNames();
    LoadEncodingLists();
    return true;
  }();
  (void)ready;
  const std::vector<OutlineGlyph> glyphs = LoadOutlineGlyphs(kFont);
  const ObjRef font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  for (int i = 0; i < kCharacters && !glyphs.empty(); ++i) {
    const ObjRef ch = FontGetChar(font, 32 + i, nullptr, true);
    const ObjRef list = CompPathList(TagObject(ch, kTagPath));
    // The modulo starts again at the first glyph when the font file has fewer glyphs than the
    // document has characters.
    for (const OutlineContour& c : glyphs[static_cast<size_t>(i) % glyphs.size()].contours) MListInsLast(list, ContourPath(c));
  }
  const ObjRef kerning = TagObject(font, kTagKernPairs);
  // Remainder and quotient by 200 make every pair distinct: left codes run 32 to 231, right codes
  // 32 to 131. For i = 450 the pair is 82, 34 with value -63; values stay between -1 and -97, so
  // no pair is zero.
  for (int i = 0; i < kPairs; ++i) PutPair(kerning, 32 + i % 200, 32 + i / 200, F(-(i % 97) - 1));
  return font;
}

std::vector<uint8_t> Write(ObjRef font) {
  auto heap = std::make_shared<HeapStream>();
  ObjectFilter filter;
  filter.FilerWrite(font, heap);
  // The bytes are copied out so that they outlive the stream; this copy is part of the measured
  // writing time.
  return std::vector<uint8_t>(heap->Bytes().begin(), heap->Bytes().end());
}

void WriteDocument(benchmark::State& state) {
  const ObjRef font = BuildFont();
  size_t size = 0;
  for (auto _ : state) size = Write(font).size();
  state.counters["bytes"] = static_cast<double>(size);
  Release(font);
}
BENCHMARK(WriteDocument)->Unit(benchmark::kMillisecond);

void ReadDocument(benchmark::State& state) {
  const ObjRef font = BuildFont();
  const std::vector<uint8_t> bytes = Write(font);
  // Reading needs only the bytes, so the source font is let go before timing starts.
  Release(font);
  for (auto _ : state) {
    ObjectFilter filter;
    const ObjRef read = filter.FilerRead(HeapStream::Holding(bytes));
    benchmark::DoNotOptimize(read);
    Release(read);
  }
}
BENCHMARK(ReadDocument)->Unit(benchmark::kMillisecond);

}  // namespace
