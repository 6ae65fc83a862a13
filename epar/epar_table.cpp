#include "epar/epar_table.h"

#include <algorithm>
#include <string>

#include "epar/byte_reader.h"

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

void EPARTable::readStringSets(ByteReader& in, std::uint32_t setTableOffset, std::uint32_t storageOffset) {
  stringSets_.clear();
  if (!in.seek(setTableOffset)) return;
  std::vector<std::uint16_t> counts;
  for (std::uint16_t i = 0; i < stringSetCount_; ++i) {
    std::uint16_t count = 0, first = 0;
    if (!in.u16(count) || !in.u16(first)) break;
    counts.push_back(count);
  }
  // String records follow the set table, set after set; the text budget is the table size.
  std::size_t textBudget = in.size();
  bool recordsLeft = true;
  for (std::uint16_t count : counts) {
    StringMap set;
    for (std::uint16_t r = 0; r < count && recordsLeft; ++r) {
      std::uint16_t language = 0, length = 0;
      std::uint32_t offset = 0;
      if (!in.u16(language) || !in.u16(length) || !in.u32(offset)) {
        recordsLeft = false;
        break;
      }
      std::span<const std::uint8_t> text;
      const std::uint64_t bytes = std::uint64_t{length} * 2;
      if (bytes > textBudget || !in.view(std::uint64_t{storageOffset} + offset, bytes, text)) continue;
      textBudget -= bytes;
      std::u16string units(length, u'\0');
      for (std::size_t i = 0; i < length; ++i)
        units[i] = static_cast<char16_t>((text[2 * i] << 8) | text[2 * i + 1]);
      set[language] = UString::newUString(units.c_str(), false);
    }
    stringSets_.push_back(std::move(set));
  }
}

SmartPtr<Document> EPARTable::parseBytes(std::span<const std::uint8_t> bytes) {
  ByteReader in(bytes);
  if (!in.u16(version_) || !in.u16(headerSize_)) return SmartPtr<Document>();
  if (version_ != kVersion || headerSize_ != kHeaderSize) return SmartPtr<Document>();
  SmartPtr<Document> document = Document::newDocument(kVersion);

  std::uint32_t storageOffset = 0;
  permissionCount_ = recommendationCount_ = informationCount_ = stringSetCount_ = stringCount_ = 0;
  // A short header keeps the counts it could read; the rest stay 0.
  (void)(in.u16(permissionCount_) && in.u16(recommendationCount_) && in.u16(informationCount_) &&
      in.u16(stringSetCount_) && in.u16(stringCount_) && in.u32(storageOffset));

  stringSets_.clear();
  if (stringSetCount_ != 0 && stringCount_ != 0) {
    const std::uint64_t setTable = std::uint64_t{kHeaderSize} + 10u * permissionCount_ +
                                   10u * recommendationCount_ + 4u * informationCount_;
    readStringSets(in, static_cast<std::uint32_t>(setTable), storageOffset);
  }

  in.seek(kHeaderSize);
  const Block blocks[] = {{kPermission, permissionCount_, true},
                          {kInformation, informationCount_, false},
                          {kRecommendation, recommendationCount_, true}};
  std::size_t languagesLeft = kMaxCopiedLanguages;
  bool recordsLeft = true;
  for (const Block& block : blocks) {
    for (std::uint32_t i = 0; i < block.count && recordsLeft; ++i) {
      std::uint16_t kind = 0, value1 = 0, setIndex = kNoStringSet;
      std::uint32_t value2 = 0;
      recordsLeft = in.u16(kind) && (!block.hasValues || (in.u16(value1) && in.u32(value2))) && in.u16(setIndex);
      if (!recordsLeft) break;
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
