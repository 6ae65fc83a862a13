/*
 * Writes a Type 1 Multiple Master font by merging the masters' glyph programs into single
 * charstrings and filling the font template with per-master arrays and the values of the default
 * instance. The hook set by InstallMultiMasterOutput puts the Multiple Master object into the
 * shared generation context and has PrepareMultiMasterValues work out the blended values; this
 * must happen before WriteMMType1Field is asked for a field, as it answers false without that
 * object. A glyph passes through an outline check on copies, charstring records, a comparison of
 * the masters and the blend. Failing glyphs are logged and counted, and the whole font fails once
 * its glyphs have been tried.
 */
#include "generate/mm_font_output.h"

#include <algorithm>
#include <cmath>

#include "app/fontio/generation_log.h"
#include "bytes/reader.h"
#include "fontlib/formats/t1_fixed_text.h"
#include "generate/charstring_emitter.h"
#include "generate/generation_context.h"
#include "generate/output_files.h"
#include "generate/mm_setup.h"
#include "generate/multiple_master.h"
#include "generate/outline_compatibility.h"
#include "generate/ps_font_generator.h"
#include "generate/template_fields.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/edit/edit_copy.h"
#include "model/hints/blue_zones.h"
#include "model/hints/clusters.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/text_stream.h"
#include "sfnt/type1_number.h"

