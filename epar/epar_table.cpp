#include "epar/epar_table.h"

#include <algorithm>
#include <string>

#include "bytes/reader.h"

namespace epar {

namespace {

// Hostile tables can point many records at one large text or many sections at one large
// set; these budgets bound what a table of a given size may make. A table from a writer
// never comes near them: its texts lie back to back in its own bytes and each section has
// a set of its own.
constexpr std::size_t kMaxCopiedLanguages = std::size_t{1} << 18;

struct Block {
  std::uint16_t category;
  std::uint16_t count;
  bool hasValues;
};

}  // namespace

SmartPtr<EPARTable> EPARTable::newEPARTable() { return SmartPtr<EPARTable>(new EPARTable); }

SmartPtr<EPARTable> EPARTable::newEPARTable(const SmartPtr<Document>& document) {
  SmartPtr<EPARTable> table(new EPARTable);
  table->setDocument(document);
  return table;
}

SmartPtr<Document> EPARTable::parse(std::span<const std::uint8_t> bytes) {
  return newEPARTable()->parseBytes(bytes);
}

void EPARTable::readStringSets(std::span<const std::uint8_t> table, std::uint32_t setTableOffset,
                                std::uint32_t storageOffset) {
  stringSets_.clear();
  bytes::Reader in(table);
  if (!in.Seek(setTableOffset)) return;
  std::vector<std::uint16_t> counts;
  for (std::uint16_t i = 0; i < stringSetCount_; ++i) {
    const std::uint16_t count = in.U16();
    in.U16();  // index of the set's first string: the records follow set after set
    if (!in.ok()) break;
    counts.push_back(count);
  }
  // String records follow the set table, set after set; the text budget is the table size.
  std::size_t textBudget = in.size();
  for (std::uint16_t count : counts) {
    StringMap set;
    for (std::uint16_t r = 0; r < count && in.ok(); ++r) {
      const std::uint16_t language = in.U16();
      const std::uint16_t length = in.U16();
      const std::uint32_t offset = in.U32();
      if (!in.ok()) break;
      const std::uint64_t size = std::uint64_t{length} * 2;
      const std::uint64_t start = std::uint64_t{storageOffset} + offset;
      if (size > textBudget || !in.Contains(start, size)) continue;
      textBudget -= size;
      bytes::Reader text(in.data() + start, static_cast<std::size_t>(size));
      std::u16string units(length, u'\0');
      for (char16_t& unit : units) unit = text.U16();
      set[language] = UString::newUString(units.c_str(), false);
    }
    stringSets_.push_back(std::move(set));
  }
}

SmartPtr<Document> EPARTable::parseBytes(std::span<const std::uint8_t> table) {
  bytes::Reader in(table);
  version_ = in.U16();
  headerSize_ = in.U16();
  if (!in.ok() || version_ != kVersion || headerSize_ != kHeaderSize) return SmartPtr<Document>();
  SmartPtr<Document> document = Document::newDocument(kVersion);

  // A short header keeps the counts it could read; the rest read as 0.
  permissionCount_ = in.U16();
  recommendationCount_ = in.U16();
  informationCount_ = in.U16();
  stringSetCount_ = in.U16();
  stringCount_ = in.U16();
  const std::uint32_t storageOffset = in.U32();

  stringSets_.clear();
  if (stringSetCount_ != 0 && stringCount_ != 0) {
    const std::uint64_t setTable = std::uint64_t{kHeaderSize} + 10u * permissionCount_ +
                                   10u * recommendationCount_ + 4u * informationCount_;
    readStringSets(table, static_cast<std::uint32_t>(setTable), storageOffset);
  }

  bytes::Reader records(table);
  records.Seek(kHeaderSize);
  const Block blocks[] = {{kPermission, permissionCount_, true},
                          {kInformation, informationCount_, false},
                          {kRecommendation, recommendationCount_, true}};
  std::size_t languagesLeft = kMaxCopiedLanguages;
  for (const Block& block : blocks) {
    for (std::uint32_t i = 0; i < block.count && records.ok(); ++i) {
      const std::uint16_t kind = records.U16();
      const std::uint16_t value1 = block.hasValues ? records.U16() : 0;
      const std::uint32_t value2 = block.hasValues ? records.U32() : 0;
      const std::uint16_t setIndex = records.U16();
      if (!records.ok()) break;
      SmartPtr<Section> section = Section::newSection(block.category, kind);
      if (block.hasValues) {
        section->setValue1(value1);
        section->setValue2(value2);
      }
      // An index past the sets read stands for "no texts".
      if (setIndex != kNoStringSet && setIndex < stringSets_.size() &&
          stringSets_[setIndex].size() <= languagesLeft) {
        section->setStrings(stringSets_[setIndex]);
        languagesLeft -= stringSets_[setIndex].size();
      }
      document->addSection(section);
    }
  }
  stringSets_.clear();
  return document;
}

bool EPARTable::read(IOStream& stream) {
  if (!FontTable::read(stream)) return false;
  const std::int64_t streamSize = stream.size();
  if (streamSize < offset_) return false;
  std::uint64_t end = static_cast<std::uint64_t>(streamSize);
  if (length_ != 0) end = std::min<std::uint64_t>(end, std::uint64_t{offset_} + length_);
  // Look at the header before loading the rest, so that a large file of another kind is
  // turned away without being read into memory.
  std::uint16_t version = 0, headerSize = 0;
  if (!stream.seek(offset_) || !stream.readUInt16(version) || !stream.readUInt16(headerSize) ||
      version != kVersion || headerSize != kHeaderSize)
    return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end - offset_));
  if (!stream.seek(offset_)) return false;
  std::size_t got = 0;
  while (got < bytes.size()) {
    const auto want = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size() - got, 1u << 20));
    const std::uint32_t n = stream.read(bytes.data() + got, want);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  SmartPtr<Document> document = parseBytes(bytes);
  if (!document) return false;
  document_ = document;
  return true;
}

