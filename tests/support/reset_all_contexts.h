// Puts every area's process-wide state back as a fresh program has it. The test main of every
// test executable calls it after each test, so that no test sees what another left behind.
#pragma once

void ResetAllContexts();
