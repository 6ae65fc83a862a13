/*
 * Turns the text of a setup file into an MMSetup record and, from that record, into a multiple
 * master object attached to the documents of its masters. ReadMMSetupFile reads the bytes, has
 * them parsed, finds or opens a font for each master and logs as it goes. The parser takes its
 * lines in one fixed order, and the counts read early decide how many lines and numbers the later
 * sections take. A problem is written to the result's log and thrown as Refused, which
 * ParseMMSetup turns into an error code and ReadMMSetupFile into a Failure.
 */
#include "generate/mm_setup_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "app/fontio/generation_log.h"
#include "bytes/reader.h"
#include "bytes/whole_file.h"
#include "generate/fon_import.h"
#include "generate/multiple_master.h"
#include "model/document/open_documents.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/io/mfile.h"
#include "runtime/io/stream_objects.h"

namespace generate {
namespace {

// A setup file is a few dozen short lines; anything near this size is no setup file.
constexpr uint64_t kSetupFileLimit = 1 << 20;
constexpr std::string_view kBanner = ">>>>>>>>>>>>>>>>>>>>>><<<<<<<<<<<<<<<<<<<<<<<<\n";

// The text is a view into the bytes being read, so a Line must not outlive them.
struct Line {
  std::string_view text;
  int number = 0;  // 1-based line of the file; 0 past its end
};

// The file's lines, read through the byte layer; a line ends at a carriage return or a line
// feed (a CR LF pair ends one line).
class SetupLines {
 public:
  explicit SetupLines(std::span<const uint8_t> file) : reader_(file) {}

  // The next line that is neither empty nor a comment; past the end an empty line. A line over
  // the limit is answered with `too_long` set.
  Line Next(bool& too_long) {
    too_long = false;
    while (reader_.remaining() > 0) {
      const size_t start = reader_.pos();
      while (reader_.remaining() > 0 && reader_.Here()[0] != '\r' && reader_.Here()[0] != '\n') reader_.Skip(1);
      const auto* data = reinterpret_cast<const char*>(reader_.data());
      const std::string_view text(data + start, reader_.pos() - start);
      if (reader_.remaining() > 0) {
        // U8 consumes the terminator itself; taking the LF of a CR LF pair along with it keeps
        // "a\r\nb" at two lines instead of three.
        const bool cr = reader_.U8() == '\r';
        if (cr && reader_.remaining() > 0 && reader_.Here()[0] == '\n') reader_.Skip(1);
      }
      // Counted before the skip below, so that the numbers in the log match the file with its
      // empty and comment lines included.
      ++number_;
      // Only a "%" in the first column makes a comment. A line of blanks alone is not empty and
      // goes to the caller as data.
      if (text.empty() || text[0] == '%') continue;
      too_long = text.size() > kMMSetupLineLimit;
      return {text, number_};
    }
    return {};
  }

