// Mappings and locations made from address text, for the mapping tests.
#pragma once

#include "model/protocol.h"
#include "webmap/webview_mapping.h"

#include <boost/make_shared.hpp>

#include <string>

namespace mapping_fixtures {

inline const Utilities::TextEncodingList kUTF8(Utilities::encodingUTF8);

inline WebViewMappingPtr Mapping(const std::string& server, const std::string& web)
{
    return boost::make_shared<const WebViewMapping>(server, web, kUTF8, false);
}

inline RemoteItemSpecConstPtr Server(const std::string& url)
{
    return RemoteItemSpec::FromURL(url, kUTF8, SecurityOptionsOptionalPtr(), {});
}

}  // namespace mapping_fixtures
