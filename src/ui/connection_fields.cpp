/*
 * Turns the text of the connection fields into an access spec, or into the reason why there is
 * none. The port is checked first, then the location and the session options are built, and an
 * exception on the way becomes the refusal text.
 */
#include "ui/connection_fields.h"

#include "core/localized_string.h"
#include "model/remote_item_spec.h"
#include "ui/connection_types.h"

#include <boost/make_shared.hpp>

#include <exception>
#include <optional>

ConnectionFieldsResult AccessSpecFromFields(const ConnectionFields& fields, bool includePassword)
{
    ConnectionFieldsResult result;
    try {
        const std::optional<uint16_t> port = PortForConnectionType(fields.port, fields.connectionType);
        if (!port) {
            // Another port than the one typed would send the name and
            // password to a server nobody named.
            result.refusal = LocalizedString("The port must be a number from 1 to 65535.",
                                             "Connection fields: the port field holds no port");
            return result;
        }
        std::optional<std::string> password;
        // An empty password field and a caller that wants no password come out the same: the
        // location holds no password at all, not an empty one.
        if (includePassword && !fields.password.empty()) password = fields.password;
        auto options = boost::make_shared<SecurityOptions>(
            SecurityOptionsForConnectionType(fields.connectionType, fields.encryption));
        auto location = boost::make_shared<RemoteItemSpec>(ProtocolForConnectionType(fields.connectionType),
                                                           fields.host, *port, fields.user, password, fields.folder,
                                                           options);
        SessionOptions session;
        session.SetRetryCount(RetryCountFromField(fields.retry));
        // The spec is assigned last, so an exception from any step above leaves it null beside the
        // refusal.
        result.spec = boost::make_shared<ItemAccessSpec>(location, session);
    } catch (const Error& error) {
        result.refusal = error.GetMessage();
    } catch (const std::exception& error) {
        result.refusal = error.what();
    }
    return result;
}
