/*
 * Turns proxy preferences into answers for the code that connects: which host and port a proxy
 * stands for, whether the chosen proxy type has the settings it needs, and which hosts bypass the
 * proxy. The preferences are read afresh at each call, so nothing is cached here.
 */
#include "protocol/ftp/routes.h"

#include "model/protocol.h"
#include "prefs/preferences_table.h"
#include "system/number_text.h"

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>

ProxySpec::ProxySpec(const IProtocol& protocol, std::string host, uint16_t port)
    : mProtocol(&protocol), mHost(std::move(host)), mPort(port)
{
    BuildText();
}

// Splits at the first colon or space. Without either, the protocol's default port applies; a
// number that does not parse or exceeds 65535 leaves port 0.
ProxySpec::ProxySpec(const IProtocol& protocol, const std::string& text) : mProtocol(&protocol)
{
    const size_t separator = text.find_first_of(" :");
    if (separator == std::string::npos) {
        mHost = text;
        mPort = protocol.DefaultPort();
    } else {
        mHost = text.substr(0, separator);
        size_t index = separator;
        const std::string rest = text;
        const auto number = parseDecimalAt(rest.c_str(), &index);
        mPort = number && *number <= 0xFFFF ? static_cast<uint16_t>(*number) : 0;
    }
    BuildText();
}

// Leaves the default port out, so "host" and "host:21" give the same text when the default is 21.
void ProxySpec::BuildText()
{
    mText = mHost;
    if (mPort != mProtocol->DefaultPort()) mText += ":" + std::to_string(mPort);
}

const char* ProxyTypeName(int16_t type)
{
    static const char* const names[] = {
        "SITE hostname",
        "USER after logon",
        "Proxy OPEN",
        "Transparent",
        "USER with no logon (aka USER user@host)",
        "USER fireID@remoteHost",
        "USER remoteID@remoteHost fireID",
        "USER remoteID@fireID@remoteHost",
    };
    if (type < 1 || type > 8) return "UNKNOWN proxy type";
    return names[type - 1];
}

const char* SOCKSVersionName(uint16_t version)
{
    switch (version) {
    case 0x400: return "SOCKS v4";
    case 0x430: return "SOCKS v4.3";
    case 0x500: return "SOCKS v5";
    default: return "UNKNOWN SOCKS VERSION";
    }
}

// Types outside 1 to 8 need nothing and so count as complete. The result is the same whether or
// not the caller passes somewhere to store the details.
bool ProxySettingsIncomplete(int16_t type, ProxySettingsMissing* missing)
{
    struct Needs {
        bool server, user, password;
    };
    Needs needs{false, false, false};
    switch (type) {
    case 1:
    case 2:
    case 7:
    case 8: needs = {true, true, true}; break;
    case 3:
    case 5: needs = {true, false, false}; break;
    case 4: needs = {false, true, true}; break;
    case 6: needs = {true, true, false}; break;
    default: break;
    }
    ProxySettingsMissing found;
    found.server = needs.server && ProxyServer.Get().empty();
    found.user = needs.user && ProxyUsername.Get().empty();
    found.password = needs.password && ProxyPassword.Get().empty();
    if (missing) *missing = found;
    return found.server || found.user || found.password;
}

namespace {

bool EntryMatches(std::string entry, const std::string& host, const std::string& canonical)
{
    if (boost::iequals(entry, host)) return true;
    // An absolute canonical name ends in a dot, so the entry gets one too before the tails are
    // compared.
    if (!canonical.empty() && canonical.back() == '.' && !entry.empty() && entry.back() != '.') entry += '.';
    if (entry.empty() || entry.size() > canonical.size()) return false;
    const size_t tailStart = canonical.size() - entry.size();
    if (!boost::iequals(canonical.substr(tailStart), entry)) return false;
    // The tail must begin at a label boundary: for "ftp.site.test.", entry "site.test" starts at 4
    // after a dot and matches, while "ite.test" starts at 5 after an "s" and does not.
    return entry.front() == '.' || tailStart == 0 || canonical[tailStart - 1] == '.';
}

}  // namespace

bool IsHostInDontProxyList(const char* host, const char* canonicalName)
{
    const std::string& list = DontProxyList.Get();
    const std::string given = host ? host : "";
    const std::string canonical = canonicalName ? canonicalName : "";
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find_first_of("\r ,", start), list.size());
        // Adjacent separators yield empty pieces, which are skipped.
        if (end > start && EntryMatches(list.substr(start, end - start), given, canonical)) return true;
        start = end + 1;
    }
    return false;
}
