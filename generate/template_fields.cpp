#include "generate/template_fields.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "generate/generation_context.h"
#include "model/document/encodings.h"
#include "model/document/list_templates.h"
#include "model/document/output_names.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/hints/blue_zones.h"
#include "model/hints/clusters.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/io/text_stream.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/dialogs/dates.h"
#include "ui/framework/dialogs/number_fields.h"

namespace generate {
namespace {

constexpr int16_t kTemplateEncodingSlot = 1000;
// Cluster types of the stem widths: horizontal hints measure y.
constexpr int32_t kHorizontalStems = 1;
constexpr int32_t kVerticalStems = 0;

Fixed MRealAt(ObjRef array, int32_t i) {
  Fixed v = 0;
  std::memcpy(&v, ArrayItemPtr(HandleData(array), i), sizeof v);
  return v;
}

std::string TagText(ObjRef font, uint16_t tag) {
  std::string text;
  if (font != kNullObject && TagKnown(font, tag)) TagDictCopyString(font, tag, &text);
  return text;
}

// FamilyName-StyleName, the style left out when it is empty or "Regular".
std::string FamilyAndStyle(ObjRef font) {
  std::string name = TagText(font, kTagFamilyName);
  const std::string style = TagText(font, kTagStyleName);
  if (!style.empty() && style != "Regular") name += "-" + style;
  return name;
}

// The font's own name tag (a name atom or a text).
std::string FontTagName(ObjRef font) { return TagText(font, kTagName); }

std::string Token(std::string text) {
  ui::framework::MakeNameToken(text);
  return text;
}

void Print(MStream& stream, const char* format, double value) { StreamPrintf(stream, format, value); }

std::string NoticeText(ObjRef font) {
  std::string notice = TagText(font, kTagNotice);
  if (!notice.empty()) return notice;
  const ObjRef copyright = TagObjectIfKnown(font, kTagCopyright);
  if (copyright != kNullObject) LODictCopyString(copyright, 2, &notice);
  return notice;
}

// Stem values of a user tag (an MRealArray), or none.
int32_t UserStems(ObjRef font, bool horizontal, Fixed out[2]) {
  const ObjRef stems = TagObjectIfKnown(font, horizontal ? kTagUserStemSnapH : kTagUserStemSnapV);
  if (stems == kNullObject) return -1;
  const int32_t n = std::min(ArrayGetCount(stems), 2);
  for (int32_t i = 0; i < 2; ++i) out[i] = i < n ? MRealAt(stems, i) : 0;
  return n;
}

// One em in font units: the value a missing or non-positive standard stem becomes.
Fixed DefaultStem() { return InternalToFontUnits(static_cast<Fixed>(Generation().output_em) << 16); }

// The encoding schemes the metrics files name, in order of preference.
const char* EncodingSchemeName() {
  const EncodingRoles& roles = Encodings().roles;
  const ObjRef current = GetEncodingVector(kTemplateEncodingSlot);
  const struct {
    int16_t slot;
    const char* name;
  } schemes[] = {{roles.standard, "AdobeStandardEncoding"}, {roles.latin1, "ISOLatin1"},
                 {roles.expert, "ExpertEncoding"},          {roles.mac, "AppleStandard"},
                 {roles.windows, "WindowsEncoding"}};
  for (const auto& s : schemes) {
    if (s.slot > 0 && EncodingMatches(current, s.slot)) return s.name;
  }
  return "FontSpecific";
}

// The PC file-name prefix: the font's name for Windows, cut at the first "_" or ".".
std::string FilePrefix(ObjRef font) {
  std::string name = FontNameForMode(FontTagName(font), kPlatformWindows, 20, nullptr, nullptr);
  const size_t cut = name.find_first_of("_.");
  if (cut != std::string::npos) name.resize(cut);
  return name;
}

std::string WithoutControls(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= ' ' && c != 0x7F) out += c;
  }
  return out;
}

// Drops the rest of the line and its line end.
size_t DropLine(std::string_view rest) {
  SetListTemplateSeparator(true);
  return rest.size();
}

}  // namespace