namespace generate {
namespace {

constexpr int16_t kFontEncodingSlot = 1000;
// Cleared from the caller's options before a format of our own is put in, so that two formats are
// not mixed.
constexpr uint32_t kFormatMask = 0x8387;
// Type 1 operators.
constexpr uint16_t kHstem = 1, kVstem = 3, kVmoveto = 4, kRlineto = 5, kHlineto = 6, kVlineto = 7, kRrcurveto = 8,
                   kClosepath = 9, kCallsubr = 10, kReturn = 11, kHsbw = 13, kEndchar = 14, kRmoveto = 21,
                   kHmoveto = 22, kVhcurveto = 30, kHvcurveto = 31;
// Two-byte operators keep the escape byte 12 in the high half, the form ReadCharstringRecords
// builds, so they cannot be confused with one-byte operators.
constexpr uint16_t kVstem3 = 0x0C01, kHstem3 = 0x0C02, kSeac = 0x0C06, kCallothersubr = 0x0C10, kPop = 0x0C11;
// Subrs 7 to 10 blend one to four operands.
constexpr int32_t kBlendSubr[5] = {0, 7, 8, 9, 10};
// Cluster types of the stems.
constexpr int32_t kVerticalStemType = 0, kHorizontalStemType = 1;
// The operand stack of a glyph program holds 24 numbers: a blend of k operands takes k × m of
// them and the Subr number.
constexpr int32_t kStackRoom = 22;
// The longest charstring written, its leading bytes included.
constexpr size_t kMostCharstringBytes = 65487;

using Bytes = std::vector<uint8_t>;
using Row = std::vector<int32_t>;  // one operand, per master

void WriteText(MStream& stream, std::string_view text) {
  int32_t n = static_cast<int32_t>(text.size());
  MStreamWrite(stream, &n, text.data());
}
std::string Format(const char* format, double value) {
  char buffer[64];
  // Exactly one floating-point conversion is allowed in the format; a result of more than 63
  // characters is cut off.
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// A master's coordinate on an axis: integral ones as integers, as interpreters that build the
// blend from the design positions refuse a font whose corner positions are real numbers.
std::string DesignCoordinate(double v) {
  if (v == std::round(v) && std::abs(v) < 1e9) return std::to_string(static_cast<int64_t>(v)) + " ";
  return Format("%.3f ", v);
}

void LogOutput(std::string_view text) {
  // A failure to open the log is dropped by the empty handler, so that failure alone does not end
  // the generation.
  if (!fontio::LogFileIsOpen()) TryWithFrame([] { fontio::LogFileOpen(); }, [](int16_t, int32_t) {});
  fontio::LogWrite(text);
}

// Null while an ordinary font is generated, since the hook stores only a real Multiple Master
// object.
ObjRef CurrentMM() { return Generation().multiple_master; }
std::vector<ObjRef> Masters(ObjRef mm) {
  std::vector<ObjRef> out;
  const ObjRef list = MMMasterFonts(mm);
  for (int32_t i = 0, n = list != kNullObject ? MListSize(list) : 0; i < n; ++i) out.push_back(MListAt(list, i));
  return out;
}

// ---- Blended private values

Fixed FallbackStem() {
  const double factor = FixedToDouble(Generation().em_factor);
  // An em factor that rounds to 0 leaves the output em itself.
  const double v = factor > 0 ? std::round(Generation().output_em / factor) : Generation().output_em;
  // The limits keep the value positive and within the 16.16 range: 32767 * 65536 still fits a
  // signed 32-bit number.
  return static_cast<Fixed>(std::clamp(v, 1.0, 32767.0) * 65536);
}

double MasterStem(ObjRef master, int32_t type, int32_t index) {
  // A mean of 0 or less counts as no cluster, so this never gives a zero stem, unlike
  // ClusterValue.
  const Fixed mean = GetClusterMean(master, type, index);
  return FixedToDouble(mean > 0 ? mean : FallbackStem());
}

// The edge of the (place ÷ 2)-th zone of the kind in the master's zones, its first edge for an
// even place; 0 when the master has no such zone.
double MasterZoneEdge(ObjRef master, bool other, int32_t place) {
  const ObjRef zones = TagObjectIfKnown(master, kTagYZones);
  int32_t seen = 0;
  for (int32_t i = 0; zones != kNullObject && i < ArrayGetCount(zones); ++i) {
    const BlueZoneRecord zone = BlueZoneAt(zones, i);
    // Zones whose two low kind bits are clear are the ones wanted when other is true, and the rest
    // when it is false. Only matching zones advance the count: place 3 is the high edge of the
    // second match.
    if (((zone.kind & 3) == 0) != other) continue;
    if (seen++ == place / 2) return FixedToDouble(place % 2 == 0 ? zone.low : zone.high);
  }
  return 0;
}

std::array<double, 4> MasterBox(ObjRef master) {
  Rect box{};
  FontGetBBox(master, box, nullptr);
  box = BoxOrZero(box);
  // Sorting each pair gives low x, low y, high x, high y, whichever way round the rectangle holds
  // its top and bottom.
  return {FixedToDouble(std::min(box.left, box.right)), FixedToDouble(std::min(box.top, box.bottom)),
          FixedToDouble(std::max(box.left, box.right)), FixedToDouble(std::max(box.top, box.bottom))};
}

// ---- Template fields

void WriteBlueZones(MStream& stream, const float* values, int16_t count) {
  for (int16_t i = 0; i < count; ++i) WriteText(stream, Format("%.3f ", ScaleRealByEmFactor(values[i])));
}

void WriteMasterZones(MStream& stream, const std::vector<ObjRef>& masters, bool other, int16_t count) {
  // One bracketed row per zone edge, with one number per master inside. A master that lacks the
  // zone puts 0 in its column, so the rows keep equal lengths.
  for (int16_t p = 0; p < count; ++p) {
    WriteText(stream, "\r[");
    for (ObjRef m : masters) WriteText(stream, Format("%.3f ", ScaleRealByEmFactor(MasterZoneEdge(m, other, p))));
    WriteText(stream, "]");
  }
}

void WriteSnap(MStream& stream, const std::array<float, 2>& snap) {
  // The array must not be empty, so a missing first stem gets the fallback; a missing second one
  // is simply left out.
  const double first = snap[0] > 0 ? snap[0] : FixedToDouble(FallbackStem());
  WriteText(stream, Format("%.3f ", ScaleRealByEmFactor(first)));
  if (snap[1] > 0) WriteText(stream, Format("%.3f ", ScaleRealByEmFactor(snap[1])));
}

std::string BlendProc(const MMSetup& s) {
  // The first master has no factor of its own: its value is the base, and the others arrive as
  // differences from it, which works because the weights sum to 1. Two equally weighted masters
  // give "0.500 mul add". The procedure starts at weight 1 because the callers leave master 1's
  // difference on top of the stack.
  std::string out = Format("%.3f mul ", s.instances[0].weights[1]);
  for (int j = 2; j < s.master_count; ++j) out += Format("exch %.3f mul add ", s.instances[0].weights[j]);
  return out + "add";
}

// OtherSubrs 0 to 3 (hint replacement), 4 to 13 empty, then the blend procedures of one to four
// operands for m masters.
void WriteMMOtherSubrs(MStream& stream, int m) {
  const auto lines = fontlib::Type1TextLines(fontlib::Type1Text::HintReplacementOtherSubrs);
  // The last line of the standard text is held back and written at the end, since the blend
  // procedures have to stand inside the array it closes.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    WriteText(stream, lines[i]);
    WriteText(stream, "\r");
  }
  // These ten empty entries fill places 4 to 13, so that the blend procedures land on 14 to 17,
  // the numbers Subrs 7 to 10 call.
  WriteText(stream, "{ } { } { } { } { } { } { } { } { } { }\r");
  const auto n = [](int v) { return std::to_string(v) + " "; };
  // callothersubr hands its arguments over in reverse, so the first master's value arrives on top;
  // the roll sinks it below the differences, as $Blend wants it.
  WriteText(stream, "{ " + n(m) + "1 roll $Blend } bind\r");
  if (m < 16) {
    // With two masters the stack arrives as db da b a, top last. After "exch 4 -1 roll" it is da a
    // b db, which blends b; "exch 3 2 roll" then brings up a and da. The results lie as b a, and
    // the two pops in the Subr turn them round to a b. The procedures for three and four operands
    // follow the same pattern.
    WriteText(stream, "{ exch " + n(2 * m) + n(1 - m) + "roll $Blend exch " + n(m + 1) + "2 roll $Blend } bind\r");
  }
  if (m < 8) {
    WriteText(stream, "{ 3 -1 roll " + n(3 * m) + n(1 - m) + "roll $Blend 3 -1 roll " + n(2 * m + 1) + n(1 - m) +
                          "roll $Blend 3 -1 roll " + n(m + 2) + "3 roll $Blend } bind\r");
    WriteText(stream, "{ 4 -1 roll " + n(4 * m) + n(1 - m) + "roll $Blend 4 -1 roll " + n(3 * m + 1) + n(1 - m) +
                          "roll $Blend 4 -1 roll " + n(2 * m + 2) + n(1 - m) + "roll $Blend 4 -1 roll " + n(m + 3) +
                          n(1 - m) + "roll $Blend } bind\r");
  }
  WriteText(stream, lines.back());
  WriteText(stream, "\r");
}

void Put(Bytes& out, int32_t v) {
  const sfnt::Type1Integer e = sfnt::EncodeType1Integer(v);
  // The encoder's buffer has a fixed length, and only its first e.size bytes belong to the number.
  out.insert(out.end(), e.bytes.begin(), e.bytes.begin() + e.size);
}
void Op(Bytes& out, uint16_t op) {
  const sfnt::Type1Operator e = sfnt::EncodeType1Operator(op);
  out.insert(out.end(), e.bytes.begin(), e.bytes.begin() + e.size);
}

// The mean of the master's first stem cluster of the type in output units, truncated.
int32_t ClusterValue(ObjRef master, int32_t type) {
  const Fixed mean = GetClusterMean(master, type, 0);
  if (mean <= 0) return 0;
  // The cast drops the fraction: a mean of 83 at a factor of 0.5 gives 41.
  return static_cast<int32_t>(FixedToDouble(mean) * FixedToDouble(Generation().em_factor));
}

// ---- Blending

class Blender {
 public:
  // The number of masters decides how many operands may share one blend. Each row handed to the
  // methods needs one entry per master, with master 0 first.
  explicit Blender(int m) : m_(m) {}
  Bytes& out() { return out_; }

