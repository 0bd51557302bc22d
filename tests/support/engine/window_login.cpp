/*
 * Starts a window's login by issuing a refresh for an address, and percent-escapes text that goes
 * inside one.
 */
#include "support/engine/window_login.h"

#include "engine/commands/commands.h"
#include "engine/commands/do_command.h"
#include "engine/window/poll_step.h"
#include "model/item_access_spec.h"

#include <boost/make_shared.hpp>

#include <cctype>
#include <cstdio>

namespace test_support {

int32_t StartWindowLogin(TransferWindow* tw, const RemoteItemSpecPtr& spec)
{
    CommandRequest request;
    request.command = cmd_Refresh;
    request.window = tw;
    request.item = boost::make_shared<ItemAccessSpec>(spec, SessionOptions());
    const int32_t status = do_command(request);
    poll_soon(tw);
    return status;
}

std::string EscapedForAddress(const std::string& text)
{
    std::string escaped;
    // Unsigned, because isalnum must not get a negative value and %02X must give two digits: "a@é"
    // in UTF-8 becomes a%40%C3%A9.
    for (const unsigned char c : text) {
        if (std::isalnum(c) != 0 && c < 0x80) {
            escaped += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            escaped += hex;
        }
    }
    return escaped;
}

}  // namespace test_support