std::string NameCharacters(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u > ' ' && u < 0x7F && std::string_view("()<>[]{}/%").find(c) == std::string_view::npos) out += c;
  }
  return out;
}

std::string PostScriptFontName(ObjRef font) {
  const std::string tagged = TagText(font, kTagPostScriptFontName);
  return tagged.empty() ? Token(FamilyAndStyle(font)) : tagged;
}

std::string FontWeightName(ObjRef font) {
  std::string weight = TagText(font, kTagNameWeight);
  if (!weight.empty()) return weight;
  weight = Token(TagText(font, kTagStyleName));
  for (const char* slant : {"Italic", "Oblique", "Slanted"}) {
    const size_t at = weight.find(slant);
    if (at != std::string::npos) {
      weight.resize(at);
      break;
    }
  }
  if (!weight.empty() && weight[0] == '-') weight.erase(0, 1);
  return weight.empty() ? "Medium" : weight;
}

// The document model keeps no full-name tag of its own: the full name is composed.
std::string FontFullName(ObjRef font) { return FamilyAndStyle(font); }

int32_t CountZonesOfKind(ObjRef zones, bool other) {
  int32_t n = 0;
  for (int32_t i = 0; zones != kNullObject && i < ArrayGetCount(zones); ++i) {
    n += ((BlueZoneAt(zones, i).kind & 3) == 0) == other;
  }
  return n;
}

void WriteZoneList(ObjRef zones, MStream& stream, bool other) {
  const char* separator = "";
  for (int32_t i = 0; zones != kNullObject && i < ArrayGetCount(zones); ++i) {
    const BlueZoneRecord zone = BlueZoneAt(zones, i);
    if (((zone.kind & 3) == 0) != other) continue;
    StreamPrintf(stream, "%s%.3f %.3f", separator, ScaleByEmFactor(zone.low), ScaleByEmFactor(zone.high));
    separator = " ";
  }
}

void WriteStdStem(ObjRef font, bool horizontal, MStream& stream) {
  Fixed user[2];
  Fixed value = UserStems(font, horizontal, user) > 0
                    ? user[0]
                    : GetClusterMean(font, horizontal ? kHorizontalStems : kVerticalStems, 0);
  if (value <= 0) value = DefaultStem();
  Print(stream, "%.3f", ScaleByEmFactor(value));
}

void WriteStemSnap(ObjRef font, bool horizontal, MStream& stream) {
  Fixed user[2];
  if (UserStems(font, horizontal, user) >= 0) {
    if (user[1] > 0 && user[1] < user[0]) std::swap(user[0], user[1]);
    if (user[0] <= 0) user[0] = DefaultStem();
    Print(stream, "%.3f", ScaleByEmFactor(user[0]));
    if (user[1] > 0) Print(stream, " %.3f", ScaleByEmFactor(user[1]));
    return;
  }
  const ObjRef means = FontMainClusterMeans(font, horizontal ? kHorizontalStems : kVerticalStems);
  if (means == kNullObject) return;
  WithCleanupOnFailure(
      [&] {
        for (int32_t i = 0; i < ArrayGetCount(means); ++i) {
          Print(stream, i == 0 ? "%.3f" : " %.3f", ScaleByEmFactor(MRealAt(means, i)));
        }
      },
      [&] { SendFree(means); });
  SendFree(means);
}

