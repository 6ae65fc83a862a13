// Registration of the collection classes.
#include "runtime/collections/collections.h"

#include "runtime/collections/arrays.h"
#include "runtime/collections/collections_context.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/hash_dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/sort_engine.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/collections/bit_array.h"
#include "runtime/io/field_stream.h"
#include "runtime/io/io_context.h"
#include "runtime/io/object_stream.h"
#include "runtime/io/stream_objects.h"
#include "runtime/numeric/numeric_context.h"
#include "runtime/numeric/value_objects.h"

void RegisterCollectionClasses() {
  static const bool registered = [] {
    InstallAtomStreamMethods();
    RegisterStreamClasses();
    RegisterObjectFilterClasses();
    InstallSortMethods();
    InstallListMethods();
    InstallArrayMethods();
    InstallDictMethods();
    InstallHashDictMethods();
    InstallStringMethods();
    InstallBitArrayMethods();
    InstallValueObjectMethods();
    InstallTagDictMethods();
    return true;
  }();
  (void)registered;
}

void ShutdownCollections() { ResetRuntimeContexts(); }

CollectionsContext& Collections() {
  static CollectionsContext context;
  return context;
}

constinit thread_local SortingContext collections_detail::g_sorting;

void ResetRuntimeContexts() {
  ResetIoContext();
  DisposeInterpNullObject();
  ResetNumericContext();
  FreeTagNames();
  if (Collections().name_pool != kNullObject) Release(Collections().name_pool);
  Collections() = CollectionsContext{};
  Sorting() = SortingContext{};
}
