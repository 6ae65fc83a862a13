/*
 * Compiles a resource script into binary resources. The Lexer cuts the text into tokens, and the
 * Compiler, a recursive descent parser holding one token of lookahead, reads a kind and a name and
 * hands over to the body method for that kind. Each body method collects its output in a Bytes
 * buffer, which writes numbers byte by byte, and returns it as the resource's bytes. Every file a
 * script names is added to the caller's input list before it is read. Faults are thrown as
 * ScriptError and end the whole run.
 */
#include "winapi/tools/resource_script.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "bytes/utf.h"

namespace quill_rc {

namespace {

namespace fs = std::filesystem;

// Menu item flags and accelerator flags of the binary forms.
constexpr std::uint16_t kMenuGrayed = 0x0001;
constexpr std::uint16_t kMenuDisabled = 0x0002;
constexpr std::uint16_t kMenuChecked = 0x0008;
constexpr std::uint16_t kMenuPopup = 0x0010;
constexpr std::uint16_t kMenuEnd = 0x0080;
constexpr std::uint16_t kMenuSeparator = 0x0800;
constexpr std::uint16_t kAccelVirtKey = 0x01;
constexpr std::uint16_t kAccelShift = 0x04;
constexpr std::uint16_t kAccelControl = 0x08;
constexpr std::uint16_t kAccelAlt = 0x10;
constexpr std::uint16_t kAccelLast = 0x80;
constexpr std::uint32_t kDsSetFont = 0x40;
// Bounds the recursion of MenuItems. The outermost list has depth 0, so popups may nest 16 deep
// and the 17th is refused.
constexpr int kMaxMenuDepth = 16;

// The .def file is included with one macro making map entries and the other expanding to nothing,
// so the same list serves this table and KeyNames. The map is built on the first call. Lookups use
// the token as written, so the names are case-sensitive, unlike the script's keywords.
const std::map<std::string, std::uint32_t>& StyleNames() {
  static const std::map<std::string, std::uint32_t> names = {
#define STYLE_NAME(name, value) {#name, value},
#define KEY_NAME(name, value)
#include "winapi/tools/script_names.def"
#undef STYLE_NAME
#undef KEY_NAME
  };
  return names;
}

const std::map<std::string, std::uint16_t>& KeyNames() {
  static const std::map<std::string, std::uint16_t> names = {
#define STYLE_NAME(name, value)
#define KEY_NAME(name, value) {#name, value},
#include "winapi/tools/script_names.def"
#undef STYLE_NAME
#undef KEY_NAME
  };
  return names;
}

enum class TokenKind { End, Word, String, Number, Punct };

// For a number, `text` keeps the spelling from the script for use in messages. For a string it
// holds the contents with the escapes already resolved. `line` is where the token starts.
struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  long long number = 0;
  int line = 0;
};

// The bytes of a regular file. Folders, devices, pipes and names holding a NUL (which the
// system would cut short) are refused, as is a file that fails while it is read.
std::string ReadFile(const fs::path& path, const std::string& where) {
  const std::string name = path.string();
  std::string shown;
  // A NUL is shown as the two characters \0 so that the message stays readable and whole.
  for (char c : name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  const std::string refused = where + ": cannot read \"" + shown + "\"";
  std::error_code error;
  if (name.find('\0') != std::string::npos)
    throw ScriptError(refused + ": a name cannot hold a NUL");
  // The overload taking an error code does not throw; a path that is missing or cannot be examined
  // counts as not regular.
  if (!fs::is_regular_file(path, error)) throw ScriptError(refused + ": not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(refused);
  std::ostringstream bytes;
  try {
    bytes << in.rdbuf();
  } catch (const std::exception&) {
    throw ScriptError(refused);
  }
  // The input stream is tested, not `bytes`: inserting an empty file sets the fail bit on `bytes`,
  // yet an empty file is a valid result and gives an empty string.
  if (in.bad()) throw ScriptError(refused);
  return bytes.str();
}

// Cuts the script text into tokens on demand. `pos_` is the next unread byte and `line_` the line
// it lies on; both only move forward.
class Lexer {
 public:
  Lexer(std::string text, std::string file) : text_(std::move(text)), file_(std::move(file)) {}

  // Returns the next token, or an End token once the text is used up; further calls then keep
  // returning End. A minus sign belongs to a number only when a digit follows directly.
  Token Next() {
    SkipBlanks();
    Token t;
    t.line = line_;
    if (pos_ >= text_.size()) return t;
    const char c = text_[pos_];
    if (c == '"') {
      t.kind = TokenKind::String;
      t.text = ReadString();
    } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && pos_ + 1 < text_.size() &&
                                                              std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
      t.kind = TokenKind::Number;
      std::size_t used = 0;
      const std::string rest = text_.substr(pos_, 24);
      try {
        // Base 0 lets the prefix choose the base: 0x10 is 16, 010 is 8 and 10 is 10. `used` tells
        // how many characters belonged to the number, and only those are consumed. A value too
        // large for long long throws and becomes "bad number".
        t.number = std::stoll(rest, &used, 0);
      } catch (const std::exception&) {
        throw Error("bad number");
      }
      pos_ += used;
      t.text = rest.substr(0, used);
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      t.kind = TokenKind::Word;
      while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) {
        t.text.push_back(text_[pos_++]);
      }
    } else if (std::strchr("{}=|;,", c) != nullptr) {
      t.kind = TokenKind::Punct;
      t.text = std::string(1, c);
      ++pos_;
    } else {
      throw Error(std::string("unexpected character '") + c + "'");
    }
    return t;
  }

  // Builds the exception without throwing it, so that callers write `throw Error(...)` and the
  // compiler sees that the path ends there.
  ScriptError Error(const std::string& message) const {
    return ScriptError(file_ + ":" + std::to_string(line_) + ": " + message);
  }

 private:
  // Skips white space and comments running from # to the end of the line. The comment loop stops
  // before the newline, so the next round counts that line as usual.
  void SkipBlanks() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else if (c == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  // A quoted string: \n \r \t \\ \" \0 and \uXXXX (a UTF-16 unit written as UTF-8).
  std::string ReadString() {
    std::string out;
    ++pos_;
    for (;;) {
      // A string cannot run over a line end; a line break has to be written as \n. This is also
      // why `line_` needs no update in here.
      if (pos_ >= text_.size() || text_[pos_] == '\n') throw Error("unterminated string");
      char c = text_[pos_++];
      if (c == '"') break;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (pos_ >= text_.size()) throw Error("unterminated string");
      c = text_[pos_++];
      switch (c) {
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case '0': out.push_back('\0'); break;
        case '\\': out.push_back('\\'); break;
        case '"': out.push_back('"'); break;
        case 'u': {
          if (pos_ + 4 > text_.size()) throw Error("bad \\u escape");
          const std::string hex = text_.substr(pos_, 4);
          // Each digit is checked first because stoul alone would also take a sign, leading blanks
          // or a 0x prefix, such as "+12F" or "0x1F".
          for (char h : hex) {
            if (!std::isxdigit(static_cast<unsigned char>(h))) throw Error("bad \\u escape");
          }
          pos_ += 4;
          char32_t code = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
          // A surrogate pair written as two escapes is one character.
          if (code >= 0xD800 && code <= 0xDBFF) {
            const std::size_t low = LowSurrogateEscapeAt(pos_);
            if (low == 0) throw Error("unpaired surrogate in \\u escape");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            pos_ += 6;
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            throw Error("unpaired surrogate in \\u escape");
          }
          bytes::AppendUtf8(out, code);
          break;
        }
        default: throw Error(std::string("unknown escape \\") + c);
      }
    }
    return out;
  }

  // The low surrogate of a "\uXXXX" escape at `at`, or 0 when there is none.
  std::size_t LowSurrogateEscapeAt(std::size_t at) const {
    // Zero can stand for "none" because a real low surrogate is at least 0xDC00. The length is
    // tested first, so the later accesses stay inside the text.
    if (at + 6 > text_.size() || text_[at] != '\\' || text_[at + 1] != 'u') return 0;
    const std::string hex = text_.substr(at + 2, 4);
    for (char h : hex) {
      if (!std::isxdigit(static_cast<unsigned char>(h))) return 0;
    }
    const std::size_t unit = std::stoul(hex, nullptr, 16);
    return unit >= 0xDC00 && unit <= 0xDFFF ? unit : 0;
  }

  std::string text_;
  std::string file_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// Checks the UTF-8 before converting. The error carries no file or line, since this function knows
// neither; StringsBody catches it for catalogue files and throws one that does.
std::u16string ToUtf16(const std::string& text) {
  if (!bytes::IsValidUtf8(text)) throw ScriptError("text is not UTF-8");
  return bytes::Utf8ToUtf16(text);
}

// A growing output buffer. Numbers are split into bytes by shifting, so the result does not depend
// on the byte order of the machine: U16(0x1234) writes 34 12 and U16Be(0x1234) writes 12 34.
// Values are cut to the width written, so range checks belong to the caller.
class Bytes {
 public:
  void U8(std::uint32_t v) { b_.push_back(static_cast<std::uint8_t>(v)); }
  void U16(std::uint32_t v) { U8(v & 0xFF), U8((v >> 8) & 0xFF); }
  void U16Be(std::uint32_t v) { U8((v >> 8) & 0xFF), U8(v & 0xFF); }
  void U32(std::uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
  void U32Be(std::uint32_t v) { U16Be(v >> 16), U16Be(v & 0xFFFF); }
  void Text(const std::string& s) { b_.insert(b_.end(), s.begin(), s.end()); }
  void Wide(const std::u16string& s) {
    for (char16_t c : s) U16(c);
  }
  // Takes UTF-8 and writes UTF-16 units followed by a zero unit, so the text "A" takes four bytes.
  void WideZ(const std::string& utf8) {
    Wide(ToUtf16(utf8));
    U16(0);
  }
  // Pads relative to the start of this buffer, so it fits only a buffer that holds the structure
  // from its first byte.
  void AlignTo4() {
    while (b_.size() % 4 != 0) U8(0);
  }
  // Moves the contents out, so take them once, when the buffer is complete.
  std::vector<std::uint8_t> Take() { return std::move(b_); }

 private:
  std::vector<std::uint8_t> b_;
};

// Parses the script. The rule shared by the parsing methods is that `tok_` is the first token not
// yet consumed: a method starts with it on its own first token and leaves it on the token after
// its last one.
class Compiler {
 public:
  Compiler(const fs::path& script, std::vector<std::string>& inputs)
      : script_(script), inputs_(inputs), lex_(ReadFile(script, script.string()), script.string()) {
    // The script is listed after the initializer has read it, so an unreadable script throws
    // before it reaches the list. The Advance that follows loads the first token, which Run relies
    // on.
    inputs_.push_back(script.string());
    Advance();
  }

  std::vector<CompiledResource> Run() {
    std::vector<CompiledResource> out;
    while (tok_.kind != TokenKind::End) out.push_back(Resource());
    return out;
  }

 private:
  void Advance() { tok_ = lex_.Next(); }
  // Reports the line of the current token. Once a token has been consumed this is the line of the
  // next one, which is why some callers save a line or a `where` text beforehand.
  ScriptError Error(const std::string& m) const {
    return ScriptError(script_.string() + ":" + std::to_string(tok_.line) + ": " + m);
  }
  // Only the script's word is upper-cased, so `w` must be given in capitals. The keywords of the
  // script are thereby case-insensitive.
  bool IsWord(const char* w) const { return tok_.kind == TokenKind::Word && Upper(tok_.text) == w; }
  bool IsPunct(char c) const { return tok_.kind == TokenKind::Punct && tok_.text[0] == c; }
  static std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  void Expect(char c) {
    if (!IsPunct(c)) throw Error(std::string("expected '") + c + "'");
    Advance();
  }
  void ExpectWord(const char* w) {
    if (!IsWord(w)) throw Error(std::string("expected ") + w);
    Advance();
  }
  std::string String() {
    if (tok_.kind != TokenKind::String) throw Error("expected a quoted string");
    std::string s = tok_.text;
    Advance();
    return s;
  }
  // Both bounds are inclusive. The range is checked before Advance, so the error names the line of
  // the number itself. Callers pass bounds that fit the type they cast to.
  long long Number(long long lo, long long hi) {
    if (tok_.kind != TokenKind::Number) throw Error("expected a number");
    const long long v = tok_.number;
    if (v < lo || v > hi) throw Error("number out of range: " + tok_.text);
    Advance();
    return v;
  }
  // A name is a number from 1 to 65535 or a non-empty quoted string. Quoting decides which: 5 is a
  // number, "5" is a text.
  ResourceId Id() {
    ResourceId id;
    if (tok_.kind == TokenKind::Number) {
      id.numeric = true;
      id.number = static_cast<std::uint16_t>(Number(1, 0xFFFF));
    } else {
      id.text = String();
      if (id.text.empty()) throw Error("empty resource name");
    }
    return id;
  }
  // Combines numbers and style names joined by |, ending at the first token that is not a |.
  // Negative numbers are taken as their 32-bit pattern, so -1 sets all the bits.
  std::uint32_t StyleExpr() {
    std::uint32_t v = 0;
    for (;;) {
      if (tok_.kind == TokenKind::Number) {
        v |= static_cast<std::uint32_t>(Number(-0x80000000LL, 0xFFFFFFFFLL));
      } else if (tok_.kind == TokenKind::Word) {
        auto it = StyleNames().find(tok_.text);
        if (it == StyleNames().end()) throw Error("unknown style " + tok_.text);
        v |= it->second;
        Advance();
      } else {
        throw Error("expected a style");
      }
      if (!IsPunct('|')) return v;
      Advance();
    }
  }
  std::vector<std::uint8_t> File(const std::string& where) {
    const fs::path path = script_.parent_path() / String();
    // The path, relative to the script's folder unless absolute, is recorded before the read, so
    // it is in the list even when reading fails.
    inputs_.push_back(path.string());
    const std::string data = ReadFile(path, where);
    return std::vector<std::uint8_t>(data.begin(), data.end());
  }
  std::string Where() const { return script_.string() + ":" + std::to_string(tok_.line); }

  CompiledResource Resource() {
    CompiledResource r;
    // Taken while `tok_` is still the kind word, so later errors about a named file point to the
    // line where the resource starts.
    r.where = Where();
    if (tok_.kind != TokenKind::Word) throw Error("expected a resource kind");
    const std::string kind = Upper(tok_.text);
    Advance();
    auto named = [&r](const char* type) {
      r.type.text = type;
    };
    auto numbered = [&r](std::uint16_t type) {
      r.type.numeric = true;
      r.type.number = type;
    };
    // DATA is handled apart because its quoted type name comes before the resource name; the other
    // kinds fix their type themselves and go straight to the name.
    if (kind == "DATA") {
      r.type.text = String();
      if (r.type.text.empty()) throw Error("empty type name");
      r.name = Id();
      r.bytes = DataBody(r.where);
      return r;
    }
    r.name = Id();
    if (kind == "STR") named("STR"), r.bytes = StrBody();
    else if (kind == "LIST") named("LIST"), r.bytes = ListBody();
    else if (kind == "STRINGS") named("strings"), r.bytes = StringsBody(r.where);
    else if (kind == "ACCELERATORS") numbered(kTypeAccelerator), r.bytes = AccelBody();
    else if (kind == "MENU") numbered(kTypeMenu), r.bytes = MenuBody();
    else if (kind == "DIALOG") numbered(kTypeDialog), r.bytes = DialogBody();
    else if (kind == "PNG") named("PNG"), r.bytes = ImageFile(r.where);
    else if (kind == "ICON") numbered(kTypeIcon), r.bytes = ImageFile(r.where);
    else if (kind == "BITMAP") numbered(kTypeBitmap), r.bytes = ImageFile(r.where);
    else if (kind == "CURSOR") numbered(kTypeCursor), r.bytes = CursorBody(r.where);
    else if (kind == "WAVE") named("WAVE"), r.bytes = WaveFile(r.where);
    else throw Error("unknown resource kind " + kind);
    return r;
  }

  // A braced list of strings; `fault` names what is wrong with one (null when fine), reported
  // at that string's line.
  std::vector<std::string> Strings(const char* (*fault)(const std::string&)) {
    std::vector<std::string> out;
    Expect('{');
    while (!IsPunct('}')) {
      // Saved before String moves on, since the next token may lie on a later line.
      const int line = tok_.line;
      out.push_back(String());
      if (const char* why = fault(out.back())) {
        throw ScriptError(script_.string() + ":" + std::to_string(line) + ": " + why);
      }
    }
    Advance();
    return out;
  }

  // Writes each string with a zero byte and one more zero byte to end the list: "AB" "C" gives 41
  // 42 00 43 00 00. An empty list is a single zero byte.
  std::vector<std::uint8_t> StrBody() {
    Bytes b;
    for (const auto& s : Strings([](const std::string& s) -> const char* {
           if (s.empty()) return "a STR list cannot hold an empty string (it would end the list)";
           if (s.find('\0') != std::string::npos) return "a STR string cannot hold a zero byte";
           return nullptr;
         })) {
      b.Text(s);
      b.U8(0);
    }
    b.U8(0);
    return b.Take();
  }

  // Ends every line, the last one included, with CR LF. There is no end marker, so an empty list
  // gives no bytes.
  std::vector<std::uint8_t> ListBody() {
    Bytes b;
    for (const auto& s : Strings([](const std::string& s) -> const char* {
           if (s.empty() || s.find_first_of("\r\n") != std::string::npos) return "a LIST line must be one non-empty line";
           return nullptr;
         })) {
      b.Text(s);
      b.Text("\r\n");
    }
    return b.Take();
  }

  // Puts a text in quotes for the catalogue and escapes quotes, backslashes, line breaks and tabs,
  // undoing what ReadString resolved. Without this a quote inside a value would end it early.
  // Other characters pass through unchanged.
  static std::u16string Quote(const std::u16string& s) {
    std::u16string out = u"\"";
    for (char16_t c : s) {
      if (c == u'"' || c == u'\\') out.push_back(u'\\'), out.push_back(c);
      else if (c == u'\n') out += u"\\n";
      else if (c == u'\r') out += u"\\r";
      else if (c == u'\t') out += u"\\t";
      else out.push_back(c);
    }
    return out + u"\"";
  }

  // A catalogue table: the ".strings" text in UTF-16 little-endian with its byte-order mark.
  std::vector<std::uint8_t> StringsBody(const std::string& where) {
    Bytes b;
    // Written little-endian this gives the bytes FF FE. Both branches below add to it, so neither
    // may write a mark of its own.
    b.U16(0xFEFF);
    if (IsWord("FILE")) {
      Advance();
      const std::vector<std::uint8_t> raw = File(where);
      if (raw.size() >= 2 && raw[0] == 0xFF && raw[1] == 0xFE) {
        if (raw.size() % 2 != 0) throw Error("UTF-16 file of odd length");
        // Starts at 2 to skip the file's own mark. The units are copied as they are, without a
        // check of surrogates.
        for (std::size_t i = 2; i < raw.size(); i += 2) b.U16(raw[i] | (raw[i + 1] << 8));
      } else {
        std::string text(raw.begin(), raw.end());
        // Drops a UTF-8 byte-order mark, which would otherwise turn into a second mark inside the
        // text.
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        try {
          b.Wide(ToUtf16(text));
        } catch (const ScriptError&) {
          throw Error("catalogue file is neither UTF-8 nor UTF-16LE");
        }
      }
      return b.Take();
    }
    Expect('{');
    while (!IsPunct('}')) {
      const std::string key = String();
      Expect('=');
      const std::string value = String();
      if (IsPunct(';')) Advance();
      // Rebuilds each pair as a catalogue line, so `"a" = "b"` becomes `"a" = "b";` with a
      // newline. The semicolon is optional in the script but is written every time.
      b.Wide(Quote(ToUtf16(key)) + u" = " + Quote(ToUtf16(value)) + u";\n");
    }
    Advance();
    return b.Take();
  }

  // Each entry is a key, a command number and then modifiers, and becomes eight bytes: flags, key,
  // command and a zero word. A table holding just `"s" 100 CONTROL` gives flags 0x01 | 0x08 | 0x80
  // = 0x89, key 0x53 and command 0x64.
  std::vector<std::uint8_t> AccelBody() {
    struct Item {
      std::uint16_t flags, key, cmd;
    };
    std::vector<Item> items;
    Expect('{');
    while (!IsPunct('}')) {
      Item it{kAccelVirtKey, 0, 0};
      if (tok_.kind == TokenKind::String) {
        const std::string k = String();
        if (k.size() != 1 || !std::isalnum(static_cast<unsigned char>(k[0]))) {
          throw Error("a quoted key is one letter or digit");
        }
        // Virtual key codes of letters equal their capitals, so "a" and "A" both give 0x41. Shift
        // must be asked for with SHIFT.
        it.key = static_cast<std::uint16_t>(std::toupper(static_cast<unsigned char>(k[0])));
      } else if (tok_.kind == TokenKind::Word) {
        auto found = KeyNames().find(tok_.text);
        if (found == KeyNames().end()) throw Error("unknown key " + tok_.text);
        it.key = found->second;
        Advance();
      } else {
        it.key = static_cast<std::uint16_t>(Number(1, 0xFE));
      }
      it.cmd = static_cast<std::uint16_t>(Number(0, 0xFFFF));
      while (tok_.kind == TokenKind::Word) {
        const std::string f = Upper(tok_.text);
        if (f == "SHIFT") it.flags |= kAccelShift;
        else if (f == "CONTROL") it.flags |= kAccelControl;
        else if (f == "ALT") it.flags |= kAccelAlt;
        else break;
        Advance();
      }
      if (IsPunct(';')) Advance();
      items.push_back(it);
    }
    Advance();
    if (items.empty()) throw Error("an accelerator table needs at least one entry");
    Bytes b;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // The flag on the last entry is the only end mark, as no count is stored. That is why an
      // empty table is refused above.
      b.U16(items[i].flags | (i + 1 == items.size() ? kAccelLast : 0));
      b.U16(items[i].key);
      b.U16(items[i].cmd);
      b.U16(0);
    }
    return b.Take();
  }

  // Takes the state words in whatever order they come and stops at the first other word, which may
  // start the next item. Repeating a word changes nothing.
  std::uint16_t MenuFlags() {
    std::uint16_t flags = 0;
    while (tok_.kind == TokenKind::Word) {
      const std::string f = Upper(tok_.text);
      if (f == "GRAYED") flags |= kMenuGrayed;
      else if (f == "DISABLED") flags |= kMenuDisabled;
      else if (f == "CHECKED") flags |= kMenuChecked;
      else break;
      Advance();
    }
    return flags;
  }

  // Parses one braced level and appends it to `b`. The items are gathered first because the end
  // flag belongs on the last one, which is known only at the closing brace. A popup's children are
  // compiled into a buffer of their own by recursion and copied in behind its text.
  void MenuItems(Bytes& b, int depth) {
    if (depth > kMaxMenuDepth) throw Error("menus nest too deep");
    Expect('{');
    struct Pending {
      std::uint16_t flags;
      std::uint16_t id;
      std::string text;
      Bytes sub;
    };
    std::vector<Pending> items;
    while (!IsPunct('}')) {
      Pending p{};
      if (IsWord("SEPARATOR")) {
        Advance();
        // A separator keeps the zero identifier and empty text of the fresh item, and is written
        // in the same layout as an ordinary item.
        p.flags = kMenuSeparator;
      } else if (IsWord("ITEM")) {
        Advance();
        p.text = String();
        p.id = static_cast<std::uint16_t>(Number(0, 0xFFFF));
        p.flags = MenuFlags();
      } else if (IsWord("POPUP")) {
        Advance();
        p.text = String();
        p.flags = static_cast<std::uint16_t>(kMenuPopup | MenuFlags());
        MenuItems(p.sub, depth + 1);
      } else {
        throw Error("expected ITEM, POPUP or SEPARATOR");
      }
      if (IsPunct(';')) Advance();
      items.push_back(std::move(p));
    }
    Advance();
    if (items.empty()) throw Error("a menu needs at least one item");
    for (std::size_t i = 0; i < items.size(); ++i) {
      auto& p = items[i];
      const std::uint16_t flags = static_cast<std::uint16_t>(p.flags | (i + 1 == items.size() ? kMenuEnd : 0));
      b.U16(flags);
      // A popup has no identifier word; its children follow its text directly. A lone `ITEM "A" 5`
      // gives 80 00 05 00 41 00 00 00.
      if (!(flags & kMenuPopup)) b.U16(p.id);
      b.WideZ(p.text);
      if (flags & kMenuPopup) {
        for (auto byte : p.sub.Take()) b.U8(byte);
      }
    }
  }

  std::vector<std::uint8_t> MenuBody() {
    Bytes b;
    b.U16(0);  // version
    b.U16(0);  // header size
    MenuItems(b, 0);
    return b.Take();
  }

  // Writes a zero-terminated name, or a single zero word for an absent one. The numeric form,
  // 0xFFFF and then the number, is written by the caller.
  static void NameOrOrdinal(Bytes& b, const std::string& text) {
    if (text.empty()) b.U16(0);
    else b.WideZ(text);
  }

  // Reads the position and size, then statements in any order; a repeated setting replaces the
  // earlier one, while controls add up in script order, which is kept in the output. Nothing is
  // written before the closing brace, because the header needs the final style and the number of
  // controls.
  std::vector<std::uint8_t> DialogBody() {
    const auto x = static_cast<std::int16_t>(Number(-32768, 32767));
    const auto y = static_cast<std::int16_t>(Number(-32768, 32767));
    const auto cx = static_cast<std::int16_t>(Number(0, 32767));
    const auto cy = static_cast<std::int16_t>(Number(0, 32767));
    std::uint32_t style = 0x80000000 | 0x00C00000 | 0x00080000;  // WS_POPUP | WS_CAPTION | WS_SYSMENU
    std::uint32_t exStyle = 0;
    std::string caption, className, menu, face;
    ResourceId menuId;
    // Stays at -1 unless a FONT statement is read, whose size is at least 1.
    long long points = -1;
    struct Control {
      std::string text, cls;
      std::uint16_t id;
      std::uint32_t style, exStyle;
      std::int16_t x, y, cx, cy;
    };
    std::vector<Control> controls;
    Expect('{');
    while (!IsPunct('}')) {
      if (IsWord("STYLE")) Advance(), style = StyleExpr();
      else if (IsWord("EXSTYLE")) Advance(), exStyle = StyleExpr();
      else if (IsWord("CAPTION")) Advance(), caption = String();
      else if (IsWord("CLASS")) Advance(), className = String();
      else if (IsWord("MENU")) Advance(), menuId = Id();
      else if (IsWord("FONT")) Advance(), points = Number(1, 0x7FFF), face = String();
      else if (IsWord("CONTROL")) {
        Advance();
        Control c;
        c.text = String();
        // Accepts -1, which is stored as 0xFFFF, for controls that need no identifier of their
        // own.
        c.id = static_cast<std::uint16_t>(Number(-1, 0xFFFF));
        c.cls = String();
        if (c.cls.empty()) throw Error("a control needs a class");
        c.style = StyleExpr() | 0x40000000;  // controls are child windows
        // The comma is optional, since StyleExpr already stops at a token that is not a |.
        if (IsPunct(',')) Advance();
        c.x = static_cast<std::int16_t>(Number(-32768, 32767));
        c.y = static_cast<std::int16_t>(Number(-32768, 32767));
        c.cx = static_cast<std::int16_t>(Number(0, 32767));
        c.cy = static_cast<std::int16_t>(Number(0, 32767));
        c.exStyle = 0;
        // The extended style is optional. A word counts only when it is a known style name;
        // otherwise it is the keyword of the next statement, such as CONTROL, and must be left for
        // the loop.
        if (tok_.kind == TokenKind::Number || (tok_.kind == TokenKind::Word && StyleNames().count(tok_.text) != 0)) {
          c.exStyle = StyleExpr();
        }
        controls.push_back(c);
      } else {
        throw Error("expected STYLE, EXSTYLE, CAPTION, CLASS, MENU, FONT or CONTROL");
      }
      if (IsPunct(';')) Advance();
    }
    Advance();
    // The header stores the count in 16 bits, so a larger one would be cut.
    if (controls.size() > 0xFFFF) throw Error("too many controls");
    // The style bit tells a reader that font data follows the caption, so it has to agree with
    // what is written below.
    if (points >= 0) style |= kDsSetFont;
    Bytes b;
    b.U32(style);
    b.U32(exStyle);
    b.U16(static_cast<std::uint32_t>(controls.size()));
    b.U16(static_cast<std::uint16_t>(x));
    b.U16(static_cast<std::uint16_t>(y));
    b.U16(static_cast<std::uint16_t>(cx));
    b.U16(static_cast<std::uint16_t>(cy));
    if (menuId.numeric) b.U16(0xFFFF), b.U16(menuId.number);
    else NameOrOrdinal(b, menuId.text);
    NameOrOrdinal(b, className);
    b.WideZ(caption);
    if (style & kDsSetFont) {
      // A STYLE expression can set the font bit without a FONT statement. The data must still be
      // present then, so 8 points and "MS Shell Dlg" fill in.
      b.U16(static_cast<std::uint32_t>(points < 0 ? 8 : points));
      b.WideZ(face.empty() ? "MS Shell Dlg" : face);
    }
    for (const auto& c : controls) {
      // Each control starts on a multiple of four from the start of the template. Without font,
      // menu and class, a caption "A" ends the header at 18 + 2 + 2 + 4 = 26 bytes, so two zero
      // bytes follow.
      b.AlignTo4();
      b.U32(c.style);
      b.U32(c.exStyle);
      b.U16(static_cast<std::uint16_t>(c.x));
      b.U16(static_cast<std::uint16_t>(c.y));
      b.U16(static_cast<std::uint16_t>(c.cx));
      b.U16(static_cast<std::uint16_t>(c.cy));
      b.U16(c.id);
      b.WideZ(c.cls);
      b.WideZ(c.text);
      b.U16(0);  // no creation data
    }
    return b.Take();
  }

  // ICON and BITMAP resources come through here as well, so they too must be PNG files. Only the
  // eight signature bytes are compared; the file is then stored unchanged.
  std::vector<std::uint8_t> ImageFile(const std::string& where) {
    ExpectWord("FILE");
    std::vector<std::uint8_t> data = File(where);
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data.size() < 8 || std::memcmp(data.data(), kPng, 8) != 0) throw Error("not a PNG file");
    return data;
  }

  // Puts the hot spot before the image as two 16-bit numbers, so HOTSPOT 3 5 gives 03 00 05 00 and
  // then the PNG bytes.
  std::vector<std::uint8_t> CursorBody(const std::string& where) {
    std::vector<std::uint8_t> png = ImageFile(where);
    ExpectWord("HOTSPOT");
    const auto hx = static_cast<std::uint32_t>(Number(0, 0xFFFF));
    const auto hy = static_cast<std::uint32_t>(Number(0, 0xFFFF));
    Bytes b;
    b.U16(hx);
    b.U16(hy);
    for (auto byte : png) b.U8(byte);
    return b.Take();
  }

  std::vector<std::uint8_t> WaveFile(const std::string& where) {
    ExpectWord("FILE");
    std::vector<std::uint8_t> data = File(where);
    // Bytes 0 to 3 must be RIFF and 8 to 11 WAVE. The size field between them and the chunks after
    // them are not examined.
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WAVE", 4) != 0) {
      throw Error("not a WAVE file");
    }
    return data;
  }

  // Writes fields one after another with no padding or length. A numeric kind covers all the
  // numbers behind it, so `U16BE 1 2` gives 00 01 00 02. Negative numbers are stored in two's
  // complement: `U8 -1` is FF.
  std::vector<std::uint8_t> DataBody(const std::string& where) {
    Bytes b;
    Expect('{');
    while (!IsPunct('}')) {
      if (tok_.kind != TokenKind::Word) throw Error("expected a field kind");
      const std::string kind = Upper(tok_.text);
      Advance();
      if (kind == "TEXT" || kind == "ZTEXT") {
        b.Text(String());
        if (kind == "ZTEXT") b.U8(0);
      } else if (kind == "WTEXT") {
        b.WideZ(String());
      } else if (kind == "FILE") {
        for (auto byte : File(where)) b.U8(byte);
      } else {
        int count = 0;
        while (tok_.kind == TokenKind::Number) {
          ++count;
          if (kind == "U8") b.U8(static_cast<std::uint32_t>(Number(-128, 255)));
          else if (kind == "U16BE") b.U16Be(static_cast<std::uint32_t>(Number(-32768, 65535)));
          else if (kind == "U16LE") b.U16(static_cast<std::uint32_t>(Number(-32768, 65535)));
          else if (kind == "U32BE") b.U32Be(static_cast<std::uint32_t>(Number(-0x80000000LL, 0xFFFFFFFFLL)));
          else if (kind == "U32LE") b.U32(static_cast<std::uint32_t>(Number(-0x80000000LL, 0xFFFFFFFFLL)));
          else throw Error("unknown field kind " + kind);
        }
        // A numeric kind without a number is refused. An unknown kind with no number behind it
        // also ends here, as kinds are compared only once a number is present.
        if (count == 0) throw Error("expected numbers after " + kind);
      }
      if (IsPunct(';')) Advance();
    }
    Advance();
    return b.Take();
  }

  fs::path script_;
  // Refers to the caller's list, which must outlive this object.
  std::vector<std::string>& inputs_;
  Lexer lex_;
  Token tok_;
};

}  // namespace

// The paths are appended to `inputs`, not set anew, and those gathered before an exception remain
// there. The resources come back in script order.
std::vector<CompiledResource> CompileScript(const std::filesystem::path& script, std::vector<std::string>& inputs) {
  return Compiler(script, inputs).Run();
}

}  // namespace quill_rc