void WriteEncodingVector(MStream& stream) {
  const GenerationContext& g = Generation();
  const int16_t standard = Encodings().roles.standard;
  const ObjRef current = GetEncodingVector(kTemplateEncodingSlot);
  if (EncodingMatches(current, standard)) {
    StreamPrintf(stream, "StandardEncoding");
    return;
  }
  const bool type3 = g.IsType3();
  const int32_t length = type3 ? g.highest_code + 1 : 256;
  if (type3) {
    StreamPrintf(stream, "%ld array dup 0 StandardEncoding putinterval\r", static_cast<long>(length));
  } else {
    StreamPrintf(stream, "%ld array\r", static_cast<long>(length));
  }
  for (int32_t code = 0; code < length; ++code) {
    ObjRef name = kNullObject;
    if (code < 256) {
      name = EncodingNameOfCode(kTemplateEncodingSlot, code);
      if (type3 && name != kNullObject && name == EncodingNameOfCode(standard, code)) continue;
    } else {
      name =
          EncodingNameOfCode(kTemplateEncodingSlot,
                             RecodeCharByName(kTemplateEncodingSlot, kTemplateEncodingSlot, code));
    }
    if (name == kNullObject) continue;
    // Names reach PostScript as names: only name characters are written.
    std::string text(MStrView(name));
    std::erase_if(text, [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return u <= ' ' || u >= 0x7F || std::string_view("()<>[]{}/%").find(c) != std::string_view::npos;
    });
    if (text.empty()) continue;
    StreamPrintf(stream, "dup %ld/%s put\r", static_cast<long>(code), text.c_str());
  }
  if (!type3) {
    StreamPrintf(stream, " readonly");
  } else if (length > 256) {
    StreamPrintf(stream, " exch 1 index 0 256 getinterval def\r/Encoding1 exch");
  }
}

std::string JoinShortsWithCommas(const int16_t* values, int32_t count) {
  std::string out;
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    out += std::to_string(values[i]);
  }
  return out;
}

