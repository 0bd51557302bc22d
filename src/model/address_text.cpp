// Address text both ways: the builder that writes a spec's address with its
// escapes, password convention and security parameters, and the parse
// driver that turns text into a spec (grammar, caller's security options,
// decoding, default port, validation). Both keep the same conventions, so an
// address the program writes reads back as the same spec:
// - the path after the authority is relative to the login folder; an
//   absolute path starts with "%2F" (ftp://h/%2Fpub is /pub, ftp://h/pub is pub);
// - "user@" is a present, empty password and "user:@" no password;
// - ftps options travel as ";auth=" and ";prot=" after the path.
#include "model/address_text.h"

#include "core/throw_with_backtrace.h"
#include "core/transcoding.h"
#include "model/address_grammar.h"
#include "model/remote_item_spec.h"
#include "model/url_parse_errors.h"
#include "model/protocol.h"

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>

namespace {

const Utilities::TextEncodingList& UTF8Only()
{
    static const Utilities::TextEncodingList list(Utilities::encodingUTF8);
    return list;
}

bool IsUnreserved(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    switch (c) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '.':
    case '_':
        return true;
    default:
        return false;
    }
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Merges the options a caller supplies into those the address text gave: a
// plain address takes the caller's options, an sftp address keeps its own,
// and an ftps address keeps its mechanism with the stronger protection.
SecurityOptionsPtr UpgradeSecurityOptions(SecurityOptionsPtr inInitial, SecurityOptionsOptionalPtr inUpgrade)
{
    if (!inUpgrade) {
        return inInitial;
    }
    if (inInitial->GetAuthType() == SecurityOptions::auth_Plain) {
        BOOST_ASSERT(inUpgrade->Validate(IProtocol::FTPS) or inUpgrade->Validate(IProtocol::SFTP) or
                     inUpgrade->Validate(IProtocol::FTP));
        return inUpgrade;
    }
    if (inInitial->GetAuthType() == SecurityOptions::auth_SSH) {
        BOOST_ASSERT(inInitial->Validate(IProtocol::SFTP));
        return inInitial;
    }
    if (inUpgrade->GetAuthType() == SecurityOptions::auth_Plain) {
        BOOST_ASSERT(inInitial->Validate(IProtocol::FTPS));
        return inInitial;
    }
    BOOST_ASSERT(inInitial->GetAuthType() == inUpgrade->GetAuthType());
    auto final = boost::make_shared<SecurityOptions>(
        inInitial->GetAuthType(), std::max(inInitial->GetProtectionType(), inUpgrade->GetProtectionType()));
    BOOST_ASSERT(final->Validate(IProtocol::FTPS));
    return final;
}

// Whether the address's own options and the caller's name two mechanisms
// that cannot be merged: neither plain, and the address's not SSH (which
// keeps its own).
bool MechanismsDiffer(const SecurityOptions& own, const SecurityOptions& given)
{
    return own.GetAuthType() != SecurityOptions::auth_Plain && own.GetAuthType() != SecurityOptions::auth_SSH &&
           given.GetAuthType() != SecurityOptions::auth_Plain && given.GetAuthType() != own.GetAuthType();
}

// The port text of an address, as the grammar admits it (digits for 1 to
// 65535); nothing when it is not a decimal number.
std::optional<uint16_t> ReadPort(const std::string& text)
{
    uint32_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return uint16_t(value & 0xffff);
}

}  // namespace

std::string EncodeURLEscapes(const std::string& text, bool escapeSlash)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte) || (byte == '/' && !escapeSlash)) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHexDigits[byte >> 4];
            escaped += kHexDigits[byte & 0x0f];
        }
    }
    return escaped;
}

namespace {

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Appends the part with the bytes an address cannot hold as they stand
// escaped.
void AppendTypedPart(std::string& out, const std::string& text, size_t from, size_t to)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    static constexpr std::string_view kUnsafe = " \"#<>[]^`{|}";
    for (size_t at = from; at < to; ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const bool loneEscape = byte == '%' && !(at + 2 < to && IsHex(text[at + 1]) && IsHex(text[at + 2]));
        if (byte > 0x20 && byte < 0x7F && !loneEscape && kUnsafe.find(char(byte)) == std::string_view::npos) {
            out += char(byte);
        } else {
            out += '%';
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0x0f];
        }
    }
}

}  // namespace

