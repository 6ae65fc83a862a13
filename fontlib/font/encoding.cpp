#include "fontlib/font/encoding.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <unordered_set>

#include "bytes/reader.h"
#include "bytes/safe_replace.h"
#include "bytes/whole_file.h"
#include "fontlib/font/library_context.h"
#include "fontlib/font/name_table.h"
#include "fontlib/font/text_utilities.h"
#include "fontlib/glyph/library_helpers.h"

namespace fontlib {

namespace {

constexpr int32_t kEncodingSize = 256;
constexpr char kHeader[] = "%%ZENTRAK ENCODING: ";
constexpr size_t kHeaderLength = 20;
constexpr size_t kLongestHeaderLine = 1022;
constexpr size_t kLongestFirstLine = 511;
constexpr size_t kLongestNameLine = 510;

const struct {
  int32_t code;
  const char* name;
} kStandardEncoding[] = {
#include "standard_encoding.inc"
};

// Leading blanks, control characters and bytes of 128 and above.
size_t SkipLeading(std::string_view s, size_t i) {
  while (i < s.size() && (static_cast<unsigned char>(s[i]) <= 32 || static_cast<unsigned char>(s[i]) >= 128)) ++i;
  return i;
}

}  // namespace

std::string PlaceholderName(int32_t code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "_%04i", code);
  return buffer;
}