 private:
  bytes::Reader reader_;
  int number_ = 0;
};

constexpr size_t npos = std::string_view::npos;

// From `pos`: the text after the next double quote up to the closing one (or the line's end),
// cut to the text size; answers the position after the closing quote, `pos` without a quote.
size_t ReadQuotedString(std::string_view line, size_t pos, MMText& out) {
  // Cleared first, so a field without quotes ends up empty rather than keeping an earlier text.
  SetMMText(out, "");
  const size_t open = pos < line.size() ? line.find('"', pos) : npos;
  if (open == npos) return pos;
  const size_t close = line.find('"', open + 1);
  const size_t end = close == npos ? line.size() : close;
  SetMMText(out, line.substr(open + 1, end - open - 1));
  // The result is where the next field's search starts: for `"Ab" "Cd"` from 0 the quotes are at 0
  // and 3, the answer is 4, and the next call finds its quote at 5.
  return close == npos ? line.size() : close + 1;
}

// The first "[" from `pos` and the position of its matching "]" (npos when none).
size_t FindMatchingBracket(std::string_view line, size_t pos, size_t& open) {
  // Nesting is followed by depth: in "[[0 0][9 1]]" the bracket at 0 is matched at 11, since the
  // inner pairs only bring the depth from 2 back to 1.
  open = pos < line.size() ? line.find('[', pos) : npos;
  if (open == npos) return npos;
  int depth = 0;
  for (size_t i = open; i < line.size(); ++i) {
    if (line[i] == '[') ++depth;
    if (line[i] == ']' && --depth == 0) return i;
  }
  return npos;
}

void SkipBlanks(std::string_view line, size_t& pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
}

// Moves `pos` past the number on success; on failure it may still have moved past blanks and a
// plus sign.
std::optional<double> ReadReal(std::string_view line, size_t& pos) {
  SkipBlanks(line, pos);
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
  // hand.
  if (pos < line.size() && line[pos] == '+') ++pos;
  double value = 0;
  const auto [end, ec] = std::from_chars(line.data() + pos, line.data() + line.size(), value);
  // from_chars also reads "inf" and "nan" as valid numbers; the finite test turns them away before
  // they reach the record.
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  pos = static_cast<size_t>(end - line.data());
  return value;
}

// After the next "[" from `pos`: `n` reals separated by blanks; the matching "]"'s position when
// all were read, else npos.
size_t ReadBracketedNumbers(std::string_view line, size_t pos, int n, double* out) {
  size_t open = npos;
  const size_t close = FindMatchingBracket(line, pos, open);
  if (close == npos) return npos;
  // Cut at the closing bracket, so that no number is read from beyond it. The cut starts at 0,
  // which keeps positions the same as in the whole line.
  const std::string_view inside = line.substr(0, close);
  size_t p = open + 1;
  // Numbers after the first `n` are ignored. On failure `out` may already hold the leading ones,
  // so callers must test the result first.
  for (int i = 0; i < n; ++i) {
    const auto v = ReadReal(inside, p);
    if (!v) return npos;
    out[i] = *v;
  }
  return close;
}

// A real as the record holds it: within the range of its 32-bit field.
float RecordReal(double v) { return static_cast<float>(std::clamp(v, -3.0e38, 3.0e38)); }

// A design value as the record holds it: truncated, within a short.
int16_t DesignValue(double v) { return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); }

// The pairs of the outer bracket from `pos`, stopping at the first pair that does not read two
// reals; answers how many were read (one more than `room` when the map has more than room).
int ReadDesignMap(std::string_view line, size_t pos, MMMapPoint* points, int room) {
  size_t open = npos;
  const size_t close = FindMatchingBracket(line, pos, open);
  if (close == npos) return 0;
  const std::string_view inside = line.substr(0, close);
  size_t p = open + 1;
  int count = 0;
  // One pair past the room is still read and counted, but not stored. With room for 8, nine or
  // more pairs all answer 9, which is how callers notice the excess.
  while (count <= room) {
    double pair[2];
    const size_t end = ReadBracketedNumbers(inside, p, 2, pair);
    if (end == npos) break;
    if (count < room) points[count] = {DesignValue(pair[0]), RecordReal(pair[1])};
    ++count;
    // Continues behind the pair just read. In "[[0 0][1000 1]]" the pairs close at 5 and 13; the
    // third search starts at 14, the end of `inside`, finds nothing and leaves the count at 2.
    p = end + 1;
  }
  return count;
}

// Text after the digits is left alone, so "2 axes" reads as 2, the form in which MMSetupLogBody
// writes its counts.
std::optional<int64_t> LeadingInteger(std::string_view line, size_t& pos) {
  SkipBlanks(line, pos);
  if (pos < line.size() && line[pos] == '+') ++pos;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(line.data() + pos, line.data() + line.size(), value);
  if (ec != std::errc()) return std::nullopt;
  pos = static_cast<size_t>(end - line.data());
  return value;
}

bool ContainsFlagsKeyword(std::string_view line) {
  std::string upper(line);
  // toupper is defined only for values of an unsigned char, hence the cast for bytes above 127.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const bool word = std::any_of(upper.begin(), upper.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
  return word && upper.find("FLAGS") != std::string::npos;
}

// Raised inside the parser: the problem is in the log already.
struct Refused {};

// Writes straight into the caller's result, so that the log lines gathered before a Refused
// survive the throw.
class Parser {
 public:
  explicit Parser(std::span<const uint8_t> file, MMSetupRead& out) : lines_(file), out_(out) {}

