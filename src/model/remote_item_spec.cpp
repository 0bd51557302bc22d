// RemoteItemSpec: construction from parts, copying, the parts, derived specs,
// comparisons and the validation of protocol, options and host. Paths are in
// remote_item_paths.cpp, address text in address_text.cpp.
#include "model/remote_item_spec.h"

#include "core/throw_with_backtrace.h"
#include "model/address_grammar.h"
#include "model/url_parse_errors.h"
#include "model/protocol.h"

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>

namespace {

// Two descriptors share the "sftp" scheme but differ by identity, so both have to be tested.
bool IsSFTP(const IProtocol& protocol)
{
    return protocol == IProtocol::SFTP || protocol == IProtocol::SSH;
}

// The options a spec built from parts starts from: what the caller gave, or
// the protocol's own. Plain FTP takes any options as they are: they may move
// the spec to FTPS or SFTP, and the validation then judges the pair.
SecurityOptionsPtr InitialSecurityOptions(const IProtocol& inProtocol, SecurityOptionsOptionalPtr inOptions)
{
    if (inProtocol == IProtocol::FTP) {
        return inOptions ? inOptions
                         : boost::make_shared<SecurityOptions>(SecurityOptions::auth_Plain, SecurityOptions::prot_Clear);
    }
    if (inProtocol == IProtocol::FTPS) {
        // FTPS has no fallback: the caller must supply options, and they must suit FTPS.
        BOOST_ASSERT(inOptions);
        BOOST_ASSERT(inOptions->Validate(inProtocol));
        return inOptions;
    }
    // Used only when the caller gives no options; given ones must validate against the protocol.
    SecurityOptionsPtr fallback;
    if (IsSFTP(inProtocol)) {
        fallback = boost::make_shared<SecurityOptions>(SecurityOptions::auth_SSH, SecurityOptions::prot_SSH);
    } else if (inProtocol == IProtocol::HTTPS) {
        fallback = boost::make_shared<SecurityOptions>(SecurityOptions::auth_TLS, SecurityOptions::prot_Private);
    } else if (inProtocol == IProtocol::HTTP) {
        fallback = boost::make_shared<SecurityOptions>(SecurityOptions::auth_Plain, SecurityOptions::prot_Clear);
    } else {
        // Reached by SOCKS, for which the caller's options are ignored.
        return boost::make_shared<SecurityOptions>(SecurityOptions::auth_Plain, SecurityOptions::prot_Clear);
    }
    if (!inOptions) {
        return fallback;
    }
    BOOST_ASSERT(inOptions->Validate(inProtocol));
    return inOptions;
}

SecurityOptionsPtr PlainOptions()
{
    return boost::make_shared<SecurityOptions>(SecurityOptions::auth_Plain, SecurityOptions::prot_Clear);
}

// Keeps at least one character, so "/a//" becomes "/a" while the root "/" stays as it is.
std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace

// Does not run Normalize, so nothing is validated or split and the item's kind stays unknown.
RemoteItemSpec::RemoteItemSpec()
    : mSecurityOptions(PlainOptions()), mProtocol(&IProtocol::FTP), mInfo(boost::make_shared<RemoteItemInfo>())
{
}

RemoteItemSpec::RemoteItemSpec(const IProtocol& protocol, const std::string& host, uint16_t port,
                               const std::string& user, const std::optional<std::string>& password,
                               const std::string& path, SecurityOptionsOptionalPtr options)
    : mSecurityOptions(InitialSecurityOptions(protocol, options)),
      mProtocol(&protocol),
      mUser(user),
      mPassword(password),
      mHost(host),
      mPort(port),
      mPath(path),
      mInfo(boost::make_shared<RemoteItemInfo>())
{
    Normalize();
}

// Builds new options and info objects, so changing them through the copy leaves the original
// alone. The split parts are copied rather than worked out again from the path.
RemoteItemSpec::RemoteItemSpec(const RemoteItemSpec& other)
    : boost::enable_shared_from_this<RemoteItemSpec>(),
      mSecurityOptions(boost::make_shared<SecurityOptions>(*other.mSecurityOptions)),
      mProtocol(other.mProtocol),
      mUser(other.mUser),
      mPassword(other.mPassword),
      mHost(other.mHost),
      mPort(other.mPort),
      mPath(other.mPath),
      mInfo(boost::make_shared<RemoteItemInfo>(*other.mInfo)),
      mParentPath(other.mParentPath),
      mName(other.mName),
      mVMSPath(other.mVMSPath)
{
    UpdateInfoName();
}

RemoteItemSpec& RemoteItemSpec::operator=(const RemoteItemSpec& other)
{
    if (this == &other) {
        return *this;
    }
    mProtocol = other.mProtocol;
    mUser = other.mUser;
    mPassword = other.mPassword;
    mHost = other.mHost;
    mPort = other.mPort;
    mPath = other.mPath;
    mParentPath = other.mParentPath;
    mName = other.mName;
    mVMSPath = other.mVMSPath;
    // Unlike the copy constructor, assignment takes the other spec's options and info pointers
    // instead of building new objects.
    mSecurityOptions = other.mSecurityOptions;
    mInfo = other.mInfo;
    UpdateInfoName();
    return *this;
}

// The order matters. The options may move the protocol, for example from FTP to FTPS, so that is
// settled before the pair is validated. Validation throws before the path is split, and the info
// gets its name last because SplitPath is what sets it.
void RemoteItemSpec::Normalize()
{
    mProtocol = &mSecurityOptions->EffectiveProtocol(*mProtocol);
    ValidateComponents();
    SplitPath();
    UpdateInfoName();
}

void RemoteItemSpec::UpdateInfoName()
{
    SetInfoName(*mInfo, *this);
}

void RemoteItemSpec::SetSecurityOptions(SecurityOptionsPtr options)
{
    const Utilities::required_ptr<SecurityOptions> required(std::move(options));
    // Worked out from the new options before either member is assigned, so an exception here
    // leaves the spec unchanged.
    const IProtocol& protocol = required->EffectiveProtocol(*mProtocol);
    mProtocol = &protocol;
    mSecurityOptions = required;
}

void RemoteItemSpec::SetInfo(boost::shared_ptr<RemoteItemInfo> info)
{
    mInfo = Utilities::required_ptr<RemoteItemInfo>(std::move(info));
    // The new info may carry another name; the spec's own name replaces it.
    UpdateInfoName();
}

// Returns null for a root. The temporary starts with this spec's options pointer, and the final
// copy construction gives the returned parent its own options and info.
RemoteItemSpecPtr RemoteItemSpec::GetParent() const
{
    if (!mParentPath) {
        return {};
    }
    RemoteItemSpec parent(*mProtocol, mHost, mPort, mUser, mPassword, *mParentPath, mSecurityOptions.get_shared());
    // SplitPath does not mark every parent: "DISK:", the parent path of "DISK:FILE.TXT", is a
    // device alone and would otherwise keep an unknown kind.
    parent.mInfo->SetIsFolder(true);
    return boost::make_shared<RemoteItemSpec>(parent);
}

// The empty path makes SplitPath produce an empty name, no parent and a folder.
RemoteItemSpecPtr RemoteItemSpec::MakeServerSpec() const
{
    return boost::make_shared<RemoteItemSpec>(*mProtocol, mHost, mPort, mUser, mPassword, std::string(),
                                              mSecurityOptions.get_shared());
}

// Password and info do not take part. Trailing slashes are ignored because parent paths keep
// theirs: "/a/" has to equal "/a" for IsAncestorOf to work.
bool RemoteItemSpec::operator==(const RemoteItemSpec& other) const
{
    return mHost == other.mHost && mUser == other.mUser && mPort == other.mPort && mProtocol == other.mProtocol &&
           mSecurityOptions->GetAuthType() == other.mSecurityOptions->GetAuthType() &&
           mSecurityOptions->GetProtectionType() == other.mSecurityOptions->GetProtectionType() &&
           WithoutTrailingSlashes(mPath) == WithoutTrailingSlashes(other.mPath);
}

// Starts at the parent, so a spec is not its own ancestor. For "/a/b/c" the walk visits "/a/b/",
// "/a/" and "/"; a spec for "/a" on the same server and login matches at the second.
bool RemoteItemSpec::IsAncestorOf(Utilities::required_ptr<const RemoteItemSpec> other) const
{
    // Each parent's path is shorter than its child's or has no parent of its
    // own, so the walk ends.
    for (RemoteItemSpecConstPtr parent = other->GetParent(); parent; parent = parent->GetParent()) {
        if (*parent == *this) {
            return true;
        }
    }
    return false;
}

bool RemoteItemSpec::IsAnonymousFTP() const
{
    // FTPS does not count, and the user name is compared case-sensitively.
    return *mProtocol == IProtocol::FTP && (mUser.empty() || mUser == "anonymous");
}

void RemoteItemSpec::ValidateComponents() const
{
    if (auto error = FindRemoteItemPartError(*mProtocol, mUser, mPassword, mHost, mPath, *mSecurityOptions)) {
        ThrowWithBacktrace(*error);
    }
}

// Does the work of Normalize but returns the error instead of throwing, and leaves the protocol as
// it is. On an error the name and parent path are not updated. User, password and path are passed
// empty because the check does not read them.
std::optional<RemoteItemSpec::URLParseError> RemoteItemSpec::ValidateHostAndSplitPath()
{
    if (auto error = FindRemoteItemPartError(*mProtocol, {}, {}, mHost, {}, *mSecurityOptions)) {
        return error;
    }
    SplitPath();
    UpdateInfoName();
    return std::nullopt;
}

std::optional<RemoteItemSpec::URLParseError> FindRemoteItemPartError(const IProtocol& protocol,
                                                                     const std::string& /*user*/,
                                                                     const std::optional<std::string>& /*password*/,
                                                                     const std::string& host,
                                                                     const std::string& /*path*/,
                                                                     const SecurityOptions& options)
{
    // A protocol error takes precedence: the host is judged only once protocol and options agree.
    if (auto error = ValidateProtocolAndSecurity(protocol, options)) {
        return error;
    }
    return ValidateHost(protocol, host);
}

std::optional<RemoteItemSpec::URLParseError> ValidateProtocolAndSecurity(const IProtocol& protocol,
                                                                         const SecurityOptions& options)
{
    // SOCKS is left out, so it is rejected whatever its options.
    const bool known = protocol == IProtocol::FTP || protocol == IProtocol::SFTP || protocol == IProtocol::SSH ||
                       protocol == IProtocol::FTPS || protocol == IProtocol::HTTP || protocol == IProtocol::HTTPS;
    if (known && options.Validate(protocol)) {
        return std::nullopt;
    }
    return URLParseErrors::Protocol();
}

std::optional<RemoteItemSpec::URLParseError> ValidateHost(const IProtocol& protocol, const std::string& host)
{
    // Plain FTP alone gets the lenient host pattern; a host accepted there may fail once the
    // options move the spec to FTPS.
    const bool valid = protocol == IProtocol::FTP ? MatchesLenientHostname(host) : MatchesHostname(host);
    if (valid) {
        return std::nullopt;
    }
    // From here on the host is already rejected, and its form only selects the error: a refused
    // host of digits and dots is reported as a bad address, other text as a bad host name.
    if (LooksLikeIPv6Address(host)) return URLParseErrors::IPv6Address();
    return IsDigitsAndDots(host) ? URLParseErrors::Address() : URLParseErrors::Hostname();
}
