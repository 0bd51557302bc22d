// A location from its address text, as the windows hand locations to the
// engine: UTF-8, no initial security options, default session options.
#pragma once

#include "model/item_access_spec.h"
#include "model/remote_item_spec.h"

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

namespace test_support {

inline ItemAccessSpecConstPtr LocationForAddress(const std::string& url)
{
    auto spec = boost::make_shared<RemoteItemSpec>(url, Utilities::TextEncodingList(Utilities::encodingUTF8),
                                                   nullptr, std::vector<const IProtocol*>{});
    return boost::make_shared<ItemAccessSpec>(spec, SessionOptions());
}

}  // namespace test_support
