// The classes the bitmap tests send to, registered once, and the runtime's process-wide
// objects freed after the last test.
#include <gtest/gtest.h>

#include "model/bitmaps/bitmap_object.h"
#include "model/hints/hints.h"
#include "runtime/collections/collections.h"
#include "runtime/numeric/xform.h"

namespace {

class BitmapsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterHintClasses();  // the document and path classes as well
    bitmaps::RegisterBitmapClasses();
  }
  void TearDown() override { ShutdownCollections(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new BitmapsEnvironment);

}  // namespace