namespace {

// The grammar tries user information first, so a host that does not parse
// in an address without any reports the user name: the host is the part at
// fault there, named as the host validation names it. A bracketed IPv6
// address ("ftp://[::1]:21/") is named as such wherever the grammar stopped.
RemoteItemSpec::URLParseError PartAtFault(const std::string& url, const RemoteItemSpec::URLParseError& error)
{
    const size_t separator = url.find("://");
    if (separator == std::string::npos) return error;
    const size_t authority = separator + 3;
    const std::string_view rest = std::string_view(url).substr(authority, url.find('/', authority) - authority);
    const std::string_view hostAndPort = rest.substr(rest.rfind('@') == rest.npos ? 0 : rest.rfind('@') + 1);
    if (hostAndPort.starts_with('[') && LooksLikeIPv6Address(hostAndPort.substr(0, hostAndPort.find(']') + 1)))
        return URLParseErrors::IPv6Address();
    if (error.GetPart() != part_Username) return error;
    if (rest.find('@') != std::string_view::npos) return error;
    const std::string_view host = rest.substr(0, rest.find_first_of(":;"));
    const bool digitsAndDots =
        !host.empty() && host.find_first_not_of("0123456789.") == std::string_view::npos && host.find('.') != host.npos;
    return digitsAndDots ? URLParseErrors::Address() : URLParseErrors::Hostname();
}

}  // namespace

std::string EscapeTypedAddress(const std::string& text)
{
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    size_t begin = 0;
    while (begin < text.size() && kSpace.find(text[begin]) != std::string_view::npos) ++begin;
    size_t end = text.size();
    while (end > begin && kSpace.find(text[end - 1]) != std::string_view::npos) --end;
    if (end > begin && text[end - 1] == '>') --end;
    const size_t separator = text.find("://", begin);
    if (separator == std::string::npos || separator >= end) return text;
    const size_t authority = separator + 3;
    const size_t slash = std::min(text.find('/', authority), end);
    const size_t at = text.rfind('@', slash == authority ? authority : slash - 1);
    const size_t host = at != std::string::npos && at >= authority ? at + 1 : authority;
    std::string escaped = text.substr(0, authority);
    AppendTypedPart(escaped, text, authority, host == authority ? authority : host - 1);
    if (host != authority) escaped += '@';
    escaped.append(text, host, slash - host);
    AppendTypedPart(escaped, text, slash, end);
    escaped.append(text, end, std::string::npos);
    return escaped;
}

std::string DecodeURLEscapes(const std::string& text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (text.size() - i < 3) {
            ThrowWithBacktrace(std::runtime_error("Incomplete encoded character"));
        }
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            ThrowWithBacktrace(std::runtime_error("Invalid hexadecimal digit"));
        }
        decoded += char(high * 16 + low);
        i += 2;
    }
    return decoded;
}

std::optional<std::string> DecodeURLTextInEncodings(const std::string& bytes,
                                                    const Utilities::TextEncodingList& encodings,
                                                    Utilities::TextEncoding target)
{
    if (encodings == Utilities::encodingUnknown) {
        target = Utilities::encodingMacRoman;
    }
    const Utilities::CFStringRef canonical = Utilities::TryConvertToCanonicalForm(bytes, encodings);
    if (!canonical) {
        return std::nullopt;
    }
    boost::optional<std::string> text = Utilities::Detail::TryConvertFromCanonicalForm(canonical, target);
    if (!text) {
        return std::nullopt;
    }
    return *text;
}

std::string RemoteItemSpec::MakeURLString(Utilities::TextEncoding encoding, const IProtocol& protocol,
                                          const std::string& host, uint16_t port, const std::string& user,
                                          const std::optional<std::string>& password, const std::string& path,
                                          Utilities::required_ptr<const SecurityOptions> options,
                                          bool includePassword, bool angleBrackets, bool dropTrailingSlash)
{
    const auto inEncoding = [&](const std::string& text) {
        return Utilities::Transcode<std::string>(text, UTF8Only(), encoding);
    };

    std::string url = protocol.URLScheme() + "://";
    const SecurityOptions::AuthenticationType authentication = options->GetAuthType();
    if (protocol.URLScheme() == "ftps" &&
        (authentication == SecurityOptions::auth_KerberosV4 || authentication == SecurityOptions::auth_GSSAPI)) {
        url = "x-ftps://";
    }

    if (!user.empty()) {
        url += EncodeURLEscapes(inEncoding(user), true);
        if (!password) {
            url += ":";
        } else if (!password->empty()) {
            url += ":";
            if (includePassword) {
                url += EncodeURLEscapes(inEncoding(*password), true);
            }
        }
        url += "@";
    }

    url += host;
    if (port != protocol.DefaultPort()) {
        url += ":" + std::to_string(port);
    }

    std::string itemPath = path;
    if (dropTrailingSlash) {
        while (itemPath.size() > 1 && itemPath.back() == '/') {
            itemPath.pop_back();
        }
    }
    std::string text = EncodeURLEscapes(inEncoding(itemPath), false);
    if (!itemPath.empty() && itemPath.front() == '/') {
        text = "%2F" + text.substr(1);
    }
    text += SecurityOptionsURLSuffix(*options);
    if (!text.empty()) {
        url += "/" + text;
    } else if (protocol != IProtocol::HTTP && protocol != IProtocol::HTTPS) {
        url += "/";
    }

    if (angleBrackets) {
        url = "<" + url + ">";
    }
    return url;
}

