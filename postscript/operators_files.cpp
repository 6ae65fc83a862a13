// File and printing operators: file, writestring, run, start, currentfile, closefile,
// eexec, readstring, =, ==, print, pstack, prompt.
#include <cstdio>
#include <memory>
#include <string>

#include "postscript/eexec_filter.h"
#include "postscript/executive.h"
#include "postscript/executive_state.h"
#include "postscript/ps_errors.h"
#include "postscript/ps_objects.h"
#include "postscript/ps_views.h"
#include "postscript/xstack.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/mfile.h"
#include "runtime/io/stream_objects.h"

namespace {

// Runs nested through run or start at most this deep.
constexpr int32_t kMaxRunNesting = 8;
// Arrays nested deeper than this are printed as "...".
constexpr int kMaxPrintDepth = 32;
constexpr int32_t kReadChunk = 512;

bool IsFilterObject(ObjRef obj) { return obj != kNullObject && IsKindOf(obj, kClassFilter); }

// A file of the program's data folder. Names are plain file names: no folders, no way out.
std::filesystem::path DataFile(std::string_view name) {
  const std::filesystem::path& folder = Interpreter().data_folder;
  if (folder.empty() || name.empty() || name.find('/') != std::string_view::npos ||
      name == "." || name == "..") {
    Failure(kPsErrFile, 0);
  }
  return folder / std::string(name);
}

void RunFile(ObjRef executive, const std::filesystem::path& path) {
  if (StateOf(executive).batch_nesting >= kMaxRunNesting) Failure(kPsErrStackFull, 0);
  FileRef file = NewMFile(path.string(), nullptr);
  StreamRef stream = NewMFileStream(file);
  stream->Open(kStreamRead);
  auto chain = std::make_shared<Filter>(stream);
  OwnedRef object(Retain(NewStreamObject(kClassFilter, chain)));
  WithCleanupOnFailure([&] { XBatch(executive, object, XecutiveHandleToken); },
                       [&] { stream->Close(); });
  stream->Close();
}

void Start(ObjRef executive) {
  const std::filesystem::path& folder = Interpreter().data_folder;
  if (folder.empty()) return;
  const std::filesystem::path path = folder / "start";
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return;
  TryWithFrame([&] { RunFile(executive, path); },
               [](int16_t, int32_t) { SetLastFailure(0, 0); });
}

// Closing a filter chain drops every filter between the outermost one and the stream at
// the bottom (this ends an eexec section); a plain stream is closed.
void CloseFile(ObjRef executive) {
  OwnedRef stream(XPopAny(executive));
  if (stream.get() == kNullObject || !IsKindOf(stream, kClassMStream)) Failure(kPsErrType, 0);
  if (!ExecutiveIsTrusted(executive) && stream.get() != CurrentFile(executive)) {
    Failure(kPsErrFile, 0);
  }
  if (IsFilterObject(stream)) {
    // Each step of the walk may answer an object made for a filter that had none (count
    // 0); it is held while it is looked at and released after, so none is left behind.
    auto next_of = [](ObjRef filter) {
      return Retain(static_cast<ObjRef>(Send(filter, kMsgFilterGetStream)));
    };
    auto bottom = std::make_unique<OwnedRef>(next_of(stream));
    while (IsFilterObject(*bottom)) bottom = std::make_unique<OwnedRef>(next_of(*bottom));
    Send(stream, kMsgFilterSetStream, bottom->get());
    return;
  }
  Send(stream, kMsgMStreamClose);
  if (stream.get() == CurrentFile(executive)) SetCurrentFile(executive, kNullObject);
}

void ReadString(ObjRef executive) {
  OwnedRef string(XPopObject(executive, kClassSharedString));
  OwnedRef stream(XPopObject(executive, kClassMStream));
  const int32_t n = ViewCount(string);
  const int32_t left = static_cast<int32_t>(Send(stream, kMsgMStreamGetEnd)) -
                       static_cast<int32_t>(Send(stream, kMsgMStreamGetPosition));
  if (left < n) ChargeMemory(executive, std::max(left, 0));
  OwnedRef target(Retain(left < n ? NewSharedString(std::string(size_t(std::max(left, 0)), '\0'))
                                  : string.get()));
  const bool complete = left >= n;
  const int32_t wanted = ViewCount(target);
  std::string bytes;
  char chunk[kReadChunk];
  while (int32_t(bytes.size()) < wanted) {
    int32_t count = std::min(kReadChunk, wanted - int32_t(bytes.size()));
    Send(stream, kMsgMStreamRead, &count, chunk);
    if (count <= 0) break;
    bytes.append(chunk, size_t(count));
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    PSStrPut(ViewStorage(target), ViewOffset(target) + static_cast<int32_t>(i),
             static_cast<uint8_t>(bytes[i]));
  }
  XPushObject(executive, target);
  XPushBoolean(executive, complete);
}

// file: reading only; no executive opens a file for writing.
void File(ObjRef executive) {
  const std::string access = XPopString(executive);
  const std::string name = XPopString(executive);
  if (access != "r" && access != "rb") Failure(kPsErrFile, 0);
  const std::filesystem::path path = DataFile(name);
  OwnedRef file(Retain(NewXFile()));
  XFileOpen(file, path.c_str(), "rb");
  XPushObject(executive, file);
}

void PrintAt(ObjRef obj, bool flag, int depth) {
  if (IsArrayView(obj)) {
    const bool proc = IsProc(obj);
    std::fputs(proc ? "{ " : "[ ", stdout);
    if (depth >= kMaxPrintDepth) {
      std::fputs("... ", stdout);
    } else {
      for (int32_t i = 0; i < ViewCount(obj); ++i) PrintAt(ContainerGet(obj, i), flag, depth + 1);
    }
    std::fputs(proc ? "}\n" : "]\n", stdout);
    return;
  }
  std::fputs(ObjectText(obj, flag).c_str(), stdout);
  if (flag) std::fputc('\n', stdout);
}

}  // namespace