bool EPARTable::write(IOStream& stream) {
  if (!document_) return false;
  const std::uint32_t counts[] = {document_->categorySectionCount(kPermission),
                                  document_->categorySectionCount(kRecommendation),
                                  document_->categorySectionCount(kInformation)};
  for (std::uint32_t count : counts)
    if (count > 0xFFFF) return false;

  // Lay out the string sets first so that nothing is written for a document the format
  // cannot hold.
  std::vector<SmartPtr<Section>> ordered;
  for (std::uint16_t category : {kPermission, kInformation, kRecommendation})
    for (const auto& s : document_->categorySectionList(category)) ordered.push_back(s);
  struct Text {
    std::uint16_t language;
    SmartPtr<UString> text;
  };
  std::vector<std::vector<Text>> sets;
  std::uint64_t stringTotal = 0;
  for (const auto& section : ordered) {
    if (!section->hasStrings()) continue;
    std::vector<Text> set;
    if (auto primary = section->string(kPrimaryLanguage)) set.push_back({kPrimaryLanguage, primary});
    for (const auto& [language, text] : section->stringMap())
      if (language != kPrimaryLanguage) set.push_back({language, text});
    for (const auto& t : set)
      if (t.text->length() > 0xFFFF) return false;
    stringTotal += set.size();
    sets.push_back(std::move(set));
  }
  if (sets.size() >= kNoStringSet || stringTotal > 0xFFFF) return false;

  const std::int64_t start = stream.tell();
  version_ = document_->version();
  headerSize_ = kHeaderSize;
  permissionCount_ = static_cast<std::uint16_t>(counts[0]);
  recommendationCount_ = static_cast<std::uint16_t>(counts[1]);
  informationCount_ = static_cast<std::uint16_t>(counts[2]);
  stringSetCount_ = static_cast<std::uint16_t>(sets.size());
  stringCount_ = static_cast<std::uint16_t>(stringTotal);

  stream.writeUInt16(version_);
  stream.writeUInt16(kHeaderSize);
  stream.writeUInt16(permissionCount_);
  stream.writeUInt16(recommendationCount_);
  stream.writeUInt16(informationCount_);
  stream.writeUInt16(0);
  stream.writeUInt16(0);
  stream.writeUInt32(0);

  std::uint16_t nextSet = 0;
  for (const auto& section : ordered) {
    const std::uint16_t setIndex = section->hasStrings() ? nextSet++ : kNoStringSet;
    stream.writeUInt16(section->kind());
    if (section->category() != kInformation) {
      stream.writeUInt16(section->value1());
      stream.writeUInt32(section->value2());
    }
    stream.writeUInt16(setIndex);
  }

  if (!sets.empty()) {
    std::uint16_t first = 0;
    for (const auto& set : sets) {
      stream.writeUInt16(static_cast<std::uint16_t>(set.size()));
      stream.writeUInt16(first);
      first = static_cast<std::uint16_t>(first + set.size());
    }
    std::uint32_t offset = 0;
    for (const auto& set : sets)
      for (const auto& t : set) {
        const std::uint32_t length = t.text->length();
        stream.writeUInt16(t.language);
        stream.writeUInt16(static_cast<std::uint16_t>(length));
        stream.writeUInt32(offset);
        offset += 2 * length;
      }
    const std::int64_t storage = stream.tell();
    for (const auto& set : sets)
      for (const auto& t : set) {
        const char16_t* units = t.text->utf16();
        const std::uint32_t length = t.text->length();
        for (std::uint32_t i = 0; i < length; ++i) stream.writeUInt16(static_cast<std::uint16_t>(units[i]));
      }
    const std::int64_t end = stream.tell();
    stream.seek(start + 10);
    stream.writeUInt16(stringSetCount_);
    stream.writeUInt16(stringCount_);
    stream.writeUInt32(static_cast<std::uint32_t>(storage - start));
    stream.seek(end);
  }
  return FontTable::write(stream);
}

}  // namespace epar
