#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"

namespace {

TEST(MessageTable, HoldsEveryNumberOnceWithDistinctNames) {
  std::set<std::string> names;
  for (uint32_t m = 0; m < uint32_t(kMessageCount); ++m) {
    const std::string name(MessageNameView(m));
    EXPECT_FALSE(name.empty()) << m;
    EXPECT_TRUE(names.insert(name).second) << "duplicate name " << name;
    EXPECT_EQ(MessageIndex(name), int32_t(m)) << name;
  }
  EXPECT_EQ(names.size(), 1269u);
  EXPECT_TRUE(MessageNameView(1269).empty());
  EXPECT_EQ(MessageIndex("NoSuchMessage"), -1);
  EXPECT_EQ(MessageIndex("clone"), -1);
}

TEST(MessageTable, NumbersOfWellKnownMessages) {
  struct Case {
    uint32_t number;
    const char* name;
  };
  const Case cases[] = {
      {0, "Clone"},           {7, "_Compare"},          {8, "ReadObject"},
      {28, "SetSortRoutines"}, {35, "PsOpLength"},       {36, "TagDictChanged"},
      {49, "TagDictRemove"},  {56, "PsOpForAll"},       {74, "OLDictSearch"},
      {139, "MListAdd"},      {154, "MListPerformEach"}, {169, "FindMName"},
      {173, "MStreamClose"},  {179, "MStreamWrite"},    {202, "NewFilter"},
      {224, "FilerWrite"},    {225, "NewMMenu"},        {237, "MMenuInsertItem"},
      {273, "MAppNotify"},    {275, "MAppRun"},         {300, "NewMView"},
      {308, "MViewGetSubviews"}, {329, "MViewSetDrawOrigin"}, {331, "MViewSetFrame"},
      {392, "_MWinGetWindowHandle"}, {400, "MWinClose"}, {420, "NewDocMan"},
      {426, "DMPerformCommand"}, {429, "DMGetCmdStack"}, {430, "NewCommandStack"},
      {431, "CmdStkClear"},   {432, "CmdStkGetRedoCmd"}, {433, "CmdStkGetUndoCmd"},
      {436, "CmdStkStatus"},  {441, "DoIt"},            {443, "NewTool"},
      {451, "BBRequestAdd"},  {452, "BBRequestRemove"}, {461, "AAPeekFact"},
      {462, "AAPopBB"},       {465, "AAPushBB"},        {484, "FindMCursorNamed"},
      {498, "MCtrlSetTarget"}, {508, "MCtrlSetFlag"},   {509, "MCtrlTestFlag"},
      {537, "NewXform"},      {539, "XformGetMatrix"},  {541, "Transform"},
      {549, "PsOpGet"},       {550, "PsOpPut"},         {552, "PsOpPutMakeRoom"},
      {553, "PsOpArray"},     {554, "PsOpLast"},        {555, "NewShared"},
      {559, "MRADeleteFirst"}, {562, "LLHashKey"},      {563, "LOHashKey"},
      {565, "NewFont"},       {572, "FontReencodeDict"}, {574, "NewChar"},
      {592, "GenerateFont"},  {593, "CanRead"},         {595, "FontRead"},
      {597, "FontWrite"},     {605, "FMStreamRead"},    {608, "CharToGlyph"},
      {613, "GetGlyphPoint"}, {619, "WriteInstructions"}, {650, "GetCharVectors"},
      {657, "HintsInOrder"},  {660, "SameHint"},        {675, "GetFlags"},
      {683, "DMDictGet"},     {699, "DMReleaseRefs"},   {700, "NewBBLib"},
      {703, "BLGetBB"},       {719, "GLAdd"},           {728, "GLVCount"},
      {737, "CountBytes"},    {742, "NewDoc"},          {751, "QlmDocReplaceFont"},
      {755, "XNumAdd"},       {758, "XNumSub"},         {759, "NewMReal"},
      {766, "XNumGetReal"},   {771, "NewXInteger"},     {773, "NewSides"},
      {778, "SetMPoint"},     {783, "NewXLiteral"},     {805, "XExecPrim"},
      {819, "MGPrim"},        {821, "EPSPrim"},         {823, "ZTAdd"},
      {832, "TestAllBits"},   {833, "DoAbout"},         {858, "AppendRecent"},
      {863, "EachWindow"},    {879, "GetUserFlags"},    {881, "ViewDoCharCommand"},
      {947, "FontWinDoc"},    {949, "GetSetFont"},      {966, "BBReceiver"},
      {988, "SetClockInfo"},  {990, "SetInfoVisible"},  {1029, "BMWinGetBMView"},
      {1034, "GetPointSize"}, {1037, "DoRecalcButton"}, {1107, "PathForAll"},
      {1115, "IsClockwise"},  {1132, "PathCleanup"},    {1149, "IsOnCurve"},
      {1159, "Curveto"},      {1160, "Quadto"},         {1163, "NewCharComp"},
      {1169, "GetFirstPair"}, {1177, "PairRemove"},     {1192, "MDCDictChanged"},
      {1194, "MDCPut"},       {1202, "TDCPutObj"},      {1210, "ToolDeselect"},
      {1223, "ToolSetFlags"}, {1224, "KnifeConstrain"}, {1225, "ToolCalcMatrix"},
      {1226, "ShapePath"},    {1227, "ShapeConstrain"},
      {1243, "NewLayer"},     {1246, "LayerReceiver"},  {1249, "LVSetLayerFlags"},
      {1257, "NewMetricEqu"}, {1264, "MEItemSimplify"}, {1265, "_FontOpen"},
      {1266, "NewMultiMaster"}, {1268, "MultiMasterOutputBLND"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageNameView(c.number), c.name) << c.number;
  }
  EXPECT_EQ(kMsgTDCPutObj, 1202u);
  EXPECT_EQ(kMsgMultiMasterOutputBLND, 1268u);
}

TEST(MessageTable, MessageNameCopiesIntoTheBufferAndCuts) {
  char buffer[8] = "xxxxxxx";
  MessageName(1269, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "xxxxxxx");
  MessageName(kMsgClone, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Clone");
  MessageName(kMsgMultiMasterOutputBLND, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "MultiMa");
}

// Messages are numbered class by class: a class either introduces the run of numbers just
// above every earlier class's highest, or introduces none; the runs cover every message.
TEST(MessageTable, ClassesIntroduceConsecutiveRuns) {
  uint32_t highest_so_far = 0;
  uint32_t introduced = 0;
  for (int c = 0; c < kClassCount; ++c) {
    const ClassInfo& info = ClassInfoOf(ClassId(c));
    if (c == 0) {
      introduced = info.highest_message + 1;
    } else if (info.highest_message > highest_so_far) {
      introduced += info.highest_message - highest_so_far;
    }
    highest_so_far = std::max(highest_so_far, info.highest_message);
  }
  EXPECT_EQ(introduced, uint32_t(kMessageCount));
  EXPECT_EQ(highest_so_far, 1268u);
  EXPECT_EQ(ClassInfoOf(kClassmultmast).highest_message, 1268u);
  EXPECT_EQ(ClassInfoOf(kClassObject).highest_message, 7u);
  EXPECT_EQ(ClassInfoOf(kClassAtom).highest_message, 16u);
  EXPECT_EQ(ClassInfoOf(kClassArray).highest_message, 28u);
  EXPECT_EQ(ClassInfoOf(kClassDict).highest_message, 35u);
  EXPECT_EQ(ClassInfoOf(kClassTagDict).highest_message, 49u);
  EXPECT_EQ(ClassInfoOf(kClassMStream).highest_message, 179u);
  EXPECT_EQ(ClassInfoOf(kClassQlmDoc).highest_message, 751u);
  EXPECT_EQ(ClassInfoOf(kClassCubicPath).highest_message, 1162u);
  // A class that introduces no message keeps room for every message numbered before it,
  // so it can answer messages of unrelated classes (QuadPath answers Quadto).
  EXPECT_GE(ClassInfoOf(kClassQuadPath).highest_message, uint32_t(kMsgQuadto));
  EXPECT_GE(ClassInfoOf(kClassOidArray).highest_message, uint32_t(kMsgTransform));
}

TEST(MessageTable, StreamMessagesAreEmptyInTheAbstractStream) {
  for (MessageId m = kMsgMStreamClose; m <= kMsgMStreamWrite; ++m) {
    EXPECT_EQ(MethodEntry(kClassMStream, m), &EmptyMethod) << m;
    EXPECT_FALSE(ClassRespondsTo(kClassMFileStream, m)) << m;
  }
}

// A font is read on its own thread while the main thread sends too: after each definition
// the first sends of both threads find the tables waiting and complete them at the same time.
// Both find every method, and neither upsets the other's tables.
TEST(MethodTables, TwoThreadsCompletingTheTablesAtOnceBothFindTheMethods) {
  const Method saved = LookupMethod(kClassULArray, kMsgAtomGetSize);
  const Method answer = [](uint32_t, MessageArgs) -> intptr_t { return 7; };
  for (int round = 0; round < 200; ++round) {
    DefineMethod(kClassULArray, kMsgAtomGetSize, round % 2 ? answer : saved);
    std::atomic<int> ready{0};
    const auto sends = [&](int* wrong) {
      ++ready;
      while (ready.load() < 2) {
      }
      const bool found = MethodEntry(kClassULArray, kMsgAtomGetSize) == (round % 2 ? answer : saved);
      *wrong += found ? 0 : 1;
    };
    int wrong_here = 0, wrong_there = 0;
    std::thread other([&] { sends(&wrong_there); });
    sends(&wrong_here);
    other.join();
    ASSERT_EQ(wrong_here + wrong_there, 0) << "round " << round;
  }
  DefineMethod(kClassULArray, kMsgAtomGetSize, saved);
}

}  // namespace
