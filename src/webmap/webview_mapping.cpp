/*
 * Translates locations between a server address and a web address whose paths correspond. A
 * mapping without a placeholder works as a prefix: TranslateThroughMapping compares the location's
 * leading path components with one side and appends the rest to the other. A mapping with a
 * placeholder is made concrete first: MatchWebViewMapping reads the user name out of the location,
 * writes it into both addresses, and the translation runs again on the result. A location that
 * does not fit gives an empty pointer.
 */
#include "webmap/webview_mapping.h"

#include "model/protocol.h"

#include <boost/make_shared.hpp>

#include <cstring>

namespace {

const size_t kPlaceholderLength = std::strlen(UserNamePlaceholder);

RemoteItemSpecConstPtr ParseServerURL(const std::string& url, const Utilities::TextEncodingList& encodings)
{
    return boost::make_shared<const RemoteItemSpec>(url, encodings, SecurityOptionsOptionalPtr(),
                                                    std::vector<const IProtocol*>());
}

RemoteItemSpecConstPtr ParseWebURL(const std::string& url, const Utilities::TextEncodingList& encodings)
{
    return boost::make_shared<const RemoteItemSpec>(url, encodings, SecurityOptionsOptionalPtr(), WebProtocols());
}

bool HoldsPlaceholderText(const std::string& text)
{
    return text.find(UserNamePlaceholder) != std::string::npos;
}

// Compares byte ranges directly, so the locale has no say and bytes above 0x7F, as in UTF-8 names,
// count as reserved.
bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// The name as it may stand in an address text: every byte but the
// unreserved ones percent-escaped, so a name holding "@", ":", "/", "?" or
// "%" fills its own part of the address and cannot change another.
std::string EscapeUserName(const std::string& name)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : name) {
        if (IsUnreserved(c)) {
            escaped += char(c);
        } else {
            escaped += '%';
            // High half first: "@" is 0x40 and becomes "%40". The loop variable is unsigned, so a
            // byte above 0x7F cannot give a negative index.
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0xF];
        }
    }
    return escaped;
}

// Refers to specs that the mapping holds, so it must not outlive the mapping.
struct Sides {
    const RemoteItemSpec& source;
    const RemoteItemSpec& target;
};

Sides SidesFor(const WebViewMapping& mapping, bool direction)
{
    if (direction == kServerToWeb) return {*mapping.GetServerSpec(), *mapping.GetWebSpec()};
    return {*mapping.GetWebSpec(), *mapping.GetServerSpec()};
}

}  // namespace

WebViewMapping::WebViewMapping(const std::string& serverURL, const std::string& webURL,
                               Utilities::TextEncodingList encodings, bool generalize)
    : mServer(ParseServerURL(serverURL, encodings)),
      mWeb(ParseWebURL(webURL, encodings)),
      mHoldsPlaceholder(HoldsPlaceholderText(serverURL) || HoldsPlaceholderText(webURL))
{
    if (!generalize) return;
    // Drops the last component from both sides while the names agree, so the pair covers as much
    // as it can: /www/site/docs with /docs becomes /www/site with the root. Both sides step up
    // together, or they would no longer correspond.
    for (;;) {
        RemoteItemSpecConstPtr serverParent = mServer->GetParent();
        RemoteItemSpecConstPtr webParent = mWeb->GetParent();
        if (!serverParent || !webParent || mServer->GetName() != mWeb->GetName()) return;
        mServer = serverParent;
        mWeb = webParent;
    }
}

std::string WebViewMapping::GetServerURL() const
{
    return mServer->GetURLString(Utilities::encodingUTF8, false, false);
}

std::string WebViewMapping::GetWebURL() const
{
    return mWeb->GetURLString(Utilities::encodingUTF8, false, false);
}

// Without a placeholder the two texts must be equal. With one, userName works both ways: empty, it
// receives the text found in the placeholder's position; already filled, it must be that very
// text. With the prefix "~" and no suffix, "~ann" gives "ann". A null userName only asks whether
// the text fits.
bool MatchPlaceholderPattern(const std::string& pattern, const std::string& text, std::string* userName)
{
    const size_t at = pattern.find(UserNamePlaceholder);
    if (at == std::string::npos) return pattern == text;
    const std::string prefix = pattern.substr(0, at);
    const std::string suffix = pattern.substr(at + kPlaceholderLength);
    // Leaves at least one byte for the name, and keeps prefix and suffix from sharing bytes: "ab"
    // and "bc" around a placeholder do not match "abc", as 3 is not above 4. The subtractions
    // below rely on this to stay above zero.
    if (text.size() <= prefix.size() + suffix.size()) return false;
    if (userName != nullptr && !userName->empty()) return text == prefix + *userName + suffix;
    if (text.compare(0, prefix.size(), prefix) != 0) return false;
    if (text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    if (userName != nullptr) *userName = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    return true;
}

std::string SubstitutePlaceholder(const std::string& text, const std::string& userName)
{
    std::string result;
    size_t from = 0;
    for (size_t at = text.find(UserNamePlaceholder); at != std::string::npos;
         at = text.find(UserNamePlaceholder, from)) {
        result.append(text, from, at - from);
        result += userName;
        // The search goes on in the original text, so a placeholder inside userName is not
        // replaced in its turn.
        from = at + kPlaceholderLength;
    }
    result.append(text, from, std::string::npos);
    return result;
}

// A leading slash gives an empty first component: "/a/b/" becomes "", "a", "b", and one more ""
// when keepTrailingEmpty is set. An empty path has no components at all.
std::vector<std::string> SplitPathComponents(const std::string& path, bool keepTrailingEmpty)
{
    std::vector<std::string> components;
    if (path.empty()) return components;
    size_t from = 0;
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', from)) {
        components.push_back(path.substr(from, slash - from));
        from = slash + 1;
    }
    std::string last = path.substr(from);
    if (!last.empty() || keepTrailingEmpty) components.push_back(std::move(last));
    return components;
}

