#include "epar/document.h"

#include <algorithm>

#include "epar/vocabulary.h"

namespace epar {

namespace {

template <class Map, class Key>
const Document::IdentityList* groupOf(const Map& map, Key key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

template <class Map, class Key>
void eraseFromGroup(Map& map, Key key, Document::Identity identity) {
  auto it = map.find(key);
  if (it == map.end()) return;
  auto& group = it->second;
  group.erase(std::remove(group.begin(), group.end(), identity), group.end());
  if (group.empty()) map.erase(it);
}

}  // namespace

// ---- Section ----

LanguageText Section::StringEnumerator::next() {
  if (at_ == strings_.end()) return {0, SmartPtr<UString>()};
  LanguageText item = *at_;
  ++at_;
  return item;
}

SmartPtr<Section> Section::newSection(std::uint16_t category, std::uint16_t kind) {
  return newSection(sectionId(category, kind));
}

SmartPtr<Section> Section::newSection(std::uint32_t id) {
  SmartPtr<Section> s(new Section);
  s->id_ = id;
  return s;
}

SmartPtr<UString> Section::string(std::uint16_t language) const {
  auto it = strings_.find(language);
  return it == strings_.end() ? SmartPtr<UString>() : it->second;
}

void Section::setString(std::uint16_t language, const SmartPtr<UString>& text) {
  if (text)
    strings_[language] = text;
  else
    strings_.erase(language);
}

bool Section::removeString(std::uint16_t language) { return strings_.erase(language) != 0; }

SmartPtr<Section::StringEnumerator> Section::strings() const {
  return SmartPtr<StringEnumerator>(new StringEnumerator(strings_));
}

// ---- Document enumerators ----

SmartPtr<Section> Document::SectionEnumerator::next() {
  while (at_ < group_.size()) {
    auto it = sections_.find(group_[at_++]);
    if (it != sections_.end()) return it->second;
  }
  return SmartPtr<Section>();
}

SmartPtr<Value<std::uint16_t>> Document::LanguageEnumerator::next() {
  if (at_ >= languages_.size()) return SmartPtr<Value<std::uint16_t>>();
  return languages_[at_++];
}

// ---- Document ----

SmartPtr<Document> Document::newDocument(std::uint16_t version) {
  SmartPtr<Document> d(new Document);
  d->version_ = version;
  return d;
}

bool Document::addSection(const SmartPtr<Section>& section) {
  if (!section) return false;
  if (held_.count(section.get())) return false;
  Identity identity = nextIdentity_++;
  held_.emplace(section.get(), identity);
  sections_.emplace(identity, section);
  order_.push_back(identity);
  byCategory_[section->category()].push_back(identity);
  byId_[section->id()].push_back(identity);
  return true;
}

bool Document::removeIdentity(Identity identity) {
  auto it = sections_.find(identity);
  if (it == sections_.end()) return false;
  // The entry may hold a replacement whose id differs from the one it was filed under, so
  // every group is searched.
  for (auto group = byCategory_.begin(); group != byCategory_.end();) {
    auto& list = group->second;
    list.erase(std::remove(list.begin(), list.end(), identity), list.end());
    group = list.empty() ? byCategory_.erase(group) : std::next(group);
  }
  for (auto group = byId_.begin(); group != byId_.end();) {
    auto& list = group->second;
    list.erase(std::remove(list.begin(), list.end(), identity), list.end());
    group = list.empty() ? byId_.erase(group) : std::next(group);
  }
  order_.erase(std::remove(order_.begin(), order_.end(), identity), order_.end());
  SmartPtr<Section> keep = it->second;  // destroyed only after the maps no longer refer to it
  held_.erase(keep.get());
  sections_.erase(it);
  return true;
}

bool Document::removeSection(const SmartPtr<Section>& section) {
  if (!section) return false;
  auto it = held_.find(section.get());
  return it != held_.end() && removeIdentity(it->second);
}

bool Document::removeSectionAt(std::uint32_t id, std::uint32_t index) {
  const IdentityList* group = groupOf(byId_, id);
  if (!group || index >= group->size()) return false;
  return removeIdentity((*group)[index]);
}

bool Document::removeCategorySectionAt(std::uint16_t category, std::uint32_t index) {
  const IdentityList* group = groupOf(byCategory_, category);
  if (!group || index >= group->size()) return false;
  return removeIdentity((*group)[index]);
}

void Document::removeSections(std::uint32_t id) {
  while (removeSectionAt(id, 0)) {
  }
}

bool Document::replaceIn(const IdentityList* group, const SmartPtr<Section>& section, std::uint32_t index) {
  if (!section || !group || index >= group->size()) return false;
  Identity identity = (*group)[index];
  auto held = held_.find(section.get());
  if (held != held_.end()) return held->second == identity;  // a section is one entry at most
  SmartPtr<Section>& slot = sections_.at(identity);
  held_.erase(slot.get());
  held_.emplace(section.get(), identity);
  slot = section;
  return true;
}

bool Document::replaceSectionAt(const SmartPtr<Section>& section, std::uint32_t index) {
  if (!section) return false;
  return replaceIn(groupOf(byId_, section->id()), section, index);
}

bool Document::replaceCategorySectionAt(const SmartPtr<Section>& section, std::uint32_t index) {
  if (!section) return false;
  return replaceIn(groupOf(byCategory_, section->category()), section, index);
}

SmartPtr<Section> Document::section(std::uint32_t id, std::uint32_t index) const {
  const IdentityList* group = groupOf(byId_, id);
  if (!group || index >= group->size()) return SmartPtr<Section>();
  return sections_.at((*group)[index]);
}

SmartPtr<Section> Document::categorySection(std::uint16_t category, std::uint32_t index) const {
  const IdentityList* group = groupOf(byCategory_, category);
  if (!group || index >= group->size()) return SmartPtr<Section>();
  return sections_.at((*group)[index]);
}

std::uint32_t Document::sectionCount(std::uint32_t id) const {
  const IdentityList* group = groupOf(byId_, id);
  return group ? static_cast<std::uint32_t>(group->size()) : 0;
}

std::uint32_t Document::categorySectionCount(std::uint16_t category) const {
  const IdentityList* group = groupOf(byCategory_, category);
  return group ? static_cast<std::uint32_t>(group->size()) : 0;
}

SmartPtr<Document::SectionEnumerator> Document::sections(std::uint32_t id) const {
  const IdentityList* group = groupOf(byId_, id);
  if (!group) return SmartPtr<SectionEnumerator>();
  return SmartPtr<SectionEnumerator>(new SectionEnumerator(*group, sections_));
}

SmartPtr<Document::SectionEnumerator> Document::categorySections(std::uint16_t category) const {
  const IdentityList* group = groupOf(byCategory_, category);
  if (!group) return SmartPtr<SectionEnumerator>();
  return SmartPtr<SectionEnumerator>(new SectionEnumerator(*group, sections_));
}

SmartPtr<Document::SectionEnumerator> Document::allSections() const {
  return SmartPtr<SectionEnumerator>(new SectionEnumerator(order_, sections_));
}

std::vector<SmartPtr<Section>> Document::listOf(const IdentityList* group) const {
  std::vector<SmartPtr<Section>> out;
  if (!group) return out;
  out.reserve(group->size());
  for (Identity identity : *group) out.push_back(sections_.at(identity));
  return out;
}

std::vector<SmartPtr<Section>> Document::sectionList(std::uint32_t id) const {
  return listOf(groupOf(byId_, id));
}

std::vector<SmartPtr<Section>> Document::categorySectionList(std::uint16_t category) const {
  return listOf(groupOf(byCategory_, category));
}

SmartPtr<Section> Document::findSection(std::uint32_t id, std::uint16_t value1, UString* text) const {
  for (const auto& s : sectionList(id)) {
    if (value1 != 0 && s->value1() != value1) continue;
    if (text) {
      UString* own = primaryText(*s);
      if (!own || !own->equals(text)) continue;
    }
    return s;
  }
  return SmartPtr<Section>();
}

SmartPtr<Document::LanguageEnumerator> Document::languages(std::uint32_t id) const {
  std::vector<SmartPtr<Value<std::uint16_t>>> found;
  std::vector<std::uint16_t> seen;
  const IdentityList* group = id == 0 ? &order_ : groupOf(byId_, id);
  for (const auto& s : listOf(group)) {
    for (const auto& [language, text] : s->stringMap()) {
      if (!text || std::find(seen.begin(), seen.end(), language) != seen.end()) continue;
      seen.push_back(language);
      found.emplace_back(new Value<std::uint16_t>(language));
    }
  }
  return SmartPtr<LanguageEnumerator>(new LanguageEnumerator(std::move(found)));
}

SmartPtr<Document> Document::clone() const {
  SmartPtr<Document> copy = newDocument(version_);
  copy->nextIdentity_ = nextIdentity_;
  copy->held_ = held_;
  copy->sections_ = sections_;
  copy->order_ = order_;
  copy->byCategory_ = byCategory_;
  copy->byId_ = byId_;
  return copy;
}

}  // namespace epar