  bool Constant(const Row& row) const { return std::all_of(row.begin(), row.end(), [&](int32_t v) { return v == row[0]; }); }

  // Rows of values, blended together through one Subr when they do not all agree.
  void Blend(const std::vector<Row>& rows) {
    // Operands on which the masters agree are written as plain numbers, without a Subr call. This
    // holds only if all the rows agree; one differing row sends the whole group through the blend.
    if (std::all_of(rows.begin(), rows.end(), [&](const Row& r) { return Constant(r); })) {
      for (const Row& r : rows) Put(out_, r[0]);
      return;
    }
    for (const Row& r : rows) Put(out_, r[0]);
    // First come the values of master 0, then the differences grouped by row, the order the blend
    // procedures unpack. Rows {100, 120} and {50, 50} become 100 50 20 0 8 callsubr. One to four
    // rows are allowed, as the Subr number is looked up by their count.
    for (const Row& r : rows) {
      for (int j = 1; j < m_; ++j) Put(out_, r[j] - r[0]);
    }
    Put(out_, kBlendSubr[rows.size()]);
    Op(out_, kCallsubr);
  }
  void One(const Row& a) { Blend({a}); }
  void Two(const Row& a, const Row& b) {
    // Singles need far less stack at a time. The comma keeps the order of the calls, and so the
    // order of the operands.
    if (m_ >= 9) return One(a), One(b);
    Blend({a, b});
  }
  void Three(const Row& a, const Row& b, const Row& c) {
    // Seven masters need 21 numbers and still fit; eight would need 24, so they are blended one
    // operand at a time.
    if (3 * m_ > kStackRoom) return One(a), One(b), One(c);
    Blend({a, b, c});
  }
  void Four(const std::vector<Row>& r) {
    if (m_ >= 9) return One(r[0]), One(r[1]), One(r[2]), One(r[3]);
    // Up to four masters all four operands go in one call, at most 16 numbers; five to eight
    // masters take two pairs.
    if (m_ < 5) return Blend(r);
    Two(r[0], r[1]);
    Two(r[2], r[3]);
  }
  void Six(const std::vector<Row>& r) {
    if (m_ >= 9) {
      for (const Row& row : r) One(row);
      return;
    }
    // Results of earlier blends stay on the stack while the next one is prepared, so the groups
    // shrink as masters are added. With eight masters the last pair finds four results there and
    // adds 16 numbers and the Subr number, 21 of the 24 places.
    if (m_ < 5) return Three(r[0], r[1], r[2]), Three(r[3], r[4], r[5]);
    Two(r[0], r[1]);
    Two(r[2], r[3]);
    Two(r[4], r[5]);
  }
  bool Zero(const Row& r) const { return std::all_of(r.begin(), r.end(), [](int32_t v) { return v == 0; }); }

  void LineOrMove(const Row& dx, const Row& dy, bool line) {
    // The short forms are right only when the coordinate is 0 in all masters: dx of {0, 5} needs
    // the two-operand form although the first master does not move sideways. If both rows are 0,
    // the horizontal form with a 0 is written.
    if (Zero(dy)) {
      One(dx);
      Op(out_, line ? kHlineto : kHmoveto);
    } else if (Zero(dx)) {
      One(dy);
      Op(out_, line ? kVlineto : kVmoveto);
    } else {
      Two(dx, dy);
      Op(out_, line ? kRlineto : kRmoveto);
    }
  }

 private:
  int m_;
  Bytes out_;
};

std::string OperatorName(uint16_t op) {
  // The short line and curve operators have no name here because ReadCharstringRecords has already
  // turned them into rlineto and rrcurveto.
  switch (op) {
    case kRlineto: return "rlineto ";
    case kRrcurveto: return "rrcurveto ";
    case kHstem: return "hstem ";
    case kVstem: return "vstem ";
    case kVmoveto: return "vmoveto ";
    case kClosepath: return "closepath ";
    case kCallsubr: return "callsubr ";
    case kReturn: return "return ";
    case kHsbw: return "hsbw ";
    case kEndchar: return "endchar ";
    case kRmoveto: return "rmoveto ";
    case kHmoveto: return "hmoveto ";
    case kVstem3: return "vstem3 ";
    case kHstem3: return "hstem3 ";
    case kSeac: return "seac ";
    default: return "op = " + std::to_string(op) + " ";
  }
}

std::string CharacterLabel(ObjRef character, int32_t code) {
  int32_t unicode = 0;
  // The label is the character itself in UTF-8 where its Unicode value is known, then its name,
  // then the code as ASCII, then the number after "#". U+00E9, for example, becomes the bytes C3
  // A9.
  if (CharFindUnicode(character, &unicode) && unicode > 0 && unicode < 0x110000) {
    std::string utf8;
    const auto u = static_cast<uint32_t>(unicode);
    if (u < 0x80) {
      utf8 += static_cast<char>(u);
    } else if (u < 0x800) {
      utf8 += static_cast<char>(0xC0 | (u >> 6)), utf8 += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (u >> 12)), utf8 += static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
          utf8 += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (u >> 18)), utf8 += static_cast<char>(0x80 | ((u >> 12) & 0x3F)),
          utf8 += static_cast<char>(0x80 | ((u >> 6) & 0x3F)), utf8 += static_cast<char>(0x80 | (u & 0x3F));
    }
    // Surrogate values are no characters and have no valid UTF-8 form, so they fall through to the
    // name or code.
    if (u < 0xD800 || u > 0xDFFF) return utf8;
  }
  if (const ObjRef name = TagObjectIfKnown(character, kTagName)) return std::string(MStrView(name));
  if (code > 32 && code < 127) return std::string(1, static_cast<char>(code));
  return "#" + std::to_string(code);
}

