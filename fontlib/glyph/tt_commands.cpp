/*
 * Converts a hinting program between its stored bytes and a list of command objects, and searches
 * and filters that list. DecodeProgram reads a count, asks CreateCommand for an object per code,
 * fills and shifts its parameters and appends it; EncodeProgram writes the same layout back. The
 * kinds table decides how many parameters a code has and how many of them are point indexes. The
 * list holds plain owning pointers, so each removal here deletes the object as well as dropping
 * its entry.
 */
#include "fontlib/glyph/tt_commands.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fontlib/glyph/glyph.h"
#include "fontlib/outline/byte_buffer.h"

namespace fontlib {

// The position in this array is the code, so entries can't be reordered. "rgh" and "rgv" occur
// twice, at 11 and 12 and again at 16 and 17.
const char* const TTH_COMMAND_MNEMONICS[kTthMnemonicCount] = {
    "null", "at",  "ab",  "slh", "slv", "dlh", "dlv", "ah",  "av",  "pgh", "pgv", "rgh",
    "rgv",  "ih",  "iv",  "pgxy", "rgh", "rgv", "rih", "riv", "mdh", "mdv", "dh",  "dv"};

namespace {

constexpr uint8_t kFirstNumberByte = 32;  // bytes below start a command code

}  // namespace

int32_t FindTthMnemonic(const char* word) {
  if (word == nullptr) return -1;
  for (int32_t i = 0; i < kTthMnemonicCount; ++i) {
    // The scan stops at the first match, so "rgh" gives 11 and never 16.
    if (std::strcmp(word, TTH_COMMAND_MNEMONICS[i]) == 0) return i;
  }
  return -1;
}

bool LookUpTthKind(int32_t code, TthKindInfo* info) {
  // Each table row expands to one case label, so two rows with the same code would not compile. On
  // false, *info is left as it was.
  switch (code) {
#define TTH_KIND(c, name, count, points, stem, horizontal) \
  case c:                                                  \
    *info = TthKindInfo{count, points, stem, horizontal};  \
    return true;
#include "fontlib/glyph/tt_command_kinds.def"
#undef TTH_KIND
    default:
      return false;
  }
}

int32_t ShiftedPointParameter(int32_t value, int32_t offset) {
  // The sum is formed in 64 bits because signed 32-bit overflow is undefined; INT32_MAX plus 1
  // comes out as INT32_MAX.
  int64_t sum = static_cast<int64_t>(value) + offset;
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(sum);
}

int32_t TTH_COMMAND::PointParameterCount() const {
  TthKindInfo info;
  // info has no initial values, so it may be read only after a successful lookup.
  return LookUpTthKind(code, &info) ? info.pointParameters : 0;
}

void TTH_EMPTY_COMMAND::ShiftPoints(int32_t offset) {
  // Only the leading point parameters move; those after them are not point indexes and keep their
  // values.
  for (int32_t i = 0; i < pointParameterCount && i < kTthMaxParameters; ++i) {
    parameters[i] = ShiftedPointParameter(parameters[i], offset);
  }
}

TTH_BASIC_INTERPRETER::~TTH_BASIC_INTERPRETER() { ClearProgram(); }

TTH_COMMAND* TTH_BASIC_INTERPRETER::CreateCommand(int32_t code) {
  TthKindInfo info;
  // The null result is how DecodeProgram learns that a code makes no command.
  if (!LookUpTthKind(code, &info)) return nullptr;
  auto* command = new TTH_EMPTY_COMMAND();
  command->Init(static_cast<uint16_t>(code), info.parameterCount);
  command->pointParameterCount = info.pointParameters;
  command->stemParameter = info.stemParameter;
  return command;
}

void TTH_BASIC_INTERPRETER::AppendCommand(TTH_COMMAND* command) {
  if (command == nullptr) return;
  if (commands.count == commands.capacity) commands.Reserve(commands.count * 2);  // amortised growth
  commands.Append(&command, 1);
}

void TTH_BASIC_INTERPRETER::DeleteCommand(int32_t i) {
  if (i < 0 || i >= commands.count) return;
  // The object is deleted while its pointer is still in the list; after Remove the index would
  // name another command.
  delete commands.data[i];
  commands.Remove(i, 1, false);
}

void TTH_BASIC_INTERPRETER::ClearProgram() {
  for (int32_t i = 0; i < commands.count; ++i) delete commands.data[i];
  commands.Clear();
}

uint8_t* TTH_BASIC_INTERPRETER::EncodeProgram(int32_t* length) const {
  *length = 0;
  // An empty program is stored as no block at all, not as a block with count 0.
  if (commands.count == 0) return nullptr;
  ByteBuffer out;
  // A starting size only: 10 commands ask for 274 bytes, and the buffer may grow past that. The
  // product is taken in 64 bits so that a huge count reaches the cap below instead of overflowing.
  int64_t initial = static_cast<int64_t>(commands.count) * 21 + 64;
  out.Allocate(initial > INT32_MAX / 2 ? INT32_MAX / 2 : static_cast<int32_t>(initial));
  out.SetGrowing(true);
  out.PutNumber(commands.count);
  for (int32_t i = 0; i < commands.count; ++i) {
    const TTH_COMMAND* c = commands.data[i];
    out.PutByte(static_cast<uint8_t>(c->code));
    for (int32_t j = 0; j < c->parameterCount && j < kTthMaxParameters; ++j) out.PutNumber(c->parameters[j]);
  }
  out.PutNumber(0);
  out.PutNumber(originX);
  out.PutNumber(originY);
  // *length is still 0 on both failure returns, so callers see the same result as for an empty
  // program.
  if (out.IsOverrun() || out.GetSize() <= 0) return nullptr;
  auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(out.GetSize())));
  if (block == nullptr) return nullptr;
  std::memcpy(block, out.Start(), static_cast<size_t>(out.GetSize()));
  *length = out.GetSize();
  return block;
}

