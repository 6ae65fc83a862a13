// Method tables and sends.
//
// Each class keeps the methods it defines itself; its complete table (one entry per message
// number up to its highest) is a copy of its parent's complete table with its own entries
// laid over it, so a send is one indexed load. The complete tables are rebuilt in one
// ascending pass (parents always have lower numbers) before the first send that follows a
// change of definitions: those of the classes whose own entries changed and of the classes
// below them.
//
// A font is read on its own thread while the main thread sends too, so definitions and
// completions take one lock, and each complete table keeps the storage it was first given
// (room for every message of its class): a completion rewrites entries in place and never
// frees a table that a send on the other thread may be reading.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"
#include "runtime/core/method_generation.h"
#include "runtime/core/object_class.h"

namespace {

struct MethodTables {
  std::vector<std::vector<Method>> own;       // per class: highest + 1 entries
  // Per class: the message numbers that ever had an own entry, so that completing a table
  // visits those rather than every message.
  std::vector<std::vector<MessageId>> defined;
  std::vector<std::vector<Method>> complete;  // per class: highest + 1 entries
  // Per class: whether its own entries changed since the last completion. Only such a class
  // and the classes below it get new complete tables; the others stay as they were.
  std::vector<bool> changed = std::vector<bool>(kClassCount, true);
  bool stale = true;
  uint32_t completions = 0;  // the generation's last number, 0 skipped

  std::mutex lock;  // guards everything above and the views of the complete tables

  MethodTables() : own(kClassCount), defined(kClassCount), complete(kClassCount) {
    for (int c = 0; c < kClassCount; ++c) {
      own[c].assign(ClassInfoOf(ClassId(c)).highest_message + 1, nullptr);
      // Room for the class's messages and for a copy of its parent's table (parents come first).
      const ClassInfo& info = ClassInfoOf(ClassId(c));
      size_t room = info.highest_message + 1;
      if (info.parent != kNoClass) room = std::max(room, complete[info.parent].capacity());
      complete[c].reserve(room);
    }
    for (const OwnMethod& m : ObjectClassMethods()) SetOwn(kClassObject, m.message, m.method);
#define STAND_IN(cls, message, method) SetOwn(cls, message, method);
#include "runtime/core/stand_in_methods.inc"
#undef STAND_IN
  }

  void SetOwn(ClassId cls, MessageId message, Method method) {
    std::vector<MessageId>& numbers = defined[cls];
    if (std::find(numbers.begin(), numbers.end(), message) == numbers.end()) numbers.push_back(message);
    own[cls][message] = method;
    changed[cls] = true;
  }

  void Complete() {
    for (int c = 0; c < kClassCount; ++c) {
      const ClassInfo& info = ClassInfoOf(ClassId(c));
      if (info.parent != kNoClass && changed[info.parent]) changed[c] = true;
      if (!changed[c]) continue;
      // Built aside, then copied over the table: a table keeps its size and storage while it
      // is rewritten, for a send on another thread that reads it meanwhile.
      std::vector<Method> built;
      if (info.parent != kNoClass) built = complete[info.parent];
      built.resize(info.highest_message + 1, nullptr);
      for (const MessageId m : defined[c]) {
        if (own[c][m] != nullptr) built[m] = own[c][m];
      }
      complete[c].assign(built.begin(), built.end());
    }
    changed.assign(kClassCount, false);
    for (int c = 0; c < kClassCount; ++c) {
      object_detail::g_methods[c] = {complete[c].data(), static_cast<uint32_t>(complete[c].size())};
    }
    stale = false;
    if (++completions == 0) ++completions;
    object_detail::g_method_tables_generation.store(completions, std::memory_order_relaxed);
  }

  void MarkStale() {
    // Stale tables already have their views cleared and generation 0.
    if (stale) return;
    stale = true;
    object_detail::g_method_tables_generation.store(0, std::memory_order_relaxed);
    for (object_detail::MethodTableView& view : object_detail::g_methods) view = {};
  }
};

MethodTables& Tables() {
  static MethodTables tables;
  return tables;
}

// The class's complete table, completed first when the tables wait for it. The storage stays
// put once made, so the caller reads it after the lock is given back.
const std::vector<Method>& CompleteTable(ClassId cls) {
  MethodTables& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  if (t.stale) t.Complete();
  return t.complete[cls];
}

}  // namespace

// The two stand-ins have the same body but must keep distinct addresses: lookups tell them
// apart by address, so the compiler must not fold one into the other.
#if defined(__GNUC__) && !defined(__clang__)
#define QUILL_KEEP_DISTINCT [[gnu::noipa]]
#else
#define QUILL_KEEP_DISTINCT
#endif

QUILL_KEEP_DISTINCT intptr_t EmptyMethod(uint32_t, MessageArgs) { return 0; }

QUILL_KEEP_DISTINCT intptr_t ZeroMethod(uint32_t, MessageArgs) { return 0; }

#undef QUILL_KEEP_DISTINCT

void DefineMethod(ClassId cls, MessageId message, Method method) {
  if (!IsValidClass(cls) || message > ClassInfoOf(cls).highest_message) {
    std::fprintf(stderr, "DefineMethod: message %u is beyond the table of class %u\n",
                 unsigned(message), unsigned(cls));
    return;
  }
  MethodTables& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  t.SetOwn(cls, message, method);
  t.MarkStale();
}

void CompleteMethodTables() { CompleteTable(kClassObject); }

std::atomic<uint32_t> object_detail::g_method_tables_generation{0};

Method object_detail::MethodEntrySlow(ClassId cls, MessageId message) {
  if (!IsValidClass(cls)) return nullptr;
  const std::vector<Method>& table = CompleteTable(cls);
  return message < table.size() ? table[message] : nullptr;
}

Method LookupMethod(uint32_t cls, MessageId message) {
  if (!IsValidClass(cls)) return nullptr;
  const Method m = MethodEntry(ClassId(cls), message);
  return m == &EmptyMethod ? nullptr : m;
}

bool ClassRespondsTo(uint32_t cls, MessageId message) {
  return LookupMethod(cls, message) != nullptr;
}

bool RespondsTo(ObjRef obj, MessageId message) {
  return ClassRespondsTo(ClassOf(obj), message);
}

void NoMethodForSend(uint32_t cls, MessageId message) {
  std::fprintf(stderr, "no method: class %u (%s) does not answer message %u (%.*s)\n",
               unsigned(cls), IsValidClass(cls) ? ClassName(ClassId(cls)) : "(bad class_index)",
               unsigned(message), int(MessageNameView(message).size()),
               MessageNameView(message).data());
  Failure(kErrNoMethod, 0);
  // Without a failure frame there is nobody to abandon the operation to.
  std::abort();
}

object_detail::MethodTableView object_detail::g_methods[kClassCount];

Method object_detail::MethodForSendSlow(uint32_t cls, MessageId message) {
  const Method m = IsValidClass(cls) ? MethodEntry(ClassId(cls), message) : nullptr;
  if (m == nullptr) NoMethodForSend(cls, message);
  return m;
}

int32_t CompareObjects(ObjRef a, ObjRef b) {
  if (a == b) return 0;
  if (a == kNullObject) return -1;
  if (b == kNullObject) return 1;
  return static_cast<int32_t>(Send(a, kMsg_Compare, b));
}
