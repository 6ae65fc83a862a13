// A drop of 10,000 names read the way a WM_DROPFILES handler reads it: the count, then each
// name's length and the name itself.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "winapi/headless.h"
#include "winapi/shell_drop.h"
#include "winapi/user.h"

namespace {

HDROP received = nullptr;

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DROPFILES) {
    received = reinterpret_cast<HDROP>(wParam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeTarget() {
  winapi::headless::UseHeadless();
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = u"BenchDropTarget";
  RegisterClassW(&wc);
  return CreateWindowExW(WS_EX_ACCEPTFILES, u"BenchDropTarget", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                         nullptr, nullptr, nullptr);
}

HDROP MakeLargeDrop(int names) {
  static HWND target = MakeTarget();
  std::vector<std::string> paths;
  for (int i = 0; i < names; ++i) paths.push_back("/home/someone/fonts/family " + std::to_string(i) + ".qlm");
  received = nullptr;
  winapi::headless::DropFiles(target, 10, 10, paths);
  winapi::headless::RunUntilIdle();
  return received;
}

void ReadEveryName(benchmark::State& state) {
  const int names = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    HDROP drop = MakeLargeDrop(names);
    state.ResumeTiming();
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::u16string name;
    for (UINT i = 0; i < count; ++i) {
      name.resize(DragQueryFileW(drop, i, nullptr, 0) + 1);
      DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size()));
    }
    benchmark::DoNotOptimize(name);
    DragFinish(drop);
    if (count != static_cast<UINT>(names)) {
      state.SkipWithError("names lost");
      break;
    }
  }
}
BENCHMARK(ReadEveryName)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