void ReportMasterIncompatibility(const std::vector<std::vector<CharstringRecord>>& masters, ObjRef character,
                                 int32_t code, int32_t failing) {
  // The failing master is counted from 0 but logged from 1.
  LogOutput("Character " + std::to_string(code) + " (" + CharacterLabel(character, code) +
            ") failed compatibility check in font " + std::to_string(failing + 1) +
            " (Check your hinting)\n");
  // The programs may differ in length, so the listing stops at the shortest. It shows the same
  // record of each master together, which puts the mismatch side by side.
  size_t shortest = masters.empty() ? 0 : masters[0].size();
  for (const auto& m : masters) shortest = std::min(shortest, m.size());
  for (size_t r = 0; r < shortest; ++r) {
    for (const auto& m : masters) {
      std::string line = OperatorName(m[r].op);
      for (int32_t v : m[r].operands) line += std::to_string(v) + " ";
      LogOutput(line + "\n");
    }
    LogOutput("-----\n");
  }
}

// One code's blended entry, or a logged and counted skip.
void WriteMMGlyph(MStream& stream, int32_t code, ObjRef mm, const std::vector<ObjRef>& masters, PostScriptGlyphNames& names,
                  bool& notdef) {
  std::vector<ObjRef> characters;
  for (size_t j = 0; j < masters.size(); ++j) {
    // A code must exist in all the masters; one gap drops the glyph before anything has been
    // copied or changed.
    const ObjRef c = FontGetChar(masters[j], code, nullptr, false);
    if (c == kNullObject) {
      LogOutput("Failed to find character " + std::to_string(code) + " of font " +
                std::to_string(j) + "\n");
      MMCountFailure(mm);
      return;
    }
    characters.push_back(c);
  }
  // The check repairs copies: writing a font leaves its masters' outlines as they are.
  std::vector<ObjRef> copies;
  std::vector<std::vector<CharstringRecord>> programs;
  CharstringEmitter& e = Emitter();
  // The emitter is shared with the rest of the generation, so its settings are saved here and put
  // back on success and failure alike.
  const bool saved_master = e.master;
  auto saved_flex = e.flex_test;
  const auto restore = [&] {
    e.master = saved_master;
    e.flex_test = saved_flex;
    for (ObjRef c : copies) Release(c);
  };
  WithCleanupOnFailure(
      [&] {
        for (ObjRef c : characters) copies.push_back(Retain(CharCloneForEdit(c)));
        const auto options = static_cast<uint16_t>(MMOptions(mm));
        // This has to run before the charstrings are made, as they must come from the repaired
        // copies. The originals serve only for the log label.
        const CompatibilityResult r = CheckOutlineCompatibility(copies, options);
        const std::string font = std::to_string(r.font_index);
        const std::string path = std::to_string(r.path_index);
        const std::string ch = std::to_string(code);
        switch (r.code) {
          case 0: break;
          case kErrDifferentPathCount:
            LogOutput("Character " + ch + " in font " + font +
                      " has a different number of paths than the other fonts.\n");
            break;
          case kErrDifferentPathKind:
            LogOutput("Path " + path + " of character " + ch + " in font " + font +
                      " is a different type than the other fonts.\n");
            break;
          default:
            LogOutput("Path " + path + " of character " + ch + " in font " + font +
                      " has a different # of points.\n");
            break;
        }
        if (r.code != 0) {
          MMCountFailure(mm);
          return;
        }
        // The masters' programs must come out with the same operators, so they are written in
        // master mode and without the flex test. Both settings go back at once, before the
        // comparison and the blend.
        e.master = true;
        e.flex_test = nullptr;
        for (ObjRef c : copies) programs.push_back(ReadCharstringRecords(Type1GlyphCharstring(c)));
        e.master = saved_master;
        e.flex_test = saved_flex;
        // Master 0 is the reference and so cannot be the failing one, which leaves 0 free to mean
        // that the programs match.
        if (const int32_t failing = CompareMasterCharstrings(programs)) {
          ReportMasterIncompatibility(programs, characters[static_cast<size_t>(failing)], code, failing);
          MMCountFailure(mm);
          return;
        }
        const ObjRef name = EncodingNameOfCode(kFontEncodingSlot, code);
        // A code without a name counts as .notdef. Only the first such glyph is written, and the
        // flag tells the caller that no substitute is needed.
        const bool is_notdef = name == kNullObject || MStrView(name) == ".notdef";
        if (is_notdef && notdef) return;
        notdef = notdef || is_notdef;
        const Bytes blended = BlendCharstrings(programs);
        // A charstring is read as one PostScript string: with its four leading bytes it must stay
        // within the size every Type 1 reader takes.
        if (blended.size() + 4 > kMostCharstringBytes) {
          LogOutput("Character " + ch + " is too long for a charstring (" +
                    std::to_string(blended.size()) + " bytes).\n");
          MMCountFailure(mm);
          return;
        }
        const std::string text = is_notdef ? std::string(".notdef") : names.Name(name, code);
        WriteType1Program(stream, "/" + text, blended, "ND");
      },
      restore);
  // An early return above leaves only the inner function, so the copies are released here for
  // skipped glyphs as well.
  restore();
}

}  // namespace

// ---- Records