bool IsPlaceholderName(const char* name) {
  if (name == nullptr || name[0] == 0) return false;
  for (const char* p = name; *p != 0; ++p) {
    if (*p != '_' && !std::isdigit(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}

ENCODING::ENCODING() {
  names.At(kEncodingSize - 1);
  unicodes.defaultItem = 0xFFFF;
  unicodes.Reserve(kEncodingSize);
}

ENCODING::~ENCODING() {
  Reset();
  names.Clear();
  unicodes.Clear();
}

void ENCODING::Reset() {
  for (int32_t i = 0; i < names.count; ++i) FreeAndNull(&names.data[i]);
  names.count = 0;
  names.At(kEncodingSize - 1);
  unicodes.count = 0;
  unicodes.At(kEncodingSize - 1);
  unicodes.FillRange(0, kEncodingSize - 1, -1);
}

void ENCODING::FillPlaceholders() {
  for (int32_t c = 0; c < names.count; ++c) {
    if (names.data[c] == nullptr) SetString(&names.data[c], PlaceholderName(c).c_str());
  }
}

void ENCODING::SetName(int32_t code, const char* name) {
  if (code < 0 || code > kLargestEncodingCode) return;
  SetString(names.At(code), name);
}

void ENCODING::UpdateUnicodes() {
  unicodes.count = 0;
  if (names.count > 0) unicodes.At(names.count - 1);
  const NAMETABLE* table = LibraryNameTable();
  for (int32_t c = 0; c < names.count; ++c) {
    unicodes.data[c] = table != nullptr && names.data[c] != nullptr ? table->UnicodeOfName(names.data[c]) : -1;
  }
}

int ENCODING::Assign(const ENCODING* source) {
  if (source == nullptr) return 0;
  if (source == this) return 1;
  Reset();
  for (int32_t c = 0; c < kEncodingSize && c < source->names.count; ++c) {
    if (source->names.data[c] != nullptr) SetString(&names.data[c], source->names.data[c]);
  }
  FillPlaceholders();
  unicodes.CopyFrom(&source->unicodes);
  return 1;
}

int ENCODING::ReadFile(const std::string& path) {
  Reset();
  FillPlaceholders();
  std::vector<uint8_t> file;
  if (!bytes::ReadWholeFile(path, &file)) {
    UpdateUnicodes();
    return 0;  // unreadable: a failure, not an empty success
  }
  CStringLines lines(&file);
  std::string_view line;
  if (lines.Next(&line) && line.size() <= kLongestFirstLine) {
    // The names present so far (HasName over the whole encoding for every line would make
    // a long file with high codes quadratic).
    std::unordered_set<std::string> present;
    for (int32_t c = 0; c < names.count; ++c) {
      if (names.data[c] != nullptr) present.insert(names.data[c]);
    }
    int32_t next = 0;
    while (lines.Next(&line) && line.size() <= kLongestNameLine) {
      if (!line.empty() && line[0] == '%') continue;
      size_t i = SkipLeading(line, 0);
      if (i >= line.size()) continue;
      static const char kSeparators[] = " \t,;";
      size_t end = line.find_first_of(kSeparators, i);
      std::string name(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
      int64_t code = -1;
      bool hasCode = false;
      if (end != std::string_view::npos) {
        size_t j = line.find_first_not_of(kSeparators, end);
        if (j != std::string_view::npos) {
          char* stop = nullptr;
          errno = 0;
          long long v = std::strtoll(line.data() + j, &stop, 0);
          if (stop != line.data() + j) {
            hasCode = true;
            code = v;
          }
        }
      }
      if (hasCode && code > next && code <= kLargestEncodingCode) next = static_cast<int32_t>(code);
      if (present.count(name) != 0) continue;
      int64_t at = hasCode ? code : next;
      if (name.empty() || at < 0 || at > kLargestEncodingCode) continue;
      const char* replaced = NameAt(next);
      if (replaced != nullptr) present.erase(replaced);
      SetName(next, name.c_str());
      present.insert(name);
      ++next;
      if (next > kLargestEncodingCode) break;
    }
  }
  UpdateUnicodes();
  return 1;
}

int ENCODING::Save(const std::string& path, const char* encodingName, int32_t number) const {
  std::string text = kHeader + std::to_string(number) + "; " + (encodingName ? encodingName : "") + "\r\n";
  for (int32_t c = 0; c < names.count; ++c) {
    if (names.data[c] != nullptr) text += std::string(names.data[c]) + " " + std::to_string(c) + "\r\n";
  }
  return bytes::ReplaceFile(path, std::vector<uint8_t>(text.begin(), text.end())) ? 1 : 0;
}

int ENCODING::HasName(const char* name) const {
  if (name == nullptr) return 0;
  for (int32_t c = 0; c < names.count; ++c) {
    if (names.data[c] != nullptr && std::strcmp(names.data[c], name) == 0) return 1;
  }
  return 0;
}

int ENCODING::Covers(const ITEMARRAY<char*>& list) const {
  if (names.count < list.count) return 0;
  for (int32_t c = 0; c < list.count; ++c) {
    if (list.data[c] == nullptr) continue;
    if (names.data[c] == nullptr || std::strcmp(names.data[c], list.data[c]) != 0) return 0;
  }
  return 1;
}

int FindNameInList(const ITEMARRAY<char*>& list, const char* name, int32_t* position) {
  int32_t skip = *position;
  *position = -1;
  if (name == nullptr) return 0;
  for (int32_t i = 0; i < list.count; ++i) {
    if (i == skip || list.data[i] == nullptr) continue;
    if (std::strcmp(list.data[i], name) == 0) {
      *position = i;
      return 1;
    }
  }
  return 0;
}

const char* NameAt(const ITEMARRAY<char*>& list, int32_t index) {
  return index >= 0 && index < list.count ? list.data[index] : nullptr;
}

int ENCODINGFILE::ReadHeader(const std::string& filePath) {
  path.clear();
  // Encoding files are small: the whole file is read and its first two lines looked at.
  std::vector<uint8_t> file;
  if (!bytes::ReadWholeFile(filePath, &file)) return 0;
  std::string_view text = bytes::AsText(file);
  std::string_view line;
  if (!NextLine(&text, &line)) return 0;
  line = line.substr(0, kLongestHeaderLine);
  if (!line.starts_with(kHeader)) return 0;
  size_t semicolon = line.find(';', kHeaderLength);
  if (semicolon == std::string_view::npos) return 0;
  number = SaturatingAtoi(std::string(line.substr(kHeaderLength, semicolon - kHeaderLength)));
  name = line.substr(SkipLeading(line, semicolon + 1)).substr(0, 79);
  for (const char* word : {"Adobe", "Macintosh", "Windows"}) {
    if (name.compare(0, std::strlen(word), word) == 0) group = word;
  }
  if (NextLine(&text, &line) && line.starts_with("%%GROUP:")) group = line.substr(SkipLeading(line, 8)).substr(0, 63);
  path = filePath;
  return 1;
}

int32_t HeaderPlatformIndex(const char* text) {
  if (text == nullptr) return -1;
  const char* words[] = {"Adobe", "Macintosh", "Windows"};
  for (int32_t i = 0; i < 3; ++i) {
    if (std::strncmp(text, words[i], std::strlen(words[i])) == 0) return i;
  }
  return -1;
}

int ENCODINGFILES::Add(const std::string& path) {
  ENCODINGFILE entry;
  if (!entry.ReadHeader(path)) return 0;
  int32_t at = Find(entry, entry.number);
  if (at >= 0) {
    entries[static_cast<size_t>(at)] = entry;
  } else {
    entries.push_back(entry);
  }
  return 1;
}

int32_t ENCODINGFILES::Find(const ENCODINGFILE& entry, int32_t number) const {
  for (size_t i = 0; i < entries.size(); ++i) {
    const ENCODINGFILE& e = entries[i];
    if (!NamesEqualNoCase(e.name.c_str(), entry.name.c_str(), 1)) continue;
    if (number < 0 || e.number < 0 || e.number == number) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t ENCODINGFILES::FindMatching(const ITEMARRAY<char*>& list) const {
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < entries.size(); ++i) {
      bool numbered = entries[i].number != 0xFFFF;
      if (numbered != (pass == 0)) continue;
      ENCODING scratch;
      if (!scratch.ReadFile(entries[i].path)) continue;
      if (pass == 0 && scratch.Count() > kEncodingSize) continue;
      if (scratch.Covers(list)) return static_cast<int32_t>(i);
    }
  }
  return -1;
}

namespace {

bool NoGlyphName(const char* name) {
  return name == nullptr || name[0] == 0 || IsPlaceholderName(name) || std::strcmp(name, ".notdef") == 0;
}

bool SameNames(const ENCODING& a, const ENCODING& b) {
  for (int32_t code = 0; code < kEncodingSize; ++code) {
    const char* x = a.NameAt(code);
    const char* y = b.NameAt(code);
    if (NoGlyphName(x) != NoGlyphName(y)) return false;
    if (!NoGlyphName(x) && std::strcmp(x, y) != 0) return false;
  }
  return true;
}

}  // namespace

int32_t ENCODINGFILES::RecogniseEncoding(const ENCODING& encoding) const {
  if (encoding.Count() > kEncodingSize) return -1;
  ENCODING known;
  if (LoadEncodingByNumber(*this, &known, kStandardEncodingNumber, 1) && SameNames(known, encoding))
    return kStandardEncodingNumber;
  for (const ENCODINGFILE& file : entries) {
    if (file.number == 0xFFFF || file.number == kStandardEncodingNumber) continue;
    if (!known.ReadFile(file.path) || known.Count() > kEncodingSize) continue;
    if (SameNames(known, encoding)) return file.number;
  }
  return -1;
}

ENCODINGFILES& LibraryEncodingFiles() { return LibraryContext().encodingFiles; }

int LoadEncodingByNumber(const ENCODINGFILES& list, ENCODING* encoding, int32_t number, int reset) {
  if (number == kStandardEncodingNumber) {
    encoding->Reset();
    encoding->FillPlaceholders();
    for (const auto& entry : kStandardEncoding) encoding->SetName(entry.code, entry.name);
    encoding->UpdateUnicodes();
    return 1;
  }
  for (const ENCODINGFILE& e : list.entries) {
    if (e.number == number) {
      encoding->ReadFile(e.path);
      return 1;
    }
  }
  if (reset) {
    encoding->Reset();
    encoding->FillPlaceholders();
  }
  return 0;
}

}  // namespace fontlib