void PrintObject(ObjRef obj, bool flag) { PrintAt(obj, flag, 0); }

bool RunFileOperator(ObjRef executive, uint16_t code) {
  switch (code) {
    case 9:
    case 10: {  // = and ==
      OwnedRef obj(XPopAny(executive));
      PrintObject(obj, code == 10);
      std::fflush(stdout);
      return true;
    }
    case 11: {  // print
      const std::string text = XPopString(executive);
      std::fwrite(text.data(), 1, std::min<size_t>(text.size(), 259), stdout);
      std::fflush(stdout);
      return true;
    }
    case 12: {  // pstack
      const ObjRef operands = OperandStack(executive);
      for (int32_t i = 0; i < XStackDepth(operands); ++i) PrintObject(XStackPeek(operands, i), true);
      std::fflush(stdout);
      return true;
    }
    case 80: std::fputs("\nPS>", stdout); return true;
    case 15: {  // run
      const std::string name = XPopString(executive);
      RunFile(executive, DataFile(name));
      return true;
    }
    case 79: Start(executive); return true;
    case 76: File(executive); return true;
    case 78: {  // writestring
      const std::string text = XPopString(executive);
      OwnedRef file(XPopObject(executive, kClassXFile));
      XFileWrite(file, text.data(), std::min<size_t>(text.size(), 259));
      return true;
    }
    case 88: XPushObject(executive, CurrentFile(executive)); return true;
    case 77: CloseFile(executive); return true;
    case 86: {  // eexec
      OwnedRef filter(XPopAny(executive));
      if (!IsFilterObject(filter)) Failure(kPsErrType, 0);
      Send(filter, kMsgFilterInsert, kClassEexecFilter);
      return true;
    }
    case 91: ReadString(executive); return true;
    default: return false;
  }
}