std::string RemoteItemSpec::GetURLString(Utilities::TextEncoding encoding, bool includePassword,
                                         bool angleBrackets) const
{
    return MakeURLString(encoding, *mProtocol, mHost, mPort, mUser, mPassword, mPath,
                         Utilities::required_ptr<const SecurityOptions>(mSecurityOptions), includePassword,
                         angleBrackets, false);
}

std::optional<RemoteItemSpec::URLParseError> RemoteItemSpec::ParseURL(const std::string& url,
                                                                      Utilities::TextEncodingList encodings,
                                                                      SecurityOptionsOptionalPtr upgrade,
                                                                      std::vector<const IProtocol*> protocols)
{
    std::string scheme;
    std::optional<std::string> password;
    std::string portText;
    SecurityOptionsPtr options = mSecurityOptions.get_shared();
    const std::optional<URLParseError> syntaxError =
        TryParseURL(url, std::move(protocols), scheme, mUser, password, mHost, portText, mPath, options);
    mSecurityOptions = options;
    if (syntaxError) {
        return PartAtFault(url, *syntaxError);
    }

    // Options from outside (a record's or a list's legacy fields) may name
    // another mechanism than the address does: the two do not go together,
    // and the address is refused rather than merged.
    if (upgrade && MechanismsDiffer(*mSecurityOptions, *upgrade)) {
        return URLParseErrors::URL();
    }
    mSecurityOptions = UpgradeSecurityOptions(mSecurityOptions.get_shared(), std::move(upgrade));
    mProtocol = &mSecurityOptions->EffectiveProtocol(IProtocol::FromURLScheme(scheme));

    // Each component is read in the first candidate that reads its own bytes;
    // the candidates are those in which every component's escaped text reads.
    Utilities::TextEncodingList candidates = Utilities::FilterDecodableEncodings(mUser, encodings);
    candidates = Utilities::FilterDecodableEncodings(mHost, candidates);
    if (password) {
        candidates = Utilities::FilterDecodableEncodings(*password, candidates);
    }
    candidates = Utilities::FilterDecodableEncodings(mPath, candidates);

    const auto decode = [&](const std::string& escaped) {
        return DecodeURLTextInEncodings(DecodeURLEscapes(escaped), candidates, Utilities::encodingUTF8);
    };
    std::optional<std::string> user = decode(mUser);
    if (!user) {
        return URLParseErrors::Decoding();
    }
    mUser = *user;
    std::optional<std::string> host = decode(mHost);
    if (!host) {
        return URLParseErrors::Decoding();
    }
    mHost = *host;
    if (password) {
        std::optional<std::string> decodedPassword = decode(*password);
        if (!decodedPassword) {
            return URLParseErrors::Decoding();
        }
        mPassword = *decodedPassword;
    }
    std::optional<std::string> path = decode(mPath);
    if (!path) {
        return URLParseErrors::Decoding();
    }
    mPath = *path;

    if (portText.empty()) {
        mPort = mProtocol->DefaultPort();
    } else if (std::optional<uint16_t> port = ReadPort(portText)) {
        mPort = *port;
    } else {
        return URLParseErrors::Port();
    }

    return ValidateHostAndSplitPath();
}

RemoteItemSpecPtr RemoteItemSpec::FromURL(const std::string& url, Utilities::TextEncodingList encodings,
                                          SecurityOptionsOptionalPtr options,
                                          std::vector<const IProtocol*> protocols)
{
    RemoteItemSpec spec;
    if (spec.ParseURL(url, std::move(encodings), std::move(options), std::move(protocols))) {
        return {};
    }
    return boost::make_shared<RemoteItemSpec>(spec);
}

void RemoteItemSpec::FromURLOrThrow(const std::string& url, Utilities::TextEncodingList encodings,
                                    SecurityOptionsOptionalPtr options, std::vector<const IProtocol*> protocols)
{
    if (auto error = ParseURL(url, std::move(encodings), std::move(options), std::move(protocols))) {
        ThrowWithBacktrace(*error);
    }
}

RemoteItemSpec::RemoteItemSpec(const std::string& url, Utilities::TextEncodingList encodings,
                               SecurityOptionsOptionalPtr options, std::vector<const IProtocol*> protocols)
    : RemoteItemSpec()
{
    FromURLOrThrow(url, std::move(encodings), std::move(options), std::move(protocols));
}

RemoteItemSpec::RemoteItemSpec(SizedTextReader& reader) : RemoteItemSpec()
{
    mInfo = Utilities::required_ptr<RemoteItemInfo>(boost::make_shared<RemoteItemInfo>(reader));
    std::string url;
    reader.ReadString(url);
    FromURLOrThrow(url, UTF8Only(), {}, {});
}

SizedTextWriter& RemoteItemSpec::Write(SizedTextWriter& writer, const RemoteItemSpec& spec)
{
    spec.mInfo->Write(writer);
    writer.WriteString(spec.GetURLString(Utilities::encodingUTF8, true, false));
    return writer;
}
