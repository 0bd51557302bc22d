// The connect window's password from the keychain, and into it on OK.
#include "ui/connect/connect_window_controller.h"

#include "core/exception_logging.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "ui/connect_keychain.h"
#include "ui/connection_types.h"
#include "ui/utf8_text.h"

#include <QCheckBox>
#include <QComboBox>

void ConnectWindowController::updatePasswordFromKeychain(bool force)
{
    const std::string host = hostTrimmed();
    const std::string user = userTrimmed();
    const std::optional<uint16_t> typedPort = currentPort();
    const uint32_t tag = uint32_t(selectedConnectionType());
    // No port, no server: nothing to fill.
    if (host.empty() || user.empty() || !typedPort) return;
    const uint16_t port = *typedPort;
    if (!force && mKeychainState && mKeychainState->matchesHost(host, user, port, tag)) return;
    boost::optional<std::string> password;
    try {
        password = GetConnectKeychain().FindPassword(host, user, port,
                                                     ProtocolForConnectionType(int(tag)).Code());
    } catch (...) {
        // The fields and the recorded state stay as they were.
        LogCurrentException();
        return;
    }
    if (!password) return;
    // A password the user typed is kept; only an empty field or the last
    // filled password gives way.
    const std::string shown = ToUTF8(mPasswordTextField->text());
    if (!shown.empty() && shown != mFilledPassword) return;
    setFieldText(mPasswordTextField, FromUTF8(*password));
    mFilledPassword = *password;
    mKeychainState = ShortcutEditorState::stateWithHost(host, user, port, tag);
}

void ConnectWindowController::storePasswordInKeychain(const RemoteItemSpec& location)
{
    GetConnectKeychain().StorePassword(location.GetHost(), location.GetUser(), location.GetPort(),
                                       location.GetProtocol()->Code(), location.GetPassword().value_or(""));
}