void TTH_BASIC_INTERPRETER::DecodeProgram(const uint8_t* data, int32_t length, int32_t pointOffset) {
  if (data == nullptr || length <= 0) return;
  ByteBuffer in;
  in.Attach(data, length);
  // Looks at the next byte without consuming it. A byte of 32 or more starts a number; a smaller
  // one is the next command's code or the terminator.
  auto nextIsNumber = [&in] { return !in.AtEnd() && in.Start()[in.GetSize()] >= kFirstNumberByte; };
  const std::optional<int32_t> count = in.GetNumber();
  // Every step reads at least one byte, so the steps past the end of the data would only
  // meet code 0, which makes no command.
  for (int32_t n = 0; count && n < *count && !in.AtEnd(); ++n) {
    const int32_t code = in.GetByte();
    // Held by a unique_ptr so that the early return for a damaged parameter frees the unfinished
    // command.
    std::unique_ptr<TTH_COMMAND> command(CreateCommand(code));
    // An unknown code uses up its byte and one step of the count.
    if (command == nullptr) continue;
    // Parameters start at 0, so a list that ends early leaves the rest at 0: two numbers followed
    // by byte 7 set parameters 0 and 1 only.
    for (int32_t j = 0; j < command->parameterCount && j < kTthMaxParameters; ++j) {
      if (!nextIsNumber()) {
        // An interpolation stored without its rounding is not rounded.
        if (code == kTthINTERPOLATEH || code == kTthINTERPOLATEV) command->parameters[j] = -1;
        break;
      }
      const std::optional<int32_t> parameter = in.GetNumber();
      if (!parameter) {
        // A parameter cut short by the end of the data: the program is damaged there, and
        // the command is not taken.
        return;
      }
      command->parameters[j] = *parameter;
    }
    // Shifting waits until the parameters are read. With pointOffset 10, a stored point 4 becomes
    // 14, which lets one glyph's program be appended behind another's points.
    command->ShiftPoints(pointOffset);
    AppendCommand(command.release());
  }
  if (!in.AtEnd()) {
    static_cast<void>(in.GetNumber());  // the terminator
    // A stored origin follows. Programs are always built with origin (0, 0), so a stored one
    // is not taken over.
    if (!in.AtEnd()) originX = originY = 0;
  }
}

void TTH_BASIC_INTERPRETER::LoadProgram(const GLYPH* glyph) {
  if (glyph == nullptr) return;
  // DecodeProgram appends, so the old commands must go first. A glyph without stored instructions
  // therefore ends with an empty program.
  ClearProgram();
  DecodeProgram(glyph->ttInstructions, glyph->ttInstructionCount, 0);
}

