// Outside PostScript (fonts, EPS, clipboard data) through the lexer and a restricted
// executive: every input must end within its budget with or without a failure, never crash.
//
// One executive serves every input: making one (its system dictionary, font directory and
// standard encoding) costs far more than most inputs. Before each input it is put back as
// it was made: the dictionary stack and every dictionary and array it was made with get
// their first contents again, and its user dictionary is emptied.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "postscript/executive.h"
#include "postscript/ps_lexer.h"
#include "postscript/ps_views.h"
#include "postscript/xstack.h"
#include "runtime/collections/dict.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"

namespace {

// Operations one input may cost: enough for loops and procedures, small enough to stay fast.
constexpr int64_t kOperationBudget = 20000;

int CheckToken(PSToken* token, void*) {
  if (token->length < 0 || token->length > kLexBufferSize || token->text[token->length] != 0) {
    std::abort();
  }
  return 0;
}

bool IsDictionary(ObjRef obj) { return obj != kNullObject && IsKindOf(obj, kClassOODict); }

// The contents of a dictionary or array as the executive was made with them (retained).
struct Contents {
  ObjRef container = kNullObject;
  std::vector<std::pair<ObjRef, ObjRef>> entries;  // dictionary: key, value
  std::vector<ObjRef> elements;                    // array view
};

class PristineExecutive {
 public:
  PristineExecutive() : executive_(Retain(NewExecutive(kClassXecutive, false))) {
    std::unordered_set<ObjRef> seen;
    Record(SystemDict(executive_), seen);
  }

  // The executive as it was made, with the budgets of this input.
  ObjRef Reset(int32_t error_budget) {
    const ObjRef dicts = DictStack(executive_);
    while (XStackDepth(dicts) > 2) XStackPop(dicts);
    XStackClear(OperandStack(executive_));
    Send(UserDict(executive_), kMsgDictRemoveAll);
    for (const Contents& c : made_) {
      if (IsDictionary(c.container)) {
        Send(c.container, kMsgDictRemoveAll);
        for (const auto& [key, value] : c.entries) Send(c.container, kMsgMDictPut, key, value);
      } else {
        for (size_t i = 0; i < c.elements.size(); ++i) {
          ContainerPut(c.container, static_cast<int32_t>(i), c.elements[i]);
        }
      }
    }
    SetOperationBudget(executive_, kOperationBudget);
    SetErrorBudget(executive_, error_budget);
    return executive_;
  }

 private:
  static intptr_t Collect(uint32_t key, uint32_t value, void* argument, ObjRef) {
    static_cast<Contents*>(argument)->entries.emplace_back(Retain(key), Retain(value));
    return 0;
  }

  // Records a container and, below it, every dictionary and array it holds.
  void Record(ObjRef container, std::unordered_set<ObjRef>& seen) {
    if (container == kNullObject || !seen.insert(container).second) return;
    Contents contents;
    contents.container = Retain(container);
    std::vector<ObjRef> inner;
    if (IsDictionary(container)) {
      Send(container, kMsgMDictForAll, reinterpret_cast<void*>(&Collect), &contents, 1);
      for (const auto& entry : contents.entries) inner.push_back(entry.second);
    } else if (IsArrayView(container)) {
      for (int32_t i = 0; i < ViewCount(container); ++i) {
        contents.elements.push_back(Retain(ContainerGet(container, i)));
      }
      inner = contents.elements;
    } else {
      Release(container);
      return;
    }
    made_.push_back(std::move(contents));
    for (ObjRef obj : inner) {
      if (IsDictionary(obj) || IsArrayView(obj)) Record(obj, seen);
    }
  }

  ObjRef executive_;
  std::vector<Contents> made_;
};

}  // namespace

// Procedures and arrays that contain themselves are reference cycles, which counting never
// frees; a run may make them, so leaks are not reported here (the unit tests check leaks).
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  static PristineExecutive* pristine = [] {
    RegisterPostScriptClasses();
    TryWithFrame([] { InitClasses(); }, [](int16_t, int32_t) {});
    PristineExecutive* made = nullptr;
    if (!TryWithFrame([&] { made = new PristineExecutive(); }, [](int16_t, int32_t) {})) {
      std::abort();
    }
    return made;
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto memory = std::make_shared<HeapStream>();
  int32_t n = static_cast<int32_t>(size);
  memory->Write(n, data);
  memory->SetPosition(0);
  PSLexer lexer;
  lexer.InitStates(CheckToken, nullptr);
  TryWithFrame([&] { lexer.Analyze(memory.get()); }, [](int16_t, int32_t) {});

  for (int32_t error_budget : {0, 3}) {
    TryWithFrame(
        [&] {
          const ObjRef executive = pristine->Reset(error_budget);
          TryWithFrame([&] { XRunText(executive, text); }, [](int16_t, int32_t) {});
        },
        [](int16_t, int32_t) {});
  }
  return 0;
}
