#include "fontlib/formats/font_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/font_names.h"
#include "fontlib/font/ot_data.h"
#include "fontlib/font/tt_info.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/pair_index.h"

namespace fontlib {
namespace {

// The FONT_INFO text of an OpenType name ID, null for an ID it does not keep.
char** NameSlot(FONT_INFO& info, int32_t nameId) {
  switch (nameId) {
    case 0: return &info.copyright;
    case 1: return &info.familyName;
    case 2: return &info.styleName;
    case 3: return &info.uniqueIdentifier;
    case 4: return &info.fullName;
    case 5: return &info.versionRecord;
    case 6: return &info.fontName;
    case 7: return &info.trademark;
    case 8: return &info.manufacturer;
    case 9: return &info.designer;
    case 10: return &info.description;
    case 11: return &info.vendorURL;
    case 12: return &info.designerURL;
    case 13: return &info.licence;
    case 14: return &info.licenceURL;
    case 16: return &info.typographicFamily;
    case 17: return &info.typographicStyle;
    case 18: return &info.compatibleFullName;
    default: return nullptr;
  }
}

bool Empty(const char* text) { return text == nullptr || text[0] == 0; }

// A transfer record's rows copied into an image of its size (rows bottom first in both).
void CopyTransferImage(const TRANSFER_IMAGE& from, IMAGE* to) {
  to->Allocate(from.width, from.height);
  const int32_t row = std::min(from.bytesPerRow, to->rowBytes);
  for (int32_t r = 0; r < from.height && to->data; ++r)
    std::memcpy(to->data + static_cast<size_t>(r) * to->rowBytes, from.rows + static_cast<size_t>(r) * from.bytesPerRow,
                static_cast<size_t>(row));
}

}  // namespace

zt2qlm_transfer_send::zt2qlm_transfer_send() { ClearState(); }

zt2qlm_transfer_send::~zt2qlm_transfer_send() {
  FlushOutline();
  delete glyph_;
  delete background_;
  delete font_;
}

void zt2qlm_transfer_send::ClearState() {
  FlushOutline();
  delete glyph_;
  glyph_ = nullptr;
  delete background_;
  background_ = nullptr;
  delete font_;
  font_ = nullptr;
  unicodeSeen_ = std::make_unique<std::bitset<0x10000>>();
  typoDescender_ = typoAscender_ = typoLineGap_ = winAscent_ = winDescent_ = 0;
  components_.clear();
  pairs_.clear();
  verticalPairs_.clear();
  for (std::string& input : naming_) input.clear();
}

void zt2qlm_transfer_send::NewFont(const char* name) {
  ClearState();
  font_ = new FONT(0);
  SetString(&font_->info.fontName, name);
}

void zt2qlm_transfer_send::SetName(int32_t code, const char* text) {
  if (!font_ || Empty(text)) return;
  if (char** slot = NameSlot(font_->info, code)) {
    SetString(slot, text);
  } else if (code == 20) {
    std::memset(font_->info.vendorCode, 0, 4);
    for (int i = 0; i < 4 && text[i]; ++i) font_->info.vendorCode[i] = text[i];
  } else if (code == 22) {
    SetString(&font_->info.widthWord, text);
  } else if (code == 23) {
    SetString(&font_->info.weightWord, text);
  } else if (code >= 24 && code <= 32) {
    naming_[code - 24] = text;
  }
}

void zt2qlm_transfer_send::AddNameRecord(int32_t nameId, const char16_t* text, int32_t languageId) {
  if (!font_ || !text) return;
  auto* record = new NAME_RECORD();
  record->platformID = 3;
  record->encodingID = 1;
  record->languageID = static_cast<uint16_t>(languageId);
  record->nameID = static_cast<uint16_t>(nameId);
  record->text = text;
  font_->ttInfo.nameRecords.Append(&record, 1);
}

void zt2qlm_transfer_send::SetValue(int32_t code, double value) {
  if (!font_) return;
  FONT_INFO& info = font_->info;
  MASTER_INFO& master = font_->masters.records[0];
  double rounded = std::ceil(value);
  int32_t v = rounded >= 2147483647.0 ? 2147483647 : rounded <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(rounded);
  auto append = [&](int32_t* values, int32_t& count, int32_t room) {
    if (count < room) values[count++] = v;
  };
  switch (code) {
    case 1:
      info.SetUnitsPerEm(static_cast<uint16_t>(v));
      font_->ttInfo.unitsPerEm = static_cast<uint16_t>(v);
      break;
    case 2: typoAscender_ = v; break;
    case 3: typoDescender_ = v; break;
    case 4: typoLineGap_ = v; break;
    case 9: winAscent_ = v; break;
    case 10: winDescent_ = v; break;
    case 5: info.italicAngle = value; break;
    case 6:
      info.weightClass = v;
      font_->ttInfo.weightClass = static_cast<uint16_t>(v);
      break;
    case 7: info.underlinePosition = static_cast<int16_t>(v); break;
    case 8: info.underlineThickness = static_cast<int16_t>(v); break;
    case 11: master.xHeight = v; break;
    case 12: master.capHeight = v; break;
    case 17: master.stdHW = v; break;
    case 18: master.stdVW = v; break;
    case 13: append(master.blueValues, info.blueValuesCount, 14); break;
    case 14: append(master.otherBlues, info.otherBluesCount, 10); break;
    case 15: append(master.familyBlues, info.familyBluesCount, 14); break;
    case 16: append(master.familyOtherBlues, info.familyOtherBluesCount, 10); break;
    case 19: append(master.stemSnapH, info.stemSnapHCount, 12); break;
    case 20: append(master.stemSnapV, info.stemSnapVCount, 12); break;
    case 21: SetString(&info.widthWord, v >= 0 && v <= 9 ? WidthWord(v) : nullptr); break;
    case 22:
    case 23: SetIntValue(code, v); break;
    case 27: info.windowsCharSet = static_cast<uint16_t>(v); break;
    default: break;
  }
}

void zt2qlm_transfer_send::SetIntValue(int32_t code, int32_t value) {
  if (!font_) return;
  switch (code) {
    case 22: {
      font_->ttInfo.created = static_cast<uint32_t>(value);
      std::time_t t = static_cast<std::time_t>(static_cast<int64_t>(static_cast<uint32_t>(value)) - MacTimeOffset());
      std::tm calendar{};
      if (gmtime_r(&t, &calendar)) font_->info.year = static_cast<uint16_t>(1900 + calendar.tm_year);
      break;
    }
    case 23: font_->ttInfo.createdHigh = static_cast<uint32_t>(value); break;
    case 24:
      font_->info.versionMajor = static_cast<uint16_t>(static_cast<uint32_t>(value) >> 16);
      font_->info.versionMinor = static_cast<uint16_t>(value & 0xFFFF);
      break;
    default: SetValue(code, value); break;
  }
}

void zt2qlm_transfer_send::SetFlag(int32_t code, int32_t value) {
  if (!font_) return;
  switch (code) {
    case 1: font_->ttInfo.fsType = value; break;
    case 2: {
      font_->info.isFixedPitch = value;
      if (value == 0) break;
      uint8_t* panose = font_->info.panose;
      if (panose[0] == 0) panose[0] = 2;
      if (panose[0] == 3 || panose[0] == 5) panose[3] = 3;
      else if (panose[0] == 2 || panose[0] == 4) panose[3] = 9;
      break;
    }
    case 3: font_->ttInfo.fsSelection = static_cast<int16_t>(value); break;
    default: break;
  }
}

void zt2qlm_transfer_send::AddFeature(const char* tag, const char* text) {
  if (!font_ || !tag) return;
  if (!font_->layout) font_->layout = new OT_DATA();
  auto block = std::make_unique<OT_FEATURE_INFO>();
  block->tag = std::string(tag).substr(0, 4);
  block->text = text ? text : "";
  font_->layout->featureBlocks.push_back(std::move(block));
}

void zt2qlm_transfer_send::SetEncodingId(int32_t id) {
  if (!font_) return;
  font_->encodingKind = id;
  if (id == 7) font_->info.windowsCharSet = 2;
}

void zt2qlm_transfer_send::SetEncoding(int32_t code, const char* name) {
  if (!font_ || code < 0 || code > kLargestEncodingCode) return;
  if (!font_->encoding) font_->encoding = new ENCODING();
  font_->encoding->SetName(code, Empty(name) ? nullptr : name);
}

bool zt2qlm_transfer_send::ReserveGlyphs(int32_t count) {
  if (font_ && count > 0) font_->glyphs->Reserve(count);
  return true;
}

void zt2qlm_transfer_send::BeginGlyph(const char* name, const uint32_t* unicodes, int32_t count, int32_t advance,
                                      int32_t verticalTop, int32_t verticalBottom, bool noHints) {
  FlushOutline();
  delete glyph_;
  glyph_ = new GLYPH(1);
  glyph_->SetName(name, 0);
  for (int32_t i = 0; i < count && unicodes; ++i) {
    uint32_t v = unicodes[i];
    if (v == 0xFFFF || v == 0xFFFFFFFFu) continue;
    if (v <= 0xFFFF) {
      if ((*unicodeSeen_)[v]) {
        std::printf("ERROR: duplicated Unicode index %.4x\n", v);
        continue;
      }
      unicodeSeen_->set(v);
    }
    glyph_->AddUnicode(v);
  }
  glyph_->advances[0] = SHORTPOINT(static_cast<int16_t>(advance), static_cast<int16_t>(verticalTop));
  glyph_->bottoms[0] = static_cast<int16_t>(verticalBottom);
  if (noHints) glyph_->flags |= 1;
}

void zt2qlm_transfer_send::EndGlyph() {
  FlushOutline();
  if (!font_) return;
  if (glyph_ && smoothFlags) glyph_->ComputeSmoothFlags(0);
  font_->glyphs->Append(&glyph_, 1);
  glyph_ = nullptr;
  delete background_;
  background_ = nullptr;
}

void zt2qlm_transfer_send::BeginBackground() {
  FlushOutline();
  delete background_;
  background_ = new CONTOUR(1);
}

CONTOUR* zt2qlm_transfer_send::OutlineTarget() { return background_ ? background_ : glyph_; }

CONTOUR* zt2qlm_transfer_send::PendingTarget() {
  CONTOUR* target = OutlineTarget();
  if (target != nullptr && target != pending_.target) {
    FlushOutline();
    pending_.target = target;
    pending_.plan = target->PlanBlock();
  }
  return target;
}

inline void zt2qlm_transfer_send::LayOutNode(const CONTOUR& target, uint16_t flags,
                                             const int32_t* xy, int32_t points) {
  // Laid out after the nodes before it, as appending it would place it (a node of more points
  // than a node holds, or one past a block that cannot grow, is left out as appending leaves
  // it): the pairs one after another from the first master's place, any pair of a further
  // master zero.
  if ((flags & 0x0F) > kMaxNodePoints) return;
  const int32_t size = NODE::SizeFor(flags, target.masters);
  const auto at = static_cast<size_t>(pending_.plan.used - target.usedBytes);
  if (!pending_.plan.Take(size)) return;
  std::vector<uint8_t>& bytes = pending_.bytes;
  if (at + static_cast<size_t>(size) > bytes.size()) bytes.resize(std::max(2 * bytes.size(), at + static_cast<size_t>(size)));
  NODE* node = reinterpret_cast<NODE*>(bytes.data() + at);
  node->SetFlags(flags);
  // With one master the points given fill the node: only then is there nothing to clear.
  if (target.masters != 1 || points != (flags & 0x0F))
    std::memset(node->Bytes() + 2, 0, static_cast<size_t>(size - 2));
  for (int32_t p = 0; p < points; ++p)
    node->SetPoint(1, SHORTPOINT(static_cast<int16_t>(xy[2 * p]), static_cast<int16_t>(xy[2 * p + 1])), 0, p);
  pending_.last = static_cast<uint32_t>(at);
  ++pending_.count;
}

void zt2qlm_transfer_send::AppendNode(uint16_t flags, const int32_t* xy, int32_t points) {
  if (CONTOUR* target = PendingTarget()) LayOutNode(*target, flags, xy, points);
}

void zt2qlm_transfer_send::AddContour(const TransferStep* steps, int32_t count, const int32_t* xy) {
  CONTOUR* target = PendingTarget();
  if (target == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    switch (steps[i]) {
      case TransferStep::kMove:
      case TransferStep::kMarkedMove:
        LayOutNode(*target,
                   steps[i] == TransferStep::kMarkedMove ? kNodeMove | kNodeMark : kNodeMove, xy,
                   1);
        xy += 2;
        break;
      case TransferStep::kLine:
        LayOutNode(*target, kNodeLine, xy, 1);
        xy += 2;
        break;
      case TransferStep::kCurve: {
        // A cubic node holds its end point first, then the two control points.
        const int32_t node[6] = {xy[4], xy[5], xy[0], xy[1], xy[2], xy[3]};
        LayOutNode(*target, kNodeCubic, node, 3);
        xy += 6;
        break;
      }
    }
  }
}

void zt2qlm_transfer_send::FlushOutline() {
  if (pending_.target == nullptr) return;
  pending_.target->AppendLaidOut(pending_.plan, pending_.bytes.data(), pending_.count, pending_.last, false);
  pending_.target = nullptr;
  pending_.count = 0;
}

void zt2qlm_transfer_send::MoveTo(int32_t x, int32_t y, bool mark) {
  const int32_t xy[2] = {x, y};
  AppendNode(mark ? kNodeMove | kNodeMark : kNodeMove, xy, 1);
}

void zt2qlm_transfer_send::LineTo(int32_t x, int32_t y) {
  const int32_t xy[2] = {x, y};
  AppendNode(kNodeLine, xy, 1);
}

void zt2qlm_transfer_send::CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y) {
  // A cubic node holds its end point first, then the two control points.
  const int32_t xy[6] = {x, y, x1, y1, x2, y2};
  AppendNode(kNodeCubic, xy, 3);
}

