// One program-wide queue on the main run loop through which engine code
// hands a message to be handled on a later turn of the loop, as a window's
// poll port carries its poll requests. A message holds the address of the
// remote item being downloaded and a completion function; nothing outside
// the process can post to the queue.
#pragma once

#include "model/remote_item_spec.h"

#include <functional>

class MainThreadMessagePort {
public:
    using Completion = std::function<void()>;

    // A file download of a recursive get starts.
    void PostDownloadStart(RemoteItemSpecPtr item, Completion completion);
    // A download step received data.
    void PostDownloadReceived(RemoteItemSpecPtr item, Completion completion);
    // Messages posted and not yet delivered.
    int Pending() const { return mPending; }

private:
    void Post(RemoteItemSpecPtr item, Completion completion);
    int mPending = 0;
};

// The port, made on first use.
MainThreadMessagePort& GetMainThreadMessagePort();