size_t WriteFontTemplateField(MStream& stream, void* context, int32_t code, std::string_view rest, void*) {
  const auto font = static_cast<ObjRef>(reinterpret_cast<uintptr_t>(context));
  GenerationContext& g = Generation();
  auto hooked = [&]() -> size_t { return g.hooks.field ? g.hooks.field(stream, font, code, rest) : 0; };
  // Fields the Multiple Master output writes when the context has a Multiple Master record.
  const bool mm = g.multiple_master != kNullObject;
  const ObjRef zones = TagObjectIfKnown(font, kTagYZones);
  switch (code) {
    case 0: Print(stream, "%g", 1.0 / g.output_em); break;
    case 1:
      if (mm) return hooked();
      StreamPrintf(stream, "%d %d %d %d", ScaleToOutputUnits(std::min(g.font_bbox.left, g.font_bbox.right)),
                   ScaleToOutputUnits(std::min(g.font_bbox.top, g.font_bbox.bottom)),
                   ScaleToOutputUnits(std::max(g.font_bbox.left, g.font_bbox.right)),
                   ScaleToOutputUnits(std::max(g.font_bbox.top, g.font_bbox.bottom)));
      break;
    case 2:
    case 4:
      if (mm) return hooked();
      StreamPrintf(stream, "%s", NameCharacters(PostScriptFontName(font)).c_str());
      break;
    case 3: StreamPrintf(stream, "%s", WithoutControls(ui::framework::FormatDateAndTime()).c_str()); break;
    case 5: Print(stream, "%g", ScaleByEmFactor(TagReal(font, kTagStrokeWidth))); break;
    case 6:
      if (TagLong(font, kTagUniqueID) == 0 || g.unique_id_suppressed) StreamPrintf(stream, "%%");
      break;
    case 7: StreamPrintf(stream, "16"); break;
    case 8: StreamPrintf(stream, "%s", g.type3_procedure_dict.c_str()); break;
    case 9: Print(stream, "%g", ScaleByEmFactor(TagReal(font, kTagUnderlinePosition))); break;
    case 10: Print(stream, "%g", ScaleByEmFactor(TagReal(font, kTagUnderlineThickness))); break;
    case 11: StreamPrintf(stream, "%ld", static_cast<long>(TagLong(font, kTagUniqueID))); break;
    case 12: StreamPrintf(stream, "%ld", static_cast<long>(g.glyph_count + 1)); break;
    case 13: StreamPrintf(stream, "%d", g.cap_height); break;
    case 14: StreamPrintf(stream, "%d", g.x_height); break;
    case 15: StreamPrintf(stream, "%d", g.descender); break;
    case 16: StreamPrintf(stream, "%d", g.ascender); break;
    case 17: StreamPrintf(stream, "%ld", static_cast<long>(g.glyph_count)); break;
    case 18: StreamPrintf(stream, "%d", g.kern_pair_count); break;
    // The notice is escaped whole: a long notice is kept, not cut.
    case 19: StreamWritePSString(stream, NoticeText(font), false); break;
    case 20: StreamPrintf(stream, "%d", ScaleToOutputUnits(TagReal(font, kTagDescent))); break;
    case 21: StreamPrintf(stream, "%d", ScaleToOutputUnits(TagReal(font, kTagAscent))); break;
    case 23: StreamPrintf(stream, "%d", g.output_em); break;
    case 24: StreamPrintf(stream, "%ld", static_cast<long>(2 * g.highest_code - 253)); break;
    case 25: {
      const auto version = static_cast<uint32_t>(TagLong(font, kTagFontVersion));
      StreamPrintf(stream, "%03d.%03d", static_cast<int>(version >> 16), static_cast<int>(version & 0xFFFF));
      break;
    }
    case 26: {
      if (mm) return hooked();
      const std::string family = TagText(font, kTagFamilyName);
      StreamWritePSString(stream, family.empty() ? FontTagName(font) : family, false);
      break;
    }
    case 27: StreamWritePSString(stream, FontWeightName(font), false); break;
    case 28:
      if (mm) return hooked();
      WriteZoneList(zones, stream, false);
      break;
    case 30:
      if (mm) return hooked();
      Print(stream, "%.9g", 1.0 / FixedToDouble(TagReal(font, kTagBlueScale)));
      break;
    case 31: StreamPrintf(stream, "%d", ScaleToOutputUnits(TagReal(font, kTagLeading))); break;
    case 32:
    case 33:
      if (mm) return hooked();
      WriteStdStem(font, code == 32, stream);
      break;
    case 34:
    case 35:
      if (mm) return hooked();
      WriteStemSnap(font, code == 34, stream);
      break;
    case 36: WriteEncodingVector(stream); break;
    case 37: StreamPrintf(stream, "%s", EncodingSchemeName()); break;
    case 38:
      g.vm_usage_position = MStreamGetPosition(stream);
      StreamPrintf(stream, "       ");
      break;
    case 39: Print(stream, "%g", FixedToDouble(FixedDivide(TagReal(font, kTagAscent), TagReal(font, kTagEm)))); break;
    case 45:
      if (mm) return hooked();
      WriteZoneList(zones, stream, true);
      break;
    case 46: StreamPrintf(stream, "%d", TagLong(font, kTagItalicAngle) >> 16); break;
    case 49:
      StreamPrintf(stream, "%s", TagText(font, kTagStyleName).find("Bold") != std::string::npos ? "true" : "false");
      break;
    case 50:
      if (!mm) return DropLine(rest);
      return hooked();
    case 67: {
      const bool bold = TagLong(font, kTagWeight) >= 600;
      const bool slanted = TagLong(font, kTagItalicAngle) != 0;
      StreamPrintf(stream, "%s", slanted ? (bold ? "T" : "I") : (bold ? "B" : "N"));
      break;
    }
    case 68: StreamPrintf(stream, "%s", NameCharacters(FilePrefix(font)).c_str()); break;
    case 69:
      if (CountZonesOfKind(zones, false) == 0) return DropLine(rest);
      break;
    case 70:
      if (CountZonesOfKind(zones, true) == 0) return DropLine(rest);
      break;
    case 72: StreamPrintf(stream, "%s", g.same_widths ? "true" : "false"); break;
    case 74:
      if (mm) return hooked();
      StreamWritePSString(stream, FontFullName(font), false);
      break;
    // The writers' own fields: the print sample (22), Multiple Master headers and values (29,
    // 51 to 66), the Type 1 sections, programs, Subrs and OtherSubrs (40 to 44), the Type 3
    // link (48). Codes 47, 71 and 73 and those outside 0..74 write nothing.
    case 22:
    case 29:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 48:
      return hooked();
    default:
      if (code >= 51 && code <= 66) return hooked();
      // The document keeps no bitmap resource number of its own: 0.
      if (code == 47) StreamPrintf(stream, "0");
      break;
  }
  return 0;
}

void WriteFontTemplate(MStream& stream, ObjRef font, std::string_view list) {
  StreamWriteListTemplate(stream, reinterpret_cast<void*>(static_cast<uintptr_t>(font)), list,
                          WriteFontTemplateField, nullptr);
}

}  // namespace generate
