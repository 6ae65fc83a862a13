/*
 * Checks that a release scope drops exactly the references its registered variables still hold, by
 * following the counts of two lists: one still held by a registered variable at release, the other
 * moved out before it.
 */
#include "app/shell/release_scope.h"

#include <gtest/gtest.h>

#include "runtime/collections/collections.h"
#include "runtime/collections/mlist.h"

namespace app::shell {
namespace {

TEST(ReleaseScopeTest, ReleasesWhatTheVariablesStillHoldOnEveryWayOut) {
  RegisterCollectionClasses();
  ObjRef kept = Retain(NewMList(kClassMList, 0));
  ObjRef handed_over = kNullObject;
  {
    ObjRef a = 123, b = kNullObject, c = kNullObject;
    ReleaseScope scope;
    ScopeAddVariable(scope, &a);
    EXPECT_EQ(a, kNullObject);  // registering clears, so a failure before assignment releases nothing
    ScopeAddVariable(scope, &b);
    ScopeAddVariable(scope, &c);
    a = Retain(kept);
    b = Retain(NewMList(kClassMList, 0));
    handed_over = b;
    // The second reference, after the one that came with b; the scope must drop neither, so the
    // count ends at 2.
    Retain(handed_over);
    b = kNullObject;  // its owner took it: the scope skips it
    int16_t code = 0;
    TryWithFrame([&] {
      for (int i = 0; i < 14; ++i) {
        // Static because the scope still uses these addresses after the lambda returns; with the
        // three above, 14 make 17, more than it holds.
        static ObjRef spare[14];
        ScopeAddVariable(scope, &spare[i]);
      }
    },
                 [&](int16_t f, int32_t) { code = f; });
    EXPECT_EQ(code, ReleaseScope::kErrScopeFull);
    EXPECT_EQ(scope.count(), ReleaseScope::kCapacity);
    ScopeRelease(scope);
    EXPECT_EQ(a, kNullObject);
    EXPECT_EQ(ObjectRefCount(kept), 1);
    ScopeRelease(scope);  // all null now: nothing happens
  }
  EXPECT_EQ(ObjectRefCount(kept), 1);
  EXPECT_EQ(ObjectRefCount(handed_over), 2);
  Release(handed_over);
  Release(handed_over);
  Release(kept);
  ShutdownCollections();
}

}  // namespace
}  // namespace app::shell
