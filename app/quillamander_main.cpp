// The program's entry point: everything it does belongs to the shell.
#include <cstdio>

#include "app/shell/start_up.h"
#include "winapi/backend/backend.h"

int main(int argc, char** argv) {
  // Without a display the windows are kept in memory, and the program's timers and waits
  // still follow the real clock.
  winapi::backend::KeepRealTimeWhenHeadless();
  return app::shell::RunProgram(argc, argv, stdout);
}