  void Run() {
    MMSetup& s = out_.setup;
    s.format = 2;
    Line line = Next();
    // Both names may be missing and are then empty. A file without any usable line therefore
    // passes here and is refused at the prefix.
    const size_t after = ReadQuotedString(line.text, 0, s.font_name);
    ReadQuotedString(line.text, after, s.second_name);
    line = Next();
    ReadQuotedString(line.text, 0, s.prefix);
    const std::string_view prefix = MMTextView(s.prefix);
    // The test sees the prefix as stored: one cut to the text size has lost its final underscore
    // and is refused too.
    if (prefix.empty() || prefix.back() != '_') Refuse(line, "**** Bad prefix name above - should end with underscore ****\n");

    // Count keeps each number within its array's bounds, which the loops here and in
    // MMSetupLogBody rely on. The axis count must come first because masters and instances read
    // that many coordinates.
    s.axis_count = Count(1, kMMMaxAxes, "axes");
    for (int k = 0; k < s.axis_count; ++k) ReadAxis(s.axes[k]);

    s.master_count = Count(2, kMMMaxMasters, "masters");
    for (int i = 0; i < s.master_count; ++i) {
      line = Next();
      const size_t pos = ReadQuotedString(line.text, 0, s.masters[i].file_name);
      double design[kMMMaxAxes];
      // The search starts behind the file name's closing quote, so brackets within the name do not
      // matter.
      if (ReadBracketedNumbers(line.text, pos, s.axis_count, design) == npos) {
        Refuse(line, "**** Bad design coordinate values above ****\n");
      }
      for (int k = 0; k < s.axis_count; ++k) s.masters[i].design[k] = RecordReal(design[k]);
    }

    s.style_count = Count(0, kMMMaxStyles, "styles");
    for (int i = 0; i < s.style_count; ++i) ReadStyle(s.styles[i]);

    s.instance_count = Count(0, kMMMaxInstances, "primaries");
    for (int i = 0; i < s.instance_count; ++i) ReadInstance(s.instances[i]);

    bool too_long = false;
    // Calls the line reader directly instead of Next, since this line is optional: at the end of
    // the file it is empty, and an overlong one counts as no flags rather than as an error.
    const Line flags = lines_.Next(too_long);
    out_.matching_options = !too_long && ContainsFlagsKeyword(flags.text);
  }

 private:
  // Refuses overlong lines for all the required sections. The end of the file is not refused here
  // but passed on as an empty line, in which Count, for one, finds no number.
  Line Next() {
    bool too_long = false;
    const Line line = lines_.Next(too_long);
    if (too_long) Refuse(line, "**** Line above is longer than " + std::to_string(kMMSetupLineLimit) + " characters ****\n");
    return line;
  }

  // Never returns. The quoted line is cut to the line limit, so an overlong line cannot flood the
  // log.
  [[noreturn]] void Refuse(const Line& line, const std::string& message) {
    if (line.number > 0) {
      out_.log += "Line " + std::to_string(line.number) + ": " + std::string(line.text.substr(0, kMMSetupLineLimit)) + "\n";
    } else {
      out_.log += "At the end of the file:\n";
    }
    out_.log += message;
    throw Refused{};
  }

  int16_t Count(int low, int high, const char* what) {
    const Line line = Next();
    size_t pos = 0;
    const auto n = LeadingInteger(line.text, pos);
    if (!n || *n < low || *n > high) {
      Refuse(line, "**** The number of " + std::string(what) + " above must be " + std::to_string(low) + " to " +
                       std::to_string(high) + " ****\n");
    }
    return static_cast<int16_t>(*n);
  }

  void ReadAxis(MMAxis& axis) {
    const Line line = Next();
    size_t pos = ReadQuotedString(line.text, 0, axis.type);
    pos = ReadQuotedString(line.text, pos, axis.label);
    pos = ReadQuotedString(line.text, pos, axis.short_label);
    // The map is searched for behind the last label; `n` can be one more than the array holds, so
    // it has to be checked before it is used as an index.
    const int n = ReadDesignMap(line.text, pos, axis.points.data(), kMMMaxMapPoints);
    if (n > kMMMaxMapPoints) Refuse(line, "**** More than 8 design map points above ****\n");
    axis.point_count = static_cast<int16_t>(n);
    // Needs point_count set, as it gets only the axis. It also has to come before the ends are
    // read below: with `n` at 0, points[n - 1] would lie before the array.
    if (const std::string problem = DesignMapProblem(axis); !problem.empty()) {
      Refuse(line, "**** Bad design map above: " + problem + " ****\n");
    }
    axis.minimum = axis.points[0].design;
    axis.maximum = axis.points[n - 1].design;
    // Two points make a single straight segment; a third sets the flag, even if it lies on the
    // same line.
    axis.nonlinear = n > 2 ? 1 : 0;
    // Only a warning: reading goes on, and the log can hold text although the error stays 0.
    if (axis.points[n - 1].normalized != 1.0f) out_.log += "**** WARNING: final normalized coordinate for axis should be 1 ***\n";
  }

