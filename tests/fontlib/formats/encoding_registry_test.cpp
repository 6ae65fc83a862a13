#include "fontlib/formats/encoding_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fontlib {
namespace {

class RecordingEncodings : public EncodingReceiver {
 public:
  std::vector<std::string> events;
  int32_t names = 0, emptyNames = 0;
  void BeginGroup() override { events.push_back("group"); }
  void BeginEncoding(const char* name, int32_t id, int32_t count, int32_t, int32_t) override {
    events.push_back(std::string(name) + " " + std::to_string(id) + " " + std::to_string(count));
  }
  void AddGlyphName(const char* name) override {
    ++names;
    if (name[0] == 0) ++emptyNames;
  }
  void EndEncoding() override {}
};

std::string EncodingFile(int id, const char* name, const char* group, int glyphs) {
  std::string text = "%%ZENTRAK ENCODING: " + std::to_string(id) + "; " + name + "\n%%GROUP: " + group + "\n";
  for (int i = 0; i < glyphs; ++i) text += "g" + std::to_string(i) + " " + std::to_string(i) + "\n";
  return text;
}

TEST(EncodingRegistry, NamedGroupsComeFirstAndAreConsumed) {
  auto store = std::make_unique<EncodingCatalog>();
  store->AddEncodingText(EncodingFile(40, "Zed", "Adobe", 10));
  store->AddEncodingText(EncodingFile(41, "Alpha", "Adobe", 10));
  store->AddEncodingText(EncodingFile(42, "Latin", "OpenType", 200));
  store->AddEncodingText(EncodingFile(43, "Basic", "Type 1 Basic", 10));
  store->AddEncodingText(EncodingFile(1, "Hidden", "Adobe", 10));
  EncodingFileRegistry registry(std::move(store));
  RecordingEncodings receiver;
  registry.Enumerate(&receiver);
  EXPECT_EQ(receiver.events, (std::vector<std::string>{"group", "Latin 42 256", "group", "Basic 43 256", "group",
                                                       "Alpha 41 256", "Zed 40 256"}));
  EXPECT_EQ(receiver.names, 4 * 256);
  EXPECT_EQ(receiver.emptyNames, 56 + 3 * 246);
  EXPECT_EQ(registry.Store().groups.count("OpenType"), 0u);
  EXPECT_EQ(registry.Store().groups.count("Type 1 Basic"), 0u);
  EXPECT_EQ(registry.Store().groups.count("Adobe"), 1u);
}

TEST(EncodingRegistry, InstanceLivesUntilReleased) {
  EncodingFileRegistry* first = GetEncodingFileRegistry();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetEncodingFileRegistry(), first);
  first->Enumerate(nullptr);
  ReleaseEncodingFileRegistry();
  EXPECT_NE(GetEncodingFileRegistry(), nullptr);
  ReleaseEncodingFileRegistry();
}

}  // namespace
}  // namespace fontlib
