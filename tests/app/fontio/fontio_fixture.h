// What the font file tests start from: the built-in encodings, a preference store, the open
// documents the test says are in windows, a scratch folder, and helpers to make and release
// documents.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/document/encoding_loader.h"
#include "model/document/open_documents.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"
#include "runtime/core/preferences.h"
#include "runtime/io/mfile.h"
#include "runtime/io/stream_objects.h"
#include "tests/support/test_files.h"

namespace fontio::testing {

inline constexpr uint16_t kTagFile = 21;
inline constexpr uint16_t kTagPostScriptFontName = 101;

inline std::vector<ObjRef>& DocumentsInWindows() {
  static std::vector<ObjRef> documents;
  return documents;
}

class FontIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPreferenceStore({[](int) -> intptr_t { return 0; }, [](int) -> void* { return nullptr; },
                        []() -> int16_t { return 0; }});
    SetOpenDocumentWalker([](OpenDocumentRoutine routine, void* data) {
      for (ObjRef document : DocumentsInWindows()) routine(document, data);
    });
    LoadEncodingLists();
  }
  void TearDown() override {
    DocumentsInWindows().clear();
    SetOpenDocumentWalker(nullptr);
    SetPreferenceStore({});
  }

  // A file object for a path, retained for the test.
  ObjRef File(const std::string& path) {
    const ObjRef file = Retain(NewFileObject(NewMFile(path, nullptr)));
    files_.push_back(file);
    return file;
  }
  // A new empty document, retained for the test.
  ObjRef NewDocument() { return Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew))); }
  // Releases what FontOpen answered: each font's document, then a list.
  static void ReleaseOpened(ObjRef result) {
    if (result == kNullObject) return;
    if (!IsKindOf(result, kClassOidArray)) return Release(TagObject(result, kTagDocument));
    for (int32_t i = 0; i < ArrayGetCount(result); ++i)
      Release(TagObject(OidArrayGet(result, static_cast<uint16_t>(i)), kTagDocument));
    Release(result);
  }

  quill::testing::ScratchDir scratch_;
  std::vector<ObjRef> files_;

 public:
  ~FontIOTest() override {
    for (ObjRef file : files_) Release(file);
  }
};

}  // namespace fontio::testing
