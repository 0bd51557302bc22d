#include "engine/window/main_thread_port.h"

#include "core/exception_logging.h"
#include "platform/run_loop.h"

#include <memory>

namespace {

struct Message {
    RemoteItemSpecPtr item;
    MainThreadMessagePort::Completion completion;
};

}  // namespace

void MainThreadMessagePort::PostDownloadStart(RemoteItemSpecPtr item, Completion completion)
{
    Post(std::move(item), std::move(completion));
}

void MainThreadMessagePort::PostDownloadReceived(RemoteItemSpecPtr item, Completion completion)
{
    Post(std::move(item), std::move(completion));
}

void MainThreadMessagePort::Post(RemoteItemSpecPtr item, Completion completion)
{
    auto message = std::make_shared<Message>(Message{std::move(item), std::move(completion)});
    ++mPending;
    // Delivery only releases the message: the download steps hand it no
    // work to do on the later turn.
    platform::RunLoop::Main().post([this, message]() mutable {
        try {
            --mPending;
            message.reset();
        } catch (...) {
            LogCurrentException();
        }
    });
}

MainThreadMessagePort& GetMainThreadMessagePort()
{
    static MainThreadMessagePort* port = new MainThreadMessagePort;  // kept for the whole run
    return *port;
}
