// What the hidden Debug menu asks of the parts of the program above the core:
// the transfer windows (dump every one and wake it up) and the crash reporter
// (a test crash). Declared here, defined by the library that owns each
// service; until that library exists, debug_services.cpp gives the program
// its stand-ins. Test programs that watch the calls link the recording
// definition of tests/support instead.
#pragma once

// For every transfer-window slot in use whose window is open: writes the
// line "twinds[%d] = %p, tw->polling = %d, tw->ludra_state = %s,
// tw->last_state = %s\n" to the transcript and posts a poll request to the
// window, so that a stalled window resumes.
void DumpTransferWindows();

class CrashReporting {
public:
    // Asks the crash reporter for a test crash: the process crashes and the
    // reporter records it.
    static void testCrash();
};