void zt2qlm_transfer_send::EndOutline() {
  FlushOutline();
  if (!background_) return;
  if (glyph_) {
    delete glyph_->mask;
    glyph_->mask = background_;
    background_ = nullptr;
  } else {
    // The library font keeps no background outline of its own.
    delete background_;
    background_ = nullptr;
  }
}

void zt2qlm_transfer_send::AppendStem(bool horizontal, int32_t position, int32_t width) {
  if (!glyph_) return;
  if (!glyph_->hints) glyph_->hints = new HINTS(1);
  STEM stem;
  stem.position = static_cast<int16_t>(position);
  stem.width = static_cast<int16_t>(width);
  (horizontal ? glyph_->hints->horizontal : glyph_->hints->vertical)->Append(&stem, 1);
}

void zt2qlm_transfer_send::AddHorizontalStem(int32_t position, int32_t width) { AppendStem(true, position, width); }
void zt2qlm_transfer_send::AddVerticalStem(int32_t position, int32_t width) { AppendStem(false, position, width); }

void zt2qlm_transfer_send::AddHintReplacement(int32_t kind, int32_t value) {
  if (!glyph_) return;
  if (!glyph_->hints) glyph_->hints = new HINTS(1);
  if (kind == -1) {
    if (value > 0) glyph_->hints->program.Reserve(value);
    return;
  }
  HINTSTEP step;
  step.Set(static_cast<int16_t>(kind), value);
  glyph_->hints->program.Append(&step, 1);
}