std::vector<CharstringRecord> ReadCharstringRecords(std::span<const uint8_t> plain) {
  std::vector<CharstringRecord> out;
  bytes::Reader r(plain);
  std::vector<int32_t> stack;
  // Numbers gather on the stack until an operator takes them all into its record. Data that ends
  // inside a number or an escape stops the loop, and the records read so far are returned.
  while (r.ok() && r.remaining() > 0) {
    const uint8_t b = r.U8();
    if (b >= 32) {
      int32_t v = 0;
      // The first byte selects the length and range: 139 is 0, the pair 247 0 is 108, 251 0 is
      // -108, and 255 is followed by four bytes.
      if (b <= 246) {
        v = b - 139;
      } else if (b <= 250) {
        v = (b - 247) * 256 + r.U8() + 108;
      } else if (b <= 254) {
        v = -(b - 251) * 256 - r.U8() - 108;
      } else {
        v = r.I32();
      }
      if (!r.ok()) break;
      stack.push_back(v);
      continue;
    }
    const uint16_t op = b == 12 ? static_cast<uint16_t>(0x0C00 | r.U8()) : b;
    if (!r.ok()) break;
    CharstringRecord rec{op, std::move(stack)};
    // A vector that has been moved from has no guaranteed content, so it is emptied before the
    // next operands arrive.
    stack.clear();
    // Missing operands read as 0, so a short program cannot cause a read past the end while its
    // operators are widened.
    const auto arg = [&](size_t i) { return i < rec.operands.size() ? rec.operands[i] : 0; };
    switch (op) {
      // Short forms are widened so that masters can be compared: "50 hlineto" in one and "50 3
      // rlineto" in another both become rlineto with two operands. BlendCharstrings chooses the
      // short form again when it holds for all the masters.
      case kHmoveto: rec = {kRmoveto, {arg(0), 0}}; break;
      case kVmoveto: rec = {kRmoveto, {0, arg(0)}}; break;
      case kHlineto: rec = {kRlineto, {arg(0), 0}}; break;
      case kVlineto: rec = {kRlineto, {0, arg(0)}}; break;
      case kVhcurveto: rec = {kRrcurveto, {0, arg(0), arg(1), arg(2), arg(3), 0}}; break;
      case kHvcurveto: rec = {kRrcurveto, {arg(0), 0, arg(1), arg(2), 0, arg(3)}}; break;
      default: break;
    }
    out.push_back(std::move(rec));
  }
  return out;
}

int32_t CompareMasterCharstrings(const std::vector<std::vector<CharstringRecord>>& masters) {
  if (masters.size() < 2) return 0;
  int32_t different_length = 0;
  size_t shortest = masters[0].size();
  for (size_t j = 1; j < masters.size(); ++j) {
    // A difference in length is only remembered here. A differing operator or operand count found
    // below takes precedence, because it shows where the programs part; the length decides when
    // the common records agree.
    if (masters[j].size() != masters[0].size() && different_length == 0) different_length = static_cast<int32_t>(j);
    shortest = std::min(shortest, masters[j].size());
  }
  for (size_t r = 0; r < shortest; ++r) {
    for (size_t j = 1; j < masters.size(); ++j) {
      if (masters[j][r].op != masters[0][r].op || masters[j][r].operands.size() != masters[0][r].operands.size()) {
        return static_cast<int32_t>(j);
      }
    }
  }
  return different_length;
}

// Requires programs that CompareMasterCharstrings has passed: the records and operands of the
// other masters are indexed by the sizes found in master 0, without a check of their own.
std::vector<uint8_t> BlendCharstrings(const std::vector<std::vector<CharstringRecord>>& masters) {
  const int m = static_cast<int>(masters.size());
  Blender b(m);
  if (m == 0) return {};
  for (size_t r = 0; r < masters[0].size(); ++r) {
    const CharstringRecord& first = masters[0][r];
    std::vector<Row> rows(first.operands.size(), Row(static_cast<size_t>(m)));
    for (int j = 0; j < m; ++j) {
      // This turns the data round from operands per master to one row per operand, the shape the
      // Blender works on.
      for (size_t k = 0; k < rows.size(); ++k) rows[k][static_cast<size_t>(j)] = masters[static_cast<size_t>(j)][r].operands[k];
    }
    const auto need = [&](size_t n) {
      // Too few operands for the operator end the blend with a failure rather than a read past the
      // rows.
      if (rows.size() < n) Failure(kErrMastersIncompatible, 0);
    };
    switch (first.op) {
      case kRlineto:
      case kRmoveto:
        need(2);
        b.LineOrMove(rows[0], rows[1], first.op == kRlineto);
        break;
      case kRrcurveto:
        need(6);
        // With both outer control vectors 0 in all the masters the curve is straight, and its
        // middle vector alone draws it as a line.
        if (b.Zero(rows[0]) && b.Zero(rows[1]) && b.Zero(rows[4]) && b.Zero(rows[5])) {
          b.LineOrMove(rows[2], rows[3], true);
        } else if (b.Zero(rows[1]) && b.Zero(rows[4])) {
          b.Four({rows[0], rows[2], rows[3], rows[5]});
          Op(b.out(), kHvcurveto);
        } else if (b.Zero(rows[0]) && b.Zero(rows[5])) {
          b.Four({rows[1], rows[2], rows[3], rows[4]});
          Op(b.out(), kVhcurveto);
        } else {
          b.Six(rows);
          Op(b.out(), kRrcurveto);
        }
        break;
      case kHstem:
      case kVstem:
      case kHsbw:
        need(2);
        b.Two(rows[0], rows[1]);
        Op(b.out(), first.op);
        break;
      case kHstem3:
      case kVstem3:
        need(6);
        b.Six(rows);
        Op(b.out(), first.op);
        break;
      case kSeac:
        need(5);
        b.Three(rows[0], rows[1], rows[2]);
        // The last two operands are character codes, which cannot be interpolated, so master 0's
        // are written as they are; the three before them are blended.
        Put(b.out(), rows[3][0]);
        Put(b.out(), rows[4][0]);
        Op(b.out(), kSeac);
        break;
      case kCallsubr:
        need(1);
        // A Subr number selects a program and is not a measure, so master 0's number is written
        // unblended.
        Put(b.out(), rows[0][0]);
        Op(b.out(), kCallsubr);
        break;
      case kClosepath:
      case kReturn:
      case kEndchar: Op(b.out(), first.op); break;
      default:
        // Operators without a blended form, such as callothersubr and pop, end the generation
        // here, after their number has been logged.
        LogOutput("unknown command " + std::to_string(first.op) + "\n");
        Failure(kErrMastersIncompatible, 0);
    }
  }
  return std::move(b.out());
}

