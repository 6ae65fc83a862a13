/*
 * Answers version questions from the header's fixed constants, without asking the running system.
 */
#include "ui/framework/app/system_version.h"

namespace ui::framework {

int WindowsMajorVersion() { return kWindowsMajorVersion; }

void WindowsVersion(int* major, int* minor) {
  if (major) *major = kWindowsMajorVersion;
  if (minor) *minor = kWindowsMinorVersion;
}

}  // namespace ui::framework