void zt2qlm_transfer_send::AppendGuide(bool horizontal, int32_t position) {
  if (!glyph_) return;
  if (!glyph_->guides) glyph_->guides = new HINTS2(1);
  GUIDE guide;
  guide.position = static_cast<int16_t>(position);
  (horizontal ? glyph_->guides->horizontal : glyph_->guides->vertical)->Append(&guide, 1);
}

void zt2qlm_transfer_send::AddHorizontalGuide(int32_t y) { AppendGuide(true, y); }
void zt2qlm_transfer_send::AddVerticalGuide(int32_t x) { AppendGuide(false, x); }

void zt2qlm_transfer_send::AddBitmap(const TRANSFER_IMAGE& image, int32_t pixelsPerEm, int32_t x, int32_t y,
                                     int32_t advance) {
  if (!glyph_ || image.width <= 0 || image.height <= 0 || !image.rows) return;
  BITMAP_STRIKE strike;
  strike.size = static_cast<int16_t>(pixelsPerEm);
  strike.offset = SHORTPOINT(static_cast<int16_t>(x), static_cast<int16_t>(y));
  strike.advance = SHORTPOINT(static_cast<int16_t>(advance), 0);
  strike.image = new IMAGE();
  CopyTransferImage(image, strike.image);
  glyph_->strikes.Append(&strike, 1);
}

