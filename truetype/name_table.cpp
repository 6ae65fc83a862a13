#include "truetype/name_table.h"

#include <algorithm>
#include <new>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "truetype/sfnt_file.h"
#include "truetype/text_conversion.h"

namespace truetype {
namespace {

constexpr int32_t kMaxUnicodeUnits = 32766;
constexpr int32_t kMaxStorageOffset = 0xFFFE;
constexpr int16_t kMaxPlatformId = 16;

std::u16string ZeroTerminated(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

bool Matches(int32_t filter, uint16_t value) { return filter == -1 || filter == value; }

}  // namespace

// ---- records ----

TTNameRecord::TTNameRecord(uint16_t p, uint16_t e, uint16_t l, uint16_t n, const char16_t* text)
    : platformId(p), encodingId(e), languageId(l), nameId(n) {
  SetText(text);
}

TTNameRecord::TTNameRecord(uint16_t p, uint16_t e, uint16_t l, uint16_t n, const char* utf8)
    : platformId(p), encodingId(e), languageId(l), nameId(n) {
  SetBytes(utf8);
}

TTNameRecord::TTNameRecord(uint16_t p, uint16_t e, uint16_t l, uint16_t n, const uint8_t* fileBytes,
                           int32_t fileLength)
    : platformId(p), encodingId(e), languageId(l), nameId(n) {
  SetFileBytes(fileBytes, fileLength);
}

TTNameRecord::TTNameRecord(const TTNameRecord& other) : TTObject() { Assign(other); }

TTObject* TTNameRecord::Clone() const {
  auto* copy = new (std::nothrow) TTNameRecord(*this);
  if (copy) copy->parent_ = parent_;
  return copy;
}

void TTNameRecord::CopyRecordFields(const TTNameRecord& o) {
  platformId = o.platformId, encodingId = o.encodingId, languageId = o.languageId;
  nameId = o.nameId, length = o.length, offset = o.offset;
  hasText_ = o.hasText_, text_ = o.text_, bytes_ = o.bytes_;
}

void TTNameRecord::Assign(const TTObject& other) {
  TTObject::Assign(other);
  if (const auto* o = dynamic_cast<const TTNameRecord*>(&other)) CopyRecordFields(*o);
}

void TTNameRecord::SetText(const char16_t* text) {
  state_ = kTTChanged;
  hasText_ = text != nullptr;
  text_ = ZeroTerminated(text);
  bytes_ = Utf16ToUtf8(text_);
}

void TTNameRecord::SetBytes(const char* utf8) {
  state_ = kTTChanged;
  bytes_ = utf8 ? utf8 : "";
  text_ = Utf8ToUtf16(bytes_);
  hasText_ = utf8 != nullptr;
}

void TTNameRecord::SetFileBytes(const uint8_t* bytes, int32_t fileLength) {
  state_ = kTTChanged;
  if (!bytes || fileLength < 0) fileLength = 0;
  text_.clear();
  if (IsUnicodePlatform()) {
    for (int32_t i = 0; i + 1 < fileLength; i += 2) {
      const auto unit = static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
      if (unit == 0) break;
      text_ += unit;
    }
  } else {
    std::string mac(reinterpret_cast<const char*>(bytes), static_cast<size_t>(fileLength));
    mac = mac.c_str();  // the text ends at its first zero byte
    text_ = MacRomanToUtf16(mac);
  }
  hasText_ = true;
  bytes_ = Utf16ToUtf8(text_);
}

std::string TTNameRecord::EncodedForFile() const {
  if (IsUnicodePlatform()) {
    const size_t units = std::min<size_t>(text_.size(), kMaxUnicodeUnits);
    std::string out;
    out.reserve(units * 2);
    for (size_t i = 0; i < units; ++i) {
      out += static_cast<char>(text_[i] >> 8);
      out += static_cast<char>(text_[i] & 0xFF);
    }
    return out;
  }
  std::string mac = Utf16ToMacRoman(Utf8ToUtf16(Utf16ToUtf8(text_)));
  if (mac.size() > static_cast<size_t>(kMaxStorageOffset)) mac.resize(kMaxStorageOffset);
  return mac;
}

// ---- table ----

nameTABLE::nameTABLE(TTObject* parent, uint32_t len, uint32_t checksum, uint32_t off)
    : TTF_TABLE(MakeTag("name"), parent, len, checksum, off) {}

TTObject* nameTABLE::Clone() const {
  return CloneTable(*this);
}

void nameTABLE::Assign(const TTObject& other) {
  TTF_TABLE::Assign(other);
  if (const auto* o = dynamic_cast<const nameTABLE*>(&other)) {
    format = o->format;
    stringOffset = o->stringOffset;
  }
}

void nameTABLE::Reset() {
  TTF_TABLE::Reset();
  format = 0;
}

int32_t nameTABLE::Load() {
  if (!BeginLoad()) return 0;
  std::vector<uint8_t> storage;
  std::span<const uint8_t> bytes;
  if (!ViewTableBytes(storage, bytes)) return 0;
  bytes::Reader r(bytes.data(), bytes.size());
  format = r.U16();
  const uint16_t count = r.U16();
  stringOffset = r.U16();
  if (!r.ok() || !r.CanRead(count, 12)) {
    error_ = kTTReadFailure;
    return 0;
  }
  DeleteChildren();
  struct Entry {
    uint16_t platform, encoding, language, nameId, length, offset;
  };
  std::vector<Entry> entries;
  entries.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    Entry e{r.U16(), r.U16(), r.U16(), r.U16(), r.U16(), r.U16()};
    if (static_cast<int16_t>(e.platform) > kMaxPlatformId) continue;
    entries.push_back(e);
  }
  // Strings outside the storage read as empty texts, and the font reports the loss.
  const size_t storageStart = std::min<size_t>(stringOffset, bytes.size());
  const size_t storageSize = bytes.size() - storageStart;
  bool lost = false;
  for (const Entry& e : entries) {
    auto* record = new (std::nothrow) TTNameRecord;
    if (!record) {
      error_ = kTTOutOfMemory;
      return 0;
    }
    record->platformId = e.platform, record->encodingId = e.encoding;
    record->languageId = e.language, record->nameId = e.nameId;
    record->length = e.length, record->offset = e.offset;
    const bool inside = size_t(e.offset) + e.length <= storageSize;
    if (!inside && e.length > 0) lost = true;
    record->SetFileBytes(inside ? bytes.data() + storageStart + e.offset : nullptr,
                         inside ? e.length : 0);
    record->SetState(kTTRead);
    AddChild(record);
  }
  if (lost) {
    if (TTF* font = Font()) font->NoteDamage(kTTDamageNameStrings);
  }
  return 1;
}

int32_t nameTABLE::Save() {
  if (!BeginSave()) return 0;
  std::stable_sort(children_.begin(), children_.end(), [](const TTObject* a, const TTObject* b) {
    const auto* x = static_cast<const TTNameRecord*>(a);
    const auto* y = static_cast<const TTNameRecord*>(b);
    if (x->platformId != y->platformId) return x->platformId < y->platformId;
    if (x->encodingId != y->encodingId) return x->encodingId < y->encodingId;
    if (x->languageId != y->languageId) return x->languageId < y->languageId;
    return x->nameId < y->nameId;
  });
  const auto count = static_cast<uint16_t>(GetRecordCount());
  stringOffset = GetStringOffset();
  bytes::Writer header;
  header.U16(format), header.U16(count), header.U16(stringOffset);
  std::string storage;
  int32_t runningOffset = 0;
  for (int32_t i = 0; i < count; ++i) {
    TTNameRecord* record = GetRecord(static_cast<uint16_t>(i));
    if (runningOffset > kMaxStorageOffset) throw NameTableTooLarge{};
    const std::string encoded = record->EncodedForFile();
    record->length = static_cast<uint16_t>(encoded.size());
    record->offset = static_cast<uint16_t>(runningOffset);
    header.U16(record->platformId), header.U16(record->encodingId);
    header.U16(record->languageId), header.U16(record->nameId);
    header.U16(record->length), header.U16(record->offset);
    storage += encoded;
    runningOffset += static_cast<int32_t>(encoded.size());
  }
  header.Bytes(storage.data(), storage.size());
  WriteBytes(header.bytes());
  return error_ == kTTNoError;
}

TTNameRecord* nameTABLE::FindNameRecord(int32_t p, int32_t e, int32_t l, int32_t n) const {
  for (int32_t i = 0; i < GetRecordCount(); ++i) {
    TTNameRecord* r = GetRecord(static_cast<uint16_t>(i));
    if (r && r->platformId == p && r->encodingId == e && r->languageId == l && r->nameId == n) return r;
  }
  return nullptr;
}

const char* nameTABLE::GetNameBytesForLanguage(int32_t l, int32_t n, int32_t p) const {
  for (int32_t i = 0; i < GetRecordCount(); ++i) {
    const TTNameRecord* r = GetRecord(static_cast<uint16_t>(i));
    if (r && r->platformId == p && r->nameId == n && Matches(l, r->languageId)) return r->GetBytes();
  }
  return nullptr;
}

const char* nameTABLE::GetNameBytes(int32_t n, int32_t p) const {
  return GetNameBytesForLanguage(-1, n, p);
}

const char16_t* nameTABLE::GetNameText(int32_t n, int32_t p) const {
  for (int32_t i = 0; i < GetRecordCount(); ++i) {
    const TTNameRecord* r = GetRecord(static_cast<uint16_t>(i));
    if (r && r->platformId == p && r->nameId == n) return r->GetText();
  }
  return nullptr;
}

const char* nameTABLE::GetNameBytesExact(int32_t p, int32_t e, int32_t l, int32_t n) const {
  const TTNameRecord* r = FindNameRecord(p, e, l, n);
  return r ? r->GetBytes() : nullptr;
}

const char16_t* nameTABLE::GetNameTextExact(int32_t p, int32_t e, int32_t l, int32_t n) const {
  const TTNameRecord* r = FindNameRecord(p, e, l, n);
  return r ? r->GetText() : nullptr;
}

TTNameRecord* nameTABLE::SetNameRecord(const TTNameRecord& record) {
  state_ = kTTChanged;
  TTNameRecord* existing =
      FindNameRecord(record.platformId, record.encodingId, record.languageId, record.nameId);
  if (!existing) return AddRecordCopy(record);
  if (existing != &record) {
    if (record.GetText()) existing->SetText(record.GetText());
    else existing->SetBytes(record.GetBytes());
  }
  return existing;
}

TTNameRecord* nameTABLE::SetName(uint16_t p, uint16_t e, uint16_t l, uint16_t n, const char* utf8) {
  const TTNameRecord record(p, e, l, n, utf8);
  return SetNameRecord(record);
}

TTNameRecord* nameTABLE::AddRecordCopy(const TTNameRecord& record) {
  auto* copy = new (std::nothrow) TTNameRecord(record);
  if (!copy) {
    error_ = kTTOutOfMemory;
    return nullptr;
  }
  AddChildChanged(copy);
  return copy;
}

void nameTABLE::DeleteRecords(int32_t p, int32_t e, int32_t l, int32_t n) {
  state_ = kTTChanged;
  for (int32_t i = GetRecordCount() - 1; i >= 0; --i) {
    const TTNameRecord* r = GetRecord(static_cast<uint16_t>(i));
    if (r && Matches(p, r->platformId) && Matches(e, r->encodingId) && Matches(l, r->languageId) &&
        Matches(n, r->nameId))
      RemoveChildren(i, i);
  }
}

void nameTABLE::CopyRecords(const nameTABLE& other, int32_t p, int32_t e, int32_t l, int32_t n) {
  DeleteRecords(p, e, l, n);
  for (int32_t i = 0; i < other.GetRecordCount(); ++i) {
    const TTNameRecord* r = other.GetRecord(static_cast<uint16_t>(i));
    if (r && Matches(p, r->platformId) && Matches(e, r->encodingId) && Matches(l, r->languageId) &&
        Matches(n, r->nameId))
      AddRecordCopy(*r);
  }
}

void nameTABLE::AddSuffixToNames(const char* suffixText) {
  if (!suffixText || !*suffixText) return;
  const std::u16string suffix = Utf8ToUtf16(suffixText);
  auto endsWith = [](const std::u16string& s, const std::u16string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (suffix[0] == u'-') {
    for (int32_t i = 0; i < GetRecordCount(); ++i) {
      const TTNameRecord* r = GetRecord(static_cast<uint16_t>(i));
      if (r && r->nameId == 1 && r->GetText()) {
        const std::u16string family = r->GetText();
        if (family.size() > suffix.size() && endsWith(family, suffix)) return;
      }
    }
  }
  state_ = kTTChanged;
  for (int32_t i = GetRecordCount() - 1; i >= 0; --i) {
    const TTNameRecord* r = GetRecord(static_cast<uint16_t>(i));
    if (r && !r->GetText()) RemoveChildren(i, i);
  }
  for (int32_t i = 0; i < GetRecordCount(); ++i) {
    TTNameRecord* r = GetRecord(static_cast<uint16_t>(i));
    const std::u16string text = r->GetText();
    if (r->nameId == 4) {
      const char16_t* familyText = GetNameTextExact(r->platformId, r->encodingId, r->languageId, 1);
      const std::u16string family = familyText ? familyText : u"";
      if (!family.empty() && family.size() < text.size() && text.find(family) != std::u16string::npos)
        r->SetText((family + suffix + text.substr(family.size())).c_str());
      else
        r->SetText((text + suffix).c_str());
    }
  }
  for (int32_t i = 0; i < GetRecordCount(); ++i) {
    TTNameRecord* r = GetRecord(static_cast<uint16_t>(i));
    if (r->nameId != 1 && r->nameId != 6) continue;
    std::u16string text = std::u16string(r->GetText()) + suffix;
    if (r->nameId == 6) std::erase_if(text, [](char16_t c) { return c <= 32; });
    r->SetText(text.c_str());
  }
}

}  // namespace truetype