int32_t TTH_BASIC_INTERPRETER::FindAlign(int horizontal, int32_t point) const {
  for (int32_t i = 0; i < commands.count; ++i) {
    const TTH_COMMAND* c = commands.data[i];
    // Tests codes rather than IsHorizontal, so it also works on generic commands, which answer 0
    // for both axes. Vertical alignment has three codes, horizontal one.
    bool kind = horizontal ? c->code == kTthALIGNH
                           : (c->code == kTthALIGNV || c->code == kTthALIGNTOP || c->code == kTthALIGNBOTTOM);
    if (kind && c->parameters[0] == point) return i;
  }
  return -1;
}

int32_t TTH_BASIC_INTERPRETER::FindDeltaExact(int32_t code, int32_t point, int32_t first, int32_t last) const {
  for (int32_t i = 0; i < commands.count; ++i) {
    const TTH_COMMAND* c = commands.data[i];
    // Parameter 1 is not compared, so a delta matches on code, point and range whatever it holds
    // there.
    if (c->code == code && c->parameters[0] == point && c->parameters[2] == first && c->parameters[3] == last) {
      return i;
    }
  }
  return -1;
}

int32_t TTH_BASIC_INTERPRETER::FindOtherUser(int horizontal, int32_t skipped, int32_t point) const {
  for (int32_t i = 0; i < commands.count; ++i) {
    const TTH_COMMAND* c = commands.data[i];
    // The axis is compared as an int, so horizontal has to be exactly the value IsHorizontal
    // returns. Pass a command's own index as skipped to ask whether another one uses the point, or
    // -1 to skip none. Generic commands report no points and are not found.
    if (i != skipped && c->IsHorizontal() == horizontal && c->UsesPoint(point)) return i;
  }
  return -1;
}

int32_t TTH_BASIC_INTERPRETER::FindOtherMover(int horizontal, int32_t skipped, int32_t point) const {
  for (int32_t i = 0; i < commands.count; ++i) {
    const TTH_COMMAND* c = commands.data[i];
    // Same search as FindOtherUser, but only for commands that move the point, not those that
    // merely refer to it.
    if (i != skipped && c->IsHorizontal() == horizontal && c->MovesPoint(point)) return i;
  }
  return -1;
}

template <typename Drop>
void TTH_BASIC_INTERPRETER::DeleteWhere(Drop drop) {
  // Compacts in place and keeps the order. kept never passes i, so no unread pointer is
  // overwritten. Dropping B and D from A B C D leaves A C in front with kept at 2, and Remove then
  // cuts the last two entries, whose pointers are stale or already moved.
  int32_t kept = 0;
  for (int32_t i = 0; i < commands.count; ++i) {
    TTH_COMMAND* c = commands.data[i];
    if (drop(*c)) {
      delete c;
    } else {
      commands.data[kept++] = c;
    }
  }
  commands.Remove(kept, commands.count - kept, false);
}

void TTH_BASIC_INTERPRETER::DeleteDeltas() {
  DeleteWhere([](const TTH_COMMAND& c) { return IsTthDelta(c.code); });
}

void TTH_BASIC_INTERPRETER::DeleteFinalDeltas() {
  DeleteWhere([](const TTH_COMMAND& c) { return c.code == kTthFINALDELTAH || c.code == kTthFINALDELTAV; });
}

void TTH_BASIC_INTERPRETER::DeleteAxis(int horizontal) {
  // Generic commands answer 0 to IsHorizontal, so DeleteAxis(0) removes them too.
  DeleteWhere([horizontal](const TTH_COMMAND& c) { return c.IsHorizontal() == horizontal; });
}

int TTH_BASIC_INTERPRETER::HasVerticalDelta() const {
  for (int32_t i = 0; i < commands.count; ++i) {
    int32_t code = commands.data[i]->code;
    if (code == kTthMIDDLEDELTAV || code == kTthFINALDELTAV) return 1;
  }
  return 0;
}

int TTH_BASIC_INTERPRETER::HasVerticalCommand() const {
  for (int32_t i = 0; i < commands.count; ++i) {
    // Relies on IsVertical, so a program made only of generic commands gives 0, while
    // HasVerticalDelta reads codes and still works on them.
    if (commands.data[i]->IsVertical()) return 1;
  }
  return 0;
}

}  // namespace fontlib