  void ReadStyle(MMStyle& style) {
    const Line line = Next();
    size_t pos = 0;
    int64_t v[3] = {};
    // A number that cannot be read counts as 0, so a line with just "12" gives 12, 0, 0. The casts
    // below keep the low byte: 300 becomes 44.
    for (int64_t& x : v) x = LeadingInteger(line.text, pos).value_or(0);
    style.code = static_cast<uint8_t>(v[0]);
    style.second = static_cast<uint8_t>(v[1]);
    style.axis = static_cast<int16_t>(static_cast<uint8_t>(v[2]));
    const int n = ReadDesignMap(line.text, pos, style.points.data(), 2);
    if (n > 2) Refuse(line, "**** More than 2 style points above ****\n");
    style.point_count = static_cast<int16_t>(n);
  }

  void ReadInstance(MMInstance& instance) {
    const MMSetup& s = out_.setup;
    const Line line = Next();
    const size_t pos = ReadQuotedString(line.text, 0, instance.name);
    double user[kMMMaxAxes];
    const size_t close = ReadBracketedNumbers(line.text, pos, s.axis_count, user);
    if (close == npos) Refuse(line, "**** Bad user coordinate values above ****\n");
    for (int k = 0; k < s.axis_count; ++k) {
      instance.user[k] = DesignValue(user[k]);
      // Maps the truncated value, not the one in the file, so that the stored user and normalised
      // coordinates belong together. The axes must have been read by then.
      instance.normalized[k] = MapDesignToNormalized(s.axes[k].points.data(), instance.user[k], s.axes[k].point_count);
    }
    // The bitmap file name is optional; without quotes behind the bracket it stays empty.
    ReadQuotedString(line.text, close + 1, instance.bitmap_file);
  }

  SetupLines lines_;
  MMSetupRead& out_;
};

// A value of the record written as the log's "%d": truncated, within an int.
std::string WholeNumber(double v) {
  // clamp lets a NaN through and casting one to int is undefined, so non-finite values become 0
  // first. 0.75 is written as "0", -3.9 as "-3".
  return std::to_string(static_cast<int>(std::clamp(std::isfinite(v) ? v : 0.0, -2147483648.0, 2147483647.0)));
}

std::string Join(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  return std::string(a) + (a.back() == '/' ? "" : "/") + std::string(b);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "fonts/a.txt" gives "fonts", a bare "a.txt" gives ".", and "/a.txt" keeps its slash, as an
  // empty folder would make the path relative.
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

bool FileExists(const std::string& path) {
  const FileRef file = NewMFile(path, nullptr);
  return MFileExists(*file);
}

// The font of the open document of `path`, or null.
ObjRef OpenFontOfFile(const std::string& path) {
  const ObjRef file = Retain(NewFileObject(NewMFile(path, nullptr)));
  const ObjRef document = FindOpenDocumentForFile(file, kNullObject);
  Release(file);
  return document != kNullObject ? TagObjectIfKnown(document, kTagFont) : kNullObject;
}

void Log(std::string_view text) {
  if (!fontio::LogFileIsOpen()) {
    // The empty handler swallows a failure to open the log, so that logging trouble does not stop
    // the caller's work.
    TryWithFrame([] { fontio::LogFileOpen(); }, [](int16_t, int32_t) {});
  }
  fontio::LogWrite(text);
}

}  // namespace

// After an error the setup holds whatever was read up to that point, so callers must look at
// `error` before using it.
MMSetupRead ParseMMSetup(std::span<const uint8_t> file) {
  MMSetupRead out;
  try {
    Parser(file, out).Run();
  } catch (const Refused&) {
    out.error = kErrMMSetupFile;
  }
  return out;
}

bool IsPlainMasterFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos;
}

std::string MMSetupLogOpening() {
  const std::string banner = fontio::LogText(kBanner);
  return "\n\n" + banner + fontio::LogText(">>>>>>>>MultiMaster setup data follows<<<<<<<<\n") + banner + "\n";
}

std::string MMSetupLogClosing() {
  const std::string banner = fontio::LogText(kBanner);
  return "\n\n" + banner + fontio::LogText(">>>>>>>>>>MultiMaster setup complete<<<<<<<<<<\n") + banner + "\n";
}

