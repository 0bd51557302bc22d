// A web address mapping: a folder on a server paired with the web address at
// which the same folder is published, used both ways (server to web to open
// or copy an item's web address, web to server to connect to a typed web
// address). A mapping may be a template: its addresses hold the user-name
// placeholder, and it is made concrete for the user name a location gives.
//
// Use: build a mapping from its two address texts (the constructor throws
// RemoteItemSpec::URLParseError for a text that is not an address); then
// TranslateThroughMapping a location, or MatchWebViewMapping a template to
// get the concrete mapping for a location. Mappings never change once built
// and are shared through WebViewMappingPtr.
#pragma once

#include "core/text_encoding.h"
#include "model/remote_item_spec.h"
#include "model/required_ptr.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class WebViewMapping;
using WebViewMappingPtr = boost::shared_ptr<const WebViewMapping>;
using WebViewMappingOptionalPtr = WebViewMappingPtr;

// Stands for a user name in the addresses of a template.
inline constexpr const char* UserNamePlaceholder = "U-S-E-R-N-A-M-E";

// The direction of a translation: true from the server address to the web
// address, false from the web address to the server address.
inline constexpr bool kServerToWeb = true;
inline constexpr bool kWebToServer = false;

class WebViewMapping {
public:
    // Parses both texts (the server one as a file-transfer address, the web
    // one as an http or https address). With generalize, equal trailing path
    // components (a page name and the folders both addresses end with) are
    // dropped from both sides while both still have a parent folder.
    WebViewMapping(const std::string& serverURL, const std::string& webURL, Utilities::TextEncodingList encodings,
                   bool generalize);

    RemoteItemSpecConstPtr GetServerSpec() const { return mServer.get_shared(); }
    RemoteItemSpecConstPtr GetWebSpec() const { return mWeb.get_shared(); }
    // The address texts as stored, compared and shown: UTF-8, no password.
    std::string GetServerURL() const;
    std::string GetWebURL() const;
    // Whether either text given to the constructor held the placeholder.
    bool HoldsPlaceholder() const { return mHoldsPlaceholder; }

private:
    Utilities::required_ptr<const RemoteItemSpec> mServer;
    Utilities::required_ptr<const RemoteItemSpec> mWeb;
    bool mHoldsPlaceholder = false;
};

// Matches text against a pattern that may hold the placeholder once (a later
// occurrence is literal text); the placeholder stands for at least one byte.
// When userName holds a name, the text must hold exactly that name there;
// when it is empty, a match stores the captured name in it.
bool MatchPlaceholderPattern(const std::string& pattern, const std::string& text, std::string* userName);

// Every placeholder of text replaced by userName, left to right.
std::string SubstitutePlaceholder(const std::string& text, const std::string& userName);

// The components of a path cut at each "/" (empty ones included); the piece
// after the last "/" counts when it is not empty or keepTrailingEmpty is set.
std::vector<std::string> SplitPathComponents(const std::string& path, bool keepTrailingEmpty);

// The concrete mapping of a template for the user name that the location
// supplies in the given direction, or empty when the template does not fit,
// captures no name, or the name cannot stand in the addresses.
WebViewMappingPtr MatchWebViewMapping(const WebViewMapping& mapping, const RemoteItemSpecConstPtr& location,
                                      bool direction);

// The location translated through the mapping, or empty when the mapping
// does not cover it. On success, *score (when given) is the length of the
// mapped folder's path components: the deeper the folder, the higher.
RemoteItemSpecPtr TranslateThroughMapping(const WebViewMapping& mapping, const RemoteItemSpecConstPtr& location,
                                          int32_t* score, bool direction);

// The same two address texts, byte for byte.
bool WebViewMappingsEqual(const WebViewMapping& a, const WebViewMapping& b);
