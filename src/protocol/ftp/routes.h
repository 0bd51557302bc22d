// The routes of an FTP connection: the FTP proxy preferences and their
// kinds, the hosts that are reached directly although a proxy or gateway is
// configured, and the names of the SOCKS versions.
#pragma once

#include <cstdint>
#include <string>

class IProtocol;

// The kinds of FTP proxy (the ProxyType preference).
enum EProxyType : int16_t {
    proxyType_SiteHostname = 1,
    proxyType_UserAfterLogon = 2,
    proxyType_ProxyOpen = 3,
    proxyType_Transparent = 4,
    proxyType_UserWithNoLogon = 5,
    proxyType_UserFireIDAtRemoteHost = 6,
    proxyType_UserRemoteIDAtRemoteHostFireID = 7,
    proxyType_UserRemoteIDAtFireIDAtRemoteHost = 8,
};

// A host and port as the proxy preferences hold them.
class ProxySpec {
public:
    ProxySpec(const IProtocol& protocol, std::string host, uint16_t port);
    // "host", "host:port" or "host port".
    ProxySpec(const IProtocol& protocol, const std::string& text);

    const std::string& Host() const { return mHost; }
    uint16_t Port() const { return mPort; }
    // The host, with ":" and the port when it is not the protocol's default.
    const std::string& Text() const { return mText; }

private:
    void BuildText();

    const IProtocol* mProtocol;
    std::string mHost;
    uint16_t mPort = 0;
    std::string mText;
};

const char* ProxyTypeName(int16_t type);
const char* SOCKSVersionName(uint16_t version);

struct ProxySettingsMissing {
    bool server = false;
    bool user = false;
    bool password = false;
};
// Whether a setting the proxy type needs is empty; missing (when given)
// tells which.
bool ProxySettingsIncomplete(int16_t type, ProxySettingsMissing* missing = nullptr);

// The host is named by the DontProxyList preference: as given, or as a
// domain of its canonical name.
bool IsHostInDontProxyList(const char* host, const char* canonicalName);