std::string MMNormalizeProc(ObjRef mm) {
  const MMSetup s = MMGetSetup(mm);
  static constexpr const char* kPrefix[] = {"", "", "exch ", "3 2 roll ", "4 3 roll "};
  std::string out;
  const int n = std::clamp<int>(s.axis_count, 1, kMMMaxAxes);
  for (int k = 0; k < n; ++k) {
    const MMAxis& a = s.axes[k];
    // The prefix brings the deepest coordinate to the top, so after n rounds all are scaled and
    // back in their first order. An axis from 200 to 800 gives "200 sub 600 div".
    out += std::string(kPrefix[n]) + std::to_string(a.minimum) + " sub " + std::to_string(int32_t{a.maximum} - a.minimum) + " div\r";
  }
  return out;
}

std::string MMConvertProc(ObjRef mm) {
  const MMSetup s = MMGetSetup(mm);
  const int n = std::clamp<int>(s.axis_count, 1, kMMMaxAxes);
  const int m = std::clamp<int>(s.master_count, 1, kMMMaxMasters);
  // The texts a and b push 1 - v and v for an axis. Each factor pushed moves the coordinates one
  // place deeper, so the same index reaches axis 0 first and axis 1 next.
  const std::string a = "1 " + std::to_string(n) + " index sub ", b = std::to_string(n - 1) + " index ";
  std::string c;
  for (int i = 1; i < n; ++i) c += "mul ";
  const std::string d = std::to_string(n + 1) + " 1 roll\r";
  std::string out;
  if (n == 1) {
    out += "0 index exch\r";
  } else {
    for (int j = 1; j < m; ++j) {
      // A master's weight is the product over the axes, taking the coordinate where its bit is set
      // and 1 minus it where not. At (0.5, 0.25) masters 1, 2 and 3 get 0.375, 0.125 and 0.125.
      // This relies on masters stored in corner order, bit k for axis k.
      for (int k = 0; k < n; ++k) out += (j >> k & 1) != 0 ? b : a;
      out += c + d;
    }
  }
  for (int k = 0; k < n; ++k) out += "pop ";
  // Master 0 takes what the others leave, 0.375 in that example, so the weights sum to 1; the
  // final roll puts it in front of them.
  out += "\r0 1 1 " + std::to_string(m - 1) + " {index add} for 1 exch sub " + std::to_string(m) + " 1 roll\r";
  return out;
}

void PrepareMultiMasterValues(ObjRef mm) {
  MMSetup s = MMGetSetup(mm);
  const std::vector<ObjRef> masters = Masters(mm);
  const int m = static_cast<int>(std::min<size_t>(masters.size(), kMMMaxMasters));
  // The count is taken from the fonts really in the list, before the weights are worked out from
  // it.
  s.master_count = static_cast<int16_t>(m);
  for (int i = 0; i < s.instance_count && i < kMMMaxInstances; ++i) {
    // Weights come first, since the blended values and boxes below are sums over them.
    s.instances[i].weights = MasterWeights(s, s.instances[i].normalized.data());
  }
  // This points into the local setup, so the weights of instance 0 must stay unchanged while
  // blended is in use.
  const float* w0 = s.instances[0].weights.data();
  const auto blended = [&](auto value) {
    double sum = 0;
    for (int j = 0; j < m; ++j) sum += double{w0[j]} * value(masters[static_cast<size_t>(j)]);
    return static_cast<float>(sum);
  };
  // Master 0 alone decides how many zones the font has; a master with fewer adds 0 for the ones it
  // lacks.
  const ObjRef zones = m > 0 ? TagObjectIfKnown(masters[0], kTagYZones) : kNullObject;
  // The record keeps at most 7 BlueValues zones and 5 OtherBlues zones.
  s.blue_value_count = static_cast<int16_t>(std::min<int32_t>(2 * CountZonesOfKind(zones, false), 14));
  // Each zone has two edges, hence the doubling: two zones fill four places, and the limit of 10
  // matches five zones.
  s.other_blue_count = static_cast<int16_t>(std::min<int32_t>(2 * CountZonesOfKind(zones, true), 10));
  for (int p = 0; p < s.blue_value_count; ++p) s.blue_values[p] = blended([&](ObjRef f) { return MasterZoneEdge(f, false, p); });
  for (int p = 0; p < s.other_blue_count; ++p) s.other_blues[p] = blended([&](ObjRef f) { return MasterZoneEdge(f, true, p); });
  s.std_hw = blended([](ObjRef f) { return MasterStem(f, kHorizontalStemType, 0); });
  s.std_vw = blended([](ObjRef f) { return MasterStem(f, kVerticalStemType, 0); });
  for (int q = 0; q < 2; ++q) {
    // Where a master has no second stem cluster, its fallback stem enters the sum.
    s.stem_snap_h[q] = blended([&](ObjRef f) { return MasterStem(f, kHorizontalStemType, q); });
    s.stem_snap_v[q] = blended([&](ObjRef f) { return MasterStem(f, kVerticalStemType, q); });
  }
  s.blue_scale_base = blended([](ObjRef f) { return FixedToDouble(TagReal(f, kTagBlueScale)); });
  for (int i = 0; i < s.instance_count && i < kMMMaxInstances; ++i) {
    for (int e = 0; e < 4; ++e) {
      double sum = 0;
      // Each instance gets its own box from its own weights, whereas the values above belong to
      // instance 0.
      for (int j = 0; j < m; ++j) sum += double{s.instances[i].weights[j]} * MasterBox(masters[static_cast<size_t>(j)])[e];
      s.instances[i].bbox[e] = static_cast<float>(sum);
    }
  }
  // The setup is a local copy until this call; the template fields read it back from the object.
  MMSetSetup(mm, s);
}

