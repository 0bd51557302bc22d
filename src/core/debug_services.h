// What the hidden Debug menu asks of the parts of the program above the core:
// the transfer windows (dump every one and wake it up) and the crash reporter
// (a test crash). The menu calls the plain functions; they reach the objects
// installed at start-up by the libraries that own each service
// (core/service_slot.h), or a test's recorder. While none is installed, no
// transfer window exists to dump, and a test crash is a plain abort, which
// the system's core-dump handling records.
#pragma once

#include <memory>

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

class TransferWindowDebugging {
public:
    virtual ~TransferWindowDebugging() = default;
    virtual void DumpTransferWindows() = 0;
};

class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    virtual void testCrash() = 0;
};

// The services the calls above reach; nullptr puts the quiet default back.
void InstallTransferWindowDebugging(std::shared_ptr<TransferWindowDebugging> debugging);
void InstallCrashReporter(std::shared_ptr<CrashReporter> reporter);
