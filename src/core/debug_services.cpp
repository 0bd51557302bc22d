// The definitions the program links while the libraries that own these
// services do not exist yet: no transfer window is ever open, so there is
// none to dump or wake; and no crash-report client runs, so a test crash is
// a plain abort, which the system's core-dump handling records. A library
// that defines a service comes before this one on every link line, so its
// definition is the one linked and this file's is left out.
#include "core/debug_services.h"

#include <cstdlib>

void DumpTransferWindows() {}

void CrashReporting::testCrash()
{
    std::abort();
}
