// The fixture of the documents library's tests: the runtime's, the document model's, the
// framework's and this library's classes attached, a headless window layer with the main
// frame (its bar is menu 1) and an application object with its blackboards.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/core/object.h"

namespace app::documents::testing {

class DocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The main frame window with menu 1 and the menu bar made from it.
  void MakeFrameAndMenu();
  // Whether the element of that number is enabled in the menu bar.
  bool Enabled(uint16_t number) const;
  std::string ItemText(uint16_t number, int16_t index = 0) const;

  ObjRef app = kNullObject;
  ObjRef frame = kNullObject;
  ObjRef menu = kNullObject;
  std::string folder;  // a scratch folder, removed afterwards
};

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);


}  // namespace app::documents::testing
