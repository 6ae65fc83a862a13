#include "fontlib/glyph/tt_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace fontlib {
namespace {

// A generic command of the code with the given parameters.
TTH_COMMAND* Make(TTH_BASIC_INTERPRETER& program, int32_t code, std::vector<int32_t> values) {
  TTH_COMMAND* c = program.CreateCommand(code);
  for (size_t j = 0; j < values.size(); ++j) c->parameters[j] = values[j];
  program.AppendCommand(c);
  return c;
}

std::vector<uint8_t> Encode(const TTH_BASIC_INTERPRETER& program) {
  int32_t length = 0;
  uint8_t* block = program.EncodeProgram(&length);
  std::vector<uint8_t> bytes(block, block + length);
  std::free(block);
  return bytes;
}

std::vector<int32_t> Parameters(const TTH_COMMAND* c) {
  return std::vector<int32_t>(c->parameters, c->parameters + c->parameterCount);
}

TEST(HintingCommands, EncodesCountCodesParametersTerminatorAndOrigin) {
  TTH_BASIC_INTERPRETER empty;
  int32_t length = 7;
  EXPECT_EQ(empty.EncodeProgram(&length), nullptr);
  EXPECT_EQ(length, 0);

  TTH_BASIC_INTERPRETER program;
  Make(program, 1, {5, 1});
  EXPECT_EQ(Encode(program), (std::vector<uint8_t>{140, 1, 144, 140, 139, 139, 139}));
}

TEST(HintingCommands, NumbersTakeOneTwoOrFiveBytes) {
  struct Case {
    int32_t value;
    std::vector<uint8_t> bytes;
  } cases[] = {{0, {139}},           {107, {246}},      {-107, {32}},    {108, {247, 0}},
               {200, {247, 92}},     {-200, {251, 92}}, {1131, {250, 255}}, {-1131, {254, 255}},
               {5000, {255, 0, 0, 19, 136}}, {-1, {138}}};
  for (const Case& c : cases) {
    TTH_BASIC_INTERPRETER program;
    Make(program, 8, {c.value, 0});  // ALIGNV: the point parameter carries the value
    std::vector<uint8_t> expected{140, 8};
    expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
    expected.insert(expected.end(), {139, 139, 139, 139});
    EXPECT_EQ(Encode(program), expected) << c.value;
    TTH_BASIC_INTERPRETER back;
    std::vector<uint8_t> bytes = Encode(program);
    back.DecodeProgram(bytes.data(), static_cast<int32_t>(bytes.size()), 0);
    ASSERT_EQ(back.CommandCount(), 1);
    EXPECT_EQ(back.Command(0)->parameters[0], c.value);
  }
}

TEST(HintingCommands, PointOffsetRaisesOnlyPointParameters) {
  TTH_BASIC_INTERPRETER program;
  Make(program, 4, {3, 7, 2, 0});     // SINGLELINKV
  Make(program, 13, {1, 2, 3, 0});    // INTERPOLATEH
  Make(program, 21, {4, 8, 12, 14});  // MIDDLEDELTAV
  Make(program, 2, {6, 1});           // ALIGNBOTTOM: the zone is no point
  std::vector<uint8_t> bytes = Encode(program);
  TTH_BASIC_INTERPRETER shifted;
  shifted.DecodeProgram(bytes.data(), static_cast<int32_t>(bytes.size()), 10);
  ASSERT_EQ(shifted.CommandCount(), 4);
  EXPECT_EQ(Parameters(shifted.Command(0)), (std::vector<int32_t>{13, 17, 2, 0}));
  EXPECT_EQ(Parameters(shifted.Command(1)), (std::vector<int32_t>{11, 12, 13, 0}));
  EXPECT_EQ(Parameters(shifted.Command(2)), (std::vector<int32_t>{14, 8, 12, 14}));
  EXPECT_EQ(Parameters(shifted.Command(3)), (std::vector<int32_t>{16, 1}));
  // Decoding appends: the same block again doubles the program.
  shifted.DecodeProgram(bytes.data(), static_cast<int32_t>(bytes.size()), 0);
  EXPECT_EQ(shifted.CommandCount(), 8);
}

TEST(HintingCommands, ShortAndUnknownCommandsDecodeLeniently) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<std::vector<int32_t>> commands;  // code, then the parameters
  } cases[] = {
      {"interpolation without rounding", {141, 13, 140, 141, 142, 14, 141, 142, 143}, {{13, 1, 2, 3, -1}, {14, 2, 3, 4, -1}}},
      {"single link of three", {141, 3, 140, 141, 142, 7, 140, 139}, {{3, 1, 2, 3, 0}, {7, 1, 0}}},
      {"a code without a kind counts", {141, 9, 1, 144, 140}, {{1, 5, 1}}},
      {"count 0", {139}, {}},
      {"count beyond the data", {255, 127, 255, 255, 255, 7, 140}, {{7, 1, 0}}},
      // A parameter cut short by the end is damage: its command is not taken, those before stay.
      {"truncated number", {140, 7, 255, 0}, {}},
      {"truncated after a whole command", {141, 7, 140, 139, 7, 247}, {{7, 1, 0}}},
  };
  for (const Case& c : cases) {
    TTH_BASIC_INTERPRETER program;
    program.originX = 3;
    program.DecodeProgram(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), 0);
    ASSERT_EQ(program.CommandCount(), static_cast<int32_t>(c.commands.size())) << c.what;
    for (size_t i = 0; i < c.commands.size(); ++i) {
      std::vector<int32_t> got{program.Command(static_cast<int32_t>(i))->code};
      std::vector<int32_t> p = Parameters(program.Command(static_cast<int32_t>(i)));
      got.insert(got.end(), p.begin(), p.end());
      EXPECT_EQ(got, c.commands[i]) << c.what;
    }
    EXPECT_EQ(program.originX, 3) << c.what;  // no origin in these blocks
  }
  TTH_BASIC_INTERPRETER stored;  // an origin read from the bytes is not taken over
  stored.originX = 3;
  const uint8_t withOrigin[] = {140, 7, 140, 139, 139, 150, 160};
  stored.DecodeProgram(withOrigin, sizeof withOrigin, 0);
  EXPECT_EQ(stored.originX, 0);
  EXPECT_EQ(stored.originY, 0);
}

