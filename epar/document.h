// Licence-metadata documents: a version and sections, each section an id (category and
// kind), two numbers and texts by language.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "epar/object.h"
#include "epar/ustring.h"

namespace epar {

constexpr std::uint16_t kPrimaryLanguage = 1033;

enum Category : std::uint16_t {
  kPermission = 1,
  kRecommendation = 2,
  kInformation = 3,
};

template <class T>
class Value : public Object {
 public:
  explicit Value(T v = T{}) : value_(v) {}
  const char* className() const override { return "Value"; }
  T value() const { return value_; }
  bool operator==(const Value& other) const { return value_ == other.value_; }

 private:
  T value_;
};

template <class Item>
class Enumerator : public Object {
 public:
  const char* className() const override { return "Enumerator"; }
  // The current item, then advances; an empty item at the end.
  virtual Item next() = 0;
  virtual std::uint32_t count() const = 0;
};

class Section;
using StringMap = std::map<std::uint16_t, SmartPtr<UString>>;
using LanguageText = std::pair<std::uint16_t, SmartPtr<UString>>;

class Section : public Object {
 public:
  class StringEnumerator : public Enumerator<LanguageText> {
   public:
    explicit StringEnumerator(const StringMap& strings) : strings_(strings), at_(strings.begin()) {}
    const char* className() const override { return "StringEnumerator"; }
    LanguageText next() override;
    std::uint32_t count() const override { return static_cast<std::uint32_t>(strings_.size()); }

   private:
    const StringMap& strings_;
    StringMap::const_iterator at_;
  };

  const char* className() const override { return "Section"; }

  static SmartPtr<Section> newSection(std::uint16_t category, std::uint16_t kind);
  static SmartPtr<Section> newSection(std::uint32_t id);

  std::uint32_t id() const { return id_; }
  std::uint16_t category() const { return static_cast<std::uint16_t>(id_ >> 16); }
  std::uint16_t kind() const { return static_cast<std::uint16_t>(id_ & 0xFFFF); }
  std::uint16_t value1() const { return value1_; }
  void setValue1(std::uint16_t v) { value1_ = v; }
  std::uint32_t value2() const { return value2_; }
  void setValue2(std::uint32_t v) { value2_ = v; }

  SmartPtr<UString> string(std::uint16_t language) const;
  void setString(std::uint16_t language, const SmartPtr<UString>& text);
  bool removeString(std::uint16_t language);
  SmartPtr<StringEnumerator> strings() const;
  bool hasStrings() const { return !strings_.empty(); }
  void setStrings(const StringMap& strings) { strings_ = strings; }
  const StringMap& stringMap() const { return strings_; }

 private:
  std::uint32_t id_ = 0;
  std::uint16_t value1_ = 0;
  std::uint32_t value2_ = 0;
  StringMap strings_;
};

class Document : public Object {
 public:
  // Entries are keyed by a serial number given when a section is added; an entry keeps it when
  // its section is replaced, and the section held is found back through `held_`.
  using Identity = std::uint64_t;
  using SectionMap = std::map<Identity, SmartPtr<Section>>;
  using IdentityList = std::vector<Identity>;

  class SectionEnumerator : public Enumerator<SmartPtr<Section>> {
   public:
    SectionEnumerator(const IdentityList& group, const SectionMap& sections)
        : group_(group), sections_(sections) {}
    const char* className() const override { return "SectionEnumerator"; }
    SmartPtr<Section> next() override;
    std::uint32_t count() const override { return static_cast<std::uint32_t>(group_.size()); }

   private:
    const IdentityList& group_;
    const SectionMap& sections_;
    std::size_t at_ = 0;
  };

  class LanguageEnumerator : public Enumerator<SmartPtr<Value<std::uint16_t>>> {
   public:
    explicit LanguageEnumerator(std::vector<SmartPtr<Value<std::uint16_t>>> languages)
        : languages_(std::move(languages)) {}
    const char* className() const override { return "LanguageEnumerator"; }
    SmartPtr<Value<std::uint16_t>> next() override;
    std::uint32_t count() const override { return static_cast<std::uint32_t>(languages_.size()); }

   private:
    std::vector<SmartPtr<Value<std::uint16_t>>> languages_;
    std::size_t at_ = 0;
  };

  const char* className() const override { return "Document"; }

  static SmartPtr<Document> newDocument(std::uint16_t version);
  std::uint16_t version() const { return version_; }

  bool addSection(const SmartPtr<Section>& section);
  bool removeSection(const SmartPtr<Section>& section);
  bool removeSectionAt(std::uint32_t id, std::uint32_t index);
  bool removeCategorySectionAt(std::uint16_t category, std::uint32_t index);
  void removeSections(std::uint32_t id);
  bool replaceSectionAt(const SmartPtr<Section>& section, std::uint32_t index);
  bool replaceCategorySectionAt(const SmartPtr<Section>& section, std::uint32_t index);

  SmartPtr<Section> section(std::uint32_t id, std::uint32_t index) const;
  SmartPtr<Section> categorySection(std::uint16_t category, std::uint32_t index) const;
  std::uint32_t sectionCount(std::uint32_t id) const;
  std::uint32_t categorySectionCount(std::uint16_t category) const;
  SmartPtr<SectionEnumerator> sections(std::uint32_t id) const;
  SmartPtr<SectionEnumerator> categorySections(std::uint16_t category) const;
  SmartPtr<SectionEnumerator> allSections() const;
  SmartPtr<Section> findSection(std::uint32_t id, std::uint16_t value1, UString* text) const;
  SmartPtr<LanguageEnumerator> languages(std::uint32_t id) const;
  std::uint32_t sectionTotal() const { return static_cast<std::uint32_t>(sections_.size()); }
  SmartPtr<Document> clone() const;

  // Sections of a group in insertion order (a copy, safe to walk while changing the document).
  std::vector<SmartPtr<Section>> sectionList(std::uint32_t id) const;
  std::vector<SmartPtr<Section>> categorySectionList(std::uint16_t category) const;

 private:
  bool removeIdentity(Identity identity);
  bool replaceIn(const IdentityList* group, const SmartPtr<Section>& section, std::uint32_t index);
  std::vector<SmartPtr<Section>> listOf(const IdentityList* group) const;

  std::uint16_t version_ = 0;
  Identity nextIdentity_ = 1;
  std::map<const Section*, Identity> held_;
  SectionMap sections_;
  IdentityList order_;
  std::map<std::uint16_t, IdentityList> byCategory_;
  std::map<std::uint32_t, IdentityList> byId_;
};

// The section's primary-language text, or null.
inline UString* primaryText(const Section& section) {
  return section.string(kPrimaryLanguage).get();
}

}  // namespace epar