bool WriteMMType1Field(MStream& stream, ObjRef font, int32_t code, std::string_view, PostScriptGlyphNames& names) {
  const ObjRef mm = CurrentMM();
  // False here or at the end means the field was not handled; true means it was, even if nothing
  // was written.
  if (!IsMultiMaster(mm)) return false;
  const MMSetup s = MMGetSetup(mm);
  const std::vector<ObjRef> masters = Masters(mm);
  const int m = static_cast<int>(masters.size());
  // Field codes are the template characters counted from '0', so ']' is 45.
  const auto field = [](char c) { return static_cast<int32_t>(c - '0'); };
  if (code == field('1')) {
    const auto& box = s.instances[0].bbox;
    WriteText(stream, Format("%.3f ", ScaleRealByEmFactor(box[0])) + Format("%.3f ", ScaleRealByEmFactor(box[1])) +
                          Format("%.3f ", ScaleRealByEmFactor(box[2])) + Format("%.3f", ScaleRealByEmFactor(box[3])));
  } else if (code == field('2') || code == field('4') || code == field('J') || code == field('z')) {
    WriteText(stream, NameCharacters(MMCopyFontName(mm)));
  } else if (code == field('L')) {
    WriteBlueZones(stream, s.blue_values.data(), s.blue_value_count);
  } else if (code == field(']')) {
    WriteBlueZones(stream, s.other_blues.data(), s.other_blue_count);
  } else if (code == field('N')) {
    const double base = ScaleRealByEmFactor(s.blue_scale_base);
    // The stored number is the reciprocal of the value written: 25 gives 0.04. A base of 0 cannot
    // be inverted and gives the usual Type 1 default.
    WriteText(stream, Format("%.9f", base != 0 ? 1.0 / base : 0.039625));
  } else if (code == field('P')) {
    WriteText(stream, Format("%.3f", ScaleRealByEmFactor(s.std_hw)));
  } else if (code == field('Q')) {
    WriteText(stream, Format("%.3f", ScaleRealByEmFactor(s.std_vw)));
  } else if (code == field('R')) {
    WriteSnap(stream, s.stem_snap_h);
  } else if (code == field('S')) {
    WriteSnap(stream, s.stem_snap_v);
  } else if (code == field('M')) {
    WriteText(stream, "/NormalizeDesignVector{\r" + MMNormalizeProc(mm) + "}bind def\r");
    WriteText(stream, "/ConvertDesignVector{\r" + MMConvertProc(mm) + "}bind def");
  } else if (code == field('b')) {
    // The line is kept: this is a Multiple Master font.
  } else if (code == field('c')) {
    for (int j = 0; j < m; ++j) {
      WriteText(stream, "[");
      // One bracket per master, holding its corner with one coordinate for each axis.
      for (int k = 0; k < s.axis_count; ++k) WriteText(stream, DesignCoordinate(s.masters[j].design[k]));
      WriteText(stream, "]");
    }
  } else if (code == field('d')) {
    for (int k = 0; k < s.axis_count; ++k) {
      WriteText(stream, "[");
      // One bracket per axis around its pairs of design and normalized values: an axis from 0 to
      // 1000 gives [[0 0.000][1000 1.000]].
      for (int p = 0; p < s.axes[k].point_count; ++p) {
        WriteText(stream, "[" + std::to_string(s.axes[k].points[p].design) + Format(" %.3f]", s.axes[k].points[p].normalized));
      }
      WriteText(stream, "]");
    }
  } else if (code == field('e')) {
    for (int k = 0; k < s.axis_count; ++k) WriteText(stream, "/" + NameCharacters(MMTextView(s.axes[k].label)) + " ");
  } else if (code == field('f')) {
    // Grouped by edge, not by master: each pair of braces holds one edge for all the masters, in
    // whole output units, while field '1' gives the single blended box.
    for (int e = 0; e < 4; ++e) {
      WriteText(stream, "{");
      for (ObjRef master : masters) {
        Rect box{};
        FontGetBBox(master, box, nullptr);
        box = BoxOrZero(box);
        const Fixed edges[4] = {std::min(box.left, box.right), std::min(box.top, box.bottom), std::max(box.left, box.right),
                                std::max(box.top, box.bottom)};
        WriteText(stream, std::to_string(ScaleToOutputUnits(edges[e])) + " ");
      }
      WriteText(stream, "}");
    }
  } else if (code == field('g')) {
    for (int j = 0; j < m; ++j) WriteText(stream, Format("%.3f ", s.instances[0].weights[j]));
  } else if (code == field('h')) {
    WriteText(stream, BlendProc(s));
  } else if (code == field('i') || code == field('q')) {
    WriteMasterZones(stream, masters, code == field('q'), code == field('q') ? s.other_blue_count : s.blue_value_count);
  } else if (code == field('j')) {
    for (ObjRef master : masters) {
      const ObjRef style = TagObjectIfKnown(master, kTagStyleName);
      // The search is case-sensitive and finds "Bold" anywhere in the style name, so "SemiBold"
      // counts as well.
      const bool bold = style != kNullObject && MStrView(style).find("Bold") != std::string_view::npos;
      WriteText(stream, bold ? "true " : "false ");
    }
  } else if (code == field('k') || code == field('l')) {
    WriteText(stream, "[");
    for (int j = 0; j < m; ++j) {
      if (j > 0) WriteText(stream, " ");
      WriteStdStem(masters[static_cast<size_t>(j)], code == field('k'), stream);
    }
    WriteText(stream, "]");
  } else if (code == field('m') || code == field('n')) {
    const int32_t type = code == field('m') ? kHorizontalStemType : kVerticalStemType;
    // Both rows are written in full, as MasterStem puts the fallback where a cluster is missing.
    for (int q = 0; q < 2; ++q) {
      WriteText(stream, "[");
      for (ObjRef master : masters) WriteText(stream, Format("%.3f ", ScaleRealByEmFactor(MasterStem(master, type, q))));
      WriteText(stream, "]");
    }
  } else if (code == field('o')) {
    WriteText(stream, MMNormalizeProc(mm));
  } else if (code == field('p')) {
    WriteText(stream, MMConvertProc(mm));
  } else if (code == field('r')) {
    for (ObjRef master : masters) {
      const double base = FixedToDouble(TagReal(master, kTagBlueScale));
      WriteText(stream, Format("%.9g ", base != 0 ? 1.0 / base : 0.039625));
    }
  } else if (code == field('\\')) {
    WriteMMOtherSubrs(stream, m);
  } else if (code == field('[')) {
    std::vector<Bytes> subrs = StandardSubrs(font);
    for (int k = 1; k <= 4 && subrs.size() > 10; ++k) {
      Bytes& subr = subrs[static_cast<size_t>(kBlendSubr[k])];
      subr.clear();
      // The standard body is replaced by a call of the blend procedure: for two operands and four
      // masters, 8 15 callothersubr pop pop return. The count of pops must equal the results the
      // procedure leaves.
      Put(subr, k * m);
      Put(subr, 13 + k);
      Op(subr, kCallothersubr);
      for (int i = 0; i < k; ++i) Op(subr, kPop);
      Op(subr, kReturn);
    }
    // Subrs 11, 12 and 14: one stem each, blended from the masters' stem clusters.
    static constexpr struct {
      int subr, position, width;
    } kHintSubrs[] = {{11, -1, 0}, {12, 9, 0}, {14, 8, 0}};
    for (const auto& h : kHintSubrs) {
      if (subrs.size() <= static_cast<size_t>(h.subr)) continue;
      Row position, width;
      for (ObjRef master : masters) {
        const int32_t c0 = ClusterValue(master, 0);
        // A negative type stands for a fixed position of 0 with the full width; the other two
        // start at their own cluster's value and take the width with a minus sign. A type 0 value
        // of 80 in all the masters makes Subr 11 "0 80 hstem".
        position.push_back(h.position < 0 ? 0 : ClusterValue(master, h.position));
        width.push_back(h.position < 0 ? c0 : -c0);
      }
      Blender b(m);
      b.Two(position, width);
      Op(b.out(), kHstem);
      Op(b.out(), kReturn);
      subrs[static_cast<size_t>(h.subr)] = std::move(b.out());
    }
    for (size_t i = 0; i < subrs.size(); ++i) WriteType1Program(stream, "dup " + std::to_string(i), subrs[i], "NP");
  } else if (code == field('Z')) {
    bool notdef = false;
    const ObjRef chars = m > 0 ? TagObjectIfKnown(masters[0], kTagChars) : kNullObject;
    std::vector<int32_t> codes;
    // Master 0 supplies the list of codes, so a character found only in another master is not
    // written. Sorting makes the order independent of the dictionary.
    for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
      uint32_t key = 0, value = 0;
      DictElement(chars, i, &key, &value);
      if (value != 0 && CharHasData(static_cast<ObjRef>(value), masters[0])) codes.push_back(static_cast<int32_t>(key));
    }
    std::sort(codes.begin(), codes.end());
    for (int32_t c : codes) WriteMMGlyph(stream, c, mm, masters, names, notdef);
    // A font needs a .notdef, so an empty one half an em wide is added when none of the codes
    // supplied it.
    if (!notdef) {
      Bytes plain;
      Put(plain, 0);
      Put(plain, ScaleToOutputUnits(TagReal(masters[0], kTagEm) / 2));
      Op(plain, kHsbw);
      Op(plain, kEndchar);
      WriteType1Program(stream, "/.notdef", plain, "ND");
    }
    // The failure is raised only after the last glyph, so one run logs the problems of all the
    // characters.
    if (MMTakeFailedFlag(mm)) Failure(kErrMastersIncompatible, 0);
  } else {
    return false;
  }
  return true;
}

