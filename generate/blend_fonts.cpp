#include "generate/blend_fonts.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "app/fontio/generation_log.h"
#include "generate/outline_compatibility.h"
#include "model/document/characters.h"
#include "model/document/doc_manager.h"
#include "model/document/encodings.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/edit/edit_copy.h"
#include "model/paths/char_path_ops.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"

namespace generate {
namespace {

constexpr uint16_t kTagInterpLinks = 29;
constexpr uint16_t kLinkFlags = kTagTransient;

// The blend fraction amount ÷ 100, 16.16.
Fixed Fraction(const BlendRun& run) { return static_cast<Fixed>((int64_t{run.settings.amount}) / 100); }

Fixed Blend(Fixed a, Fixed b, Fixed t) {
  const int64_t delta = int64_t{b} - a;
  return FixedHeld(a + ((delta * t + (delta * t >= 0 ? 0x8000 : -0x8000)) / 65536));
}
float BlendReal(float a, float b, Fixed t) { return a + static_cast<float>(t / 65536.0) * (b - a); }

PathPoint BlendPoint(PathPoint a, const PathPoint& b, Fixed t) {
  a.x = Blend(a.x, b.x, t);
  a.y = Blend(a.y, b.y, t);
  return a;
}

ObjRef Subpaths(ObjRef character) {
  const ObjRef outline = TagObjectIfKnown(character, kTagPath);
  return outline != kNullObject ? CompPathList(outline) : kNullObject;
}

// Components in ascending order of their character numbers, in the places components hold;
// other subpaths keep theirs.
void SortComponents(ObjRef list) {
  std::vector<int32_t> places;
  std::vector<ObjRef> components;
  for (int32_t i = 0, n = MListSize(list); i < n; ++i) {
    const ObjRef sub = MListAt(list, i);
    if (IsKindOf(sub, kClassCharCompPath)) {
      places.push_back(i);
      components.push_back(Retain(sub));
    }
  }
  std::stable_sort(components.begin(), components.end(),
                   [](ObjRef a, ObjRef b) { return CharCompNumber(a) < CharCompNumber(b); });
  for (size_t k = 0; k < places.size(); ++k) MListSetEntry(list, places[k], components[k]);
  for (ObjRef c : components) Release(c);
}

// The component's placement with its offset moved by the blend.
XformRecord BlendPlacement(ObjRef first, ObjRef second, Fixed t) {
  XformRecord a{}, b{};
  CharCompMatrix(first, &a, nullptr);
  CharCompMatrix(second, &b, nullptr);
  if ((a.flags & kXformFloat) != 0) {
    const auto real = [](const XformRecord& r, int32_t XformRecord::*field) {
      return (r.flags & kXformFloat) != 0 ? std::bit_cast<float>(r.*field) : static_cast<float>((r.*field) / 65536.0);
    };
    a.tx = std::bit_cast<int32_t>(BlendReal(real(a, &XformRecord::tx), real(b, &XformRecord::tx), t));
    a.ty = std::bit_cast<int32_t>(BlendReal(real(a, &XformRecord::ty), real(b, &XformRecord::ty), t));
  } else {
    const auto fixed = [](const XformRecord& r, int32_t XformRecord::*field) {
      return (r.flags & kXformFloat) != 0 ? FloatToFixed(std::bit_cast<float>(r.*field)) : r.*field;
    };
    a.tx = Blend(a.tx, fixed(b, &XformRecord::tx), t);
    a.ty = Blend(a.ty, fixed(b, &XformRecord::ty), t);
  }
  XformUpdateFlags(a, false);
  return a;
}

void BlendTag(ObjRef destination, ObjRef first, ObjRef second, uint16_t tag, Fixed t) {
  PutReal(destination, tag, 0, Blend(TagReal(first, tag), TagReal(second, tag), t));
}

void Log(std::string_view text) {
  if (!fontio::LogFileIsOpen()) TryWithFrame([] { fontio::LogFileOpen(); }, [](int16_t, int32_t) {});
  fontio::LogWrite(text);
}

std::string FontName(ObjRef font) {
  const ObjRef name = TagObjectIfKnown(font, kTagName);
  return name != kNullObject ? std::string(MStrView(name)) : std::string();
}

// The code of `code` of slot `from` in slot `to`: by glyph name when reencoding, else itself.
int32_t MapCode(const BlendRun& run, int16_t from, int16_t to, int32_t code) {
  return run.settings.reencode != 0 ? RecodeCharByName(from, to, code) : code;
}

std::vector<int32_t> CharacterCodes(ObjRef font) {
  std::vector<int32_t> codes;
  const ObjRef chars = TagObjectIfKnown(font, kTagChars);
  for (int32_t i = 0, n = chars != kNullObject ? DictGetCount(chars) : 0; i < n; ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    if (value != 0) codes.push_back(static_cast<int32_t>(key));
  }
  std::sort(codes.begin(), codes.end());
  return codes;
}

void FinishCharacter(ObjRef destination, int32_t code) {
  const ObjRef character = FontGetChar(destination, code, nullptr, false);
  if (character == kNullObject) return;
  CharRunPathOpResult(character);
  const ObjRef document = TagObjectIfKnown(destination, kTagDocument);
  if (const ObjRef manager = document != kNullObject ? QlmDocDM(document) : kNullObject) {
    DMPostDictChanged(manager, character, kNullObject);
  }
}

// Blends the characters of `codes` (destination codes paired with source codes) and finishes
// them; on a failure only those blended are finished.
struct Pairing {
  int32_t first, second, destination;
};
void BlendPairs(BlendRun& run, const std::vector<Pairing>& pairs, bool create, void (*progress)(void*), void* data) {
  std::vector<int32_t> done;
  WithCleanupOnFailure(
      [&] {
        for (const Pairing& p : pairs) {
          const ObjRef a = FontGetChar(run.first, p.first, nullptr, false);
          const ObjRef b = p.second >= 0 ? FontGetChar(run.second, p.second, nullptr, false) : kNullObject;
          if (a != kNullObject && b != kNullObject && p.destination >= 0) {
            const ObjRef d = FontGetChar(run.destination, p.destination, nullptr, create);
            if (d != kNullObject) {
              BlendCharAndReport(run, a, b, d);
              done.push_back(p.destination);
            }
          }
          if (progress != nullptr) progress(data);
        }
      },
      [&] {
        for (int32_t code : done) FinishCharacter(run.destination, code);
      });
  for (int32_t code : done) FinishCharacter(run.destination, code);
}

ObjRef LinksOf(ObjRef font) {
  const ObjRef document = TagObjectIfKnown(font, kTagDocument);
  return document != kNullObject ? TagObjectIfKnown(document, kTagInterpLinks) : kNullObject;
}

bool LinkHolds(ObjRef link, ObjRef font) {
  for (int32_t i = 0, n = MListSize(link); i < n; ++i) {
    if (MListAt(link, i) == font) return true;
  }
  return false;
}

}  // namespace

int16_t BlendCharacter(const BlendRun& run, ObjRef first, ObjRef second, ObjRef destination) {
  const Fixed t = Fraction(run);
  int16_t result = 0;
  const ObjRef out = Subpaths(destination);
  const ObjRef one = Subpaths(first), two = Subpaths(second);
  if (out == kNullObject || one == kNullObject || two == kNullObject) return 0;
  MListDelAll(out);
  if (run.settings.correct_directions != 0) {
    SortComponents(one);
    SortComponents(two);
  }
  const ObjRef font = CharFont(destination);
  for (int32_t i = 0, n = std::min(MListSize(one), MListSize(two)); i < n; ++i) {
    const ObjRef a = MListAt(one, i), b = MListAt(two, i);
    if (IsKindOf(a, kClassCharCompPath)) {
      int32_t number = CharCompNumber(a);
      const int32_t mapped = MapCode(run, kFirstSourceSlot, kDestinationSlot, number);
      if (mapped < 0) {
        result = kErrCompositeNotReencoded;
      } else {
        number = mapped;
      }
      MListInsLast(out, NewCharComp(font, BlendPlacement(a, b, t), number));
      continue;
    }
    const ObjRef copy = static_cast<ObjRef>(Send(a, kMsgClone));
    MListInsLast(out, copy);
    for (int32_t j = 0, m = std::min(PathCountTriples(copy), PathCountTriples(b)); j < m; ++j) {
      PathTriple p, q;
      PathGetTriple(copy, j, p);
      PathGetTriple(b, j, q);
      p.in = BlendPoint(p.in, q.in, t);
      p.on = BlendPoint(p.on, q.on, t);
      p.out = BlendPoint(p.out, q.out, t);
      PathSetTriple(copy, j, p);
    }
  }
  BlendTag(destination, first, second, kTagWidth, t);
  const ObjRef style = TagObjectIfKnown(destination, kTagStyle);
  const ObjRef style1 = TagObjectIfKnown(first, kTagStyle), style2 = TagObjectIfKnown(second, kTagStyle);
  if (style != kNullObject && style1 != kNullObject && style2 != kNullObject && style != style1 && style != style2) {
    BlendTag(style, style1, style2, kTagStrokeWidth, t);
  }
  return result;
}

int16_t BlendCharAndReport(BlendRun& run, ObjRef first, ObjRef second, ObjRef destination) {
  const uint16_t options = (run.settings.insert_points != 0 ? kMatchInsertPoints : 0) |
                           (run.settings.correct_directions != 0 ? kMatchCorrectDirections : 0);
  const ObjRef doc1 = TagObjectIfKnown(run.first, kTagDocument), doc2 = TagObjectIfKnown(run.second, kTagDocument);
  const bool clean1 = doc1 != kNullObject && !DocIsDirty(doc1);
  const bool clean2 = doc2 != kNullObject && !DocIsDirty(doc2);
  const ObjRef a = Retain(CharCloneForEdit(first));
  ObjRef b = kNullObject;
  CompatibilityResult check;
  int16_t result = 0;
  WithCleanupOnFailure(
      [&] {
        b = Retain(CharCloneForEdit(second));
        check = CheckOutlineCompatibility({a, b}, options);
        result = check.code != 0 ? check.code : BlendCharacter(run, a, b, destination);
      },
      [&] {
        Release(a);
        if (b != kNullObject) Release(b);
      });
  Release(a);
  Release(b);
  if (clean1) DocMakeDirty(doc1, false);
  if (clean2) DocMakeDirty(doc2, false);
  if (result != 0) {
    if (run.first_error == 0) {
      Log("\n**** Interpolation Errors from (1) " + FontName(run.first) + " and (2) " + FontName(run.second) + " ****\n");
      Log("(1) character #\t\t(2) character #\t\tPath #\tError\n");
      Log("---------------\t\t---------------\t\t------\t-----\n");
      run.first_error = result;
    }
    const std::string numbers = std::to_string(TagLong(first, kTagCharNum)) + "\t\t\t\t\t" + std::to_string(TagLong(second, kTagCharNum));
    switch (result) {
      case kErrDifferentPathCount: Log(numbers + "\t\t\t\t\t\t\tdifferent # of paths\n"); break;
      case kErrDifferentPathKind: Log(numbers + "\t\t\t\t\t" + std::to_string(check.path_index) + "\t\tdifferent type of paths\n"); break;
      case kErrDifferentPointCount: Log(numbers + "\t\t\t\t\t" + std::to_string(check.path_index) + "\t\tdifferent # of points\n"); break;
      default: Log(numbers + "\t\t\t\t\t\t\tcouldn't reencode composite path\n"); break;
    }
  }
  ++run.blended;
  return result;
}

void BlendKerning(const BlendRun& run) {
  const ObjRef pairs = TagObjectIfKnown(run.first, kTagKernPairs);
  if (pairs == kNullObject) return;
  const ObjRef other = TagObjectIfKnown(run.second, kTagKernPairs);
  ObjRef out = TagObjectIfKnown(run.destination, kTagKernPairs);
  const Fixed t = Fraction(run);
  int16_t left = 0;
  uint16_t right = 0;
  struct Pair {
    int32_t left, right;
    Fixed amount;
  };
  std::vector<Pair> blended;
  for (bool more = GetFirstPair(pairs, &left, &right); more; more = GetNextPair(pairs, &left, &right)) {
    const Fixed a = GetPair(pairs, left, right);
    const int32_t l2 = MapCode(run, kFirstSourceSlot, kSecondSourceSlot, left);
    const int32_t r2 = MapCode(run, kFirstSourceSlot, kSecondSourceSlot, right);
    const Fixed b = other != kNullObject && l2 >= 0 && r2 >= 0 && PairKnown(other, l2, r2) ? GetPair(other, l2, r2) : 0;
    const int32_t ld = l2 >= 0 ? MapCode(run, kSecondSourceSlot, kDestinationSlot, l2) : -1;
    const int32_t rd = r2 >= 0 ? MapCode(run, kSecondSourceSlot, kDestinationSlot, r2) : -1;
    if (ld >= 0 && rd >= 0) blended.push_back({ld, rd, Blend(a, b, t)});
  }
  if (blended.empty()) return;
  if (out == kNullObject) {
    PutObject(run.destination, kTagKernPairs, kTagHandOver, NewKerning());
    out = TagObject(run.destination, kTagKernPairs);
  }
  for (const Pair& e : blended) PutPair(out, e.left, e.right, e.amount);
}

void PrepareNewDestination(const BlendRun& run) {
  const ObjRef e1 = TagObjectIfKnown(run.first, kTagEncoding), e2 = TagObjectIfKnown(run.second, kTagEncoding);
  const ObjRef shorter = e2 != kNullObject && (e1 == kNullObject || EncodingVectorLength(e2) < EncodingVectorLength(e1)) ? e2 : e1;
  if (shorter == kNullObject) return;
  constexpr int16_t kScratchSlot = 996;
  SetEncodingSlot(shorter, kScratchSlot);
  const ObjRef copy = CloneEncodingVector(kScratchSlot);
  SetEncodingSlot(kNullObject, kScratchSlot);
  if (run.settings.reencode != 0) SetEncodingSlot(copy, kDestinationSlot);
  for (int32_t code : CharacterCodes(run.destination)) {
    if (const ObjRef c = FontGetChar(run.destination, code, nullptr, false)) FontAddDelChar(run.destination, c, false);
  }
  PutObject(run.destination, kTagOriginalEncoding, 0, copy);
  PutObject(run.destination, kTagEncoding, kTagHandOver, copy);
  PutLong(run.destination, kTagMaxChars, 0, EncodingVectorLength(copy));
}

void BlendFontGlyphs(BlendRun& run, const std::vector<int32_t>& selected, void (*progress)(void*), void* data) {
  const bool reencode = run.settings.reencode != 0;
  if (reencode) {
    SetEncodingSlot(TagObjectIfKnown(run.first, kTagEncoding), kFirstSourceSlot);
    SetEncodingSlot(TagObjectIfKnown(run.second, kTagEncoding), kSecondSourceSlot);
    SetEncodingSlot(TagObjectIfKnown(run.destination, kTagEncoding), kDestinationSlot);
  }
  const auto clear_slots = [&] {
    if (!reencode) return;
    for (int16_t slot : {kFirstSourceSlot, kSecondSourceSlot, kDestinationSlot}) SetEncodingSlot(kNullObject, slot);
  };
  WithCleanupOnFailure(
      [&] {
        std::vector<Pairing> pairs;
        if (run.new_destination || run.settings.glyphs == kBlendAllGlyphs) {
          if (run.new_destination) PrepareNewDestination(run);
          const int32_t length = EncodingVectorLength(TagObjectIfKnown(run.destination, kTagEncoding));
          for (int32_t code : CharacterCodes(run.first)) {
            const int32_t second = MapCode(run, kFirstSourceSlot, kSecondSourceSlot, code);
            int32_t destination = second >= 0 ? MapCode(run, kSecondSourceSlot, kDestinationSlot, second) : -1;
            if (destination >= length) destination = -1;
            pairs.push_back({code, second, destination});
          }
          BlendPairs(run, pairs, true, progress, data);
        } else {
          for (int32_t code : selected) {
            pairs.push_back({MapCode(run, kDestinationSlot, kFirstSourceSlot, code),
                             MapCode(run, kDestinationSlot, kSecondSourceSlot, code), code});
          }
          BlendPairs(run, pairs, false, progress, data);
        }
        BlendKerning(run);
      },
      [&] {
        clear_slots();
        fontio::LogFileClose();
      });
  clear_slots();
  fontio::LogFileClose();
}

bool HasInterpolationLink(ObjRef destination, ObjRef first, ObjRef second) {
  const ObjRef links = LinksOf(destination);
  for (int32_t i = 0, n = links != kNullObject ? MListSize(links) : 0; i < n; ++i) {
    const ObjRef link = MListAt(links, i);
    if (MListSize(link) == 3 && MListAt(link, 0) == destination && MListAt(link, 1) == first && MListAt(link, 2) == second) {
      return true;
    }
  }
  return false;
}

void RecordInterpolationLink(ObjRef destination, ObjRef first, ObjRef second) {
  const ObjRef link = Retain(NewMList(kClassMList, 0));
  for (ObjRef font : {destination, first, second}) MListInsLast(link, font);
  std::vector<ObjRef> documents;
  for (ObjRef font : {destination, first, second}) {
    const ObjRef document = TagObjectIfKnown(font, kTagDocument);
    if (document == kNullObject || std::find(documents.begin(), documents.end(), document) != documents.end()) continue;
    documents.push_back(document);
    if (TagObjectIfKnown(document, kTagInterpLinks) == kNullObject) {
      PutObject(document, kTagInterpLinks, kLinkFlags | kTagHandOver, NewMList(kClassMList, 0));
    }
    MListInsLast(TagObject(document, kTagInterpLinks), link);
  }
  Release(link);
}

bool RemoveInterpolationLinks(ObjRef font) {
  const ObjRef own = LinksOf(font);
  if (own == kNullObject) return false;
  // The links of this font, held while they are taken out of every document.
  std::vector<ObjRef> links;
  for (int32_t i = 0, n = MListSize(own); i < n; ++i) {
    const ObjRef link = MListAt(own, i);
    if (link != kNullObject && LinkHolds(link, font)) links.push_back(Retain(link));
  }
  for (ObjRef link : links) {
    for (int32_t k = 0, n = MListSize(link); k < n; ++k) {
      const ObjRef document = TagObjectIfKnown(MListAt(link, k), kTagDocument);
      const ObjRef list = document != kNullObject ? TagObjectIfKnown(document, kTagInterpLinks) : kNullObject;
      if (list == kNullObject) continue;
      MListDelItem(list, link);
      MListCompact(list);
      if (MListSize(list) == 0) PutObject(document, kTagInterpLinks, kLinkFlags, kNullObject);
    }
  }
  for (ObjRef link : links) Release(link);
  return !links.empty();
}

}  // namespace generate