void zt2qlm_transfer_send::SetBackgroundImage(const TRANSFER_IMAGE& image, int32_t left, int32_t bottom, int32_t right,
                                              int32_t top) {
  if (!glyph_ || image.width <= 0 || image.height <= 0 || !image.rows) return;
  CopyTransferImage(image, &glyph_->bitmap);
  glyph_->bitmapBox.min = SHORTPOINT(static_cast<int16_t>(left), static_cast<int16_t>(bottom));
  glyph_->bitmapBox.max = SHORTPOINT(static_cast<int16_t>(right), static_cast<int16_t>(top));
}

void zt2qlm_transfer_send::AddComponent(int32_t glyph, int32_t dx, int32_t dy, double xScale, double yScale) {
  if (!glyph_) return;
  if (!glyph_->components) glyph_->components = new GlyphComponents();
  for (int32_t i = 0; i < glyph_->components->count; ++i) {
    const COMPONENT& c = glyph_->components->data[i];
    if (c.glyph == glyph && c.offsets[0].x == dx && c.offsets[0].y == dy && c.scales[0].x == xScale &&
        c.scales[0].y == yScale)
      return;
  }
  COMPONENT component;
  component.SetSingle(glyph, SHORTPOINT(static_cast<int16_t>(dx), static_cast<int16_t>(dy)), DPOINT(xScale, yScale));
  glyph_->components->Append(&component, 1);
}

