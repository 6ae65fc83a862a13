// The timing driver the benchmarks that race another program share: the best of several
// rounds of a piece of work, and the seconds another program reports for the same work.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <type_traits>

namespace bench {

// Processor time of this process: the machine is shared, so wall time would count the other
// programs' turns on the core as well.
inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall time, for comparisons whose other side reports wall time.
inline double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The shortest of `rounds` runs of work, timed by `clock`.
template <typename Work>
double BestSeconds(Work&& work, int rounds, double (*clock)() = CpuSeconds) {
  double best = 1e30;
  for (int r = 0; r < rounds; ++r) {
    const double start = clock();
    if constexpr (std::is_void_v<decltype(work())>) {
      work();
    } else {
      benchmark::DoNotOptimize(work());
    }
    best = std::min(best, clock() - start);
  }
  return best;
}

// The first number another program prints on its standard output: its best seconds for the
// same work. 0 when it could not run or printed no number.
inline double ReportedSeconds(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  double seconds = 0;
  if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0;
  ::pclose(pipe);
  return seconds;
}

// The same for one of the Python scripts beside the benchmarks, run by the system's Python
// (which has fontTools and FontForge) with its arguments.
inline double ScriptSeconds(const char* script, const std::string& arguments) {
  return ReportedSeconds(std::string("/usr/bin/python3 ") + script + " " + arguments + " 2>/dev/null");
}

}  // namespace bench
