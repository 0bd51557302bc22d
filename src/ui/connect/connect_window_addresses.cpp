// Whole addresses in the connect window: pasted into any field they replace
// the dialog; typed into the host field they are split into the fields.
#include "ui/connect/connect_window_controller.h"

#include "core/text_encoding.h"
#include "model/address_text.h"
#include "model/remote_item_spec.h"
#include "ui/address_paste.h"

namespace {

Utilities::TextEncodingList UTF8Only() { return Utilities::TextEncodingList(Utilities::encodingUTF8); }

}  // namespace

bool ConnectWindowController::urlPaste()
{
    const ItemAccessSpecPtr spec = AccessSpecFromPastedAddress();
    if (!spec) return false;
    seedWithAccessSpec(spec, false);
    mDirty = true;
    return true;
}

void ConnectWindowController::seedWithURLInHostname()
{
    if (mSplittingHost) return;
    const std::string host = hostTrimmed();
    if (host.empty()) return;
    const RemoteItemSpecPtr location = RemoteItemSpec::FromURL(EscapeTypedAddress(host), UTF8Only(), nullptr, {});
    if (!location) return;
    seedWithRemoteItem(location, false, false, false);
}