void zt2qlm_transfer_send::AddComponentByName(const char* name, int32_t dx, int32_t dy, double xScale,
                                              double yScale) {
  if (!name) return;
  components_.push_back({font_ ? font_->GlyphCount() : -1, name, dx, dy, xScale, yScale});
}

void zt2qlm_transfer_send::SetPair(bool vertical, int32_t first, int32_t second, int32_t value) {
  GLYPH* glyph = font_ ? font_->GetGlyph(first) : nullptr;
  if (!glyph) return;
  PAIR_REQUEST request;
  request.partner = second;
  request.value = value;
  if (vertical) glyph->SetPairValue2(request);
  else glyph->SetKerningPair(request);
}

void zt2qlm_transfer_send::AddKerningPair(int32_t left, int32_t right, int32_t value) {
  SetPair(false, left, right, value);
}

void zt2qlm_transfer_send::AddVerticalKerningPair(int32_t first, int32_t second, int32_t value) {
  SetPair(true, first, second, value);
}

void zt2qlm_transfer_send::AddKerningPairByName(const char* left, const char* right, int32_t value) {
  if (left && right) pairs_.push_back({left, right, value});
}

void zt2qlm_transfer_send::AddVerticalKerningPairByName(const char* first, const char* second, int32_t value) {
  if (first && second) verticalPairs_.push_back({first, second, value});
}

void zt2qlm_transfer_send::IndexGlyphNames() {
  glyphOfName_.clear();
  glyphOfName_.reserve(static_cast<size_t>(std::max(font_->GlyphCount(), 0)));
  for (int32_t i = 0; i < font_->GlyphCount(); ++i) {
    const GLYPH* g = font_->GetGlyph(i);
    if (g && g->GetName()) glyphOfName_.emplace(g->GetName(), i);  // the first glyph of a name wins
  }
}

int32_t zt2qlm_transfer_send::GlyphIndexOfName(const std::string& name) const {
  const auto found = glyphOfName_.find(name);
  return found != glyphOfName_.end() ? found->second : -1;
}

void zt2qlm_transfer_send::ResolveNames() {
  FONT_INFO& info = font_->info;
  const std::string* in = naming_;
  if (!in[0].empty()) {
    SetString(&info.typographicFamily, in[0].c_str());
    if (Empty(info.familyName) && in[2].empty()) SetString(&info.familyName, in[0].c_str());
  }
  if (!in[1].empty()) SetString(&info.typographicStyle, in[1].c_str());
  if (!in[2].empty()) {
    SetString(&info.msMenuName, in[2].c_str());
    SetString(&info.familyName, in[2].c_str());
    SetString(&info.appleName, in[2].c_str());
  }
  if (!in[3].empty()) SetString(&info.styleName, in[3].c_str());
  if (!in[4].empty()) SetString(&info.fullName, in[4].c_str());
  if (!in[5].empty()) SetString(&info.fontName, in[5].c_str());
  if (!in[6].empty()) SetString(&info.sourcePath, in[6].c_str());
  if (!in[8].empty()) SetString(&info.compatibleFullName, in[8].c_str());
  if (!in[7].empty()) SetString(&info.appleName, in[7].c_str());
}

