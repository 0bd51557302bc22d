// The refresh of the recent connections: one entry per server, the limit,
// and the titles of the recent-connections menu.
#include "core/localized_string.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "model/security_options.h"
#include "prefs/preferences_table.h"
#include "shortcuts/nearest_shortcut.h"
#include "shortcuts/recent_connections.h"

#include <boost/format.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr ShortcutSortOrder kStoredOrder{ShortcutCollectionPreferences::sortKey_None, false};

RemoteItemSpecConstPtr LocationOf(const Shortcut& shortcut)
{
    return shortcut.GetConstItemAccessSpec()->GetRemoteItemSpec();
}

std::string ServerKey(const Shortcut& shortcut)
{
    return LocationOf(shortcut)->MakeServerSpec()->GetURLString(Utilities::encodingUTF8, false, false);
}

void KeepOneEntryPerServer(ShortcutCollection& list)
{
    const uint32_t limit = MaxRecentConnections.Get();
    std::map<std::string, uint32_t> kept;
    uint32_t index = 0;
    while (index < list.Count()) {
        const Utilities::required_ptr<Shortcut> entry = list.Get(index, kStoredOrder);
        const std::string key = ServerKey(*entry);
        if (index >= limit) {
            list.Remove(index, kStoredOrder);
            continue;
        }
        const auto found = kept.find(key);
        if (found == kept.end()) {
            kept.emplace(key, index);
            ++index;
            continue;
        }
        const Utilities::required_ptr<Shortcut> newer = list.Get(found->second, kStoredOrder);
        list.Remove(index, kStoredOrder);
        // The same folder again keeps the older entry, and so its identifier.
        if (*LocationOf(*newer) == *LocationOf(*entry)) list.Replace(found->second, kStoredOrder, entry);
    }
}

std::string ProtocolName(const RemoteItemSpec& location)
{
    const IProtocol& protocol = *location.GetProtocol();
    if (protocol == IProtocol::FTP || protocol == IProtocol::SFTP) return protocol.Name();
    switch (location.GetSecurityOptions()->GetAuthType()) {
    case SecurityOptions::auth_KerberosV4: return "FTP with KClient";
    case SecurityOptions::auth_GSSAPI: return "FTP with GSSAPI";
    case SecurityOptions::auth_TLS: return "FTP with TLS/SSL";
    default: return "FTP";
    }
}

// The title of one entry, and whether it was made from the server (rather
// than from a saved shortcut's name).
std::pair<std::string, bool> Title(const RemoteItemSpec& location)
{
    std::string title;
    bool fromServer = false;
    if (const ShortcutPtr nearest = FindNearestShortcut(location)) {
        title = (boost::format(LocalizedString("%1%", "Recent connections: title part 1, no username")) %
                 nearest->GetName())
                    .str();
    } else if (!location.GetUser().empty()) {
        title = (boost::format(LocalizedString("%1%@%2%", "Recent connections: title part 1, with username")) %
                 location.GetUser() % location.GetHost())
                    .str();
        fromServer = true;
    } else {
        title = (boost::format(LocalizedString("%1%", "Recent connections: title part 1, no username")) %
                 location.GetHost())
                    .str();
        fromServer = true;
    }
    const std::string folder = location.GetName();
    if (!folder.empty()) {
        title = (boost::format(LocalizedString("%1% -- %2%", "Recent connections: title part 2, with path")) % title %
                 folder)
                    .str();
    }
    return {title, fromServer};
}

void Retitle(ShortcutCollection& list)
{
    // Entries titled from their server, by (user, host).
    std::map<std::pair<std::string, std::string>, std::vector<Utilities::required_ptr<Shortcut>>> byServer;
    for (uint32_t index = 0; index < list.Count(); ++index) {
        const Utilities::required_ptr<Shortcut> entry = list.Get(index, kStoredOrder);
        const RemoteItemSpecConstPtr location = LocationOf(*entry);
        const auto [title, fromServer] = Title(*location);
        entry->SetName(title);
        if (fromServer) byServer[{location->GetUser(), location->GetHost()}].push_back(entry);
    }
    // Entries for one user and host over several protocols or ports say which.
    for (const auto& [server, entries] : byServer) {
        if (entries.size() < 2) continue;
        for (const auto& entry : entries) {
            entry->SetName((boost::format("%1% (%2%)") % entry->GetName() % ProtocolName(*LocationOf(*entry))).str());
        }
    }
}

}  // namespace

void RefreshRecentConnections(const ShortcutCollectionPtr& collection)
{
    BOOST_ASSERT(collection);
    KeepOneEntryPerServer(*collection);
    Retitle(*collection);
}