std::string MMSetupLogBody(const MMSetup& s) {
  std::string out;
  const auto quoted = [](const MMText& t) { return '"' + std::string(MMTextView(t)) + '"'; };
  out += quoted(s.font_name) + "\n" + quoted(s.prefix) + "\n";
  out += std::to_string(s.axis_count) + " axes\n";
  for (int k = 0; k < s.axis_count; ++k) {
    const MMAxis& a = s.axes[k];
    // Only the ends of the design map are written: an axis from 200 to 900 gives "[[200 0][900
    // 1]]", and points in between are dropped.
    out += quoted(a.type) + " " + quoted(a.label) + " " + quoted(a.short_label) + " [[" + std::to_string(a.minimum) + " 0][" +
           std::to_string(a.maximum) + " 1]]\n";
  }
  out += std::to_string(s.master_count) + " masters\n";
  for (int i = 0; i < s.master_count; ++i) {
    out += quoted(s.masters[i].file_name) + " [";
    for (int k = 0; k < s.axis_count; ++k) out += (k > 0 ? " " : "") + WholeNumber(s.masters[i].design[k]);
    out += "]\n";
  }
  out += std::to_string(s.style_count) + " styles\n";
  for (int i = 0; i < s.style_count; ++i) {
    const MMStyle& st = s.styles[i];
    out += std::to_string(st.code) + " " + std::to_string(st.second) + " " + std::to_string(st.axis) + " [[" +
           std::to_string(st.points[0].design) + " " + WholeNumber(st.points[0].normalized) + "]]\n";
  }
  out += std::to_string(s.instance_count) + " primaries\n";
  for (int i = 0; i < s.instance_count; ++i) {
    out += quoted(s.instances[i].name) + " [";
    for (int k = 0; k < s.axis_count; ++k) out += (k > 0 ? " " : "") + std::to_string(s.instances[i].user[k]);
    out += "]\n";
  }
  return out;
}

ObjRef ReadMMSetupFile(const std::string& path, bool& matching_options, const MasterFileOpener& open) {
  std::vector<uint8_t> bytes;
  bytes::ReadError why;
  // Raised before the cleanup block is entered, as no object is held and the log is not yet in
  // use. Cause 2 keeps its number; other causes become 5.
  if (!bytes::ReadWholeFile(path, &bytes, kSetupFileLimit, &why)) Failure(static_cast<int16_t>(why.cause == 2 ? 2 : 5), 0);
  ObjRef masters = kNullObject;
  ObjRef mm = kNullObject;
  WithCleanupOnFailure(
      [&] {
        Log(MMSetupLogOpening());
        MMSetupRead read = ParseMMSetup(bytes);
        // Logged before the failure is raised, so that the line naming the problem reaches the
        // log.
        if (!read.log.empty()) Log(read.log);
        if (read.error != 0) Failure(read.error, 0);
        const std::string folder = FolderOf(path);
        masters = Retain(NewMList(kClassMList, 0));
        for (int i = 0; i < read.setup.master_count; ++i) {
          const std::string name(MMTextView(read.setup.masters[i].file_name));
          if (!IsPlainMasterFileName(name)) {
            Log("**** Master file \"" + name + "\" must name a file in the setup file's folder ****\n");
            Failure(kErrMMSetupFile, 0);
          }
          std::string master = Join(folder, name);
          // The suffix is a fallback: "Light" is tried as it stands and becomes "Light.qlm" only
          // if no such file exists. Whether that one exists is left to the opener.
          if (!FileExists(master)) master += ".qlm";
          ObjRef font = OpenFontOfFile(master);
          if (font == kNullObject) font = open(master);
          if (font == kNullObject) Failure(2, 0);
          MListInsLast(masters, font);
          // Instance i's optional bitmap file goes into master i, from the same folder.
          const std::string bitmaps(i < read.setup.instance_count ? MMTextView(read.setup.instances[i].bitmap_file) : "");
          if (!bitmaps.empty()) {
            const ObjRef document = TagObjectIfKnown(font, kTagDocument);
            // The import runs only for a plain name and a font with a document. Failing here is
            // merely logged, and the remaining masters are still processed.
            if (!IsPlainMasterFileName(bitmaps) || document == kNullObject ||
                !ImportBitmapsFromFile(document, Join(folder, bitmaps))) {
              Log("Unable to read in optional bitmap file\n");
            }
          }
        }
        const int32_t options = read.matching_options ? (kMMInsertPoints | kMMCorrectDirections) : 0;
        mm = NewMultiMaster(masters, read.setup, options);
        // Done after the loop has a font for each master, so a master that fails to open leaves no
        // document pointing to a half-made set.
        AttachMultiMaster(mm);
        matching_options = read.matching_options;
        Log(MMSetupLogClosing());
        Release(masters);
        // The new object holds its own reference to the list. Clearing the variable keeps the
        // cleanup from releasing the list twice if a later step fails.
        masters = kNullObject;
        fontio::LogFileClose();
      },
      [&] {
        if (masters != kNullObject) Release(masters);
        fontio::LogFileClose();
      });
  return mm;
}

}  // namespace generate