std::vector<uint8_t> WriteMultipleMasterFontProgram(ObjRef font, uint32_t options) {
  const ObjRef mm = MultiMasterOfFont(font);
  // Whichever master is passed in, the font is built from the first one in the list.
  const ObjRef first = IsMultiMaster(mm) ? MListAt(MMMasterFonts(mm), 0) : font;
  const uint32_t rest = options & ~kFormatMask;
  PreparePSGeneration(first, 1000, rest | kPSFormatMultipleMaster);
  // A font whose document holds no Multiple Master object is written as an ordinary font.
  if (Generation().multiple_master == kNullObject) PreparePSGeneration(font, 1000, rest | kPSFormatPfb);
  // The ordinary format is passed even for a Multiple Master; the object in the context is what
  // makes WriteMMType1Field answer.
  return WriteType1FontProgram(Generation().multiple_master != kNullObject ? first : font, rest | kPSFormatPfb);
}

std::string GenerateMultipleMasterFontFile(ObjRef font, uint32_t options, const std::string& path) {
  // The program is complete in memory before the file is replaced, so a failure while generating
  // leaves an existing file as it was.
  const std::vector<uint8_t> bytes = WriteMultipleMasterFontProgram(font, options);
  const std::string target = path.empty() ? OutputFilePath(font, nullptr, 0) : path;
  ReplaceOutputFile(target, bytes);
  // Sent last, once the font file has been written.
  if (const ObjRef mm = MultiMasterOfFont(font)) Send(mm, kMsgMultiMasterOutputBLND, kNullObject);
  return target;
}

void InstallMultiMasterOutput() {
  Generation().hooks.prepare_multiple_master = [](ObjRef font) {
    GenerationContext& g = Generation();
    const ObjRef mm = MultiMasterOfFont(font);
    // An ordinary font also answers true and leaves the context's object alone, which
    // WriteMultipleMasterFontProgram then tests for null.
    if (!IsMultiMaster(mm)) return true;
    g.multiple_master = mm;
    g.master_count = MMMasterCount(mm);
    // The fallback stems read the em factor and output em from the context, so both must be set by
    // the time this hook runs.
    PrepareMultiMasterValues(mm);
    return true;
  };
}

}  // namespace generate
