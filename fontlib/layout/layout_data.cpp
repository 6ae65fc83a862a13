#include "fontlib/layout/layout_data.h"

#include <cstring>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/layout_context.h"

namespace fontlib::layout {

OT_LANGUAGE* OT_SCRIPT::FindLanguage(uint32_t t) const {
  for (const auto& l : languages) {
    if (l && l->tag == t) return l.get();
  }
  return nullptr;
}

OT_FEATURE_INFO::OT_FEATURE_INFO(uint32_t t, const char* txt) {
  tag = std::string(TagToString(t));
  if (txt != nullptr) text = txt;
}

OT_FEATURE_INFO::OT_FEATURE_INFO(const fontlib::OT_FEATURE_INFO& other) {
  tag = other.tag;
  text = other.text;
  if (auto* own = dynamic_cast<const OT_FEATURE_INFO*>(&other)) note = own->note;
}

OT_DATA::OT_DATA() = default;
OT_DATA::~OT_DATA() {
  if (LayoutContext().currentLayout == this) LayoutContext().currentLayout = nullptr;
}

int32_t OT_DATA::FindFeatureBlock(const char* t) const {
  for (size_t i = 0; i < featureBlocks.size(); ++i) {
    if (featureBlocks[i] && t != nullptr && featureBlocks[i]->tag.compare(0, 4, t, std::min<size_t>(4, std::strlen(t))) == 0 &&
        featureBlocks[i]->tag.size() == std::min<size_t>(4, std::strlen(t))) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t OT_DATA::FindFeature(const char* t) const {
  for (size_t i = 0; i < features.size(); ++i) {
    if (features[i] && TagEquals(features[i]->tag, t)) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t OT_DATA::FindClass(const char* name) const {
  if (name == nullptr) return -1;
  for (size_t i = 0; i < classTable.size(); ++i) {
    if (std::strncmp(classTable[i].name, name, sizeof classTable[i].name) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t OT_DATA::LookupTagName(uint32_t, int32_t, char* out, int32_t length) const {
  if (out != nullptr && length > 0) out[0] = 0;
  return 0;
}

void OT_DATA::ClearLayout() {
  classTable.clear();  // its coverages belong to the lookups
  featureMap.clear();
  ClearLists();
}

void OT_DATA::ClearLists() {
  scripts.clear();
  features.clear();
  lookups.clear();
  // The kept class entries must not point into the deleted lookups.
  for (OT_CLASSENTRY& entry : classTable) entry.coverage = nullptr;
}

int32_t CompareByLookupIndex(const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) {
  return a.second - b.second;
}

std::string OT_DATA::GetClassText(const OT_CLASSENTRY& entry) {
  std::string text = entry.name;
  text += ": ";
  for (int32_t i = 0; entry.coverage != nullptr && i < entry.coverage->Count(); ++i) {
    if (i > 0) text += ' ';
    text += entry.coverage->At(i).name;
    // The key glyph of a kerning class is marked with an apostrophe.
    if (i == 0 && entry.name[0] == '_') text += '\'';
  }
  return text;
}

void OT_DATA::CopyFeatureBlocks(const fontlib::OT_DATA* source) {
  if (source == nullptr || source == this) return;
  ClearLayout();
  featureBlocks.clear();
  for (const auto& block : source->featureBlocks) {
    if (block) featureBlocks.push_back(std::make_unique<OT_FEATURE_INFO>(*block));
  }
  languageSystemText = source->languageSystemText;
  secondFeatureText = source->secondFeatureText;
}

void OT_DATA::TakeOver(OT_DATA* source, bool withBlocks) {
  if (source == nullptr || source == this) return;
  scripts = std::move(source->scripts);
  features = std::move(source->features);
  lookups = std::move(source->lookups);
  source->scripts.clear();
  source->features.clear();
  source->lookups.clear();
  featureBase = source->featureBase;
  lookupBase = source->lookupBase;
  // The class table points into the lookups, so it moves with them.
  classTable = std::move(source->classTable);
  source->classTable.clear();
  if (withBlocks) {
    featureBlocks = std::move(source->featureBlocks);
    source->featureBlocks.clear();
    languageSystemText = std::move(source->languageSystemText);
    secondFeatureText = std::move(source->secondFeatureText);
    source->languageSystemText.clear();
    source->secondFeatureText.clear();
  }
}

OT_LOOKUP* OT_DATA::LookupAt(int64_t index) const {
  return index >= 0 && index < static_cast<int64_t>(lookups.size()) ? lookups[static_cast<size_t>(index)].get() : nullptr;
}

OT_FEATURE* OT_DATA::FeatureAt(int64_t index) const {
  return index >= 0 && index < static_cast<int64_t>(features.size()) ? features[static_cast<size_t>(index)].get()
                                                                      : nullptr;
}

OT_SCRIPT* OT_DATA::FindScript(uint32_t t, int32_t* index) const {
  for (size_t i = 0; i < scripts.size(); ++i) {
    if (scripts[i] && scripts[i]->tag == t) {
      if (index) *index = static_cast<int32_t>(i);
      return scripts[i].get();
    }
  }
  if (index) *index = -1;
  return nullptr;
}

namespace {

// A tag's four bytes read as a little-endian number: the fourth character is the most
// significant. The difference of two such values decides, as a 32-bit number.
int32_t TagDifference(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

uint32_t ScriptTagOf(const OT_LANGUAGE* language) {
  const OT_DATA* data = LayoutContext().currentLayout;
  if (data == nullptr || language == nullptr || language->script < 0 ||
      language->script >= static_cast<int32_t>(data->scripts.size()) || !data->scripts[static_cast<size_t>(language->script)]) {
    return 0;
  }
  return data->scripts[static_cast<size_t>(language->script)]->tag;
}

}  // namespace

int32_t CompareFeatureEntries(const OT_FEATURE_INFO::Entry& a, const OT_FEATURE_INFO::Entry& b) {
  uint32_t sa = ScriptTagOf(a.language), sb = ScriptTagOf(b.language);
  uint32_t la = a.language ? a.language->tag : 0, lb = b.language ? b.language->tag : 0;
  if (sa == sb) {
    if (la == lb) return a.lookup < b.lookup ? -1 : a.lookup > b.lookup ? 1 : 0;
    if (TagEquals(la, "dflt")) return -1;
    if (TagEquals(lb, "dflt")) return 1;
    return TagDifference(la, lb);
  }
  if (TagEquals(sa, "latn")) return -1;
  if (TagEquals(sb, "latn")) return 1;
  return TagDifference(sa, sb);
}

bool FeatureEntryBefore(const OT_FEATURE_INFO::Entry& a, const OT_FEATURE_INFO::Entry& b) {
  return CompareFeatureEntries(a, b) < 0;
}

void CopyAnchorToGlyph(FONT* font, uint16_t g, const OT_LIST_RECORD& anchor) {
  GLYPH* glyph = font != nullptr ? font->GetGlyph(g) : nullptr;
  if (glyph == nullptr) return;
  if (glyph->layout == nullptr) glyph->layout = new GLYPH_LAYOUT();
  OT_LIST_RECORD copy;
  copy.Init();
  copy.Assign(anchor);
  int32_t masters = glyph->masters < 1 ? 1 : glyph->masters > 16 ? 16 : glyph->masters;
  for (int32_t m = 0; m < masters; ++m) copy.positions[m] = POINT(anchor.x.value, anchor.y.value);
  glyph->layout->anchors.Append(&copy, 1);
}

}  // namespace fontlib::layout