TEST(HintingCommands, GenericFactoryFollowsTheKindsTable) {
  TTH_BASIC_INTERPRETER program;
  struct Case {
    int32_t code, count, points, stem;
  } cases[] = {{1, 2, 1, -1}, {2, 2, 1, -1}, {3, 4, 2, 2},   {4, 4, 2, 2},   {5, 3, 2, 2},
               {6, 3, 2, 2},  {7, 2, 1, -1}, {8, 2, 1, -1},  {13, 4, 3, -1}, {14, 4, 3, -1},
               {20, 4, 1, -1}, {21, 4, 1, -1}, {22, 4, 1, -1}, {23, 4, 1, -1}};
  for (const Case& c : cases) {
    TTH_COMMAND* command = program.CreateCommand(c.code);
    ASSERT_NE(command, nullptr) << c.code;
    auto* generic = static_cast<TTH_EMPTY_COMMAND*>(command);
    EXPECT_EQ(generic->parameterCount, c.count) << c.code;
    EXPECT_EQ(generic->pointParameterCount, c.points) << c.code;
    EXPECT_EQ(generic->stemParameter, c.stem) << c.code;
    EXPECT_EQ(generic->IsHorizontal() + generic->IsVertical(), 0);
    delete command;
  }
  for (int32_t code : {0, 9, 10, 11, 12, 15, 16, 17, 18, 19, 24, 255}) EXPECT_EQ(program.CreateCommand(code), nullptr) << code;
  EXPECT_EQ(FindTthMnemonic("rgh"), 11);  // the first of the two
  EXPECT_EQ(FindTthMnemonic("dv"), 23);
  EXPECT_EQ(FindTthMnemonic("DV"), -1);
}

}  // namespace
}  // namespace fontlib
