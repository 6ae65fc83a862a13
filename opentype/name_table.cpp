#include "opentype/name_table.h"

#include <optional>
#include <vector>

#include "bytes/reader.h"
#include "bytes/utf.h"
#include "bytes/writer.h"
#include "opentype/mac_scripts.h"
#include "bytes/text_conversion.h"

namespace otf {

namespace {

// Texts converted from one table, all records together, are bounded so that records that
// all point at one long string cannot multiply it without end.
constexpr std::size_t kMaxTextBytes = 16u << 20;

bool IsUtf16Platform(std::uint16_t platform) {
  return platform == 0 || platform == 2 || platform == 3;
}

// The text up to its first zero.
std::string_view UpToZero(std::string_view s) { return s.substr(0, s.find('\0')); }

bool DecodeText(std::uint16_t platform, std::uint16_t encoding, std::span<const std::uint8_t> raw,
                std::string& text) {
  text.clear();
  if (IsUtf16Platform(platform)) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
      const char16_t unit = bytes::LoadU16(raw.data() + i);
      if (unit == 0) break;
      units.push_back(unit);
    }
    text = bytes::Utf16ToUtf8(units);
    return true;
  }
  if (platform == 1) {
    int from = EncodingOfMacScript(encoding);
    std::string_view bytes(reinterpret_cast<const char*>(raw.data()), raw.size());
    std::optional<std::string> converted;
    if (from >= 0) converted = bytes::ConvertEncoding(UpToZero(bytes), from, 0);
    if (!converted) return false;
    text = std::move(*converted);
    return true;
  }
  return false;
}

bool EncodeText(std::uint16_t platform, std::uint16_t encoding, const std::string& text,
                bytes::Writer& out) {
  if (IsUtf16Platform(platform)) {
    for (char16_t unit : bytes::Utf8ToUtf16(text)) out.U16(unit);
    return true;
  }
  if (platform == 1) {
    int to = EncodingOfMacScript(encoding);
    std::optional<std::string> converted;
    if (to >= 0) converted = bytes::ConvertEncoding(text, 0, to);
    if (!converted) return false;
    out.Text(*converted);
    return true;
  }
  return false;  // no encoding is known for other platforms
}

// The key wanted when present, else the fallback when present, else the lowest present.
template <class Map>
const typename Map::mapped_type* Pick(const Map& map, std::int32_t wanted, std::int32_t fallback) {
  if (map.empty()) return nullptr;
  for (std::int32_t key : {wanted, fallback}) {
    if (key < 0) continue;
    auto found = map.find(std::uint16_t(key));
    if (found != map.end()) return &found->second;
  }
  return &map.begin()->second;
}

template <class Map>
std::uint16_t PickKey(const Map& map, std::int32_t wanted) {
  if (wanted >= 0 && map.count(std::uint16_t(wanted))) return std::uint16_t(wanted);
  return map.begin()->first;
}

}  // namespace

bool NAMETable::Read(IOStream& stream) {
  std::vector<std::uint8_t> table;
  if (!LoadTable(stream, table)) return false;
  bytes::Reader r(table);
  std::uint16_t format = r.U16();
  std::uint16_t count = r.U16();
  std::uint16_t stringOffset = r.U16();
  if (!r.ok() || format != 0) return false;
  std::size_t textBytes = 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint16_t platform = r.U16();
    std::uint16_t encoding = r.U16();
    std::uint16_t language = r.U16();
    std::uint16_t nameID = r.U16();
    std::uint16_t length = r.U16();
    std::uint16_t offset = r.U16();
    if (!r.ok()) break;
    // A record whose string lies outside the table is passed over.
    std::uint64_t start = std::uint64_t(stringOffset) + offset;
    if (!r.Contains(start, length) || textBytes + length > kMaxTextBytes) continue;
    textBytes += length;
    platform_ = platform;
    encoding_ = encoding;
    language_ = language;
    std::string text;
    if (!DecodeText(platform, encoding, {table.data() + start, length}, text) || text.empty()) {
      continue;
    }
    texts_[platform][encoding][language][nameID] = std::move(text);
  }
  SelectDefault();
  return true;
}