void zt2qlm_transfer_send::ResolveMetrics() {
  TT_INFO& tt = font_->ttInfo;
  tt.typoAscender = typoAscender_;
  tt.typoDescender = typoDescender_;
  tt.typoLineGap = typoLineGap_;
  font_->masters.records[0].ascender = typoAscender_;
  font_->masters.records[0].descender = typoDescender_;
  tt.winAscent = static_cast<uint16_t>(winAscent_ < 0 ? 0 : winAscent_);
  tt.winDescent = static_cast<uint16_t>(-winDescent_ < 0 ? 0 : -winDescent_);
  tt.lineGap = 0;
  if (hheaFromWindowsMetrics) {
    tt.ascender = static_cast<int16_t>(tt.winAscent);
    tt.descender = static_cast<int16_t>(-static_cast<int32_t>(tt.winDescent));
  } else {
    tt.ascender = static_cast<int16_t>(typoAscender_ + typoLineGap_ / 2);
    tt.descender = static_cast<int16_t>(typoDescender_ + typoLineGap_ / 2 - typoLineGap_);
  }
}

void zt2qlm_transfer_send::ResolveComponents() {
  for (const NamedComponent& c : components_) {
    GLYPH* holder = font_->GetGlyph(c.holder);
    int32_t found = GlyphIndexOfName(c.name);
    if (!holder || found < 0 || found == c.holder) continue;
    GLYPH* saved = glyph_;
    glyph_ = holder;
    AddComponent(found, c.dx, c.dy, c.xScale, c.yScale);
    glyph_ = saved;
  }
  components_.clear();
}

void zt2qlm_transfer_send::ResolveKerning() {
  bool anyPairs = false, anyVertical = false;
  for (int32_t i = 0; i < font_->GlyphCount(); ++i) {
    const GLYPH* g = font_->GetGlyph(i);
    if (!g) continue;
    for (int32_t p = 0; p < g->firstPairs.count; ++p)
      if (g->GetKerningValue(p, 0, nullptr) != 0) anyPairs = true;
    for (int32_t p = 0; p < g->secondPairs.count; ++p)
      if (g->GetPairValue2(p, 0, nullptr) != 0) anyVertical = true;
  }
  auto apply = [&](const std::vector<NamedPair>& list, bool vertical) {
    // Each pair's partner is found in its glyph's list through an index of the lists, which
    // sees every change made to them here: a font's pairs are many. A run of one glyph's pairs
    // with rising partners is set in one step; each glyph's list is its own, so the lists are
    // those setting the pairs one by one leaves.
    PAIR_INDEX index(vertical ? 1 : 0);
    GLYPH* runGlyph = nullptr;
    std::vector<int32_t> partners, values;
    auto flush = [&] {
      if (runGlyph != nullptr && !partners.empty()) index.SetAscending(runGlyph, partners, values);
      partners.clear();
      values.clear();
    };
    // A sender's pairs come grouped by their first glyph: its name is looked up once a group.
    const std::string* lastLeft = nullptr;
    GLYPH* glyph = nullptr;
    for (const NamedPair& pair : list) {
      if (lastLeft == nullptr || pair.left != *lastLeft) {
        const int32_t left = GlyphIndexOfName(pair.left);
        glyph = left >= 0 ? font_->GetGlyph(left) : nullptr;
      }
      lastLeft = &pair.left;
      const int32_t right = GlyphIndexOfName(pair.right);
      if (glyph == nullptr || right < 0) continue;
      if (glyph != runGlyph || (!partners.empty() && right <= partners.back())) {
        flush();
        runGlyph = glyph;
      }
      partners.push_back(right);
      values.push_back(pair.value);
    }
    flush();
  };
  if (!anyPairs) apply(pairs_, false);
  if (!anyVertical) apply(verticalPairs_, true);
  pairs_.clear();
  verticalPairs_.clear();
}

void zt2qlm_transfer_send::EndFont() {
  if (!font_) return;
  ResolveNames();
  ResolveMetrics();
  FlushOutline();
  delete glyph_;
  glyph_ = nullptr;
  // The names are indexed only for components or kerning pairs that name their glyphs: a
  // font sent without either asks no name.
  if (!components_.empty() || !pairs_.empty() || !verticalPairs_.empty()) IndexGlyphNames();
  ResolveComponents();
  ResolveKerning();
  glyphOfName_.clear();
}

}  // namespace fontlib
