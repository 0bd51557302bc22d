// Shortcuts made from address text, for the shortcut library's tests.
#pragma once

#include "core/text_encoding.h"
#include "model/item_access_spec.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "model/shortcut_services.h"
#include "shortcuts/shortcut.h"
#include "shortcuts/shortcut_collection.h"

#include <boost/logic/tribool.hpp>
#include <boost/make_shared.hpp>

#include <string>
#include <vector>

namespace shortcut_fixtures {

inline RemoteItemSpecPtr Location(const std::string& url)
{
    return boost::make_shared<RemoteItemSpec>(url, Utilities::TextEncodingList(Utilities::encodingUTF8),
                                              SecurityOptionsOptionalPtr(), std::vector<const IProtocol*>());
}

inline ShortcutPtr Make(const std::string& name, const std::string& url, const std::string& id = NewShortcutID())
{
    return boost::make_shared<Shortcut>(name, boost::make_shared<ItemAccessSpec>(Location(url), SessionOptions()), id);
}

// One whose location is known (or not) to be a folder and a file.
inline ShortcutPtr OfKind(const std::string& name, const std::string& url, boost::logic::tribool folder,
                          boost::logic::tribool file)
{
    ShortcutPtr shortcut = Make(name, url);
    const auto info = shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfoPtr();
    info->SetIsFolder(folder);
    info->SetIsFile(file);
    return shortcut;
}

// The shortcuts of the view, by name.
inline std::vector<std::string> Names(const ShortcutCollection& list, ShortcutSortOrder order)
{
    std::vector<std::string> names;
    for (uint32_t index = 0; index < list.Count(); ++index) names.push_back(list.Get(index, order)->GetName());
    return names;
}

}  // namespace shortcut_fixtures