WebViewMappingPtr MatchWebViewMapping(const WebViewMapping& mapping, const RemoteItemSpecConstPtr& location,
                                      bool direction)
{
    if (!location) return {};
    const RemoteItemSpec& source = SidesFor(mapping, direction).source;
    if (source.GetProtocol() != location->GetProtocol() || source.GetPort() != location->GetPort()) return {};

    // One name is carried through host, user and path: the first placeholder met fills it, and
    // later ones must hold the same name.
    std::string userName;
    if (!MatchPlaceholderPattern(source.GetHost(), location->GetHost(), &userName)) return {};
    if (!MatchPlaceholderPattern(source.GetUser(), location->GetUser(), &userName)) return {};
    // The source loses its trailing slash, so "/a/" and "/a" match alike. The location may be
    // deeper than the source but not shorter.
    const std::vector<std::string> sourcePath = SplitPathComponents(source.GetPath(), false);
    const std::vector<std::string> locationPath = SplitPathComponents(location->GetPath(), true);
    for (size_t i = 0; i < sourcePath.size(); ++i) {
        if (i >= locationPath.size()) return {};
        if (!MatchPlaceholderPattern(sourcePath[i], locationPath[i], &userName)) return {};
    }
    // A name holding the placeholder would give a mapping that is still a
    // template, and making that concrete would never end.
    if (userName.empty() || HoldsPlaceholderText(userName)) return {};

    // Escaped, the name fills only its own part of each address: put into a
    // host it makes the address fail to parse rather than name another server.
    const std::string escapedName = EscapeUserName(userName);
    const std::string serverURL = SubstitutePlaceholder(mapping.GetServerURL(), escapedName);
    const std::string webURL = SubstitutePlaceholder(mapping.GetWebURL(), escapedName);
    const Utilities::TextEncodingList utf8(Utilities::encodingUTF8);
    // The constructor has no way to return a failure, so both addresses are tried here first, with
    // the same protocol lists that it parses them with.
    if (!RemoteItemSpec::FromURL(serverURL, utf8, SecurityOptionsOptionalPtr(), {})) return {};
    if (!RemoteItemSpec::FromURL(webURL, utf8, SecurityOptionsOptionalPtr(), WebProtocols())) return {};
    return boost::make_shared<const WebViewMapping>(serverURL, webURL, utf8, false);
}

// Writes score only on a match, so the caller's value survives a failed attempt.
RemoteItemSpecPtr TranslateThroughMapping(const WebViewMapping& mapping, const RemoteItemSpecConstPtr& location,
                                          int32_t* score, bool direction)
{
    if (!location) return {};
    if (mapping.HoldsPlaceholder()) {
        WebViewMappingPtr concrete = MatchWebViewMapping(mapping, location, direction);
        // A concrete mapping holds no placeholder, so the call below goes one level deep at most.
        if (!concrete || concrete->HoldsPlaceholder()) return {};
        return TranslateThroughMapping(*concrete, location, score, direction);
    }
    const Sides sides = SidesFor(mapping, direction);
    if (sides.source.GetProtocol() != location->GetProtocol() || sides.source.GetHost() != location->GetHost() ||
        sides.source.GetPort() != location->GetPort() || sides.source.GetUser() != location->GetUser()) {
        return {};
    }
    const std::vector<std::string> sourcePath = SplitPathComponents(sides.source.GetPath(), false);
    const std::vector<std::string> locationPath = SplitPathComponents(location->GetPath(), true);
    int32_t matched = 0;
    for (size_t i = 0; i < sourcePath.size(); ++i) {
        // Whole components are compared: "/www" does not match "/www2".
        if (i >= locationPath.size() || sourcePath[i] != locationPath[i]) return {};
        // Counts the bytes of the names without the slashes, so a longer matching path generally
        // scores higher: "/www/site" gives 3 + 4 = 7, the root 0.
        matched += int32_t(sourcePath[i].size());
    }
    if (score != nullptr) *score = matched;

    // What lies below the source path: for the source "/a" and the location "/a/b/" this is "b/",
    // the location's trailing slash kept.
    std::string relative;
    for (size_t i = sourcePath.size(); i < locationPath.size(); ++i) {
        if (!relative.empty()) relative += '/';
        relative += locationPath[i];
    }
    RemoteItemSpecConstPtr target = direction == kServerToWeb ? mapping.GetWebSpec() : mapping.GetServerSpec();
    return boost::make_shared<RemoteItemSpec>(target, relative);
}

// Compares the address texts alone; the encodings the mappings were made with play no direct part.
bool WebViewMappingsEqual(const WebViewMapping& a, const WebViewMapping& b)
{
    return a.GetServerURL() == b.GetServerURL() && a.GetWebURL() == b.GetWebURL();
}