void NAMETable::SelectDefault() {
  if (texts_.empty()) return;
  platform_ = texts_.count(1) ? 1 : texts_.count(3) ? 3 : texts_.count(0) ? 0 : texts_.begin()->first;
  const Encodings& encodings = texts_.at(std::uint16_t(platform_));
  std::int32_t preferred = platform_ == 1 ? 0 : platform_ == 3 ? 1 : -1;
  encoding_ = PickKey(encodings, preferred);
  const Languages& languages = encodings.at(std::uint16_t(encoding_));
  language_ = PickKey(languages, 0);
}

bool NAMETable::GetName(std::uint16_t nameID, std::string& text) const {
  text.clear();
  if (nameID > kMaxNameID || platform_ < 0 || encoding_ < 0 || language_ < 0) return false;
  const Encodings* encodings = Pick(texts_, platform_, 3);
  if (encodings == nullptr) return false;
  const Languages* languages = Pick(*encodings, encoding_, 1);
  if (languages == nullptr) return false;
  const Names* names = Pick(*languages, language_, 1033);
  if (names == nullptr) return false;
  auto found = names->find(nameID);
  if (found != names->end()) text = found->second;
  return !text.empty();
}

void NAMETable::SetName(std::uint16_t nameID, const char* text) {
  if (nameID > kMaxNameID || platform_ < 0 || encoding_ < 0 || language_ < 0) return;
  if (text == nullptr || *text == '\0') return;
  std::string utf8 = text;
  if (!bytes::IsValidUtf8(utf8)) {
    std::optional<std::string> converted = bytes::WindowsLatin1ToUtf8(text);
    if (!converted) return;
    utf8 = std::move(*converted);
  }
  Names& names = texts_[std::uint16_t(platform_)][std::uint16_t(encoding_)][std::uint16_t(language_)];
  names.emplace(nameID, std::move(utf8));
}

std::size_t NAMETable::GetCount() const {
  std::size_t count = 0;
  for (const auto& [platform, encodings] : texts_) {
    for (const auto& [encoding, languages] : encodings) {
      for (const auto& [language, names] : languages) count += names.size();
    }
  }
  return count;
}

bool NAMETable::Write(IOStream& stream) {
  bytes::Writer w;
  if (!Layout(w)) return false;
  return WriteTable(stream, w);
}

bool NAMETable::Layout(bytes::Writer& w) {
  // Texts that do not convert to their platform's encoding are dropped from the table.
  struct Record {
    std::uint16_t ids[4];
    std::size_t offset;
    std::size_t length;
  };
  std::vector<Record> records;
  bytes::Writer storage;
  for (auto p = texts_.begin(); p != texts_.end();) {
    for (auto e = p->second.begin(); e != p->second.end();) {
      for (auto l = e->second.begin(); l != e->second.end();) {
        for (auto n = l->second.begin(); n != l->second.end();) {
          std::size_t start = storage.size();
          if (n->second.empty() || !EncodeText(p->first, e->first, n->second, storage)) {
            n = l->second.erase(n);
            continue;
          }
          records.push_back({{p->first, e->first, l->first, n->first}, start, storage.size() - start});
          ++n;
        }
        l = l->second.empty() ? e->second.erase(l) : std::next(l);
      }
      e = e->second.empty() ? p->second.erase(e) : std::next(e);
    }
    p = p->second.empty() ? texts_.erase(p) : std::next(p);
  }
  w.U16(0);
  w.U16(records.size());
  w.U16(6 + 12 * records.size());
  for (const Record& rec : records) {
    for (std::uint16_t id : rec.ids) w.U16(id);
    w.U16(rec.length);
    w.U16(rec.offset);
  }
  w.Bytes(storage.view());
  return w.ok() && storage.ok();
}

}  // namespace otf
