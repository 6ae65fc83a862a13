// The program's entry point: everything it does belongs to the shell.
#include <cstdio>

#include "app/shell/start_up.h"

int main(int argc, char** argv) { return app::shell::RunProgram(argc, argv, stdout); }
